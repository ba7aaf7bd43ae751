// The main window's connection to the scan and selection units, against the simulator.

#include "CtrlSel.h"
#include "DriveSim.h"
#include "MainFormFixture.h"
#include "MainServices.h"
#include "FileDrive.h"
#include "SaveFileDialog.h"
#include "UserInfo.h"
#include "ModalHelper.h"
#include "PrmOverview.h"
#include "PrmReport.h"
#include "Default.h"
#include "Messages.h"
#include "Serial.h"
#include "Wizard.h"
#include "VarDrive.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QStackedWidget>
#include <QComboBox>
#include <QTimer>
#include <QPlainTextEdit>
#include <QDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>

namespace {

class MainServicesTest : public MainFormSimTest {
protected:
    TMainForm &StartOnline(const QStringList &nodes)
    {
        DriveSimOptions options;
        options.nodes = nodes;
        EXPECT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        TMainForm &main = Show();
        InstallWholeShell();
        ChooseTcpLink(TcpFrames::ModbusTcp);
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
};

TEST_F(MainServicesTest, ScanAndSelectionCommandsAreEnabledAndTheNetworkBoxShowsTheTree)
{
    TMainForm &main = Show();
    InstallWholeShell();
    EXPECT_TRUE(ShellServices().scanNetwork);
    EXPECT_TRUE(ShellServices().selectNetworkNode);
    EXPECT_TRUE(ShellServices().driveSelection);
    EXPECT_TRUE(ShellServices().scanDriveAndAdopt);
    EXPECT_NE(qobject_cast<QTreeView *>(main.networkBox()->view()), nullptr);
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

    const TParameterReportData data = main.overview()->reportData();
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

namespace {

// The start-up wizard changes the program settings only; nothing goes to the drive, online
// or not (the user writes with "Write to Drive").
TEST_F(MainServicesTest, TheWizardOnlineSavesToTheProgramAndSendsNothing)
{
    TMainForm &main = StartOnline({"1:1205:1870"});
    const int maximum = DependencyParameterMap[deiMaximumFrequency];
    ASSERT_NE(ParameterList[maximum], nullptr);
    sim.clearRequestLog();
    answers.answerWith([](const MessageRequest &request) {
        // A user who agrees to everything asked.
        return request.buttons.testFlag(MessageButton::Yes) ? MessageButton::Yes : DefaultButtonOf(request);
    });
    bool saved = false;
    WhenModal<QDialog>([&saved](QDialog *dialog) {
        auto *wizard = dynamic_cast<TQuickSetup *>(dialog);
        ASSERT_NE(wizard, nullptr);
        while (wizard->NextPage->isEnabled())
            wizard->NextPage->click();
        wizard->Transfer->click();
        saved = wizard->SettingsSaved();
        if (wizard->isVisible())
            wizard->reject();
    });
    main.command("Basic Startup Wizard")->trigger();
    ASSERT_TRUE(saved) << answers.texts().join("|").toStdString();
    EXPECT_EQ(ParameterValue(ParameterList, maximum, ValueColumn, false),
              ParameterValue(ParameterList, maximum, EditColumn, false)); // saved to the program
    EXPECT_TRUE(answers.texts().contains(
        "Settings have been transfered to program memory!\n\nWould you like to exit the startup wizard?"));
    for (const QString &line : sim.requestLog())
        EXPECT_NE(line.split(' ').value(7), "10") << "written to the drive: " << line.toStdString();
}

} // namespace

namespace {

// After a project is opened from "Open" or from the command line, its information is shown to
// read when both "Open parameter overview window after reading parameters from the K730" and
// "Open user information screen after a file has been loaded" are set.
TEST_F(MainServicesTest, OpenedProjectsShowTheirInformationAsTheOptionsSay)
{
    const QString file = m_dir.filePath("Pump station.K730Proj");
    CurrentProjectName = "Pump station 3";
    ProjectInfoLines[0].LINE = "Supply pump, line 2";
    ASSERT_TRUE(WriteProjectFile(ParameterList, file));
    ProjectInfoLines[0].LINE.clear();

    struct Case {
        bool afterRead, userInfo, shown;
    };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const bool commandLine : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(commandLine).arg(c.afterRead).arg(c.userInfo).toStdString());
            form.reset();
            CommandLineFile = commandLine ? file : QString();
            OptionShowWelcome = true;
            InstallWholeShell();
            form = std::make_unique<TMainForm>(link);
            OptionOverviewAfterRead = c.afterRead;
            OptionUserInfoAfterLoad = c.userInfo;
            int shown = 0;
            bool closeOnly = false;
            QTimer closer; // answers the windows of this round only
            QObject::connect(&closer, &QTimer::timeout, [&] {
                auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                if (auto *info = dynamic_cast<TUserInformation *>(dialog)) {
                    ++shown;
                    closeOnly = info->CloseB->isVisible() && !info->F3OK->isVisible();
                    EXPECT_EQ(info->USERBLOCK->toPlainText().section('\n', 0, 0), "Supply pump, line 2");
                }
                dialog->reject();
            });
            closer.start(5);
            form->show(); // opens the command-line file
            if (!commandLine) {
                ScopedOpenFileAnswerer open;
                open.answer(file);
                form->command("&Open")->trigger();
            }
            EXPECT_EQ(CurrentFileName, file);
            EXPECT_EQ(shown, c.shown ? 1 : 0);
            EXPECT_EQ(closeOnly, c.shown);
            QApplication::processEvents();
        }
    }
    CommandLineFile.clear();
}

} // namespace
