// The main window's "Keypad Control" and "Keypad Demo" commands with the monitor screens
// installed: the keypad warning, the offline keypad and the demonstration.

#include "CommWindows.h"
#include "DeskServices.h"
#include "DriveLink.h"
#include "DriveSize.h"
#include "LinkHold.h"
#include "MainServices.h"
#include "KeypadPanel.h"
#include "KeypadSharing.h"
#include "Menu2.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "MonitorDesk.h"
#include "OperatorPanel.h"
#include "Sim.h"
#include "TemporarySettingsStore.h"
#include "VarDrive.h"
#include "WinView3.h"
#include "uReg.h"

#include <QAction>
#include <QPushButton>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Tests the main window's keypad commands with the monitor desk services installed and a main form
// built around one drive link. SetUp installs the services, marks the application started and
// shows the form. Each test queues handlers with WhenModal before triggering a command through
// run, because the command shows a modal window and returns only after it closes. The handlers
// record what the window showed and close it. TearDown destroys the form first, then the services,
// and resets every global the tests touch so the next test starts from defaults.
class KeypadCommands : public ::testing::Test {
protected:
    KeypadCommands() { QStandardPaths::setTestModeEnabled(true); }
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        InitializeDriveModel();
        installed.emplace(MonitorDeskServices());
        ApplicationStarted = true;
        // The form is built only after the services are installed and the application is marked
        // started.
        form = std::make_unique<TMainForm>(link);
        form->show();
        // Lets the show finish before any command is looked up or triggered.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        Warning = nullptr; // went with the main window
        // Services go after the form, the reverse of SetUp.
        installed.reset();
        SetKeypadWindowHooks({});
        ApplicationStarted = false;
        DriveOnline = OpenedOffline = false;
        OptionKeypadWarning = true;
        Keypad = KeypadState();
        KeypadActive = false;
        KeypadTurn = ScreenTurn;
        FreeDriveTables();
    }
    void run(const char *caption)
    {
        // Commands are found by caption; a missing or disabled one fails the test instead of being
        // triggered.
        QAction *command = form->command(QString::fromLatin1(caption));
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
    }

    TemporarySettingsStore m_dir;
    ScopedMessageAnswerer answers;
    TDriveLink link;
    std::optional<TDeskInstallation> installed;
    std::unique_ptr<TMainForm> form;
};

TEST_F(KeypadCommands, OfflineTheKeypadOpensInItsOfflineFormHoldingTheLink)
{
    QString caption;
    bool idleWhileShown = true;
    WhenModal<TOperatorPanel>([&](TOperatorPanel *keypad) {
        caption = keypad->windowTitle();
        // Sampled while the keypad is shown: the open keypad holds the link, and once closed the
        // link is idle again.
        idleWhileShown = TLinkHold::LinkIdle();
        keypad->close();
    });
    run("Keypad Control");
    EXPECT_EQ(caption, "K730 Keypad : OFFLINE");
    EXPECT_TRUE(OpenedOffline);
    EXPECT_FALSE(idleWhileShown);
    EXPECT_TRUE(TLinkHold::LinkIdle());
    EXPECT_FALSE(KeypadActive);
}

TEST_F(KeypadCommands, OnlineTheWarningDecides)
{
    DriveOnline = true;
    OptionKeypadWarning = true;
    // Cancelling the warning must leave no panel and an idle link.
    WhenModal<TWarning>([](TWarning *warning) { warning->CancelButton->click(); });
    run("Keypad Control");
    EXPECT_EQ(OperatorPanelIfCreated(), nullptr);
    EXPECT_TRUE(TLinkHold::LinkIdle());

    QString caption;
    // Two handlers are queued: the warning is accepted first, then the panel that follows is
    // closed.
    WhenModal<TWarning>([](TWarning *warning) { warning->AcceptButton->click(); });
    WhenModal<TOperatorPanel>([&](TOperatorPanel *keypad) {
        caption = keypad->windowTitle();
        keypad->close();
    });
    run("Keypad Control");
    EXPECT_EQ(caption, "K730 Keypad : ONLINE");
    EXPECT_FALSE(OpenedOffline);

    // Without the warning option the keypad opens at once.
    OptionKeypadWarning = false;
    caption.clear();
    WhenModal<TOperatorPanel>([&](TOperatorPanel *keypad) {
        caption = keypad->windowTitle();
        keypad->close();
    });
    run("Keypad Control");
    EXPECT_EQ(caption, "K730 Keypad : ONLINE");
}

TEST_F(KeypadCommands, KeypadDemoOpensTheDemonstration)
{
    QString caption;
    WhenModal<TSimForm>([&](TSimForm *demo) {
        caption = demo->windowTitle();
        demo->close();
    });
    run("Keypad Demo");
    EXPECT_EQ(caption, "K730 Keypad Run/Stop & Reference Demo");
}

} // namespace
