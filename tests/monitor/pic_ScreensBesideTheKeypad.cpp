// A picture for a person to look at: the Monitor Panel running beside the keypad after
// Monitor Off and a Monitor On clicked while the keypad's poll waited for the drive, the whole
// screen as the user sees it. scripts/screenshots.sh runs this program under xvfb-run with
// K730_SCREENSHOT_DIR set.

#include "ScreensDeskFixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

TEST_F(ScreensBesideTheKeypad, MonitorPanelBesideTheKeypad)
{
    const QString folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
    sim.setReg(1, 9508, 4550); // output frequency 45.50 Hz
    sim.setReg(1, 9511, 42);   // output current 4.2 A
    TMoni *screen = nullptr;
    bool saved = false;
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
                     return Clicked() && MonitorActive && ScreenReads(logAtClick) >= 8 && KeypadPolls(logAtClick) >= 8;
                 },
                 [&] {
                     saved = QGuiApplication::primaryScreen()->grabWindow(0).save(
                         QDir(folder).filePath(QStringLiteral("MonitorPanelBesideTheKeypad.png")));
                     screen->Stop1->trigger();
                 });
    session.then("Monitor Off", [] { return !MonitorActive; }, [&] {
        OperatorPanelWindow()->close();
        screen->ExitButtonClick();
    });
    EXPECT_TRUE(session.run([&] { main->command(QStringLiteral("Monitor Panel"))->trigger(); }, Unwind()))
        << "waiting for " << session.waitingFor().toStdString();
    EXPECT_TRUE(saved);
    ExpectNoFailure();
}
