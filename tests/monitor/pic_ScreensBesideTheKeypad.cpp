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
    bool saved = false;
    StartAgainBesideTheKeypad(MonitorPanel(), 8, [&] {
        saved = QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(folder).filePath(QStringLiteral("MonitorPanelBesideTheKeypad.png")));
    });
    EXPECT_TRUE(saved);
    ExpectNoFailure();
}
