// Pictures of key-filtered dialogs after the user pressed Tab and typed on, for a person to
// look at: the focus has left the first field and the typed digit is in the next one.
// scripts/screenshots.sh runs this program under xvfb-run with K730_SCREENSHOT_DIR set.

#include "DriveLink.h"
#include "DriveSize.h"
#include "KeyInput.h"
#include "Messages.h"
#include "Scl.h"
#include "Serial.h"
#include "TemporarySettingsStore.h"
#include "VarDrive.h"
#include "uReg.h"

#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class KeyFocusPictures : public ::testing::Test {
protected:
    KeyFocusPictures() { QStandardPaths::setTestModeEnabled(true); }
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
        ASSERT_FALSE(m_folder.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
        InitializeDriveModel();
        InitNumberFormatFrom(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { FreeDriveTables(); }

    // Shows the window with the focus in the first field, presses Tab and types "7".
    void TabAndGrab(QWidget *window, QLineEdit *first, const QString &name)
    {
        window->show();
        window->raise();
        window->activateWindow();
        for (int i = 0; i < 20 && !window->isActiveWindow(); ++i) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
        FocusField(first);
        PressTab(first);
        TypeText(first, QStringLiteral("7"));
        for (int i = 0; i < 10; ++i) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
        EXPECT_TRUE(window->grab().save(QDir(m_folder).filePath(name + QStringLiteral(".png"))));
    }

    QString m_folder;
    TemporarySettingsStore m_store;
    ScopedMessageAnswerer m_answers;
};

TEST_F(KeyFocusPictures, CommunicationSetupAfterTab)
{
    TDriveLink link;
    TSerialSetup setup(link);
    TabAndGrab(&setup, setup.Address, QStringLiteral("keys-communication-setup-after-tab"));
    // The address kept its value; the next field took the focus and the digit.
    EXPECT_EQ(setup.Address->text(), QString::number(DriveAddress));
    setup.hide();
}

TEST_F(KeyFocusPictures, SignalScalingAfterTab)
{
    TScale scaling;
    TabAndGrab(&scaling, scaling.MaxL, QStringLiteral("keys-signal-scaling-after-tab"));
    EXPECT_EQ(scaling.MaxL->text(), QStringLiteral("100.00"));
    scaling.hide();
}

} // namespace
