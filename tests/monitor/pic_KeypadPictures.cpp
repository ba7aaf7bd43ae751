// Pictures of the Keypad (on the simulated drive) and the demonstration for a person to look
// at: scripts/screenshots.sh runs this program under xvfb-run with K730_SCREENSHOT_DIR set and
// they are written there as PNG files.

#include "KeypadFixture.h"

#include "Knob.h"
#include "Sim.h"
#include "SimPictures.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>

namespace {

QString ScreenshotFolder()
{
    return qEnvironmentVariable("K730_SCREENSHOT_DIR");
}

void Save(QWidget *window, const QString &name)
{
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QDir(ScreenshotFolder()).filePath(name + QStringLiteral(".png"))));
}

TEST_F(KeypadTest, Pictures)
{
    ASSERT_FALSE(ScreenshotFolder().isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
    // The motor runs at 45.5 Hz under serial control; the drive's monitor values as it would
    // show them.
    GoOnline();
    SerialControl(true);
    sim.setReg(1, Reg::OutputVoltage, 1668);
    sim.setReg(1, Reg::DcBusVoltage, 311);
    sim.setReg(1, Reg::OutputCurrent, 42);
    Show();
    panel->resize(panel->sizeHint());
    Poll();
    panel->REF1->setFocus();
    panel->REF1->setText(QStringLiteral("45.5"));
    panel->REF1->setModified(true);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(panel->REF1, &enter);
    Poll();
    panel->RUN1->click();
    Poll(6);
    panel->RUN1->setFocus();
    Save(panel.get(), QStringLiteral("keypad-running"));

    // An odd number of polls leaves the blinking fault lamp lit.
    Command(QStringLiteral("trip 1 3"));
    Poll(3);
    EXPECT_TRUE(panel->FAULTLED->isOn());
    Save(panel.get(), QStringLiteral("keypad-fault"));

    Command(QStringLiteral("fault silent"));
    Poll();
    panel->COMMLOSTLABEL->show();
    Save(panel.get(), QStringLiteral("keypad-communication-lost"));
    Command(QStringLiteral("fault none"));
    panel->close();

    OpenedOffline = true;
    setup->Close_Communications();
    Show();
    Save(panel.get(), QStringLiteral("keypad-offline"));
    panel->close();

    TSimForm demo(nullptr);
    demo.show();
    demo.TickTimer->stop();
    demo.OperatorLedTimer->stop();
    demo.KPPOT->setValue(7.5);
    demo.MainPower->click();
    demo.tick10ms();
    demo.RunKey->click();
    for (int i = 0; i < 80; ++i)
        demo.tick10ms();
    demo.OperatorLedTimerTimer();
    for (int i = 0; i < 3; ++i)
        demo.FanTimerTimer();
    Save(&demo, QStringLiteral("keypad-demo-running"));
    demo.close();
}

} // namespace
