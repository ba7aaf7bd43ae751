// A serial link whose adapter is pulled out (the simulator's pty pair ended) while a real-time
// screen or the keypad polls, each opened from the main window as the program registers them:
// the port closes itself, the program goes offline within one heartbeat tick, the screen ends
// as it does for a link gone offline, and nothing is written on the closed port afterwards.

#include "MonitorDeskFixture.h"

#include "HeartbeatTick.h"
#include "KeypadPanel.h"
#include "OperatorPanel.h"
#include "Oscil.h"
#include "Status.h"
#include "StatusLoop.h"
#include "StatusPanels.h"
#include "UserSession.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <functional>

namespace {

// Reads of a monitor register block in the simulator's log (a screen's round).
DriveSim *LostLineSimulator = nullptr;
int LostLineBlockReads()
{
    int reads = 0;
    for (const QString &line : LostLineSimulator->requestLog()) {
        const MonitorRequest r = ParseRequest(line);
        reads += r.function == 3 && r.count >= 2 && r.first >= 9472 ? 1 : 0;
    }
    return reads;
}

class SerialLinkLostTest : public MonitorDeskTest {
protected:
    void SetUp() override
    {
        MonitorDeskTest::SetUp();
        ASSERT_TRUE(StopHeartbeat(*main)); // the heartbeat ticks when the test says so
        OptionKeypadWarning = false;
        // A request that fails is the screen's business here, not the "Error Detected" dialog's.
        OptionIgnoreCommErrors = true;
        DriveSimOptions options;
        options.transport = DriveSimOptions::Transport::RtuSerial;
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        SerialSetup->CommunicationPage->setCurrentWidget(SerialSetup->ctsModb);
        SerialSetup->ComPort->setCurrentText(sim.serialPort());
        SerialSetup->BaudR->setCurrentText(QString::number(options.baud));
        SerialSetup->Transmit_Delay->setText(QStringLiteral("0"));
        SerialSetup->Response->setText(QStringLiteral("2000")); // 20 s: only the hang-up ends a wait
        SerialSetup->Rs232L->setChecked(true);
        GoOnline();
        sim.clearRequestLog();
        LostLineSimulator = &sim;
        // The keypad's "Communication Lost" blinks: each change of the label is counted.
        blinkWatch.setInterval(2);
        QObject::connect(&blinkWatch, &QTimer::timeout, [this] {
            const TOperatorPanel *keypad = OperatorPanelIfCreated();
            const bool shown = keypad && keypad->COMMLOSTLABEL->isVisible();
            blinks += shown != labelShown ? 1 : 0;
            labelShown = shown;
        });
        blinkWatch.start();
    }
    void TearDown() override
    {
        OptionIgnoreCommErrors = false;
        LostLineSimulator = nullptr;
        MonitorDeskTest::TearDown();
    }

    QTimer blinkWatch;
    int blinks = 0;
    bool labelShown = false;
};

template <typename Window>
bool LostLineScreenShown()
{
    return qobject_cast<Window *>(QApplication::activeModalWidget()) != nullptr;
}

// A screen as its user drives it, and what it shows once the link has gone offline.
struct LostLineCase {
    const char *name;
    const char *command;               // the main window's command that shows it
    std::function<bool()> shown;       // it is the modal window now
    std::function<void()> start;       // its polls start
    std::function<bool()> polling;     // its loop (or poll) runs
    std::function<bool()> ended;       // it has ended as for a link gone offline
    std::function<QString()> shows;    // its status line (or label) then
    QString expectedShows;
    QStringList messages;              // what it told the user
    int blinksAfterwards;              // "Communication Lost" goes on blinking
    std::function<void()> close;
};

TEST_F(SerialLinkLostTest, AdapterPulledOutDuringAPollTakesTheProgramOfflineAndEndsTheScreen)
{
    const QString lost = QStringLiteral("Communication has been lost.");
    const LostLineCase cases[] = {
        {"Status and Fault Diagnoses", "Diagnostics", LostLineScreenShown<TStatFault>,
         [] { StatusScreenWindow()->StartB1->click(); }, [] { return StatusActive && StatusScreen.LoopRunning; },
         [] { return !StatusActive && !StatusScreen.LoopRunning && StatusScreenWindow()->StartB1->isEnabled(); },
         [] {
             StatusScreenWindow()->Timer1Timer();
             return StatusScreenWindow()->StatusPanel1->text() + "|" + StatusScreenWindow()->StatusPanel2->text();
         },
         "OFFLINE| STATUS: OFF", {lost}, 0, [] { StatusScreenWindow()->CloseBClick(); }},
        {"trend recorder", "Trend Recorder", LostLineScreenShown<TTrender>,
         [] {
             EXPECT_TRUE(CxComboBoxSelectValue(TrendRecorderWindow()->Signal[0], DependencySignalMap[deiDemoMode1]));
             TrendRecorderWindow()->START1->click();
         },
         // Past the scale reads of its start: the loop reads the monitor blocks.
         [] { return TrendActive && TrendRecorderWindow()->LoopRunning() && LostLineBlockReads() > 0; },
         [] { return !TrendActive && !TrendRecorderWindow()->LoopRunning(); },
         [] {
             TrendRecorderWindow()->Timer2Timer();
             return TrendRecorderWindow()->StatusPanel1->text() + "|" + TrendRecorderWindow()->StatusPanel2->text();
         },
         "OFFLINE| STATUS: OFF", {lost}, 0, [] { TrendRecorderWindow()->close(); }},
        {"Monitor Panel", "Monitor Panel", LostLineScreenShown<TMoni>,
         [] {
             EXPECT_TRUE(CxComboBoxSelectValue(MonitorPanelWindow()->meter(1).MonSig, DependencySignalMap[deiOutputCurrent]));
             MonitorPanelWindow()->Start1->trigger();
         },
         // Past the ratings read at its start: it reads the monitor blocks.
         [] { return MonitorActive && MonitorPanelWindow()->LoopRunning() && LostLineBlockReads() > 0; },
         [] { return !MonitorActive && !MonitorPanelWindow()->LoopRunning(); },
         [] {
             MonitorPanelWindow()->Timer1Timer();
             return MonitorPanelWindow()->StatusPanel1->text() + "|" + MonitorPanelWindow()->StatusPanel2->text();
         },
         "OFFLINE| STATUS: OFF", {lost}, 0, [] { MonitorPanelWindow()->ExitButtonClick(); }},
        {"Keypad", "Keypad Control", LostLineScreenShown<TOperatorPanel>, [] {}, [] { return KeypadActive; },
         [] { return Keypad.view.commLost && OperatorPanelWindow()->CommLostTimer->isActive(); },
         [] { return OperatorPanelWindow()->COMMLOSTLABEL->text(); }, "Communication Lost", {}, 2,
         [] { OperatorPanelWindow()->close(); }},
    };
    for (const LostLineCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(DriveOnline);
        answers.clear();
        qsizetype before = 0;
        qint64 writes = -1;
        int blinksAtOffline = 0;
        QString shows;
        Session session;
        session.then("the screen", c.shown, c.start);
        // From here the drive answers nothing: a request that reaches it waits until the line ends
        // (the one on the wire when the drive falls silent may be its last answered one).
        session.then("its polls", [&] { return c.polling() && sim.requestLog().size() >= 2; }, [&] {
            ASSERT_EQ(sim.command("fault silent"), "OK");
            before = sim.requestLog().size();
        });
        session.then("its request on the wire",
                     [&] { return m_link.BusyInBackgroundTask() && sim.requestLog().size() >= before; },
                     [&] { EXPECT_TRUE(sim.endSerialLine()); });
        // One tick once the port knows: whatever polls, the program goes offline with it.
        session.then("the port closed", [&] { return m_link.TransportLost() || !DriveOnline; },
                     [&] { main->Timer2Timer(); });
        session.then("offline, the screen ended", [&] { return !DriveOnline && c.ended(); }, [&] {
            writes = SerialPortWriteAttempts();
            blinksAtOffline = blinks;
            main->Timer2Timer();
        });
        session.then("a while later", [&] { return blinks >= blinksAtOffline + c.blinksAfterwards; }, [&] {
            EXPECT_EQ(SerialPortWriteAttempts(), writes) << "written on the closed port";
            shows = c.shows();
            c.close();
        });
        EXPECT_TRUE(session.run([&] { main->command(QString::fromLatin1(c.command))->trigger(); }, Unwind(),
                                SessionLimitMs))
            << "waiting for " << session.waitingFor().toStdString();
        EXPECT_FALSE(DriveOnline);
        EXPECT_FALSE(m_link.IsOpen());
        EXPECT_EQ(main->OLN->text(), "&OFFLINE");
        EXPECT_EQ(main->StatusPanel1->text(), " OFFLINE, SINGLE");
        EXPECT_EQ(shows, c.expectedShows);
        EXPECT_EQ(answers.texts(), c.messages) << answers.texts().join('|').toStdString();
        EXPECT_FALSE(MonitorActive || StatusActive || TrendActive || KeypadActive);

        // The next case on a new line.
        sim.stop();
        DriveSimOptions options;
        options.transport = DriveSimOptions::Transport::RtuSerial;
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        SerialSetup->ComPort->setCurrentText(sim.serialPort());
        GoOnline();
        sim.clearRequestLog();
    }
}

} // namespace
