// The real-time screens started with a click that lands while another poll waits for the
// drive's answer (the open keypad's, the heartbeat's): each starts at once, beside the keypad,
// and the two go on reading by turns; no "Communication failed" for it. The screens are opened
// from the main window as the program registers them; the simulator holds the answer that is
// in flight 150 ms, and the click is a real input event delivered inside that wait.

#include "ScreensDeskFixture.h"

TEST_F(ScreensBesideTheKeypad, MonitorOnAfterMonitorOffStartsBesideTheKeypadAndBothRead)
{
    TMoni *screen = nullptr;
    int screenReads = 0, keypadPolls = 0;
    Session session;
    session.then("the Monitor Panel", [] { return qobject_cast<TMoni *>(QApplication::activeModalWidget()); }, [&] {
        screen = MonitorPanelWindow();
        ASSERT_TRUE(CxComboBoxSelectValue(screen->meter(1).MonSig, DependencySignalMap[deiDemoMode1]));
        ASSERT_TRUE(CxComboBoxSelectValue(screen->meter(2).MonSig, DependencySignalMap[deiOutputCurrent]));
        screen->Start1->trigger();
    });
    session.then("Monitor On", [&] { return MonitorActive && ScreenReads() >= 2; },
                 [&] { screen->DigitalOperator1->trigger(); });
    session.then("the keypad beside the monitor", [&] { return KeypadShown() && KeypadPolls() >= 2; },
                 [&] { screen->Stop1->trigger(); });
    session.then("Monitor Off, the keypad alone", [&] { return !MonitorActive && KeypadShown(); },
                 [&] { ClickDuringNextPoll(screen->ToolBar->widgetForAction(screen->Start1)); });
    session.then("Monitor On again, both reading",
                 [&] {
                     return Clicked() && MonitorActive && ScreenReads(logAtClick) >= 4 && KeypadPolls(logAtClick) >= 4;
                 },
                 [&] {
                     screenReads = ScreenReads(logAtClick);
                     keypadPolls = KeypadPolls(logAtClick);
                     screen->Stop1->trigger();
                 });
    session.then("Monitor Off", [] { return !MonitorActive; }, [&] {
        OperatorPanelWindow()->close();
        screen->ExitButtonClick();
    });
    EXPECT_TRUE(session.run([&] { main->command(QStringLiteral("Monitor Panel"))->trigger(); }, Unwind()))
        << "waiting for " << session.waitingFor().toStdString();
    EXPECT_GE(screenReads, 4);
    EXPECT_GE(keypadPolls, 4);
    ExpectNoFailure();
}

TEST_F(ScreensBesideTheKeypad, DiagnosticsOnAfterDiagnosticsOffStartsBesideTheKeypadAndBothRead)
{
    TStatFault *screen = nullptr;
    int screenReads = 0, keypadPolls = 0;
    Session session;
    session.then("the Diagnostics screen",
                 [] { return qobject_cast<TStatFault *>(QApplication::activeModalWidget()); }, [&] {
                     screen = StatusScreenWindow();
                     screen->StartB1->click();
                 });
    session.then("Diagnostics On", [&] { return StatusActive && ScreenReads() >= 2; },
                 [&] { screen->Keypad->trigger(); });
    session.then("the keypad beside the screen", [&] { return KeypadShown() && KeypadPolls() >= 2; },
                 [&] { screen->StopB1->click(); });
    session.then("Diagnostics Off, the keypad alone",
                 [&] { return !StatusActive && !StatusScreen.LoopRunning && KeypadShown(); },
                 [&] { ClickDuringNextPoll(screen->StartB1); });
    session.then("Diagnostics On again, both reading",
                 [&] {
                     return Clicked() && StatusActive && ScreenReads(logAtClick) >= 3 && KeypadPolls(logAtClick) >= 3;
                 },
                 [&] {
                     screenReads = ScreenReads(logAtClick);
                     keypadPolls = KeypadPolls(logAtClick);
                     screen->StopB1->click();
                 });
    session.then("Diagnostics Off", [] { return !StatusActive && !StatusScreen.LoopRunning; }, [&] {
        OperatorPanelWindow()->close();
        screen->CloseBClick();
    });
    EXPECT_TRUE(session.run([&] { main->command(QStringLiteral("Diagnostics"))->trigger(); }, Unwind()))
        << "waiting for " << session.waitingFor().toStdString();
    EXPECT_GE(screenReads, 3);
    EXPECT_GE(keypadPolls, 3);
    ExpectNoFailure();
}

// "Trender On" closes the keypad (the recorder starts alone), so the poll its click meets is
// the heartbeat's; the keypad opened again from the running recorder's menu reads by turns.
TEST_F(ScreensBesideTheKeypad, TrenderOnDuringTheHeartbeatsPollStartsAndTheKeypadReadsBesideIt)
{
    TTrender *screen = nullptr;
    int screenReads = 0, keypadPolls = 0;
    qsizetype logAtKeypad = 0;
    Session session;
    session.then("the trend recorder", [] { return qobject_cast<TTrender *>(QApplication::activeModalWidget()); },
                 [&] {
                     screen = TrendRecorderWindow();
                     QComboBox *channel1 = screen->Signal[0];
                     channel1->setCurrentIndex(CxComboBoxIndexOfValue(channel1, DependencySignalMap[deiDemoMode1]));
                     ClickDuringNextPoll(screen->START1);
                     main->Timer2Timer();
                 });
    session.then("Trender On", [&] { return Clicked() && TrendActive && ScreenReads(logAtClick) >= 2; }, [&] {
        logAtKeypad = sim.requestLog().size();
        screen->DigitalOperator1->trigger();
    });
    session.then("the keypad beside the recorder",
                 [&] { return KeypadShown() && ScreenReads(logAtKeypad) >= 4 && KeypadPolls(logAtKeypad) >= 4; },
                 [&] {
                     screenReads = ScreenReads(logAtKeypad);
                     keypadPolls = KeypadPolls(logAtKeypad);
                     screen->STOP1->click();
                 });
    session.then("Trender Off", [] { return !TrendActive && !KeypadActive; }, [&] { screen->close(); });
    EXPECT_TRUE(session.run([&] { main->command(QStringLiteral("Trend Recorder"))->trigger(); }, Unwind()))
        << "waiting for " << session.waitingFor().toStdString();
    EXPECT_GE(screenReads, 4);
    EXPECT_GE(keypadPolls, 4);
    EXPECT_EQ(Requests().value(int(logAtClick)), ParseRequest(QStringLiteral("01 03 0D 01 00 01")))
        << "the heartbeat's poll, then the recorder";
    ExpectNoFailure();
}
