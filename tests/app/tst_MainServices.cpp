// The main window's connection to the scan and selection units, against the simulator.

#include "CtrlSel.h"
#include "DriveSim.h"
#include "MainFormFixture.h"
#include "MainServices.h"
#include "PrmOverview.h"
#include "PrmReport.h"
#include "Default.h"
#include "Messages.h"
#include "Serial.h"
#include "Wizard.h"
#include "VarDrive.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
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
        SetSelectionSaveQuestion({});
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
        InstallMainFormServices(main);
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

    DriveSim sim;
};

TEST_F(MainServicesTest, ScanAndSelectionCommandsAreEnabledAndTheNetworkBoxShowsTheTree)
{
    TMainForm &main = Show();
    InstallMainFormServices(main);
    EXPECT_TRUE(main.services().scanNetwork);
    EXPECT_TRUE(main.services().selectNetworkNode);
    EXPECT_TRUE(main.services().driveSelection);
    EXPECT_TRUE(main.services().scanDriveAndAdopt);
    EXPECT_NE(qobject_cast<QTreeView *>(main.Network->view()), nullptr);
}

TEST_F(MainServicesTest, AdoptingTheSameDriveKeepsTheProgramSettings)
{
    TMainForm &main = StartOnline({"1:1205:1870"});
    const int acceleration = DependencyParameterMap[deiAccelerationTime1];
    ASSERT_NE(ParameterList[acceleration], nullptr);
    SetParameterValue(ParameterList, acceleration, 0, true, Currency::fromInt(25));
    ASSERT_TRUE(main.services().scanDriveAndAdopt());
    EXPECT_EQ(ParameterValue(ParameterList, acceleration, 0, false), Currency::fromInt(25));
}

TEST_F(MainServicesTest, AdoptingAnotherModelAsksToSaveAndRebuilds)
{
    TMainForm &main = StartOnline({"1:401:1870"});
    int questions = 0;
    SetSelectionSaveQuestion([&] { ++questions; return true; });
    ASSERT_TRUE(main.services().scanDriveAndAdopt());
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(DriveModelCode, 401);
    // 01-01 "V/F Maximum Voltage" follows the 400 V class.
    const int vmax = DependencyParameterMap[deiMaximumVoltage];
    EXPECT_EQ(ParameterValue(ParameterList, vmax, 0, false), Currency::fromInt(440));
}

TEST_F(MainServicesTest, RefusingToGoOnKeepsTheSelection)
{
    TMainForm &main = StartOnline({"1:401:1870"});
    const int before = DriveModelCode;
    SetSelectionSaveQuestion([] { return false; });
    EXPECT_FALSE(main.services().scanDriveAndAdopt());
    EXPECT_EQ(DriveModelCode, before);
}

} // namespace

namespace {

TEST_F(MainServicesTest, TheWizardOfflineAsksForTheModelFirstAndAbortEndsIt)
{
    TMainForm &main = Show();
    InstallMainFormServices(main);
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

namespace {

// The report of a comparison with a drive of another model: the program's selection on the
// left, the drive's on the right. With K730_SCREENSHOT_DIR set its first page is written
// there as comparison-report.png.
TEST_F(MainServicesTest, ComparingWithADriveOfAnotherModelNamesTheDriveInTheReport)
{
    TMainForm &main = StartOnline({"1:401:1870"});
    ASSERT_EQ(DriveModelCode, 1205);
    answers.answerWith([](const MessageRequest &request) {
        return request.text.endsWith("Proceed?") ? MessageButton::Yes : DefaultButtonOf(request);
    });
    QAction *compare = main.command("Compare to K730");
    ASSERT_NE(compare, nullptr);
    compare->trigger();
    EXPECT_TRUE(answers.texts().contains(
        "The K730 model connected does not match the model selected in program. Proceed?"));
    ASSERT_EQ(OverviewFilterMode, ofmComparison);
    EXPECT_EQ(DriveModelCode, 1205); // a comparison keeps the program's selection

    const TParameterReportData data = main.Overview->reportData();
    EXPECT_EQ(data.modelText, DriveModelList[DriveModelIndexFromCode(1205, 0)]->InvStr);
    EXPECT_EQ(data.driveModelText, DriveModelList[DriveModelIndexFromCode(401, 0)]->InvStr);
    EXPECT_EQ(data.driveSoftwareText, data.softwareText);

    const QString folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QTemporaryDir pages;
    ZorExportOptions options;
    options.askFileName = false;
    options.fileName = pages.filePath("page.bmp");
    const ZorReportResult result = ExportParameterReport(data, ZorExportFormat::Bmp, nullptr, options);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(QImage(result.files.value(0)).save(QDir(folder).filePath("comparison-report.png")));
}

} // namespace
