// The main window's connection to the scan and selection units, against the simulator.

#include "CtrlSel.h"
#include "DriveSim.h"
#include "MainFormFixture.h"
#include "MainServices.h"
#include "Messages.h"
#include "Serial.h"
#include "Wizard.h"
#include "VarDrive.h"

#include <QAction>
#include <QDir>
#include <QStackedWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>

namespace {

class MainServicesTest : public MainFormTest {
protected:
    void TearDown() override
    {
        if (SerialSetup)
            SerialSetup->Close_Communications();
        MainFormTest::TearDown();
        sim.stop();
    }

    TMainForm &StartOnline(const QStringList &nodes)
    {
        DriveSimOptions options;
        options.nodes = nodes;
        EXPECT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        TMainForm &main = Show();
        InstallWholeShell();
        SerialSetup->CommunicationPage->setCurrentWidget(SerialSetup->ctsModbTcp);
        SerialSetup->cboModbTcp_Medm->setCurrentIndex(0); // Modbus TCP
        SerialSetup->IpAddr->setText("127.0.0.1");
        SerialSetup->FixedPort502->setText(QString::number(sim.port()));
        SerialSetup->Transmit_Delay_Ip->setText("0");
        SerialSetup->optModbTcp->setChecked(true);
        SerialSetup->Save_Baud();
        SerialSetup->open_communications();
        EXPECT_TRUE(DriveOnline);
        DriveAddress = 1;
        return main;
    }

    // The question before a new selection replaces the program settings.
    static void AnswerSaveQuestion(std::function<bool()> answer)
    {
        TLinkServices services = LinkServices();
        services.askSaveBeforeSelectionChange = std::move(answer);
        InstallLinkServices(services);
    }

    DriveSim sim;
};

TEST_F(MainServicesTest, ScanAndSelectionCommandsAreEnabledAndTheNetworkBoxShowsTheTree)
{
    TMainForm &main = Show();
    InstallWholeShell();
    EXPECT_TRUE(ShellServices().scanNetwork);
    EXPECT_TRUE(ShellServices().selectNetworkNode);
    EXPECT_TRUE(ShellServices().driveSelection);
    EXPECT_TRUE(ShellServices().scanDriveAndAdopt);
    EXPECT_NE(qobject_cast<QTreeView *>(main.Network->view()), nullptr);
}

TEST_F(MainServicesTest, AdoptingTheSameDriveKeepsTheProgramSettings)
{
    StartOnline({"1:1205:1870"});
    const int acceleration = DependencyParameterMap[deiAccelerationTime1];
    ASSERT_NE(ParameterList[acceleration], nullptr);
    SetParameterValue(ParameterList, acceleration, 0, true, Currency::fromInt(25));
    ASSERT_TRUE(ShellServices().scanDriveAndAdopt());
    EXPECT_EQ(ParameterValue(ParameterList, acceleration, 0, false), Currency::fromInt(25));
}

TEST_F(MainServicesTest, AdoptingAnotherModelAsksToSaveAndRebuilds)
{
    StartOnline({"1:401:1870"});
    int questions = 0;
    AnswerSaveQuestion([&] { ++questions; return true; });
    ASSERT_TRUE(ShellServices().scanDriveAndAdopt());
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(DriveModelCode, 401);
    // 01-01 "V/F Maximum Voltage" follows the 400 V class.
    const int vmax = DependencyParameterMap[deiMaximumVoltage];
    EXPECT_EQ(ParameterValue(ParameterList, vmax, 0, false), Currency::fromInt(440));
}

TEST_F(MainServicesTest, RefusingToGoOnKeepsTheSelection)
{
    StartOnline({"1:401:1870"});
    const int before = DriveModelCode;
    AnswerSaveQuestion([] { return false; });
    EXPECT_FALSE(ShellServices().scanDriveAndAdopt());
    EXPECT_EQ(DriveModelCode, before);
}

} // namespace

namespace {

TEST_F(MainServicesTest, TheWizardOfflineAsksForTheModelFirstAndAbortEndsIt)
{
    TMainForm &main = Show();
    InstallWholeShell();
    QAction *wizard = main.command("Basic Startup Wizard");
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->isEnabled());
    ScopedMessageAnswerer answers;
    answers.answer(MessageButton::Abort);
    wizard->trigger();
    EXPECT_EQ(answers.texts(),
              QStringList{"Please select a K730 model for the K730 Startup Wizard in the next screen."});
    EXPECT_EQ(QuickSetup == nullptr || !QuickSetup->isVisible(), true);
}

} // namespace

namespace {

// Read from a drive through the ribbon command: the program settings take the drive's
// values and the Parameters page shows them. With K730_SNAPSHOT_DIR set, the window is saved
// there as main-after-read.png to look at.
TEST_F(MainServicesTest, ReadFromDriveFillsTheOverview)
{
    TMainForm &main = StartOnline({"1:1205:1870"});
    main.resize(1280, 800);
    const bool overviewAfterRead = OptionOverviewAfterRead;
    OptionOverviewAfterRead = true; // "show the parameter overview after a read"
    const int acceleration = DependencyParameterMap[deiAccelerationTime1];
    sim.setReg(1, ParameterList[acceleration]->PRMADDR, 123); // 12.3 s
    ScopedMessageAnswerer answers;
    answers.answerWith([](const MessageRequest &request) { return DefaultButtonOf(request); });
    main.command("&Read from Drive")->trigger();
    EXPECT_EQ(ParameterValue(ParameterList, acceleration, 0, false), Currency::fromDouble(12.3));
    EXPECT_EQ(main.MainPageControl->currentIndex(), 1) << answers.texts().join('\n').toStdString();
    const QString folder = qEnvironmentVariable("K730_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        main.grab().save(QDir(folder).filePath("main-after-read.png"));
    OptionOverviewAfterRead = overviewAfterRead;
}

} // namespace
