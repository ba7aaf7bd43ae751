// The main window's commands clicked (or keyed) while the heartbeat's poll waits for the
// drive's answer: each is carried out right after that answer, as if the link had been idle,
// never refused as busy nor reported as a failure. The simulator keeps the poll's answer until
// the click is made; the click is a real input event delivered inside that wait.

#include "ActInsideWait.h"
#include "DriveParameters.h"
#include "DriveSim.h"
#include "HeartbeatTick.h"
#include "InputDuringPoll.h"
#include "LinkHold.h"
#include "MainFormFixture.h"
#include "ModalHelper.h"
#include "ParameterGrid.h"
#include "PrmGrp2.h"
#include "PrmOverview.h"
#include "Ribbon.h"
#include "Serial.h"
#include "StatusPanels.h"
#include "Transmit.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The heartbeat's software-version read of node 1 (RTU frames over TCP).
const QString PollOfNode1 = "01 03 0D 01 00 01 D7 66";

class CommandsDuringHeartbeat : public MainFormSimTest {
protected:
    void TearDown() override
    {
        OptionMaxScanNode = 254;
        MainFormSimTest::TearDown();
    }

    // The main window on the simulated drives, online; its heartbeat ticks only when the test
    // says so.
    TMainForm &Online(const QStringList &nodes = {}, bool network = false)
    {
        DriveSimOptions options;
        options.transport = DriveSimOptions::Transport::RtuOverTcp;
        options.nodes = nodes;
        EXPECT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        TMainForm &main = Show();
        InstallWholeShell();
        EXPECT_TRUE(StopHeartbeat(main));
        ChooseTcpLink(TcpFrames::RtuOverTcp, 3000, network); // 30 s: never a retry on a loaded machine
        SerialSetup->Save_Baud();
        SerialSetup->open_communications();
        EXPECT_TRUE(DriveOnline);
        // The bar the main window shows once the Communication Setup has opened a network.
        main.NetworkBar->setVisible(network);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return main;
    }

    // One heartbeat tick whose poll's answer the drive keeps until the input is given inside
    // that wait (and answers at once again). Returns once the input has been carried
    // out and done() holds.
    void DuringHeartbeatPoll(const std::function<void()> &input, const std::function<bool()> &done)
    {
        answers.clear();
        sim.clearRequestLog();
        wire.clear();
        {
            const InputWhilePollWaits during(sim, input, &wire);
            form->Timer2Timer();
            ASSERT_TRUE(WaitUntil([&] { return during.delivered(); }));
        }
        ASSERT_TRUE(WaitUntil([&] {
            return !SystemInput::Pending() && TLinkHold::LinkIdle() && !form->HeartbeatPassRunning() && done();
        }))
            << "asked: " << answers.texts().join('|').toStdString() << "; on the wire: " << wire.text().toStdString()
            << "; requests: " << sim.requestLog().size();
        wire.expectInputWaitedForTheAnswer();
        for (const QString &text : answers.texts()) {
            EXPECT_NE(text, LinkBusyText());
            EXPECT_FALSE(text.contains("Unable to communicate") || text.contains("Communication"))
                << text.toStdString();
        }
    }

    QToolButton *RibbonButton(QAction *action)
    {
        EXPECT_NE(action, nullptr);
        if (!action)
            return nullptr;
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        // The network bar's commands have a button of their own while the bar is shown.
        if (auto *button = qobject_cast<QToolButton *>(form->NetworkBar->widgetForAction(action));
            button && button->isVisible())
            return button;
        const QList<QToolButton *> buttons = form->RibbonMenu->buttonsOf(action);
        EXPECT_FALSE(buttons.isEmpty()) << action->text().toStdString();
        if (buttons.isEmpty())
            return nullptr;
        // The user picks the button's tab first.
        for (int i = 0; i < form->RibbonMenu->count(); ++i) {
            if (form->RibbonMenu->tab(i)->isAncestorOf(buttons.first()))
                form->RibbonMenu->setCurrentIndex(i);
        }
        // The click lands where the button is on the screen.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_TRUE(buttons.first()->isVisible()) << action->text().toStdString();
        return buttons.first();
    }
    void ClickRibbon(QAction *action)
    {
        if (QToolButton *button = RibbonButton(action))
            SystemInput::Click(button);
    }
    void ClickRibbon(const char *caption) { ClickRibbon(form->command(QString::fromLatin1(caption))); }

    static Currency Column(int n, int column) { return ParameterColumnValue(ParameterList, n, column, false); }

    WireTrace wire{link.Modbus()};
};

} // namespace

TEST_F(CommandsDuringHeartbeat, ADriveCommandClickedDuringThePollRunsOnceTheAnswerIsIn)
{
    TMainForm &main = Online();
    const int accel = ParameterTitled(QStringLiteral("Acceleration Time 1"));
    ASSERT_GT(accel, 0);
    const uint16_t accelRegister = ParameterList[accel]->PRMADDR;
    OptionOverviewAfterRead = false;

    const struct {
        const char *name;
        std::function<void()> prepare;
        std::function<void()> input;
        std::function<bool()> done;
    } cases[] = {
        {"Read from Drive",
         [&] { sim.setReg(1, accelRegister, 77); },
         [&] { ClickRibbon("&Read from Drive"); },
         [&] { return Column(accel, ValueColumn) == Currency::fromDouble(7.7); }},
        {"Read from Drive by its key",
         [&] {
             sim.setReg(1, accelRegister, 78);
             QApplication::setActiveWindow(&main);
         },
         [&] { SystemInput::KeyClick(&main, Qt::Key_F5); },
         [&] { return Column(accel, ValueColumn) == Currency::fromDouble(7.8); }},
        {"Write to Drive",
         [&] {
             SetParameterValue(ParameterList, accel, ValueColumn, true, Currency::fromDouble(33.3));
             answers.answer(MessageButton::Yes); // "Overwrite K730 settings?"
             answers.answer(MessageButton::Yes); // "Change K730 parameter values?"
         },
         [&] { ClickRibbon("&Write to Drive"); },
         [&] { return sim.reg(1, accelRegister) == 333; }},
        {"Compare",
         [&] { sim.setReg(1, accelRegister, 44); },
         [&] { ClickRibbon("Compare to K730"); },
         [&] {
             return Column(accel, TransferColumn) == Currency::fromDouble(4.4)
                    && Column(accel, ValueColumn) == Currency::fromDouble(33.3);
         }},
        {"a parameter's double-click, then the edit dialog's Write",
         [&] {
             main.ShowParametersScreen();
             main.overview()->selectGroup(ParameterList[accel]->intTreeMainIndex);
             answers.answer(MessageButton::Yes); // "Setting will now be changed, continue?"
             answers.answer(MessageButton::Yes); // "Change K730 parameter value?"
             WhenModal<TGroupPrm2>([](TGroupPrm2 *dialog) {
                 QLineEdit *edit = dialog->PrmEdits.value(0).EditBox;
                 ASSERT_NE(edit, nullptr);
                 edit->setText("12.5");
                 emit edit->editingFinished();
                 QTest::mouseClick(dialog->WriteToDrive, Qt::LeftButton);
                 QTest::mouseClick(dialog->ESCCANCEL, Qt::LeftButton);
             });
         },
         [&] {
             QTableView *grid = main.overview()->PRMGRID;
             const QPoint at = ParameterTitlePoint(grid, accel);
             if (at.isNull()) {
                 ADD_FAILURE() << "no row of the acceleration time";
                 return;
             }
             SystemInput::DoubleClick(grid->viewport(), at);
         },
         [&] { return sim.reg(1, accelRegister) == 125 && !QApplication::activeModalWidget(); }},
        {"the online button", {}, [&] { ClickRibbon(main.OLN); }, [] { return !DriveOnline; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!DriveOnline) {
            SerialSetup->open_communications();
            ASSERT_TRUE(DriveOnline);
        }
        if (c.prepare)
            c.prepare();
        DuringHeartbeatPoll(c.input, c.done);
        EXPECT_EQ(sim.requestLog().value(0), PollOfNode1);
        EXPECT_EQ(BusyCount, 0);
    }
}

// On a line of three drives the heartbeat polls one after the other; a command clicked during
// the first poll goes right after its answer, and the rest of that tick gives way to it.
TEST_F(CommandsDuringHeartbeat, OnANetworkTheRestOfTheTickGivesWay)
{
    TMainForm &main = Online({"1:1205:1870", "2:1205:1870", "3:1205:1870"}, true);
    OptionMaxScanNode = 3;
    for (int node : {1, 2, 3})
        NetworkNodes[size_t(node)].NODE_ID = true;
    NetworkScanned = true;

    // The network scan: its window scans nodes 1 to 3 and closes by itself.
    DuringHeartbeatPoll([&] { ClickRibbon("Scan Network"); },
                        [] { return NetworkScanned && !QApplication::activeModalWidget(); });
    const QStringList log = sim.requestLog();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.first(), PollOfNode1);
    // Then the scan, from node 1 on: the tick polled neither node 2 nor node 3.
    EXPECT_TRUE(log[1].startsWith("01 03 0D 00")) << log.join('\n').toStdString();
    for (int node : {1, 2, 3})
        EXPECT_TRUE(NetworkNodes[size_t(node)].NODE_ID) << node;

    // The link status panel (the online/offline toggle): nothing but the first poll went out.
    DuringHeartbeatPoll([&] { SystemInput::Click(main.StatusPanel1); }, [] { return !DriveOnline; });
    EXPECT_EQ(sim.requestLog(), QStringList{PollOfNode1});
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

// A tick that comes while another poll's request is on the wire (the keypad's, say) neither
// polls nor blinks.
TEST_F(CommandsDuringHeartbeat, ATickThatFindsTheLinkInUseShowsNothing)
{
    TMainForm &main = Online();
    ASSERT_TRUE(HeartbeatTick(main));
    ASSERT_TRUE(main.HEARTBEAT->isVisible());
    const bool ledBefore = main.HEARTBEAT->isOn();
    sim.clearRequestLog();
    // The other poll's answer is kept until the tick has come.
    ASSERT_EQ(sim.command("fault gate"), "OK");
    bool ledInside = !ledBefore;
    {
        const ActInsideWait inside([this] { return link.Busy(); }, [&] {
            form->Timer2Timer();
            ledInside = form->HEARTBEAT->isOn();
            EXPECT_EQ(sim.command("fault none"), "OK");
            EXPECT_TRUE(sim.command("release").startsWith("OK"));
        });
        const TLinkPoll poll;
        uint16_t value = 0;
        EXPECT_TRUE(link.ReadHoldingRegister(1, 258, value, {zmoAutoIgnoreError}, nullptr));
        ASSERT_TRUE(inside.acted());
    }
    // Whatever the tick started has ended: it sent nothing.
    ASSERT_TRUE(WaitUntil([&main] { return !main.HeartbeatPassRunning(); }));
    EXPECT_EQ(ledInside, ledBefore);
    EXPECT_EQ(sim.requestLog().size(), 1) << "only the other poll's request: " << sim.requestLog().join('|').toStdString();
    EXPECT_TRUE(DriveOnline);
}
