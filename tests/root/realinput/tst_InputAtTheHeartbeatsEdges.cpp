// The main window online: input that comes at the edges of the heartbeat's poll (just before
// or after its answer, in the pause before a network tick's next node), a dialog of the
// program closed by the program inside the poll's wait, and a dialog button's mnemonic pressed
// inside it: each as on an idle link, carried out right after the poll, before any request of
// its own.

#include "DriveParameters.h"
#include "LinkHold.h"
#include "MainWindowOnScreen.h"
#include "RealInputDesk.h"
#include "RealInputDuringPoll.h"
#include "SeachIt.h"
#include "UserInfo.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>

#include <optional>

namespace {

// A dialog closing (hidden): atClose runs then, every time while this lives.
class ClosingWatch : public QObject {
public:
    ClosingWatch(std::function<QDialog *()> dialog, std::function<void()> atClose)
        : m_dialog(std::move(dialog)), m_atClose(std::move(atClose))
    {
        qApp->installEventFilter(this);
    }
    ~ClosingWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched == m_dialog())
            m_atClose();
        return false;
    }

private:
    std::function<QDialog *()> m_dialog;
    std::function<void()> m_atClose;
};

// A modal window of the program showing: atShow runs then, every time while this lives.
class ModalShowing : public QObject {
public:
    explicit ModalShowing(std::function<void()> atShow) : m_atShow(std::move(atShow)) { qApp->installEventFilter(this); }
    ~ModalShowing() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget->isModal())
                m_atShow();
        }
        return false;
    }

private:
    std::function<void()> m_atShow;
};

// While this lives, each tick of a timer that comes while `hold` holds is held back (the timer
// goes on, and ticks again an interval later).
class TicksHeldBack : public QObject {
public:
    TicksHeldBack(QTimer *timer, std::function<bool()> hold) : m_timer(timer), m_hold(std::move(hold))
    {
        timer->installEventFilter(this);
    }
    ~TicksHeldBack() override
    {
        if (m_timer)
            m_timer->removeEventFilter(this);
    }
    TicksHeldBack(const TicksHeldBack &) = delete;
    TicksHeldBack &operator=(const TicksHeldBack &) = delete;
    int held() const { return m_held; }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Timer || !m_hold())
            return false;
        ++m_held;
        return true;
    }

private:
    QPointer<QTimer> m_timer;
    std::function<bool()> m_hold;
    int m_held = 0;
};

class InputAtTheHeartbeatsEdges : public MainWindowOnScreen, public ::testing::WithParamInterface<DriveAnswer> {
protected:
    void TearDown() override
    {
        if (form) {
            EXPECT_TRUE(StopHeartbeat(*form));
        }
        MainWindowOnScreen::TearDown();
    }

    // Requests a silent drive's poll makes: the link tries twice.
    int PollTries() const { return GetParam() == DriveAnswer::Silent ? 2 : 1; }

    // A dialog of the main window opened by the user, shown on top and active.
    struct Dialog {
        const char *name;
        std::function<void()> open;
        std::function<QDialog *()> window;
    };
    Dialog ProjectInformation()
    {
        QToolButton *info = CommandButton("Project &Info");
        return {"Project Information", [this, info] { x.click(info); }, [] { return UserInformation; }};
    }
    Dialog ParameterSearch()
    {
        return {"Parameter Search", [this] { x.key("f", "Alt_L"); }, [] { return SearchIt; }};
    }
    // Where a dialog stands, for a wait that failed.
    std::string Standing(QDialog *dialog)
    {
        if (!dialog)
            return "no dialog";
        const QWidget *top = TopmostProgramWindow(x);
        return QStringLiteral("visible %1, active %2, X keyboard %3, exposed %4, on top: %5; active window: %6, modal: %7")
            .arg(dialog->isVisible())
            .arg(dialog->isActiveWindow())
            .arg(x.hasKeyboard(dialog))
            .arg(dialog->windowHandle() && dialog->windowHandle()->isExposed())
            .arg(top ? top->windowTitle() : QStringLiteral("none"))
            .arg(QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle() : QStringLiteral("none"))
            .arg(QApplication::activeModalWidget() ? QApplication::activeModalWidget()->windowTitle() : QStringLiteral("none"))
            .toStdString();
    }
};

} // namespace

// A click on Read from Drive made around the moment the poll's answer comes (before or after
// it, as it happens): the read runs at once after the poll, nothing of the heartbeat between.
// The heartbeat ticks as it does for the user, but a tick that would poll before the read has
// begun is held back: a starved program may take the click only seconds after it was made, and
// a tick that came first would rightly poll before the read.
TEST_P(InputAtTheHeartbeatsEdges, AClickAroundThePollsAnswerRunsBeforeAnyOtherRequest)
{
    TMainForm &main = OnlineOnScreen(ResponseEntryFor(GetParam()));
    OptionOverviewAfterRead = false;
    const int accel = ParameterTitled(QStringLiteral("Acceleration Time 1"));
    ASSERT_GT(accel, 0);
    const uint16_t accelRegister = ParameterList[accel]->PRMADDR;
    QToolButton *read = CommandButton("&Read from Drive");
    ASSERT_NE(read, nullptr);
    uint16_t value = 70;
    const auto readIn = [&] {
        return ParameterColumnValue(ParameterList, accel, ValueColumn, false) == Currency::fromDouble(value / 10.0);
    };

    sim.setReg(1, accelRegister, value);
    sim.clearRequestLog();
    x.click(read);
    ASSERT_TRUE(WaitUntil([&] { return readIn() && TLinkHold::LinkIdle(); }));
    const QStringList idleRead = sim.requestLog();
    ASSERT_FALSE(idleRead.isEmpty());

    // The answering drive holds its answer back this long; a silent one's last try ends after
    // the link's time-out.
    const int answerDueMs = GetParam() == DriveAnswer::Silent ? ResponseEntryFor(GetParam()) * 10 : 300;
    for (const int clickFromTheAnswerMs : {-50, 0, 30}) {
        SCOPED_TRACE(clickFromTheAnswerMs);
        sim.setReg(1, accelRegister, ++value);
        ASSERT_TRUE(ShowForInput(x, main));
        sim.clearRequestLog();
        const int before = SimRequestCount(sim);
        ASSERT_EQ(sim.command(GetParam() == DriveAnswer::Silent ? QStringLiteral("fault silent")
                                                                 : QStringLiteral("fault delay %1").arg(answerDueMs)),
                  "OK");
        // From the poll's last try reaching the simulator on, the click is timed against the
        // answer's moment; the drive answers the read at once.
        QElapsedTimer sinceLastTry;
        bool clicked = false;
        int requestsAtClick = -1;
        const RequestsWhenInputTaken taken(sim);
        // A tick starts no poll while a pass runs or the read holds the link.
        const TicksHeldBack ticks(main.Timer2,
                                  [&] { return !main.HeartbeatPassRunning() && TLinkHold::LinkIdle() && !readIn(); });
        QTimer timing;
        timing.setInterval(1);
        QObject::connect(&timing, &QTimer::timeout, [&] {
            if (!sinceLastTry.isValid()) {
                if (SimRequestCount(sim) < before + PollTries())
                    return;
                sinceLastTry.start();
                EXPECT_EQ(sim.command("fault none"), "OK");
            }
            if (!clicked && sinceLastTry.hasExpired(answerDueMs + clickFromTheAnswerMs)) {
                clicked = true;
                requestsAtClick = SimRequestCount(sim);
                x.click(read);
                x.sync();
                timing.stop();
            }
        });
        timing.start();
        main.Timer2Timer();
        // From here the heartbeat ticks as it does for the user.
        main.Timer2->start();
        ASSERT_TRUE(WaitUntil([&] { return clicked && readIn() && TLinkHold::LinkIdle(); }));
        ASSERT_TRUE(StopHeartbeat(main));
        const QStringList log = sim.requestLog();
        // Where the link stood at each moment of the click.
        const std::string clickMoments = "requests when the click was made " + std::to_string(requestsAtClick - before)
                                         + ", when the program took it " + std::to_string(taken.at() - before)
                                         + "; heartbeat ticks held back until the read began: " + std::to_string(ticks.held());
        if (ticks.held() > 0)
            std::cout << clickMoments << std::endl;
        const std::string moments = clickMoments + "; requests: " + Joined(log);
        EXPECT_EQ(Joined(log.mid(0, PollTries())), Joined(QStringList(PollTries(), PollOfNode1))) << moments;
        EXPECT_EQ(Joined(log.mid(PollTries(), idleRead.size())), Joined(idleRead)) << "the poll, then the read; " << moments;
        for (const QString &after : log.mid(PollTries() + idleRead.size()))
            EXPECT_EQ(after, PollOfNode1) << "only the heartbeat's later ticks after the read; " << moments;
        EXPECT_TRUE(answers.texts().isEmpty()) << Joined(answers.texts());
        EXPECT_TRUE(DriveOnline);
    }
}

// On a network the heartbeat polls node after node; what a click or key that comes in the pause
// after one node's answer (or time-out), before the next node's request, opens opens at once:
// the next node, silent until then, is not polled first. (A loaded machine may let the program
// take the input only once the next node's request is out: what it opens then opens before any
// request after that one.)
TEST_P(InputAtTheHeartbeatsEdges, InputBetweenTwoNodesOfATickRunsBeforeTheNextNodesPoll)
{
    // 2 s before each request: room for the input between node 1's answer and node 2's poll.
    constexpr int PauseEntry = 80;
    TMainForm &main = OnlineOnScreen(ResponseEntryFor(GetParam()), {"1:1205:1870", "2:1205:1870"}, PauseEntry);
    QToolButton *info = CommandButton("Project &Info");
    ASSERT_NE(info, nullptr);
    const struct {
        const char *name;
        std::function<void()> input;
        const char *opens;
        QWidget *aimedAt; // where the input goes
        QWidget *keysTo;  // a key's window, else none
    } cases[] = {
        {"a click on Project Info", [&] { x.click(info); }, "Project Information", info, nullptr},
        {"F5", [&] { x.key("F5"); }, "Select Network Node", &main, &main},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ShowForKeys(x, main));
        {
            WindowsShown windows;
            ModalsClosedOnTop modals(x);
            c.input();
            x.sync();
            ASSERT_TRUE(WaitUntil([&] { return !modals.onTop.isEmpty() && !QApplication::activeModalWidget(); }));
            EXPECT_EQ(Joined(windows.shown), c.opens) << "idle";
            EXPECT_EQ(Joined(modals.onTop), c.opens) << "idle";
        }

        ASSERT_TRUE(ShowForKeys(x, main));
        sim.clearRequestLog();
        const int before = SimRequestCount(sim);
        // Node 2 keeps its answer until the window opens, whether its request went out before
        // the input was taken or after: the tick then ends at once, never at the time-out.
        ASSERT_EQ(sim.command("fault gate node 2"), "OK");
        if (GetParam() == DriveAnswer::Silent) {
            ASSERT_EQ(sim.command("fault silent node 1"), "OK");
        }
        WindowsShown windows;
        ModalsClosedOnTop modals(x);
        const RequestsWhenInputTaken taken(sim);
        std::optional<InputTakers> takers;
        InputMadeAgain madeAgain;
        int requestsAtOpening = -1;
        bool sent = false;
        QTimer between;
        between.setInterval(1);
        QObject::connect(&between, &QTimer::timeout, [&] {
            if (sent) {
                // Still node 2's poll, held until the window opens: the moment still stands.
                madeAgain(x, taken.at() >= 0, c.aimedAt->mapToGlobal(c.aimedAt->rect().center()), c.input, c.keysTo);
                return;
            }
            // Node 1's answer (or last try's time-out) is in, and the link pauses before node 2.
            if (!main.HeartbeatPassRunning() || !DriveLink()->InUse() || DriveLink()->Busy()
                || SimRequestCount(sim) < before + PollTries())
                return;
            sent = true;
            takers.emplace();
            c.input();
            x.sync();
            madeAgain.made();
        });
        between.start();
        // Where the link stands as the window shows, before anything else can run.
        const ModalShowing opening([&] {
            if (requestsAtOpening >= 0)
                return;
            requestsAtOpening = SimRequestCount(sim);
            // The tick goes on with node 2 while the window is open: answered, it ends.
            EXPECT_EQ(sim.command("fault none"), "OK");
            EXPECT_TRUE(sim.command("release").startsWith("OK"));
        });
        main.Timer2Timer();
        ASSERT_TRUE(WaitUntil([&] { return sent; }));
        const bool ended = WaitUntil(
            [&] { return !modals.onTop.isEmpty() && !QApplication::activeModalWidget() && HeartbeatAtRest(); },
            InputMadeAgain::InputTakenWithinMs + LoadedMachineWaitMs);
        between.stop();
        EXPECT_EQ(sim.command("fault none"), "OK");
        sim.command("release");
        ASSERT_TRUE(ended) << takers->text() << "; requests when taken " << taken.at() - before << ", at opening "
                           << requestsAtOpening - before << "; heartbeat pass running "
                           << main.HeartbeatPassRunning() << "; " << InputStanding(x).text();
        EXPECT_EQ(Joined(windows.shown), c.opens);
        EXPECT_EQ(Joined(modals.onTop), c.opens);
        if (taken.at() != before + PollTries()) {
            std::cout << "the program took the input with " << taken.at() - before
                      << " requests of the tick out, not in the pause after node 1's" << std::endl;
        }
        EXPECT_GE(taken.at(), before + PollTries()) << "the input was made after node 1's poll";
        EXPECT_EQ(requestsAtOpening, taken.at()) << "opened before any other request";
        EXPECT_EQ(Joined(sim.requestLog().mid(0, PollTries())), Joined(QStringList(PollTries(), PollOfNode1)))
            << "node 1's poll first";
        for (const QString &after : sim.requestLog().mid(PollTries()))
            EXPECT_NE(after, PollOfNode1) << "node 1 polled once in the tick";
        EXPECT_TRUE(answers.texts().isEmpty()) << Joined(answers.texts());
    }
}

// The program closes one of its dialogs itself (close() or done()) from a timer that fires
// while the poll waits: the dialog is hidden when the call returns, and the X server takes it
// off the screen at once, not after the poll.
TEST_P(InputAtTheHeartbeatsEdges, ADialogTheProgramClosesInsideThePollsWaitLeavesTheScreenAtOnce)
{
    TMainForm &main = OnlineOnScreen(ResponseEntryFor(GetParam()));
    const struct {
        Dialog dialog;
        const char *how;
        std::function<void(QDialog *)> close;
    } cases[] = {
        {ProjectInformation(), "close()", [](QDialog *d) { d->close(); }},
        {ParameterSearch(), "done()", [](QDialog *d) { d->done(QDialog::Rejected); }},
    };
    for (const auto &c : cases) {
        for (const bool duringPoll : {false, true}) {
            SCOPED_TRACE(std::string(c.dialog.name) + " " + c.how + (duringPoll ? " during the poll" : " idle"));
            ASSERT_TRUE(ShowForKeys(x, main));
            const int before = SimRequestCount(sim);
            bool hiddenOnReturn = false, closed = false, offTheScreen = false, pollWaitedThen = false;
            QTimer closing;
            closing.setInterval(1);
            QObject::connect(&closing, &QTimer::timeout, [&] {
                QDialog *dialog = c.dialog.window();
                if (!closed) {
                    if (duringPoll && !(PollRequestWaits() && SimRequestCount(sim) > before))
                        return;
                    closed = true;
                    c.close(dialog);
                    hiddenOnReturn = !dialog->isVisible();
                    return;
                }
                if (!offTheScreen && !x.shows(dialog)) {
                    offTheScreen = true;
                    pollWaitedThen = PollRequestWaits();
                    closing.stop();
                    if (duringPoll) {
                        EXPECT_EQ(sim.command("fault none"), "OK");
                        if (GetParam() == DriveAnswer::Gated) {
                            EXPECT_EQ(sim.command("release"), "OK 1");
                        }
                    }
                }
            });
            Session steps;
            KeyboardTold dialogReady;
            steps.then("the dialog", [&] { return dialogReady.onTop(x, c.dialog.window()); },
                       [&] {
                           closing.start();
                           if (!duringPoll)
                               return;
                           EXPECT_EQ(sim.command(GetParam() == DriveAnswer::Gated ? "fault gate" : "fault silent"), "OK");
                           main.Timer2Timer();
                       });
            steps.then("closed", [&] { return offTheScreen && !QApplication::activeModalWidget(); });
            ASSERT_TRUE(steps.runThrough([&] { c.dialog.open(); }, RealInputSessionMs))
                << "waiting for " << steps.waitingFor().toStdString() << "; " << Standing(c.dialog.window());
            EXPECT_TRUE(hiddenOnReturn);
            if (duringPoll) {
                EXPECT_TRUE(pollWaitedThen) << "off the screen while the poll still waited";
            }
            ASSERT_TRUE(WaitUntil([&] { return HeartbeatAtRest(); }));
            EXPECT_EQ(TopmostProgramWindow(x), &main);
        }
    }
}

// Alt and a dialog button's letter pressed while the poll waits: the button clicks once, at
// once, outside the poll, before the heartbeat's next request (it ticks at once here).
TEST_P(InputAtTheHeartbeatsEdges, AButtonsMnemonicDuringThePollClicksItOnceRightAfter)
{
    TMainForm &main = OnlineOnScreen(ResponseEntryFor(GetParam()));
    const Dialog info = ProjectInformation();
    const Dialog search = ParameterSearch();
    const struct {
        Dialog dialog;
        const char *letter;
        std::function<QPushButton *()> button;
    } cases[] = {
        {info, "a", [] { return UserInformation->F3OK; }},
        {info, "c", [] { return UserInformation->ESCCANCEL; }},
        {search, "s", [] { return SearchIt->Search; }},
        {search, "c", [] { return SearchIt->CloseButton; }},
    };
    for (const auto &c : cases) {
        for (const bool duringPoll : {false, true}) {
            SCOPED_TRACE(std::string(c.dialog.name) + " Alt+" + c.letter + (duringPoll ? " during the poll" : " idle"));
            ASSERT_TRUE(ShowForKeys(x, main));
            sim.clearRequestLog();
            const int logStart = SimRequestCount(sim);
            std::optional<RealInputDuringPoll> during;
            QMetaObject::Connection clickWatch;
            int clicks = 0, requestsAtClose = -1;
            bool inPollAtClose = false;
            // The button's command closes the dialog: where the link stood then.
            const ClosingWatch closing(c.dialog.window, [&] {
                requestsAtClose = SimRequestCount(sim);
                inPollAtClose = TBackgroundWork::Running();
                // No tick from here on; a pass still running is waited for once the steps end
                // (not here, inside the dialog's closing).
                main.Timer2->stop();
            });
            const auto press = [&] { x.key(c.letter, "Alt_L"); };
            Session steps;
            KeyboardTold dialogReady;
            steps.then("the dialog", [&] { return dialogReady.onTop(x, c.dialog.window()); },
                       [&] {
                           clickWatch = QObject::connect(c.button(), &QAbstractButton::clicked, [&] { ++clicks; });
                           if (!duringPoll) {
                               press();
                               x.sync();
                               return;
                           }
                           // The heartbeat ticks again as soon as a tick has ended.
                           during.emplace(sim, x, press, GetParam());
                           main.Timer2->start(1);
                       });
            steps.then("clicked", [&] { return clicks > 0 && !QApplication::activeModalWidget(); });
            const bool ran = steps.runThrough([&] { c.dialog.open(); }, RealInputSessionMs);
            const bool stopped = StopHeartbeat(main);
            QObject::disconnect(clickWatch);
            ASSERT_TRUE(ran) << "waiting for " << steps.waitingFor().toStdString() << "; "
                             << Standing(c.dialog.window()) << "; clicks " << clicks;
            ASSERT_TRUE(stopped);
            ASSERT_TRUE(WaitUntil([&] { return HeartbeatAtRest() && !DriveLink()->InUse(); }));
            QCoreApplication::processEvents();
            EXPECT_EQ(clicks, 1);
            EXPECT_FALSE(inPollAtClose) << "the command ran inside a poll";
            EXPECT_FALSE(c.dialog.window()->isVisible());
            if (during) {
                EXPECT_TRUE(during->taken()) << "the key came while the poll waited" << during->untaken();
                // The click while the poll's (first) request waited, before the next tick's.
                EXPECT_EQ(requestsAtClose, during->answeredAt());
                const QStringList log = FromThePollOn(sim, *during, GetParam(), logStart);
                EXPECT_EQ(log.value(0), PollOfNode1);
            } else {
                EXPECT_EQ(requestsAtClose, logStart);
            }
            EXPECT_TRUE(answers.texts().isEmpty()) << Joined(answers.texts());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drive, InputAtTheHeartbeatsEdges, ::testing::Values(DriveAnswer::Gated, DriveAnswer::Silent),
                         DriveAnswerCaseName);
