#pragma once
// Tests of the main window start from the program's start-up state: the drive model built,
// the settings store in a temporary folder, every question answered by the test.

#include "CommWindows.h"
#include "DeskServices.h"
#include "DriveSim.h"
#include "DriveLink.h"
#include "DriveSize.h"
#include "MainServices.h"
#include "Menu2.h"
#include "Messages.h"
#include "Serial.h"
#include "TcpLinkEntries.h"
#include "TemporarySettingsStore.h"
#include "TestSupport.h"
#include "VarDrive.h"
#include "uReg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

class MainFormTest : public ::testing::Test {
protected:
    MainFormTest() { QStandardPaths::setTestModeEnabled(true); }
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        WriteTestStartSettings();
        InitializeDriveModel();
        ApplicationStarted = true;
    }
    void TearDown() override
    {
        form.reset();
        installed.reset();
        ApplicationStarted = false;
        FreeDriveTables();
        BusyCount = 0;
    }

    // Creates the main window with the shell's steps the test gives and shows it (the
    // first-show steps run).
    TMainForm &Show(TShellServices shell = {})
    {
        form.reset(); // one main window at a time
        Install(std::move(shell));
        form = std::make_unique<TMainForm>(link);
        form->show();
        return *form;
    }
    // The services as the program installs them for the main window and the link's windows,
    // with the shell's own steps replaced by the test's (the question before a new selection
    // and the project information dialog of the project writer only when the test composes
    // the whole shell).
    void Install(TShellServices shell, bool wholeShell = false)
    {
        installed.reset();
        TDeskServices services;
        RegisterCommWindows(services.link);
        RegisterShell(services);
        if (!wholeShell) {
            services.shell = std::move(shell);
            services.link.askSaveBeforeSelectionChange = {};
            services.model.editProjectInformation = {};
        }
        installed.emplace(services);
        if (form)
            form->refreshCommandStates();
    }
    // The shell's own steps as the program registers them.
    void InstallWholeShell() { Install({}, true); }
    // A value of the start-up options (key SOFTWARE\KAPO\K730\SETUP).
    static void StoreSetupValue(const QString &section, const QString &name, const QString &value)
    {
        TReg reg;
        reg.setPath(QStringLiteral("SOFTWARE\\KAPO\\K730\\SETUP"));
        reg.WriteString(section, name, value);
    }

    TemporarySettingsStore m_dir;
    ScopedMessageAnswerer answers;
    TDriveLink link;
    std::optional<TDeskInstallation> installed;
    std::unique_ptr<TMainForm> form;
};

// The main window against the drive simulator, the link chosen in the Communication Setup.
class MainFormSimTest : public MainFormTest {
protected:
    void TearDown() override
    {
        if (SerialSetup)
            SerialSetup->Close_Communications();
        MainFormTest::TearDown();
        sim.stop();
    }

    // The entries of the Communication Setup's TCP medium box, in its order.
    enum class TcpFrames { ModbusTcp, RtuOverTcp };
    // The Communication Setup chooses TCP to the simulator with these frames, one drive or a
    // network line; responseEntry is the answer time-out in its units of 10 ms (unset: as
    // loaded).
    void ChooseTcpLink(TcpFrames frames, std::optional<int> responseEntry = {}, bool network = false)
    {
        using Transport = DriveSimOptions::Transport;
        EnterTcpLink(*SerialSetup, sim,
                     {frames == TcpFrames::ModbusTcp ? Transport::Tcp : Transport::RtuOverTcp, responseEntry, network});
    }

    DriveSim sim;
};
