#pragma once
// The user's mouse and keyboard, through the X server, while a background request (a poll no
// user started just now) waits for the drive's answer. The simulator keeps that answer until
// the program has taken the input ("fault gate"), then the test lets it go ("release"); with
// the drive silent the request's time-out ends the wait instead.

#include "DriveLink.h"
#include "DriveSim.h"
#include "InputDuringPoll.h"
#include "RealInputDesk.h"
#include "TestSupport.h"
#include "WaitEvents.h"
#include "XSession.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QPointer>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <iostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <private/qguiapplication_p.h>

enum class DriveAnswer { Gated, Silent };

// The link's answer time-out for each (units of 10 ms): an answering drive is never given up
// on (its answer waits at the gate until the program has taken the input, however long that
// takes on a loaded machine); a silent one's request, 2 s and the link's second try, leaves
// the program seconds to take the input.
inline int ResponseEntryFor(DriveAnswer answer)
{
    return answer == DriveAnswer::Silent ? 2 * PatientResponseEntry : 9000;
}

inline const char *DriveAnswerName(DriveAnswer answer)
{
    return answer == DriveAnswer::Gated ? "answer held until the input is in" : "drive silent";
}

// The name of a test case over the drive's answers.
inline std::string DriveAnswerCaseName(const ::testing::TestParamInfo<DriveAnswer> &info)
{
    return info.param == DriveAnswer::Gated ? "Answering" : "Silent";
}

// A poll's request waits for the drive's answer (its background task suspended meanwhile).
inline bool PollRequestWaits()
{
    return DriveLink() && DriveLink()->BusyInBackgroundTask();
}

// Where the user's input could go now, as the X server and the program have it: the program's
// window at the point the input is aimed at (and whether a modal window blocks it), the one on
// top, the active one (and whether the X server has the keyboard there), the modal window and
// the popup.
class InputStanding {
public:
    explicit InputStanding(XInput &x, QPoint aimedAt = QCursor::pos())
        : m_point(aimedAt), m_at(ProgramWindowAt(x, aimedAt)), m_topmost(TopmostProgramWindow(x)),
          m_active(QApplication::activeWindow()), m_keyboard(HasTheKeyboard(x, m_active)),
          m_blocked(m_at && m_at->windowHandle() && QGuiApplicationPrivate::instance()->isWindowBlocked(m_at->windowHandle())),
          m_modal(QGuiApplication::modalWindow()), m_popup(QApplication::activePopupWidget())
    {
    }

    // The program's window there takes input (no modal window blocks it, no popup is open), and
    // Qt has the window active where the X server has the keyboard.
    bool open() const { return m_at && m_at->windowHandle() && !m_blocked && !m_popup && m_keyboard; }

    // For a failure's message.
    std::string text() const
    {
        const auto name = [](const QObject *o) {
            return o ? QStringLiteral("%1 \"%2\"")
                           .arg(QLatin1String(o->metaObject()->className()),
                                o->isWidgetType() ? static_cast<const QWidget *>(o)->windowTitle()
                                                  : static_cast<const QWindow *>(o)->title())
                     : QStringLiteral("none");
        };
        const auto yesNo = [](bool yes) { return yes ? QStringLiteral("yes") : QStringLiteral("no"); };
        return QStringLiteral("aimed at %1,%2, the program's %3 there (blocked by a modal window: %4), on top %5; "
                              "active %6 (X keyboard there: %7); modal %8, popup %9")
            .arg(m_point.x())
            .arg(m_point.y())
            .arg(name(m_at), yesNo(m_blocked), name(m_topmost), name(m_active), yesNo(m_keyboard), name(m_modal),
                 name(m_popup))
            .toStdString();
    }

private:
    QPoint m_point;
    QWidget *m_at;
    QWidget *m_topmost;
    QWidget *m_active;
    bool m_keyboard;
    bool m_blocked;
    QWindow *m_modal;
    QWidget *m_popup;
};

// The hand's answer to an input of which nothing at all reached the program, whose window there
// was open to it: the X server or the window manager kept it (seen under a heavy load: a
// double-click right after a dialog closed, the key that closes a dialog). Once half the time an
// input is given has passed, the hand makes it again, once, and says so; a program that held or
// dropped input would lose this one too. Made again only where the situation it was made in
// still stands (a poll's answer held until the input is in, say).
class InputMadeAgain {
public:
    // The input was made now.
    void made() { m_made.start(); }
    // While the input is waited for: `reached`, whether anything of it reached the program;
    // aimedAt, where it goes. True when it was made again now (by `again`). keysTo: a key's
    // window, which the X server may have left without the keyboard meanwhile (a loaded window
    // manager's late focus change for a window closed before): the hand gives it the keyboard
    // again first, as a user who clicked elsewhere and back would, and says so.
    bool operator()(XInput &x, bool reached, QPoint aimedAt, const std::function<void()> &again,
                    QWidget *keysTo = nullptr)
    {
        if (reached || m_again || !m_made.isValid() || !m_made.hasExpired(AfterMs))
            return false;
        const InputStanding standing(x, aimedAt);
        if (!standing.open()) {
            if (keysTo && keysTo->isVisible() && !x.hasKeyboard(keysTo) && !m_keyboardGiven) {
                m_keyboardGiven = true;
                std::cout << "nothing of the input had reached the program, the X server's keyboard elsewhere: "
                          << standing.text() << "; the keyboard given to " << keysTo->metaObject()->className()
                          << " again" << std::endl;
                x.keyboardAwayAndBack(keysTo);
            }
            return false;
        }
        m_again = true;
        std::cout << "the hand made the input again; nothing of it had reached the program: " << standing.text()
                  << std::endl;
        again();
        x.sync();
        return true;
    }

    // Bounds only a wait that the program fails (the input never taken): as long as any wait of
    // the tests, and shorter than an answering drive's time-out.
    static constexpr int InputTakenWithinMs = LoadedMachineWaitMs;

private:
    static constexpr int AfterMs = InputTakenWithinMs / 2;
    QElapsedTimer m_made;
    bool m_again = false;
    bool m_keyboardGiven = false;
};

// For as long as it lives: once the next background request has reached the simulator, input
// runs (it sends X input) and the server is synced; the program's event loop must then receive
// the input while the request waits (the poll's task is suspended there). Once it has, the
// answer is let go; with the drive silent, the request's time-out ends the wait, and the drive
// answers again from the next request on (the link's second try). afterAnswer runs right
// after, before the program can send anything more (a test that holds what the input starts
// at the gate sets the gate there).
class RealInputDuringPoll : public QObject {
public:
    RealInputDuringPoll(DriveSim &sim, XInput &x, std::function<void()> input, DriveAnswer answer = DriveAnswer::Gated,
                        std::function<void()> afterAnswer = {})
        : m_sim(sim), m_answer(answer), m_afterAnswer(std::move(afterAnswer)), m_before(SimRequestCount(sim))
    {
        EXPECT_EQ(sim.command(answer == DriveAnswer::Gated ? QStringLiteral("fault gate") : QStringLiteral("fault silent")),
                  QStringLiteral("OK"));
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &x, input] {
            if (!m_delivered) {
                if (!PollRequestWaits())
                    return;
                const int requests = SimRequestCount(m_sim);
                if (requests <= m_before)
                    return;
                m_delivered = true;
                m_answeredAt = requests;
                qApp->installEventFilter(this);
                input();
                x.sync();
                m_sent.start();
                m_madeAgain.made();
                return;
            }
            // Still in the poll's wait: its answer is held until the input is in.
            if (!m_taken && m_answer == DriveAnswer::Gated
                && m_madeAgain(x, m_taken, QCursor::pos(), [&input] { input(); }))
                return;
            if (!m_taken && m_sent.hasExpired(InputTakenWithinMs))
                m_untaken = "; the input not taken: " + InputStanding(x).text();
            // A click acts as its button comes up, which a loaded window manager can hand on
            // well after the press: the answer waits until the program has let go of every
            // button the X server has let go of.
            const bool whole = m_taken && !(QGuiApplication::mouseButtons() & ~x.buttonsDown());
            if (whole || m_sent.hasExpired(InputTakenWithinMs))
                answerAgain();
        });
        m_timer.start();
    }
    ~RealInputDuringPoll() override
    {
        qApp->removeEventFilter(this);
        m_sim.command(QStringLiteral("fault none"));
    }
    RealInputDuringPoll(const RealInputDuringPoll &) = delete;
    RealInputDuringPoll &operator=(const RealInputDuringPoll &) = delete;

    bool delivered() const { return m_delivered; }
    // The program received the input while the request waited.
    bool taken() const { return m_taken; }
    // When it was not: what the X server and the program had where the input was made, for the
    // failure's message.
    std::string untaken() const { return m_untaken; }
    // The input was made and the poll's answer let go (or its silence ended).
    // Long enough for an input never taken to be given up on (and untaken() told) first.
    bool waitUntilAnswered() const
    {
        return WaitUntil([this] { return m_answered; }, InputTakenWithinMs + LoadedMachineWaitMs);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ShortcutOverride: // a shortcut's key comes as this alone
            m_taken = m_taken || !m_answered;
            break;
        default:
            break;
        }
        return false;
    }
    // Requests the simulator had received when the input came: the last of them is the poll's,
    // the next is the first of whatever the input started.
    int answeredAt() const { return m_answeredAt; }

private:
    static constexpr int InputTakenWithinMs = InputMadeAgain::InputTakenWithinMs;

    void answerAgain()
    {
        m_timer.stop();
        m_answered = true;
        EXPECT_EQ(m_sim.command(QStringLiteral("fault none")), QStringLiteral("OK"));
        if (m_answer == DriveAnswer::Gated) {
            EXPECT_EQ(m_sim.command(QStringLiteral("release")), QStringLiteral("OK 1"));
        }
        if (m_afterAnswer)
            m_afterAnswer();
    }

private:
    DriveSim &m_sim;
    DriveAnswer m_answer;
    std::function<void()> m_afterAnswer;
    int m_before;
    QElapsedTimer m_sent;
    QTimer m_timer;
    bool m_delivered = false;
    bool m_taken = false;
    InputMadeAgain m_madeAgain;
    std::string m_untaken;
    bool m_answered = false;
    int m_answeredAt = -1;
};

// While this lives: the requests the simulator had received when the program took the first of
// the user's input (a key or button pressed, a shortcut's key); -1 until then. What the input
// starts goes before any request after that one, whenever a loaded machine lets the program
// take it.
class RequestsWhenInputTaken : public QObject {
public:
    explicit RequestsWhenInputTaken(DriveSim &sim) : m_sim(sim) { qApp->installEventFilter(this); }
    ~RequestsWhenInputTaken() override { qApp->removeEventFilter(this); }
    RequestsWhenInputTaken(const RequestsWhenInputTaken &) = delete;
    RequestsWhenInputTaken &operator=(const RequestsWhenInputTaken &) = delete;
    int at() const { return m_at; }

    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (m_at < 0 && (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::ShortcutOverride))
            m_at = SimRequestCount(m_sim);
        return false;
    }

private:
    DriveSim &m_sim;
    int m_at = -1;
};

// The simulator's request log from the poll whose answer was held on: the poll's frame first,
// then what followed its answer (a silent drive's second try of the poll left out). logStart:
// the requests the simulator had received when its log was last cleared.
inline QStringList FromThePollOn(DriveSim &sim, const RealInputDuringPoll &during, DriveAnswer answer,
                                 int logStart = 0)
{
    QStringList log = sim.requestLog().mid(during.answeredAt() - 1 - logStart);
    if (answer == DriveAnswer::Silent && log.size() > 1 && log[1] == log[0])
        log.removeAt(1);
    return log;
}

// A window (or popup menu) opening: how often, and where the link stood the first time;
// atFirst notes more of that moment.
class OpeningWatch : public QObject {
public:
    OpeningWatch(QObject *window, DriveSim &sim, std::function<void()> atFirst = {})
        : m_window(window), m_sim(sim), m_atFirst(std::move(atFirst))
    {
        window->installEventFilter(this);
    }
    ~OpeningWatch() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }

    int openings() const { return m_openings; }
    // Requests the simulator had received when it first opened, and whether one waited then.
    int requestsAtFirst() const { return m_requestsAtFirst; }
    bool requestWaitedAtFirst() const { return m_busyAtFirst; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && ++m_openings == 1) {
            m_busyAtFirst = DriveLink() && DriveLink()->Busy();
            m_requestsAtFirst = SimRequestCount(m_sim);
            if (m_atFirst)
                m_atFirst();
        }
        return false;
    }

private:
    QPointer<QObject> m_window;
    DriveSim &m_sim;
    std::function<void()> m_atFirst;
    int m_openings = 0;
    int m_requestsAtFirst = -1;
    bool m_busyAtFirst = false;
};
