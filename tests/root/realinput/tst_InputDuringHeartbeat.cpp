// The main window online: a click or key the user makes while the heartbeat's poll waits for
// the drive is carried out once, right after that answer (or time-out), on what was aimed at.

#include "DriveParameters.h"
#include "LinkHold.h"
#include "MainWindowOnScreen.h"
#include "ModalHelper.h"
#include "ParameterGrid.h"
#include "PrmGrp2.h"
#include "PrmOverview.h"
#include "RealInputDesk.h"
#include "RealInputDuringPoll.h"
#include "Transmit.h"

#include <QTableView>

namespace {

class InputDuringHeartbeat : public MainWindowOnScreen, public ::testing::WithParamInterface<DriveAnswer> {
protected:
    TMainForm &Online() { return OnlineOnScreen(ResponseEntryFor(GetParam())); }

    // The requests a command sends when the link is idle.
    QStringList RequestsOfIdleRun(const std::function<void()> &input, const std::function<bool()> &done)
    {
        sim.clearRequestLog();
        input();
        x.sync();
        EXPECT_TRUE(WaitUntil([&] { return TLinkHold::LinkIdle() && done(); }));
        return sim.requestLog();
    }

    // One heartbeat tick with the input made inside its poll's wait. Returns once the input has
    // been carried out and done() holds; the log then holds the poll and the command's
    // requests, as an idle run sends them.
    void DuringHeartbeatPoll(const std::function<void()> &input, const std::function<bool()> &done,
                             const QStringList &idleRequests)
    {
        answers.clear();
        sim.clearRequestLog();
        {
            const RealInputDuringPoll during(sim, x, input, GetParam());
            const bool mayPoll = DriveOnline && TLinkHold::LinkIdle(), passRan = form->HeartbeatPassRunning();
            ASSERT_TRUE(HeartbeatTickDuring(during))
                << "heartbeat could poll " << mayPoll << ", a pass ran " << passRan << "; input made " << during.delivered()
                << ", taken " << during.taken() << "; requests " << sim.requestLog().join(" / ").toStdString()
                << during.untaken();
            EXPECT_TRUE(during.taken()) << "the input came while the poll waited" << during.untaken();
        }
        ASSERT_TRUE(WaitUntil([&] { return HeartbeatAtRest() && done(); }))
            << "asked: " << answers.texts().join('|').toStdString() << "; requests: "
            << sim.requestLog().join(" / ").toStdString();
        // The poll (a silent drive's once more, as the link tries twice), then the command once.
        QStringList log = sim.requestLog();
        EXPECT_EQ(log.value(0), PollOfNode1);
        while (log.size() > idleRequests.size() && log.first() == PollOfNode1)
            log.removeFirst();
        EXPECT_EQ(log.join(" / ").toStdString(), idleRequests.join(" / ").toStdString())
            << "the poll, then the command once, and nothing between";
        for (const QString &text : answers.texts()) {
            EXPECT_NE(text, LinkBusyText());
            EXPECT_FALSE(text.contains("Unable to communicate") || text.contains("Communication")) << text.toStdString();
        }
        EXPECT_TRUE(DriveOnline);
    }

    static Currency Column(int n, int column) { return ParameterColumnValue(ParameterList, n, column, false); }
};

} // namespace

TEST_P(InputDuringHeartbeat, AClickOrKeyMadeDuringThePollRunsItsCommandOnceRightAfter)
{
    TMainForm &main = Online();
    const int accel = ParameterTitled(QStringLiteral("Acceleration Time 1"));
    ASSERT_GT(accel, 0);
    const uint16_t accelRegister = ParameterList[accel]->PRMADDR;
    OptionOverviewAfterRead = false;
    QToolButton *read = RibbonButtonOf(main, main.command("&Read from Drive"));
    ASSERT_NE(read, nullptr);

    int value = 70;
    const auto readDone = [&] { return Column(accel, ValueColumn) == Currency::fromDouble(value / 10.0); };
    sim.setReg(1, accelRegister, uint16_t(value));
    const QStringList idleRead = RequestsOfIdleRun([&] { x.click(read); }, readDone);
    ASSERT_FALSE(idleRead.isEmpty());

    const struct {
        const char *name;
        std::function<void()> input;
    } cases[] = {
        {"a click on Read from Drive", [&] { x.click(read); }},
        {"F5", [&] { x.key("F5"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim.setReg(1, accelRegister, uint16_t(++value));
        ASSERT_TRUE(ShowForInput(x, main));
        DuringHeartbeatPoll(c.input, readDone, idleRead);
        EXPECT_TRUE(OtherVisibleWindows({&main}).isEmpty());
    }
}

TEST_P(InputDuringHeartbeat, ADoubleClickOnAParameterRowOpensItsEditDialogOnce)
{
    TMainForm &main = Online();
    const int accel = ParameterTitled(QStringLiteral("Acceleration Time 1"));
    ASSERT_GT(accel, 0);
    main.ShowParametersScreen();
    main.overview()->selectGroup(ParameterList[accel]->intTreeMainIndex);
    QTableView *grid = main.overview()->PRMGRID;
    const QPoint at = ParameterTitlePoint(grid, accel);
    ASSERT_FALSE(at.isNull()) << "no row of the acceleration time";

    // The dialogs that open, and the parameter each shows; each is closed once the X server
    // shows it. One closed before that can still be put on the screen by a starved window
    // manager afterwards, for a moment, over the point the next double-click aims at: a click
    // would land on it, where no user could have seen a window.
    QStringList opened;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TGroupPrm2 *>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("seen").toBool() || !x.shows(dialog))
            return;
        dialog->setProperty("seen", true);
        opened.append(dialog->windowTitle() + " / " + dialog->PrmEdits.value(0).EditBox->text());
        QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    });
    watch.start();
    const DoubleClickTimeOfABusyMachine doubleClickTime;
    ASSERT_TRUE(ShowForInputAt(x, main, grid->viewport()->mapToGlobal(at)));
    const QStringList idle
        = RequestsOfIdleRun([&] { x.doubleClick(grid->viewport(), at); }, [&] { return !opened.isEmpty(); });
    ASSERT_EQ(opened.size(), 1);
    ASSERT_TRUE(WaitUntil([] { return !QApplication::activeModalWidget(); }));
    const QString idleDialog = opened.first();

    opened.clear();
    ASSERT_TRUE(ShowForInputAt(x, main, grid->viewport()->mapToGlobal(at)));
    DuringHeartbeatPoll([&] { x.doubleClick(grid->viewport(), at); },
                        [&] { return !opened.isEmpty() && !QApplication::activeModalWidget(); }, idle);
    // Whatever else comes from the event loop: no second dialog.
    RouteSentInput(x);
    EXPECT_EQ(opened, QStringList{idleDialog});
}

INSTANTIATE_TEST_SUITE_P(Drive, InputDuringHeartbeat, ::testing::Values(DriveAnswer::Gated, DriveAnswer::Silent),
                         DriveAnswerCaseName);
