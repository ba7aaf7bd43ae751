// The main window online: a key or click that closes one of its dialogs, and more input within
// the next 300 ms, while the heartbeat's request waits for the drive (an answer some 150 to
// 300 ms late, or none): what the later input does (F5's read, Down's moves, a click on the
// page) is what the same input with the same gaps does on an idle link.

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
#include <QStackedWidget>
#include <QTableView>
#include <qpa/qwindowsysteminterface.h>

#include <atomic>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

namespace {

// The user's hand: input made at its own moments, from a thread of its own with a connection of
// its own to the X server, whatever the program does meanwhile.
class UserHand {
public:
    struct Step {
        int atMs; // from the first step
        std::function<void(XInput &)> act;
    };
    explicit UserHand(std::vector<Step> steps)
        : m_thread([this, steps = std::move(steps)] {
              XInput x;
              QElapsedTimer since;
              since.start();
              for (const Step &step : steps) {
                  const qint64 wait = step.atMs - since.elapsed();
                  if (wait > 0)
                      std::this_thread::sleep_for(std::chrono::milliseconds(wait));
                  step.act(x);
                  x.sync();
              }
              m_done = true;
          })
    {
    }
    ~UserHand() { m_thread.join(); }
    UserHand(const UserHand &) = delete;
    UserHand &operator=(const UserHand &) = delete;
    bool done() const { return m_done; }

private:
    std::atomic<bool> m_done{false};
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
            if (reinterpret_cast<const xcb_ge_generic_event_t *>(event)->event_type == XiButtonPress)
                ++m_count;
            break;
        default:
            break;
        }
        return false;
    }

private:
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

class InputRightAfterADialogCloses : public MainWindowOnScreen, public ::testing::WithParamInterface<DriveAnswer> {
protected:
    void TearDown() override
    {
        sim.command(QStringLiteral("fault none"));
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

    // How the dialog is closed: a key, or a click of the window manager's close button; how
    // many presses of it reach the program.
    struct Closing {
        std::function<void(XInput &, QDialog *)> close;
        int pressesToTheProgram;
    };

    struct Case {
        const char *name;
        Dialog dialog;
        Closing closing;
        Then then;
        QStringList idleShows; // parts of what the idle link gives (Seen)
    };

    // The centre of the window manager's close button: the last of the title bar's buttons.
    static QPoint CloseButtonOf(const QWidget *window)
    {
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        const int title = inner.top() - frame.top();
        const int border = inner.left() - frame.left();
        return {frame.right() - border - title / 2, frame.top() + title / 2};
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
    // request has reached the drive: answered answerDelayMs later, or never (silent).
    AfterClosing Run(const Case &c, QPoint openLink, bool duringPoll, int answerDelayMs = 0)
    {
        TMainForm &main = *form;
        main.Timer2->stop();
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
        EXPECT_TRUE(ReadyForKeys(main));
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
        std::optional<UserHand> hand;
        int presses = c.closing.pressesToTheProgram;
        std::vector<UserHand::Step> steps;
        int before = 0;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!PollRequestWaits() || SimRequestCount(sim) <= before)
                return;
            poll.stop();
            // The drive answers what follows at once.
            EXPECT_EQ(sim.command(QStringLiteral("fault none")), QStringLiteral("OK"));
            hand.emplace(steps);
        });

        Session session;
        // The dialog open on top with the keyboard: the text typed into it.
        session.then("the dialog",
                     [&] {
                         QDialog *dialog = c.dialog.window();
                         return dialog && dialog->isVisible() && dialog->isActiveWindow()
                                && TopmostProgramWindow(x) == dialog && x.hasKeyboard(dialog);
                     },
                     [&] {
                         for (const char *letter = c.dialog.typed; *letter; ++letter) {
                             const char lower[2] = {char(QChar::toLower(uint(*letter))), 0};
                             x.key(lower, QChar::isUpper(uint(*letter)) ? "Shift_L" : nullptr);
                         }
                     });
        // The closing input at once, the rest within the same 300 ms; during the poll, once its
        // request is at the drive.
        session.then("the text typed", [&] { return c.dialog.field().endsWith(QLatin1String(c.dialog.typed)); },
                     [&] {
                         QDialog *dialog = c.dialog.window();
                         modals.emplace(x, QString(), dialog);
                         closing.emplace(dialog);
                         pressWatch.emplace();
                         taken.emplace();
                         steps.push_back({0, [&c, dialog](XInput &hand) { c.closing.close(hand, dialog); }});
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
                         if (!duringPoll) {
                             hand.emplace(steps);
                             return;
                         }
                         EXPECT_EQ(sim.command(GetParam() == DriveAnswer::Silent
                                                   ? QStringLiteral("fault silent")
                                                   : QStringLiteral("fault delay %1").arg(answerDelayMs)),
                                   QStringLiteral("OK"));
                         poll.start();
                         main.Timer2Timer();
                     });
        // Everything the input started has ended, and the main window has the keyboard again:
        // checked where the run waits, not inside a window's loop or a command's wait that an
        // input opened while the check was due.
        const auto settled = [&] {
            return hand && hand->done() && taken->count() >= presses && !QWindowSystemInterface::windowSystemEventsQueued()
                   && HeartbeatAtRest() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()
                   && StatusWindowClosedByProgram() && QApplication::activeWindow() == form.get()
                   && TopmostProgramWindow(x) == form.get() && x.hasKeyboard(form.get());
        };
        bool gaveUp = false, inputStarted = false;
        session.then("the input started", [&] { return hand.has_value(); }, [&] { inputStarted = true; });
        const auto giveUp = [&] {
            gaveUp = true;
            if (QWidget *modal = QApplication::activeModalWidget())
                CloseWithoutActing(modal);
        };
        bool finished = false;
        const bool started = session.run(
            [&] {
                c.dialog.open();
                WaitUntil([&] { return inputStarted || gaveUp; });
                const QDeadlineTimer deadline(LoadedMachineWaitMs);
                while (inputStarted && !(finished = settled()) && !deadline.hasExpired())
                    WaitUntil(settled, int(deadline.remainingTime()));
            },
            giveUp);
        EXPECT_TRUE(started && finished) << "waiting for "
                                         << (started ? std::string("the input carried out") : session.waitingFor().toStdString())
                                         << "; presses taken " << (taken ? taken->count() : 0) << " of " << presses
                                         << "; shown: " << Joined(windows.shown) << "; asked: " << Joined(answers.texts())
                                         << "; requests: " << Joined(sim.requestLog()) << "; " << State().toStdString();
        if (!finished)
            giveUp();
        poll.stop();
        hand.reset();
        AfterClosing outcome;
        outcome.requests = sim.requestLog();
        if (duringPoll) {
            EXPECT_EQ(outcome.requests.value(0), PollOfNode1) << "the poll first";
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

} // namespace

TEST_P(InputRightAfterADialogCloses, F5DownOrAClickWithinTheSame300MsActAsOnAnIdleLink)
{
    OnlineOnScreen(ResponseEntryFor(GetParam()));
    OptionOverviewAfterRead = false;
    m_accel = ParameterTitled(QStringLiteral("Acceleration Time 1"));
    ASSERT_GT(m_accel, 0);
    const Dialog search = ParameterSearch();
    const Dialog info = ProjectInformation();
    const Closing returnKey{[](XInput &hand, QDialog *) { hand.key("Return"); }, 1};
    const Closing altA{[](XInput &hand, QDialog *) { hand.key("a", "Alt_L"); }, 2};
    const Closing escape{[](XInput &hand, QDialog *) { hand.key("Escape"); }, 1};
    const Closing closeButton{[](XInput &hand, QDialog *dialog) { hand.click(CloseButtonOf(dialog)); }, 0};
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
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", then " + ThenName(c.then));
        const AfterClosing idle = Run(c, openLink, false);
        for (const QString &part : c.idleShows)
            EXPECT_NE(Seen(idle).find(part.toStdString()), std::string::npos) << part.toStdString() << " in " << Seen(idle);
        EXPECT_TRUE(idle.texts.isEmpty()) << Joined(idle.texts);
        for (const int delayMs : GetParam() == DriveAnswer::Silent ? std::vector<int>{0} : std::vector<int>{150, 300}) {
            SCOPED_TRACE(delayMs > 0 ? "the answer " + std::to_string(delayMs) + " ms late" : std::string("the drive silent"));
            const AfterClosing held = Run(c, openLink, true, delayMs);
            // A late answer leaves time enough for that on a loaded machine; 150 ms may not.
            if (delayMs == 0 || delayMs >= 300) {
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
