#pragma once
// Tests of the main window start from the program's start-up state: the drive model built,
// the settings store in a temporary folder, every question answered by the test.

#include "CommWindows.h"
#include "DeskServices.h"
#include "DriveLink.h"
#include "DriveSize.h"
#include "MainServices.h"
#include "Menu2.h"
#include "Messages.h"
#include "Serial.h"
#include "TestSupport.h"
#include "VarDrive.h"
#include "uReg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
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
    // The Communication Setup chooses RTU frames over TCP to the simulator on port (one drive or
    // a network line) and stores it, as a user who accepted the window would have.
    static void ChooseRtuOverTcp(quint16 port, int responseEntry, bool network = false)
    {
        SerialSetup->CommunicationPage->setCurrentWidget(SerialSetup->ctsModbTcp);
        SerialSetup->cboModbTcp_Medm->setCurrentIndex(1); // RTU over TCP
        SerialSetup->IpAddr->setText("127.0.0.1");
        SerialSetup->FixedPort502->setText(QString::number(port));
        SerialSetup->Transmit_Delay_Ip->setText("0");
        SerialSetup->Response_Delay_Ip->setText(QString::number(responseEntry));
        (network ? SerialSetup->optModbTcp_Mult : SerialSetup->optModbTcp)->setChecked(true);
        SerialSetup->Save_Baud();
    }
    // A value of the start-up options (key SOFTWARE\KAPO\K730\SETUP).
    static void StoreSetupValue(const QString &section, const QString &name, const QString &value)
    {
        TReg reg;
        reg.setPath(QStringLiteral("SOFTWARE\\KAPO\\K730\\SETUP"));
        reg.WriteString(section, name, value);
    }

    QTemporaryDir m_dir;
    ScopedSettingsStoreRoot m_root{m_dir.path()};
    ScopedMessageAnswerer answers;
    TDriveLink link;
    std::optional<TDeskInstallation> installed;
    std::unique_ptr<TMainForm> form;
};
