// The editor reached from the main window: its ribbon commands, the PLC file hand-over, and
// the ONLINE/OFFLINE button that follows the link.

#include "PlcEditorFixture.h"

#include "CommWindows.h"
#include "DeskServices.h"
#include "DriveLink.h"
#include "DriveSize.h"
#include "FILEPLC.h"
#include "MainCommands.h"
#include "Menu2.h"
#include "ModalHelper.h"
#include "MainServices.h"
#include "PlcRegistration.h"
#include "Ribbon.h"
#include "RibbonPlaces.h"
#include "Serial.h"
#include "SaveFileDialog.h"
#include "SystemInput.h"
#include "TestSupport.h"
#include "VarDrive.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QToolButton>

#include <algorithm>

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
        // The main window's online button follows the link as the program wires it.
        TDeskServices shell;
        RegisterShell(shell);
        services.link.setMainOnlineButton = shell.link.setMainOnlineButton;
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

// The one ribbon button that shows `command`.
QToolButton *RibbonButton(const TRibbon *ribbon, const QAction *command)
{
    const QList<QToolButton *> buttons = ribbon->buttonsOf(command);
    EXPECT_EQ(buttons.size(), 1);
    return buttons.value(0);
}

// The pixels of the picture a ribbon button shows.
QImage ShownPicture(const QToolButton *button)
{
    return button->icon().pixmap(button->iconSize()).toImage();
}

TEST_F(PlcEditorFromMain, TheOnlineButtonShowsWhatTheMainWindowsShows)
{
    TPLCForm1 *form = PlcEditorWindow();
    form->show();
    QApplication::processEvents();
    QToolButton *editorButton = RibbonButton(form->Ribbon, form->OLN);
    QToolButton *mainButton = RibbonButton(main->RibbonMenu, main->OLN);
    ASSERT_TRUE(editorButton && mainButton);

    const struct {
        const char *state;
        std::function<void()> show; // empty: the state the editor was made in
        QString caption, hint;
    } cases[] = {
        {"made offline", {}, QStringLiteral("&OFFLINE"), QStringLiteral("Click here to go Online!")},
        {"online", &ShowOnlineState, QStringLiteral("&ONLINE"), QStringLiteral("Click here to go Offline!")},
        {"offline again", &ShowOfflineState, QStringLiteral("&OFFLINE"), QStringLiteral("Click here to go Online!")},
    };
    QList<QImage> pictures;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        if (c.show)
            c.show();
        QApplication::processEvents();
        EXPECT_EQ(form->OLN->text(), c.caption);
        EXPECT_EQ(form->OLN->toolTip(), c.hint);
        // The main window keeps its design texts until the link first reports.
        if (c.show) {
            EXPECT_EQ(main->OLN->text(), c.caption);
            EXPECT_EQ(main->OLN->toolTip(), c.hint);
        }
        EXPECT_EQ(editorButton->text(), mainButton->text());
        EXPECT_EQ(editorButton->iconSize(), mainButton->iconSize());
        const QImage shown = ShownPicture(editorButton);
        EXPECT_FALSE(shown.isNull()) << "the editor's button shows a picture";
        EXPECT_EQ(shown, ShownPicture(mainButton));
        EXPECT_EQ(editorButton->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // Picture and caption fit the button once the ribbon has laid out the new caption.
        EXPECT_TRUE(WaitUntil([&] {
            const QSize wanted = editorButton->sizeHint();
            return editorButton->width() >= wanted.width() && editorButton->height() >= wanted.height();
        })) << editorButton->size().width() << "x" << editorButton->size().height() << " for "
            << editorButton->sizeHint().width() << "x" << editorButton->sizeHint().height();
        pictures << shown;
    }
    EXPECT_NE(pictures[0], pictures[1]) << "online and offline look different";
    EXPECT_EQ(pictures[0], pictures[2]);
    form->close();
}

// Where each ribbon command but the recent files is on the screen, and whether it shows.
std::string RibbonPlaces(const TPLCForm1 &form)
{
    return RibbonPlaces(*form.Ribbon->tab(0), [&form](const QAction *command) {
        if (std::find(form.HIS.begin(), form.HIS.end(), command) != form.HIS.end())
            return QString();
        return command == form.OLN ? QStringLiteral("ONLINE/OFFLINE") : RibbonCaption(command->text());
    });
}

// Buttons whose caption does not fit them, as "caption (needs WxH, has WxH)".
std::string ClippedRibbonButtons(const TRibbon *ribbon)
{
    QStringList clipped;
    for (const TRibbonGroup *group : ribbon->tab(0)->groups()) {
        for (const QToolButton *button : group->buttons()) {
            const QSize needs = button->sizeHint();
            if (button->isVisible() && (button->width() < needs.width() || button->height() < needs.height()))
                clipped << QStringLiteral("%1 (needs %2x%3, has %4x%5)")
                               .arg(button->text())
                               .arg(needs.width())
                               .arg(needs.height())
                               .arg(button->width())
                               .arg(button->height());
        }
    }
    return clipped.join(QStringLiteral("; ")).toStdString();
}

// Recent files shown after Save as and after each Open, and the online button's caption as
// the link opens and closes, move nothing else on the ribbon; the recent files show in the
// File group, each within its button, and reopen their file.
TEST_F(PlcEditorFromMain, TheRibbonsCommandsKeepTheirPlaces)
{
    TPLCForm1 *form = PlcEditorWindow();
    form->show();
    QApplication::processEvents();
    answers.answerWith([](const MessageRequest &request) {
        return request.buttons.testFlag(MessageButton::No) ? MessageButton::No : DefaultButtonOf(request);
    });
    const std::string places = RibbonPlaces(*form);
    ASSERT_EQ(ClippedRibbonButtons(form->Ribbon), "");
    const TRibbonGroup *fileGroup = form->Ribbon->tab(0)->group(QStringLiteral("File"));
    ASSERT_NE(fileGroup, nullptr);

    ScopedSaveFileAnswerer saves;
    ScopedOpenFileAnswerer opens;
    const auto open = [&](const char *name) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(Plc::WritePlcFile(path, Plc::EmptyLadder(), nullptr, nullptr));
        opens.answer(path);
        form->command(QStringLiteral("Open... "))->trigger();
    };
    const struct {
        const char *step;
        std::function<void()> run;
        int recentShown;
    } steps[] = {
        {"Save as",
         [&] {
             saves.answer(m_dir.filePath(QStringLiteral("line 1.K730PLC")));
             form->command(QStringLiteral("Save as..."))->trigger();
         },
         1},
        {"an Open", [&] { open("mixer & pump.K730PLC"); }, 2},
        {"an Open of a file with a long name", [&] { open("Conveyor line 3 of the bottling plant, the north hall.K730PLC"); }, 3},
        {"an Open of a file with a wide name", [&] { open("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW.K730PLC"); }, 4},
        {"going online", &ShowOnlineState, 4},
        {"going offline", &ShowOfflineState, 4},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.run();
        QApplication::processEvents();
        EXPECT_EQ(RibbonPlaces(*form), places);
        EXPECT_EQ(ClippedRibbonButtons(form->Ribbon), "");
        int shown = 0;
        for (QAction *item : form->HIS) {
            if (!item->isVisible())
                continue;
            ++shown;
            QToolButton *button = RibbonButton(form->Ribbon, item);
            ASSERT_TRUE(button && button->isVisible()) << item->text().toStdString();
            const QRect inGroup(button->mapTo(fileGroup, QPoint(0, 0)), button->size());
            EXPECT_TRUE(fileGroup->rect().contains(inGroup)) << item->text().toStdString();
            // The file's name without its extension, whole or shortened to parts of it in
            // their order, its start and its end among them; the hint names the path.
            const QString name = QFileInfo(item->text()).completeBaseName();
            const QString caption = RibbonCaption(button->text());
            const QStringList parts = caption.split(QChar(0x2026));
            qsizetype at = 0;
            for (const QString &part : parts) {
                if (at >= 0 && (at = name.indexOf(part, at)) >= 0)
                    at += part.size();
            }
            EXPECT_TRUE(at >= 0 && name.startsWith(parts.first()) && name.endsWith(parts.last()))
                << caption.toStdString() << " for " << name.toStdString();
            EXPECT_EQ(item->toolTip(), item->text());
        }
        EXPECT_EQ(shown, s.recentShown);
    }

    // The newest recent file reopens its file.
    Plc::VarPlc.PlcFileName.clear();
    const QString newest = form->HIS[0]->text();
    SystemInput::Click(RibbonButton(form->Ribbon, form->HIS[0]));
    EXPECT_TRUE(WaitUntil([&] { return Plc::VarPlc.PlcFileName == newest; })) << Plc::VarPlc.PlcFileName.toStdString();
    EXPECT_EQ(RibbonPlaces(*form), places);
    form->close();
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
