// The main window online: several clicks and keys made one after another while the heartbeat's
// poll waits for the drive give what the same input, with the same gaps, gives on an idle link:
// the same requests, the same windows, the same window on top on the screen, the same texts.

#include "DriveParameters.h"
#include "LinkHold.h"
#include "MainWindowOnScreen.h"
#include "MessageBoxes.h"
#include "ParameterGrid.h"
#include "PrmOverview.h"
#include "RealInputDesk.h"
#include "RealInputDuringPoll.h"
#include "SeachIt.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeView>

#include <optional>

namespace {

// What the user sees of a run of input.
struct Outcome {
    QStringList requests; // from the input on (during a poll: after the poll's own)
    QStringList windows;  // every window shown, in order
    QStringList onTop;    // per modal window: what the X server showed on top while it was open
    QStringList texts;    // the messages
    QString state;        // what the case reads off the window afterwards
};

// A screen point well away from the main window, on the bare desktop.
QPoint FarFromTheMainWindow()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return screen.bottomRight() - QPoint(8, 8);
}

class SequencesDuringHeartbeat : public MainWindowOnScreen, public ::testing::WithParamInterface<DriveAnswer> {
protected:
    TMainForm &Online(const QStringList &nodes = {}) { return OnlineOnScreen(ResponseEntryFor(GetParam()), nodes); }

    // Questions as real message boxes on the screen, their texts recorded.
    void AskOnScreen()
    {
        answers.answerWith([](const MessageRequest &request) { return ShowMessageBox(request); });
    }

    struct Sequence {
        const char *name;
        std::function<void()> prepare; // before each run
        std::function<void()> input;
        // The input's effect is complete (the modal windows it opened were closed).
        std::function<bool(const ModalsClosedOnTop &)> done;
        std::function<QString()> state = {};
        const char *screenshot = nullptr; // a file name, with K730_SCREENSHOTS
    };

    // The sequence on an idle link, then inside the wait of the heartbeat's poll: the poll's
    // run gives the idle one's outcome, which is returned.
    Outcome IdleThenDuringPoll(const Sequence &s)
    {
        SCOPED_TRACE(s.name);
        const Outcome idle = Run(s, false);
        const Outcome held = Run(s, true);
        EXPECT_EQ(Joined(held.requests), Joined(idle.requests)) << "the requests";
        EXPECT_EQ(Joined(held.windows), Joined(idle.windows)) << "the windows shown";
        EXPECT_EQ(Joined(held.onTop), Joined(idle.onTop)) << "the window on top of the screen";
        EXPECT_EQ(Joined(held.texts), Joined(idle.texts)) << "the messages";
        EXPECT_EQ(held.state.toStdString(), idle.state.toStdString());
        for (const QString &text : held.texts)
            EXPECT_FALSE(text.contains(QStringLiteral("Communication")) || text.contains(QStringLiteral("Unable")))
                << text.toStdString();
        EXPECT_TRUE(DriveOnline);
        return idle;
    }

    Outcome Run(const Sequence &s, bool duringPoll)
    {
        if (s.prepare)
            s.prepare();
        EXPECT_TRUE(ShowForKeys(x, *form));
        EXPECT_TRUE(StopHeartbeat(*form));
        EXPECT_TRUE(WaitUntil([this] { return HeartbeatAtRest(); }));
        answers.clear();
        const int logStart = SimRequestCount(sim);
        sim.clearRequestLog();
        WindowsShown windows;
        PressesReached presses;
        ModalsClosedOnTop modals(x, ScreenshotFile(s, duringPoll));
        std::optional<RealInputDuringPoll> during;
        // On the idle link, a click the X side kept (InputMadeAgain) is made again once; one
        // that reached the program and came to nothing is its fault.
        QList<QPoint> clicks;
        InputMadeAgain clickAgain;
        if (duringPoll) {
            during.emplace(sim, x, s.input, GetParam());
            EXPECT_TRUE(HeartbeatTickDuring(*during));
            EXPECT_TRUE(during->taken()) << "the input came while the poll waited" << during->untaken();
        } else {
            const qsizetype before = x.clicksMade().size();
            s.input();
            x.sync();
            clicks = x.clicksMade().mid(before);
            clickAgain.made();
        }
        const bool finished = WaitUntil(
            [&] {
                if (const std::optional<QPoint> kept = ClickNotReached(clicks, presses.at))
                    clickAgain(x, false, *kept, [&] { x.click(*kept); });
                return HeartbeatAtRest() && !QApplication::activeModalWidget() && s.done(modals);
            },
            InputMadeAgain::InputTakenWithinMs + LoadedMachineWaitMs);
        EXPECT_TRUE(finished) << (duringPoll ? "during the poll" : "idle") << "; shown: " << Joined(windows.shown)
                              << "; asked: " << Joined(answers.texts()) << "; presses reached: " << Joined(presses.pressed)
                              << "; " << InputStanding(x).text() << "; requests: " << Joined(sim.requestLog());
        Outcome outcome;
        if (during && during->delivered()) {
            const QStringList fromThePoll = FromThePollOn(sim, *during, GetParam(), logStart);
            EXPECT_EQ(fromThePoll.value(0), PollOfNode1) << "the poll first";
            outcome.requests = fromThePoll.mid(1);
        } else if (!during) {
            outcome.requests = sim.requestLog();
        }
        // The heartbeat goes on beside the input (its later nodes, a tick of its own): its
        // polls are not the input's.
        outcome.requests.removeIf([](const QString &frame) { return frame.mid(3, 14) == QLatin1String("03 0D 01 00 01"); });
        outcome.windows = windows.shown;
        outcome.onTop = modals.onTop;
        outcome.texts = answers.texts();
        if (s.state)
            outcome.state = s.state();
        return outcome;
    }

    QString ScreenshotFile(const Sequence &s, bool duringPoll) const
    {
        if (!s.screenshot)
            return {};
        const QString run = !duringPoll ? QStringLiteral("idle") : QString::fromStdString(DriveAnswerCaseName({GetParam(), 0})).toLower();
        return QLatin1String(s.screenshot) + QLatin1Char('-') + run + QStringLiteral(".png");
    }

    static Currency Column(int n, int column) { return ParameterColumnValue(ParameterList, n, column, false); }
    // The register of a parameter the read brings in, and a value for it that differs from
    // the program's, so that the read's end shows.
    struct ReadTarget {
        int parameter = 0;
        uint16_t value = 70;
    };
    // Online, the read's overview left out: its end shows in the parameter's value.
    ReadTarget OnlineToRead()
    {
        Online();
        OptionOverviewAfterRead = false;
        ReadTarget target;
        target.parameter = ParameterTitled(QStringLiteral("Acceleration Time 1"));
        EXPECT_GT(target.parameter, 0);
        return target;
    }
    void NextValueToRead(ReadTarget &target)
    {
        sim.setReg(1, ParameterList[target.parameter]->PRMADDR, ++target.value);
    }
    bool ReadIn(const ReadTarget &target) const
    {
        return Column(target.parameter, ValueColumn) == Currency::fromDouble(target.value / 10.0);
    }
};

bool ModalClosed(const ModalsClosedOnTop &modals)
{
    return !modals.onTop.isEmpty();
}

} // namespace

TEST_P(SequencesDuringHeartbeat, AClickThenAMoveAwayRunsTheClickedCommandOnce)
{
    ReadTarget accel = OnlineToRead();
    ASSERT_GT(accel.parameter, 0);
    QToolButton *info = CommandButton("Project &Info");
    QToolButton *read = CommandButton("&Read from Drive");
    ASSERT_TRUE(info && read);

    const Outcome dialog = IdleThenDuringPoll({"Project Info, then away", {},
                                               [&] {
                                                   x.click(info);
                                                   x.moveTo(FarFromTheMainWindow());
                                               },
                                               ModalClosed});
    EXPECT_EQ(Joined(dialog.windows), "Project Information");
    EXPECT_EQ(Joined(dialog.onTop), "Project Information");
    EXPECT_TRUE(dialog.requests.isEmpty()) << Joined(dialog.requests);

    const Outcome readAll = IdleThenDuringPoll({"Read from Drive, then away", [&] { NextValueToRead(accel); },
                                                [&] {
                                                    x.click(read);
                                                    x.moveTo(FarFromTheMainWindow());
                                                },
                                                [&](const ModalsClosedOnTop &) { return ReadIn(accel); }});
    EXPECT_FALSE(readAll.requests.isEmpty());
    EXPECT_TRUE(readAll.onTop.isEmpty()) << Joined(readAll.onTop);
    EXPECT_TRUE(readAll.texts.isEmpty()) << Joined(readAll.texts);
}

TEST_P(SequencesDuringHeartbeat, TwoClicksOnTwoCommandsGiveWhatTheyGiveOnAnIdleLink)
{
    ReadTarget accel = OnlineToRead();
    ASSERT_GT(accel.parameter, 0);
    TMainForm &main = *form;
    QToolButton *read = CommandButton("&Read from Drive");
    QToolButton *welcome = CommandButton("Welcome");
    QToolButton *info = CommandButton("Project &Info");
    ASSERT_TRUE(read && welcome && info);
    const auto page = [&main] { return QStringLiteral("page %1").arg(main.MainPageControl->currentIndex()); };

    // The second click comes while the read runs: the page changes behind the transfer.
    const Outcome readThenPage = IdleThenDuringPoll({"Read from Drive, then Welcome",
                                                     [&] {
                                                         main.ShowParametersScreen();
                                                         NextValueToRead(accel);
                                                     },
                                                     [&] {
                                                         x.click(read);
                                                         x.click(welcome);
                                                     },
                                                     [&](const ModalsClosedOnTop &) {
                                                         return ReadIn(accel) && main.MainPageControl->currentIndex() == 0;
                                                     },
                                                     page});
    EXPECT_FALSE(readThenPage.requests.isEmpty());
    EXPECT_TRUE(readThenPage.texts.isEmpty()) << Joined(readThenPage.texts);

    // The second click lands on the main window behind the dialog the first opened: nothing.
    const Outcome dialogThenRead = IdleThenDuringPoll({"Project Info, then Read from Drive", [&] { NextValueToRead(accel); },
                                                       [&] {
                                                           x.click(info);
                                                           x.click(read);
                                                       },
                                                       ModalClosed,
                                                       [&] { return ReadIn(accel) ? QStringLiteral("read") : QString(); }});
    EXPECT_EQ(Joined(dialogThenRead.onTop), "Project Information");
    EXPECT_TRUE(dialogThenRead.requests.isEmpty()) << Joined(dialogThenRead.requests);
}

// A key pressed twice: the first opens a window, the second finds it there; one window, no
// question behind or over it.
TEST_P(SequencesDuringHeartbeat, ReadFromDriveKeyedTwiceOnANetworkAsksForTheNodeOnce)
{
    Online({"1:1205:1870", "2:1205:1870"});
    AskOnScreen();
    const Outcome twice = IdleThenDuringPoll({"F5, F5", {},
                                              [&] {
                                                  x.key("F5");
                                                  x.key("F5");
                                              },
                                              ModalClosed, {},
                                              "f5-twice-select-network-node"});
    EXPECT_EQ(Joined(twice.windows), "Select Network Node");
    EXPECT_EQ(Joined(twice.onTop), "Select Network Node");
    EXPECT_TRUE(twice.texts.isEmpty()) << Joined(twice.texts);
    EXPECT_TRUE(twice.requests.isEmpty()) << Joined(twice.requests);
}

TEST_P(SequencesDuringHeartbeat, AKeyPressedAgainOverTheWindowItOpenedDoesNothingMore)
{
    Online();
    AskOnScreen();
    const struct {
        Sequence sequence;
        const char *window;
    } cases[] = {
        {{"F6, F6", {}, [&] { x.key("F6"); x.key("F6"); }, ModalClosed}, "message: Overwrite K730 settings?"},
        {{"Alt+F, F5", {}, [&] { x.key("f", "Alt_L"); x.key("F5"); }, ModalClosed}, "Parameter Search"},
        {{"Ctrl+O, Ctrl+O", {}, [&] { x.key("o", "Control_L"); x.key("o", "Control_L"); }, ModalClosed}, "Open K730 File"},
    };
    for (const auto &c : cases) {
        const Outcome idle = IdleThenDuringPoll(c.sequence);
        EXPECT_EQ(Joined(idle.windows), c.window) << c.sequence.name;
        EXPECT_EQ(Joined(idle.onTop), c.window) << c.sequence.name;
        EXPECT_TRUE(idle.requests.isEmpty()) << c.sequence.name << ": " << Joined(idle.requests);
    }
}

// In Parameter Search the user types a text and Return, then clicks where the search box's
// arrow was: the dialog has closed, so the click goes to what is under it in the main window.
TEST_P(SequencesDuringHeartbeat, AClickWhereAClosedDialogWasReachesTheMainWindow)
{
    TMainForm &main = Online();
    main.ShowParametersScreen();
    TParameterOverview *overview = main.overview();

    const auto run = [&](bool duringPoll) {
        SCOPED_TRACE(duringPoll ? "during the poll" : "idle");
        overview->selectGroup(0);
        EXPECT_TRUE(ShowForKeys(x, main));
        // The pointer over the main window away from the last run's click: this run's click,
        // at the same place, is not the second of a double-click on the grid.
        x.moveTo(main.RibbonMenu->mapToGlobal(QPoint(main.RibbonMenu->width() - 20, main.RibbonMenu->height() / 2)));
        sim.clearRequestLog();
        const int logStart = SimRequestCount(sim);
        WindowsShown windows;
        // The widget each press reached first.
        PressesReached presses;
        const QStringList &pressed = presses.pressed;
        std::optional<RealInputDuringPoll> during;
        QPoint arrow;
        const auto typeAndReturn = [&] {
            x.type("accel");
            x.key("Return");
        };
        Session steps;
        KeyboardTold searchReady;
        steps.then("Parameter Search", [&] { return searchReady.onTop(x, SearchIt); },
                   [&] {
                       QComboBox *box = SearchIt->SearchBox;
                       arrow = box->mapToGlobal(QPoint(box->width() - box->height() / 2, box->height() / 2));
                       if (!duringPoll) {
                           typeAndReturn();
                           x.sync();
                           return;
                       }
                       during.emplace(sim, x, typeAndReturn, GetParam());
                       EXPECT_TRUE(HeartbeatTickDuring(*during));
                       EXPECT_TRUE(during->taken()) << "the input came while the poll waited" << during->untaken();
                   });
        // The click comes once the server has taken the closed dialog's frame away (a click
        // into that empty frame goes to the window manager, not to the program), the poll's
        // answer still held back on a silent drive.
        steps.then("the main window on top again",
                   [&] { return !SearchIt->isVisible() && TopmostProgramWindow(x) == form.get()
                                && ProgramWindowAt(x, arrow) == form.get(); },
                   [&] { x.click(arrow); });
        QString state;
        steps.then("the click carried out",
                   [&] { return !SearchIt->isVisible() && HeartbeatAtRest()
                                && (!pressed.isEmpty() || QApplication::activePopupWidget()); },
                   [&] {
                       state = QStringLiteral("pressed %1; popup %2; search \"%3\"")
                                   .arg(pressed.join(QStringLiteral(", ")))
                                   .arg(QApplication::activePopupWidget() ? "open" : "none")
                                   .arg(SearchHistory);
                       if (QWidget *popup = QApplication::activePopupWidget())
                           popup->close();
                   });
        steps.then("the search's end", [] { return !QApplication::activeModalWidget() && TLinkHold::LinkIdle(); });
        EXPECT_TRUE(steps.runThrough([&] { x.key("f", "Alt_L"); }, RealInputSessionMs)) << "waiting for " << steps.waitingFor().toStdString() << "; shown: "
                                 << Joined(windows.shown) << "; pressed: " << Joined(pressed) << "; search shown "
                                 << SearchIt->isVisible() << "; text " << SearchIt->SearchBox->currentText().toStdString();
        Outcome outcome;
        outcome.windows = windows.shown;
        outcome.texts = answers.texts();
        outcome.state = state;
        outcome.requests = during ? FromThePollOn(sim, *during, GetParam(), logStart).mid(1) : sim.requestLog();
        return outcome;
    };
    const Outcome idle = run(false);
    EXPECT_TRUE(idle.state.contains(QStringLiteral("popup none"))) << idle.state.toStdString();
    EXPECT_EQ(Joined(idle.windows), "Parameter Search");
    const Outcome held = run(true);
    EXPECT_EQ(held.state.toStdString(), idle.state.toStdString());
    EXPECT_EQ(Joined(held.windows), Joined(idle.windows));
    EXPECT_EQ(Joined(held.requests), Joined(idle.requests));
    EXPECT_TRUE(held.texts.isEmpty()) << Joined(held.texts);
}

INSTANTIATE_TEST_SUITE_P(Drive, SequencesDuringHeartbeat, ::testing::Values(DriveAnswer::Gated, DriveAnswer::Silent),
                         DriveAnswerCaseName);
