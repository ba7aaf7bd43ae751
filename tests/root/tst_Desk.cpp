// The composition root: every subsystem's registration installed for the program's run, and
// what a subsystem above the shell gets from registering once (the PLC editor with its
// hand-over and OLN button, a real-time screen with its command).
#include "Desk.h"
#include "DeskServices.h"
#include "DriveLink.h"
#include "DriveSize.h"
#include "MainCommands.h"
#include "Menu2.h"
#include "Messages.h"
#include "PlcServices.h"
#include "TemporarySettingsStore.h"
#include "TestSupport.h"
#include "VarDrive.h"
#include "uReg.h"

#include <QAction>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class DeskTest : public ::testing::Test {
protected:
    DeskTest() { QStandardPaths::setTestModeEnabled(true); }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        WriteTestStartSettings();
        InitializeDriveModel();
        PlcHandOver = {};
    }
    void TearDown() override
    {
        form.reset();
        installed.reset();
        FreeDriveTables();
        PlcHandOver = {};
    }

    // The program as the root composes it, with the additions a test makes.
    TMainForm &Start(const std::function<void(TDeskServices &)> &add = {})
    {
        TDeskServices services = ComposeDesk();
        if (add)
            add(services);
        installed.emplace(services);
        form = std::make_unique<TMainForm>(link);
        return *form;
    }

    TemporarySettingsStore dir;
    ScopedMessageAnswerer answers;
    TDriveLink link;
    std::optional<TDeskInstallation> installed;
    std::unique_ptr<TMainForm> form;
};

TEST_F(DeskTest, EverySubsystemRegistersItsPart)
{
    const TDeskServices services = ComposeDesk();
    // The link's windows and the main window for the link.
    EXPECT_TRUE(services.link.askError);
    EXPECT_NE(services.link.transferProgress, nullptr);
    EXPECT_TRUE(services.link.showScanResults);
    EXPECT_TRUE(services.link.setMainOnlineButton);
    EXPECT_TRUE(services.link.updateStatusBar);
    EXPECT_TRUE(services.link.askSaveBeforeSelectionChange);
    // The main window for the drive model.
    EXPECT_TRUE(services.model.setCaption);
    EXPECT_TRUE(services.model.refreshParameterViews);
    EXPECT_TRUE(services.model.editProjectInformation);
    // The shell's own steps.
    for (bool registered : {bool(services.shell.openFileByName), bool(services.shell.saveProjectAs),
                            bool(services.shell.driveSelection), bool(services.shell.scanDriveAndAdopt),
                            bool(services.shell.quickSetup), bool(services.shell.scanNetwork),
                            bool(services.shell.selectNetworkNode), bool(services.shell.communicationSetup),
                            bool(services.shell.updateNotifier)})
        EXPECT_TRUE(registered);
    // The PLC editor and the screens built so far.
    EXPECT_TRUE(services.shell.plcEditor.showModal);
    EXPECT_TRUE(services.shell.plcEditor.disposeRecentFiles);
    EXPECT_TRUE(services.shell.plcEditor.setOnlineButton);
    for (size_t screen = 0; screen < services.shell.screens.size(); ++screen)
        EXPECT_TRUE(services.shell.screens[screen].show) << screen;
}

TEST_F(DeskTest, TheInstallationLastsAsLongAsItLives)
{
    EXPECT_FALSE(LinkServices().askError);
    {
        const TDeskInstallation installation(ComposeDesk());
        EXPECT_TRUE(LinkServices().askError);
        EXPECT_TRUE(ModelServices().setCaption);
        EXPECT_TRUE(ShellServices().quickSetup);
    }
    EXPECT_FALSE(LinkServices().askError);
    EXPECT_FALSE(ModelServices().setCaption);
    EXPECT_FALSE(ShellServices().quickSetup);
}

TEST_F(DeskTest, ThePlcEditorRegistersOnceAndGetsItsHandOverAndButton)
{
    int shown = 0, disposed = 0;
    QString handed;
    std::optional<TOnlineButtonState> button;
    TMainForm &main = Start([&](TDeskServices &services) {
        services.shell.plcEditor.showModal = [&] {
            ++shown;
            handed = PlcFileToOpen;
            PlcFormActive = true;
        };
        services.shell.plcEditor.disposeRecentFiles = [&] { ++disposed; };
        services.shell.plcEditor.setOnlineButton = [&](const TOnlineButtonState &state) { button = state; };
    });
    QAction *editor = main.command(QStringLiteral("PLC Editor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_TRUE(main.command(QStringLiteral("Open PLC Project"))->isEnabled());

    editor->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(PlcFormActive); // the heartbeat keeps off the link meanwhile
    PlcFormActive = false;

    // The main window hands a PLC project over before it shows the editor.
    QFile plc(dir.filePath(QStringLiteral("line.K730PLC")));
    ASSERT_TRUE(plc.open(QIODevice::WriteOnly));
    plc.close();
    main.driveCommands().OpenFileByName(plc.fileName());
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(handed, plc.fileName());
    EXPECT_TRUE(PlcOpenPending);

    // The link relabels the editor's OLN button with the main window's.
    ShowOnlineState();
    EXPECT_EQ(button, OnlineButtonState(true));
    ShowOfflineState();
    EXPECT_EQ(button, OnlineButtonState(false));

    main.FormClose();
    EXPECT_EQ(disposed, 1);
}

TEST_F(DeskTest, AScreenRegistersOnceAndItsCommandOpensIt)
{
    int shown = 0;
    bool openedOffline = false;
    TMainForm &main = Start([&](TDeskServices &services) {
        services.shell.screens = {};
        services.shell.screens[size_t(TDeskScreen::MonitorPanel)].show = [&] {
            ++shown;
            openedOffline = OpenedOffline;
        };
    });
    QAction *monitor = main.command(QStringLiteral("Monitor Panel"));
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isEnabled());
    // The other screens are not registered: their commands stay disabled.
    for (const char *caption : {"Trend Recorder", "Diagnostics", "Keypad Control", "Keypad Demo"})
        EXPECT_FALSE(main.command(QString::fromLatin1(caption))->isEnabled()) << caption;
    monitor->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(openedOffline);
}

} // namespace
