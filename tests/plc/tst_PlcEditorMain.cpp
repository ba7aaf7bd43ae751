// The editor reached from the main window: its ribbon commands, the PLC file hand-over, and
// the ONLINE/OFFLINE button that follows the link.

#include "PlcEditorFixture.h"

#include "CommWindows.h"
#include "DeskServices.h"
#include "DriveLink.h"
#include "DriveSize.h"
#include "MainCommands.h"
#include "Menu2.h"
#include "ModalHelper.h"
#include "MainServices.h"
#include "PlcRegistration.h"
#include "Serial.h"
#include "SaveFileDialog.h"
#include "VarDrive.h"

#include <QAction>
#include <QFile>

namespace {

class PlcEditorFromMain : public PlcEditorTest {
protected:
    void SetUp() override
    {
        PlcEditorTest::SetUp();
        InitializeDriveModel();
        ApplicationStarted = true;
        // The link's windows and the editor as the composition root registers them; the
        // shell's own steps stay empty.
        TDeskServices services;
        RegisterCommWindows(services.link);
        RegisterPlcEditor(services);
        installed.emplace(services);
        main = std::make_unique<TMainForm>(link);
        main->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        main.reset();
        installed.reset();
        ApplicationStarted = false;
        FreeDriveTables();
        PlcEditorTest::TearDown();
    }
    // Runs `command` and, once the editor is shown modally, `inside`, then closes it.
    void whileEditorShown(const std::function<void()> &command, const std::function<void(TPLCForm1 *)> &inside)
    {
        bool reached = false;
        WhenModal<TPLCForm1>([&](TPLCForm1 *form) {
            reached = true;
            inside(form);
            form->close();
        });
        command();
        EXPECT_TRUE(reached) << "the editor was shown";
    }
    QString plcFile(const char *name)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[FILE INFO]\r\n");
        return path;
    }

    TDriveLink link;
    std::optional<TDeskInstallation> installed;
    std::unique_ptr<TMainForm> main;
};

TEST_F(PlcEditorFromMain, TheRibbonOpensTheEditor)
{
    QAction *editorCommand = main->command(QStringLiteral("PLC Editor"));
    ASSERT_NE(editorCommand, nullptr);
    EXPECT_TRUE(editorCommand->isEnabled());
    EXPECT_TRUE(main->command(QStringLiteral("Open PLC Project"))->isEnabled());
    whileEditorShown([&] { editorCommand->trigger(); },
                     [&](TPLCForm1 *form) {
                         EXPECT_EQ(form, PLCForm1);
                         EXPECT_EQ(form->parent(), main.get());
                         EXPECT_TRUE(PlcFormActive) << "the heartbeat keeps quiet";
                         EXPECT_EQ(form->PLC_OPTIONS->currentIndex(), Plc::PageInformation);
                     });
    EXPECT_FALSE(PlcFormActive);
    // Shown again, it is the same window.
    TPLCForm1 *first = PLCForm1;
    whileEditorShown([&] { main->btnPLCClick(); }, [&](TPLCForm1 *form) { EXPECT_EQ(form, first); });
}

TEST_F(PlcEditorFromMain, APlcFileHandedOverReachesTheEditor)
{
    const QString file = plcFile("mixer.K730PLC");
    QStringList opened;
    // The editor reads the file through its opener (the PLC files part); the test stands in.
    PlcEditorWindow()->plcFileOpener = [&](const QString &name) {
        opened << name;
        return true;
    };
    whileEditorShown([&] { main->driveCommands().OpenFileByName(file); },
                     [&](TPLCForm1 *) { EXPECT_EQ(opened, QStringList{file}); });
    EXPECT_FALSE(PlcOpenPending);
    EXPECT_TRUE(PlcFileToOpen.isEmpty());

    // "Open PLC Project" with its file dialog.
    ScopedOpenFileAnswerer open;
    open.answer(file);
    whileEditorShown([&] { main->command(QStringLiteral("Open PLC Project"))->trigger(); }, [](TPLCForm1 *) {});
    EXPECT_EQ(opened.size(), 2);

    // Without an opener the user is told the file was not read; the hand-over is cleared.
    PlcEditorWindow()->plcFileOpener = {};
    whileEditorShown([&] { main->driveCommands().OpenFileByName(file); }, [](TPLCForm1 *) {});
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts().first().contains(QStringLiteral("mixer.K730PLC")));
    EXPECT_TRUE(PlcFileToOpen.isEmpty());
}

TEST_F(PlcEditorFromMain, AHandedOverFileThatIsGoneStaysWhereItIs)
{
    int openerCalls = 0;
    PlcEditorWindow()->plcFileOpener = [&](const QString &) { return ++openerCalls > 0; };
    const QString gone = m_dir.filePath(QStringLiteral("gone.K730PLC"));
    PlcFileToOpen = gone;
    PlcOpenPending = true;
    whileEditorShown([&] { main->btnPLCClick(); }, [](TPLCForm1 *) {});
    EXPECT_EQ(openerCalls, 0);
    EXPECT_EQ(PlcFileToOpen, gone);
    EXPECT_FALSE(PlcOpenPending);
    EXPECT_TRUE(answers.texts().isEmpty()) << "no message for a file that no longer exists";
}

TEST_F(PlcEditorFromMain, TheOnlineButtonFollowsTheLink)
{
    TPLCForm1 *form = PlcEditorWindow();
    EXPECT_EQ(form->OLN->text(), QStringLiteral("&OFFLINE"));
    ShowOnlineState();
    EXPECT_EQ(form->OLN->text(), QStringLiteral("&ONLINE"));
    EXPECT_EQ(form->OLN->toolTip(), QStringLiteral("Click here to go Offline!"));
    ShowOfflineState();
    EXPECT_EQ(form->OLN->text(), QStringLiteral("&OFFLINE"));
}

TEST_F(PlcEditorFromMain, ClosingTheProgramReleasesTheRecentFiles)
{
    Plc::VarPlc.PlcRecentFiles[1] = QStringLiteral("/plant/a.K730PLC");
    DisposePlcRecentFiles();
    EXPECT_TRUE(Plc::VarPlc.PlcRecentFiles[1].isEmpty());
}

} // namespace

namespace {

TEST_F(PlcEditorFromMain, SerialSetupAndTheOnlineButtonPassTheGuard)
{
    TPLCForm1 *form = PlcEditorWindow();
    int setupsShown = 0;
    auto countSetup = [&] {
        WhenModal<TSerialSetup>([&](TSerialSetup *setup) {
            ++setupsShown;
            setup->close();
        });
    };

    // While another command carries out its transfer, neither may touch the link.
    form->guard().setStateForTest(Plc::acmWritePlcClick, Plc::acsClickActive, false);
    form->dxBarButton5Click();
    form->OLNClick();
    QApplication::processEvents();
    EXPECT_EQ(setupsShown, 0);

    // Clicked while the status timer polls: parked, and carried out by the timer's next run.
    form->guard().setStateForTest(Plc::acmNone, Plc::acsIdle, false);
    form->guard().TimerPass({}, [&] { form->dxBarButton5Click(); });
    EXPECT_EQ(form->guard().method(), Plc::acmSerialSetupClick);
    EXPECT_EQ(form->guard().state(), Plc::acsWaitingOnTimer);
    countSetup();
    form->guard().TimerPass([&](Plc::TAsyncClickMethod method) { form->ReissueAsyncClick(method); }, {});
    EXPECT_EQ(setupsShown, 1);
    EXPECT_EQ(form->guard().state(), Plc::acsIdle);

    // Idle: the online button runs the communication setup at once.
    countSetup();
    form->OLNClick();
    EXPECT_EQ(setupsShown, 2);
    EXPECT_EQ(form->guard().state(), Plc::acsIdle);
    EXPECT_TRUE(Plc::VarPlc.PlcLiveRepaintPending);
}

} // namespace
