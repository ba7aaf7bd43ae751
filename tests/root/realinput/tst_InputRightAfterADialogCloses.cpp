// The main window online: a key or click that closes one of its dialogs, and more input within
// the next 300 ms, while the heartbeat's request waits for the drive (an answer held until the
// dialog has closed, some 150 to 300 ms late, or none): what the later input does (F5's read,
// Down's moves, a click on the page) is what the same input does on an idle link.

#include "DriveParameters.h"
#include "LinkHold.h"
#include "MainWindowOnScreen.h"
#include "ParameterGrid.h"
#include "PrmOverview.h"
#include "RealInputDesk.h"
#include "RealInputDuringPoll.h"
#include "SeachIt.h"
#include "TransferProgress.h"
#include "UserInfo.h"
#include "WelcomePage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableView>
#include <qpa/qwindowsysteminterface.h>

#include <atomic>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

namespace {

// The user's hand closing a dialog: input made from a thread of its own with a connection of
// its own to the X server, whatever the program does meanwhile. The closing input first; the
// rest once the user sees the dialog gone (the server no longer shows it and gives the keyboard
// back to the main window), each at its moment from the closing input, or at once when the user
// saw the dialog go only later.
class ClosingHand {
public:
    struct Step {
        int atMs; // from the closing input
        std::function<void(XInput &)> act;
    };
    // dialog, main: the windows' X ids (the widgets belong to the program's thread).
    ClosingHand(std::function<void(XInput &)> closing, unsigned long dialog, unsigned long main, std::vector<Step> then)
        : m_thread([this, closing = std::move(closing), dialog, main, then = std::move(then)] {
              XInput x;
              QElapsedTimer since;
              since.start();
              closing(x);
              x.sync();
              const QDeadlineTimer limit(LoadedMachineWaitMs);
              while (x.shows(dialog) || !x.hasKeyboard(main)) {
                  if (m_stop || limit.hasExpired()) {
                      m_dialogStayed = !m_stop;
                      m_done = true;
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
              m_sawDialogGoneAtMs = int(since.elapsed());
              for (const Step &step : then) {
                  const qint64 wait = step.atMs - since.elapsed();
                  if (wait > 0)
                      std::this_thread::sleep_for(std::chrono::milliseconds(wait));
                  if (m_stop)
                      break;
                  step.act(x);
                  x.sync();
              }
              m_done = true;
          })
    {
    }
    // Stops what is left of the input (a run given up) and joins.
    ~ClosingHand()
    {
        m_stop = true;
        m_thread.join();
    }
    ClosingHand(const ClosingHand &) = delete;
    ClosingHand &operator=(const ClosingHand &) = delete;
    bool done() const { return m_done; }
    // The server kept showing the dialog, or kept the keyboard from the main window: the rest
    // of the input was not made.
    bool dialogStayed() const { return m_dialogStayed; }
    // When the user saw the dialog gone, from the closing input.
    int sawDialogGoneAtMs() const { return m_sawDialogGoneAtMs; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_dialogStayed{false};
    std::atomic<int> m_sawDialogGoneAtMs{-1};
    std::thread m_thread;
};

// Key presses and button presses the program has taken from the X server, as it takes them.
class PressesTaken : public QAbstractNativeEventFilter {
public:
    PressesTaken() { qApp->installNativeEventFilter(this); }
    ~PressesTaken() override { qApp->removeNativeEventFilter(this); }
    int count() const { return m_count; }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_BUTTON_PRESS:
            ++m_count;
            break;
        case XCB_GE_GENERIC:
            // The input extension's button press (Qt takes the pointer's events through it).
            if (IsMasterButtonPress(static_cast<const XiDeviceEvent *>(message)))
                ++m_count;
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The input extension's device event as the connection hands it over: the protocol's, with
    // xcb's full sequence number after its first 32 bytes.
    struct XiDeviceEvent {
        uint8_t responseType, extension;
        uint16_t sequence;
        uint32_t length;
        uint16_t eventType, deviceId;
        uint32_t time, detail, root, event, child, fullSequence;
        int32_t rootX, rootY, eventX, eventY;
        uint16_t buttonsLength, valuatorsLength, sourceId;
    };
    static_assert(offsetof(XiDeviceEvent, sourceId) == 56);
    // A press comes twice: from the device that made it, then from the master pointer that Qt
    // acts on (its source the device). Only the latter is the program's.
    static bool IsMasterButtonPress(const XiDeviceEvent *event)
    {
        return event->eventType == XiButtonPress && event->deviceId != event->sourceId;
    }

    static constexpr int XiButtonPress = 4;
    int m_count = 0;
};

// The window closing (hidden): whether the heartbeat's request waited for the drive then.
class ClosedWhilePollWaited : public QObject {
public:
    explicit ClosedWhilePollWaited(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    ~ClosedWhilePollWaited() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    bool closed = false;
    bool pollWaited = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Hide && !closed) {
            closed = true;
            pollWaited = PollRequestWaits();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

// What the user met.
struct AfterClosing {
    QStringList requests; // from the input on (during a poll: after the poll's own)
    QStringList windows;  // every window shown, in order
    QStringList onTop;    // per modal window: what the X server showed on top while it was open
    QStringList texts;    // the messages
    QStringList pressed;  // per press: the widget it reached
    QString state;        // the page, the keyboard's focus, the values read
    bool closedWhilePollWaited = false;
};

// The input after the closing one.
enum class Then { F5, DownDown, ClickOnOpen };

// What the drive does with the poll's request that waits while the dialog closes. An answer is
// held ("fault gate") until the test lets it go, so that the closing input is made while the
// request still waits however starved the process is; a late answer is let go a while after the
// closing input, which the closing may or may not beat.
struct PollAnswer {
    std::string name;
    bool silent; // no answer (the link's second try of the request is answered)
    int lateMs;  // an answer's: let go this long after the closing input; -1: once the dialog has closed
    // The request surely still waits when the dialog closes.
    bool waitsPastClosing() const { return silent || lateMs < 0; }
};

class InputRightAfterADialogCloses : public MainWindowOnScreen, public ::testing::WithParamInterface<DriveAnswer> {
protected:
    void TearDown() override
    {
        sim.command(QStringLiteral("fault none"));
        sim.command(QStringLiteral("release"));
        EXPECT_TRUE(RouteInputClosingModals(x)) << "a window left open";
        MainWindowOnScreen::TearDown();
    }

    // A dialog the user opens from the main window, and what is typed into it first.
    struct Dialog {
        std::function<void()> open;
        std::function<QDialog *()> window;
        const char *typed;
        std::function<QString()> field; // the text typed goes there
    };
    Dialog ParameterSearch()
    {
        return {[this] { x.key("f", "Alt_L"); }, [] { return SearchIt; }, "Motor",
                [] { return SearchIt->SearchBox->currentText(); }};
    }
    Dialog ProjectInformation()
    {
        QToolButton *info = CommandButton("Project &Info");
        return {[this, info] { x.click(info); }, [] { return UserInformation; }, "abc",
                [] { return UserInformation->ProjectName->text(); }};
    }

    // How the dialog is closed: a key, or a click of the window manager's close button (where
    // the program's thread found it); how many presses of it reach the program.
    struct Closing {
        std::function<void(XInput &, QPoint closeButton)> close;
        int pressesToTheProgram;
    };

    struct Case {
        const char *name;
        Dialog dialog;
        Closing closing;
        Then then;
        QStringList idleShows; // parts of what the idle link gives (Seen)
    };

    // The centre of the window manager's close button, the last of the title bar's buttons, on
    // the frame as the X server has it: Qt's frame of a dialog the manager framed late can stay
    // without its title bar, and a click there would land inside the dialog. None until the
    // frame has its title bar.
    std::optional<QPoint> CloseButtonOf(const QWidget *window)
    {
        const std::optional<XInput::Framed> framed = x.framed(window);
        if (!framed)
            return std::nullopt;
        const int title = framed->client.top() - framed->frame.top();
        const int border = framed->client.left() - framed->frame.left();
        if (title <= border)
            return std::nullopt;
        return QPoint(framed->frame.right() - border - title / 2, framed->frame.top() + title / 2);
    }

    // A parameter the read brings in, with a value the program does not have yet.
    void NextValueToRead()
    {
        sim.setReg(1, ParameterList[m_accel]->PRMADDR, ++m_accelValue);
    }
    QString ReadState() const
    {
        return ParameterColumnValue(ParameterList, m_accel, ValueColumn, false) == Currency::fromDouble(m_accelValue / 10.0)
                   ? QStringLiteral("read")
                   : QStringLiteral("not read");
    }

    // The page shown, the widget with the keyboard's focus (a list's current item), the text
    // searched for, the project's name, and whether the drive's values were read in.
    QString State() const
    {
        static const char *const pages[] = {"Welcome", "Parameters", "Help"};
        QString focus = QStringLiteral("none");
        if (QWidget *widget = QApplication::focusWidget()) {
            focus = widget->window()->windowTitle() + QStringLiteral(": ") + QLatin1String(widget->metaObject()->className());
            if (!widget->objectName().isEmpty())
                focus += QLatin1Char(' ') + widget->objectName();
            if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                focus += QStringLiteral(" \"%1\"").arg(button->text());
            if (const auto *view = qobject_cast<const QAbstractItemView *>(widget))
                focus += QStringLiteral(" at \"%1\"").arg(view->currentIndex().data().toString());
        }
        return QStringLiteral("page %1; focus %2; search \"%3\"; project \"%4\"; %5")
            .arg(QLatin1String(pages[qBound(0, form->MainPageControl->currentIndex(), 2)]), focus, SearchHistory,
                 CurrentProjectName, ReadState());
    }

    // The case's input on an idle link, or with its closing input made once the heartbeat's
    // request has reached the drive (poll: what the drive does with it). screenshot: the name
    // to save the screen's end state as (SaveScreenshot).
    AfterClosing Run(const Case &c, QPoint openLink, const std::optional<PollAnswer> &poll,
                     const QString &screenshot = {})
    {
        TMainForm &main = *form;
        EXPECT_TRUE(StopHeartbeat(main));
        EXPECT_TRUE(WaitUntil([this] { return HeartbeatAtRest(); }));
        // Every run starts alike: the overview on its first group and row, the Welcome page
        // shown, the same search, no project name, and a value for the read to bring in.
        TParameterOverview *overview = main.overview();
        overview->selectGroup(TreeRootIndex);
        overview->PRMGRID->setCurrentIndex({});
        main.ShowWelcomeScreen();
        SearchHistory = QStringLiteral("Fault");
        CurrentProjectName.clear();
        NextValueToRead();
        EXPECT_TRUE(ShowForKeys(x, main));
        main.WelcomePage->hotSpot(0)->setFocus();
        // The pointer over the main window away from the last run's click: this run's click, at
        // the same place, is not the second of a double-click.
        x.moveTo(main.RibbonMenu->mapToGlobal(QPoint(main.RibbonMenu->width() - 20, main.RibbonMenu->height() / 2)));

        answers.clear();
        WindowsShown windows;
        std::optional<PressesReached> pressWatch;
        std::optional<PressesTaken> taken;
        std::optional<ModalsClosedOnTop> modals;
        std::optional<ClosedWhilePollWaited> closing;
        std::optional<ClosingHand> hand;
        bool released = false;
        // However the run ends: the hand has stopped, a held answer is let go, and nothing the
        // input opened stays open for the next run to meet.
        const auto end = qScopeGuard([&] {
            hand.reset();
            x.releaseAll();
            if (poll && !poll->silent && !released)
                sim.command(QStringLiteral("release"));
            EXPECT_TRUE(RouteInputClosingModals(x)) << "a window left open";
        });
        int presses = c.closing.pressesToTheProgram;
        std::vector<ClosingHand::Step> steps;
        std::function<void(XInput &)> closingInput;
        unsigned long dialogId = 0;
        int before = 0;
        // A closing input of which nothing reached the program is made again once from the test's
        // own connection while the hand still waits to see the dialog gone, where the case can
        // still be met then: on an idle link, with the poll's answer held until the dialog has
        // closed, or late by a time the closing need not beat (a silent drive's request would no
        // longer wait).
        InputMadeAgain closingAgain;
        QPoint closingAimedAt;
        QPointer<QDialog> closingDialog;
        // What took each press from the closing input on, and what closed: for a failure.
        std::optional<InputTakers> takers;
        // A hand that gave up on the dialog leaves it to the test, which closes it: the run then
        // fails where it waits, instead of waiting inside the dialog for ever.
        std::string standingWhenStopped;
        QTimer lostWatch;
        lostWatch.setInterval(2);
        QObject::connect(&lostWatch, &QTimer::timeout, [&] {
            if (hand && hand->dialogStayed()) {
                lostWatch.stop();
                standingWhenStopped = InputStanding(x, closingAimedAt).text();
                if (QWidget *modal = QApplication::activeModalWidget())
                    CloseWithoutActing(modal);
                return;
            }
            if (!hand || (poll && poll->silent))
                return;
            const bool reached = taken->count() > 0 || closing->closed || hand->sawDialogGoneAtMs() >= 0 || hand->done();
            closingAgain(x, reached, closingAimedAt, [&] { closingInput(x); }, closingDialog);
        });
        QElapsedTimer sinceClosingInput;
        const auto handStarts = [&] {
            hand.emplace(closingInput, dialogId, form->winId(), steps);
            sinceClosingInput.start();
            closingAgain.made();
            lostWatch.start();
        };
        // The poll's request had stopped waiting before the watch first saw it (a silent drive's
        // first try timed out while the process was starved): the case's moment has passed, and
        // the run ends without input instead of waiting for it.
        bool pollEndedFirst = false;
        QTimer pollWatch;
        pollWatch.setInterval(1);
        QObject::connect(&pollWatch, &QTimer::timeout, [&] {
            if (!hand) {
                const int requests = SimRequestCount(sim);
                if (requests <= before)
                    return;
                if (requests > before + 1 || !main.HeartbeatPassRunning()) {
                    pollWatch.stop();
                    pollEndedFirst = true;
                    return;
                }
                if (!PollRequestWaits())
                    return;
                // The drive answers what follows at once.
                EXPECT_EQ(sim.command(QStringLiteral("fault none")), QStringLiteral("OK"));
                handStarts();
                if (poll->silent)
                    pollWatch.stop();
            } else if (poll->lateMs < 0 ? closing->closed : sinceClosingInput.hasExpired(poll->lateMs)) {
                pollWatch.stop();
                released = true;
                EXPECT_EQ(sim.command(QStringLiteral("release")), QStringLiteral("OK 1"));
            }
        });

        Session session;
        // The dialog open on top with the keyboard: the text typed into it.
        KeyboardTold dialogReady, mainReady;
        // Its close button, as the X server has the frame once the dialog is ready.
        std::optional<QPoint> closeButtonAt;
        session.then("the dialog",
                     [&] {
                         if (!dialogReady.onTop(x, c.dialog.window()))
                             return false;
                         closeButtonAt = CloseButtonOf(c.dialog.window());
                         return closeButtonAt.has_value();
                     },
                     [&] {
                         for (const char *letter = c.dialog.typed; *letter; ++letter) {
                             const char lower[2] = {char(QChar::toLower(uint(*letter))), 0};
                             x.key(lower, QChar::isUpper(uint(*letter)) ? "Shift_L" : nullptr);
                         }
                     });
        // The closing input at once, the rest within the same 300 ms once the user sees the
        // dialog gone; during the poll, once its request is at the drive.
        session.then("the text typed", [&] { return c.dialog.field().endsWith(QLatin1String(c.dialog.typed)); },
                     [&] {
                         QDialog *dialog = c.dialog.window();
                         modals.emplace(x, QString(), dialog);
                         closing.emplace(dialog);
                         pressWatch.emplace();
                         taken.emplace();
                         takers.emplace();
                         closingDialog = dialog;
                         dialogId = dialog->winId();
                         // Keys and the close button's click alike go to the dialog there.
                         closingAimedAt = *closeButtonAt;
                         closingInput = [&c, closeButton = closingAimedAt](XInput &hand) {
                             c.closing.close(hand, closeButton);
                         };
                         switch (c.then) {
                         case Then::F5:
                             steps.push_back({120, [](XInput &hand) { hand.key("F5"); }});
                             presses += 1;
                             break;
                         case Then::DownDown:
                             steps.push_back({120, [](XInput &hand) { hand.key("Down"); }});
                             steps.push_back({240, [](XInput &hand) { hand.key("Down"); }});
                             presses += 2;
                             break;
                         case Then::ClickOnOpen:
                             steps.push_back({120, [openLink](XInput &hand) { hand.click(openLink); }});
                             presses += 1;
                             break;
                         }
                         sim.clearRequestLog();
                         before = SimRequestCount(sim);
                         if (!poll) {
                             handStarts();
                             return;
                         }
                         EXPECT_EQ(sim.command(poll->silent ? QStringLiteral("fault silent") : QStringLiteral("fault gate")),
                                   QStringLiteral("OK"));
                         pollWatch.start();
                         main.Timer2Timer();
                     });
        // Everything the input started has ended, and the main window has the keyboard again:
        // checked where the run waits, not inside a window's loop or a command's wait that an
        // input opened while the check was due.
        const auto settled = [&] {
            return hand && hand->done() && taken->count() >= presses && !QWindowSystemInterface::windowSystemEventsQueued()
                   && HeartbeatAtRest() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()
                   && StatusWindowClosedByProgram() && mainReady.onTop(x, form.get());
        };
        const auto handStopped = [&] { return hand && hand->dialogStayed(); };
        bool gaveUp = false, inputStarted = false;
        const auto giveUp = [&] {
            gaveUp = true;
            if (QWidget *modal = QApplication::activeModalWidget())
                CloseWithoutActing(modal);
        };
        session.then("the input started", [&] { return hand.has_value() || pollEndedFirst; }, [&] {
            inputStarted = hand.has_value();
            if (!inputStarted)
                giveUp();
        });
        bool finished = false;
        const bool started = session.run(
            [&] {
                c.dialog.open();
                WaitUntil([&] { return inputStarted || gaveUp; });
                const QDeadlineTimer deadline(LoadedMachineWaitMs);
                while (inputStarted && !(finished = settled()) && !handStopped() && !deadline.hasExpired())
                    WaitUntil([&] { return settled() || handStopped(); }, int(deadline.remainingTime()));
            },
            giveUp, RealInputSessionMs);
        EXPECT_FALSE(handStopped()) << "the X server still showed the dialog, or kept the keyboard from the main "
                                       "window, after the closing input: "
                                    << standingWhenStopped;
        EXPECT_FALSE(pollEndedFirst) << "the poll's request had stopped waiting before the input could start; "
                                        "requests: "
                                     << Joined(sim.requestLog());
        EXPECT_TRUE(pollEndedFirst || (started && finished)) << "waiting for "
                                         << (started ? std::string("the input carried out") : session.waitingFor().toStdString())
                                         << "; presses taken " << (taken ? taken->count() : 0) << " of " << presses
                                         << "; dialog seen gone at " << (hand ? hand->sawDialogGoneAtMs() : -1)
                                         << " ms; " << (takers ? takers->text() : std::string("no input made"))
                                         << "; now " << InputStanding(x, closingAimedAt).text()
                                         << "; shown: " << Joined(windows.shown) << "; asked: " << Joined(answers.texts())
                                         << "; requests: " << Joined(sim.requestLog()) << "; " << State().toStdString();
        if (!finished)
            giveUp();
        pollWatch.stop();
        lostWatch.stop();
        hand.reset();
        if (finished && !screenshot.isEmpty())
            SaveScreenshot(screenshot);
        AfterClosing outcome;
        outcome.requests = sim.requestLog();
        if (poll) {
            EXPECT_EQ(Joined(outcome.requests.mid(0, 1)), Joined({PollOfNode1})) << "the poll first";
            if (outcome.requests.value(0) == PollOfNode1)
                outcome.requests.removeFirst();
        }
        outcome.windows = windows.shown;
        outcome.onTop = modals ? modals->onTop : QStringList();
        outcome.texts = answers.texts();
        outcome.pressed = pressWatch ? pressWatch->pressed : QStringList();
        outcome.state = State();
        outcome.closedWhilePollWaited = closing && closing->pollWaited;
        return outcome;
    }

    int m_accel = 0;
    uint16_t m_accelValue = 70;
};

// What the user met, in a line.
std::string Seen(const AfterClosing &outcome)
{
    return (outcome.state + QStringLiteral("; windows: ") + outcome.windows.join(QStringLiteral(" / "))
            + QStringLiteral("; pressed: ") + outcome.pressed.join(QStringLiteral(" / ")))
        .toStdString();
}

const char *ThenName(Then then)
{
    switch (then) {
    case Then::F5:
        return "F5";
    case Then::DownDown:
        return "Down, Down";
    case Then::ClickOnOpen:
        return "a click where the Welcome page's Open link is";
    }
    return "";
}

// What the drive does with the poll's request: an answering drive's answer held until the
// dialog has closed, or late by a time the closing may or may not take; a silent drive's none
// (the link's second try of the request is answered).
std::vector<PollAnswer> PollAnswersOf(DriveAnswer drive)
{
    if (drive == DriveAnswer::Silent)
        return {{"the drive silent", true, -1}};
    return {{"the answer held until the dialog has closed", false, -1},
            {"the answer 150 ms after the closing input", false, 150},
            {"the answer 300 ms after the closing input", false, 300}};
}

} // namespace

TEST_P(InputRightAfterADialogCloses, F5DownOrAClickWithinTheSame300MsActAsOnAnIdleLink)
{
    OnlineOnScreen(ResponseEntryFor(GetParam()));
    OptionOverviewAfterRead = false;
    m_accel = ParameterTitled(QStringLiteral("Acceleration Time 1"));
    ASSERT_GT(m_accel, 0);
    const Dialog search = ParameterSearch();
    const Dialog info = ProjectInformation();
    const Closing returnKey{[](XInput &hand, QPoint) { hand.key("Return"); }, 1};
    const Closing altA{[](XInput &hand, QPoint) { hand.key("a", "Alt_L"); }, 2};
    const Closing escape{[](XInput &hand, QPoint) { hand.key("Escape"); }, 1};
    const Closing closeButton{[](XInput &hand, QPoint button) { hand.click(button); }, 0};
    // Where the user saw the Welcome page's Open link.
    QToolButton *open = form->WelcomePage->hotSpot(1);
    ASSERT_TRUE(WaitUntil([&] { return ShownAsDrawn(open); }));
    const QPoint openLink = open->mapToGlobal(open->rect().center());
    const QString read = QStringLiteral("; read");
    const Case cases[] = {
        {"Return in Parameter Search", search, returnKey, Then::F5,
         {"page Parameters", "search \"Motor\"", read, "windows: Parameter Search / Data Transfer;"}},
        {"Return in Parameter Search", search, returnKey, Then::DownDown,
         {"page Parameters", "focus K730 Desk Software: QTreeView ParameterGroupTree at \"01:"}},
        {"Return in Parameter Search", search, returnKey, Then::ClickOnOpen,
         {"page Parameters", "windows: Parameter Search;", "pressed: K730 Desk Software: QWidget in QTableView"}},
        {"Alt+A in Project Information", info, altA, Then::F5,
         {"page Welcome", "project \"abc\"", read, "windows: Project Information / Data Transfer;"}},
        {"Alt+A in Project Information", info, altA, Then::DownDown,
         {"page Welcome", "project \"abc\"", "focus K730 Desk Software: QToolButton \"Parameter Overview\""}},
        {"Alt+A in Project Information", info, altA, Then::ClickOnOpen,
         {"page Welcome", "project \"abc\"", "windows: Project Information / Open K730 File;"}},
        {"Escape on Parameter Search", search, escape, Then::F5,
         {"page Welcome", "search \"Fault\"", read, "windows: Parameter Search / Data Transfer;"}},
        {"the close button of Parameter Search", search, closeButton, Then::F5,
         {"page Welcome", "search \"Fault\"", read, "windows: Parameter Search / Data Transfer;"}},
    };
    const QString drive = QString::fromStdString(DriveAnswerCaseName({GetParam(), 0}));
    int caseNumber = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", then " + ThenName(c.then));
        const QString screenshot = QStringLiteral("after-a-dialog-closes-%1-%2.png").arg(drive).arg(++caseNumber);
        const AfterClosing idle = Run(c, openLink, std::nullopt, screenshot);
        for (const QString &part : c.idleShows)
            EXPECT_NE(Seen(idle).find(part.toStdString()), std::string::npos) << part.toStdString() << " in " << Seen(idle);
        EXPECT_TRUE(idle.texts.isEmpty()) << Joined(idle.texts);
        for (const PollAnswer &answer : PollAnswersOf(GetParam())) {
            SCOPED_TRACE(answer.name);
            const AfterClosing held = Run(c, openLink, answer);
            // A late answer may come before the dialog has closed on a loaded machine.
            if (answer.waitsPastClosing()) {
                EXPECT_TRUE(held.closedWhilePollWaited) << "the dialog closed while the poll's request waited";
            }
            EXPECT_EQ(held.state.toStdString(), idle.state.toStdString());
            EXPECT_EQ(Joined(held.windows), Joined(idle.windows)) << "the windows shown";
            EXPECT_EQ(Joined(held.onTop), Joined(idle.onTop)) << "the window on top of the screen";
            EXPECT_EQ(Joined(held.pressed), Joined(idle.pressed)) << "where the click landed";
            EXPECT_EQ(Joined(held.texts), Joined(idle.texts)) << "the messages";
            // A silent drive's poll tries again unless a command of the user's waits for the link.
            const QStringList expected
                = GetParam() == DriveAnswer::Silent && idle.requests.isEmpty() ? QStringList{PollOfNode1} : idle.requests;
            EXPECT_EQ(Joined(held.requests), Joined(expected)) << "the poll's request, then what the idle link sent";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drive, InputRightAfterADialogCloses, ::testing::Values(DriveAnswer::Gated, DriveAnswer::Silent),
                         DriveAnswerCaseName);
