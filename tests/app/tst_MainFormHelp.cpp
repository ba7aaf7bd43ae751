// Help, documents and the shell's windows as the main window opens them.

#include "DesktopUrl.h"
#include "MainFormFixture.h"
#include "ModalHelper.h"
#include "Serial.h"
#include "Setup.h"
#include "StatusPanels.h"
#include "UserInfo.h"
#include "WinView4.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>

namespace {

void CreateFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST_F(MainFormTest, HelpContentsShowsTheContentsPageOfTheHelpBesideTheProgram)
{
    ScopedUrlOpenRecorder opened;
    ProgramFolder = m_dir.filePath("program");
    TMainForm &withoutHelp = Show();
    withoutHelp.command("Help Contents")->trigger();
    EXPECT_TRUE(opened.urls().isEmpty()); // no help: silent
    EXPECT_TRUE(answers.texts().isEmpty());
    form.reset();

    CreateFile(m_dir.filePath("program/help/contents.htm"));
    TMainForm &main = Show();
    main.command("Help Contents")->trigger();
    ASSERT_EQ(opened.urls().size(), 1);
    EXPECT_EQ(opened.urls()[0].toLocalFile(), m_dir.filePath("program/help/contents.htm"));
}

TEST_F(MainFormTest, ProgramDocuments)
{
    ScopedUrlOpenRecorder opened;
    ProgramFolder = m_dir.filePath("program");
    CreateFile(m_dir.filePath("program/K730IM.PDF"));
    TMainForm &main = Show();

    main.OpenProgramDocument("K730BR.PDF");
    EXPECT_EQ(answers.texts(), QStringList{"PDF File not found!"});
    EXPECT_TRUE(opened.urls().isEmpty());

    answers.clear();
    main.OpenProgramDocument("K730IM.PDF");
    EXPECT_TRUE(answers.texts().isEmpty());
    ASSERT_EQ(opened.urls().size(), 1);
    EXPECT_EQ(opened.urls()[0].toLocalFile(), m_dir.filePath("program/K730IM.PDF"));

    opened.setResult(false); // no viewer for the document
    main.OpenProgramDocument("K730IM.PDF");
    EXPECT_EQ(answers.texts(), QStringList{"This option requires a PDF viewer to be installed on your PC."});
}

TEST_F(MainFormTest, ConnectionQuestionIsTheConnectedWindow)
{
    TMainForm &main = Show();
    for (int answer : {ConnectedAnswerNo, ConnectedAnswerYes}) {
        WhenModal<TConnectedWindow>([answer](TConnectedWindow *window) {
            (answer == ConnectedAnswerYes ? window->YesButton : window->NoButton)->click();
        });
        EXPECT_EQ(main.ShowConnectedMessage(), answer);
        EXPECT_EQ(ConnectedQuestion, DriveConnectedQuestion());
        EXPECT_EQ(ConnectedHint, "-");
    }
}

TEST_F(MainFormTest, PropertiesOpensProgramPropertiesAndRefreshesTheStatusBar)
{
    TMainForm &main = Show();
    DriveOnline = true; // shown by the refresh after the dialog
    bool shown = false;
    WhenModal<TPSetup>([&](TPSetup *setup) {
        shown = true;
        setup->CancelSetup->click();
    });
    main.command("Properties")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(main.StatusPanel1->text(), " ONLINE, SINGLE");
    DriveOnline = false;
}

TEST_F(MainFormTest, ProjectInfoOpensTheProjectInformationForEditing)
{
    TMainForm &main = Show();
    ProjectInfoViewOnly = true;
    bool shown = false;
    WhenModal<TUserInformation>([&](TUserInformation *info) {
        shown = true;
        EXPECT_FALSE(ProjectInfoViewOnly);
        info->ESCCANCEL->click();
    });
    main.command("Project &Info")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(ProjectModified);
}

} // namespace
