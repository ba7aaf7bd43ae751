// Help, documents and the shell's windows as the main window opens them.

#include "DesktopApplications.h"
#include "DesktopOpenerPath.h"
#include "DesktopUrl.h"
#include "MainFormFixture.h"
#include "ModalHelper.h"
#include "ProgramDocuments.h"
#include "Serial.h"
#include "Setup.h"
#include "StatusPanels.h"
#include "SystemInput.h"
#include "UserInfo.h"
#include "WinView4.h"

#include <QAction>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Only the file's existence matters to the tests, so it is left empty. A failed ASSERT here
// returns from this helper only, and the caller carries on.
void CreateFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The first window is dropped with form.reset() so that the second Show() builds a fresh window
// after contents.htm has been created under ProgramFolder.
TEST_F(MainFormTest, HelpContentsShowsTheContentsPageOfTheHelpBesideTheProgram)
{
    ScopedUrlOpenRecorder opened;
    ProgramFolder = m_dir.filePath("program");
    TMainForm &withoutHelp = Show();
    withoutHelp.command("Help Contents")->trigger();
    // A missing help file gives neither an opened URL nor a message.
    EXPECT_TRUE(opened.urls().isEmpty()); // no help: silent
    EXPECT_TRUE(answers.texts().isEmpty());
    form.reset();

    CreateFile(m_dir.filePath("program/help/contents.htm"));
    TMainForm &main = Show();
    main.command("Help Contents")->trigger();
    ASSERT_EQ(opened.urls().size(), 1);
    EXPECT_EQ(opened.urls()[0].toLocalFile(), m_dir.filePath("program/help/contents.htm"));
}

// Program Help, from the Help page and the ribbon, on a desktop without its opener: the
// user is told what is missing; with the opener the page opens.
TEST_F(MainFormTest, ProgramHelpWithoutTheDesktopsOpenerNamesIt)
{
    ScopedUrlOpenRecorder opened;
    ScopedDesktopOpenerPath opener(false);
    ProgramFolder = m_dir.filePath("program");
    CreateFile(m_dir.filePath("program/help/contents.htm"));
    TMainForm &main = Show();
    main.command("Help")->trigger();
    QCommandLinkButton *programHelp = nullptr;
    // The Help command shows page 2 of MainPageControl. The button is found by its caption, and
    // the last match wins.
    for (QCommandLinkButton *candidate : main.MainPageControl->widget(2)->findChildren<QCommandLinkButton *>()) {
        if (candidate->text() == "Program Help")
            programHelp = candidate;
    }
    ASSERT_NE(programHelp, nullptr);
    // Both entry points run through the same two rounds, so they must behave alike. Each one acts
    // once, and the click is followed by Flush so that its handler has run before the checks.
    const std::pair<const char *, std::function<void()>> asks[] = {
        {"the Help page's Program Help",
         [programHelp] {
             SystemInput::Click(programHelp);
             SystemInput::Flush();
         }},
        {"the ribbon's Help Contents", [&main] { main.command("Help Contents")->trigger(); }},
    };
    for (const auto &[name, ask] : asks) {
        SCOPED_TRACE(name);
        // The recorder keeps the URLs of earlier rounds, so each round compares against the count
        // it started with.
        const qsizetype openedBefore = opened.urls().size();
        opener.setPresent(false);
        answers.clear();
        ask();
        ASSERT_EQ(answers.texts(), QStringList{DesktopOpenerMissingText});
        EXPECT_EQ(answers.requests().at(0).buttons, MessageButtons(MessageButton::Ok));
        EXPECT_EQ(opened.urls().size(), openedBefore);

        // Same request with the opener present: the page opens and no message is shown.
        opener.setPresent(true);
        answers.clear();
        ask();
        EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
        ASSERT_EQ(opened.urls().size(), openedBefore + 1);
        EXPECT_EQ(opened.urls().last().toLocalFile(), m_dir.filePath("program/help/contents.htm"));
    }
}

// What a document link tells the user, by whether the desktop's opener is there, a PDF
// viewer is and the file is.
struct DocumentLinkCase {
    bool opener;
    bool viewer;
    bool file;
    const char *message; // none: the file is opened
    MessageKind kind;
};

// The rows fix the order of the checks. A missing opener wins even when the viewer and the file
// are there, and a missing viewer wins over a missing file. Only a missing file is an Error, and
// only the row with all three present opens the file.
const DocumentLinkCase DocumentLinkCases[] = {
    {false, true, true, DesktopOpenerMissingText, MessageKind::Information},
    {false, false, false, DesktopOpenerMissingText, MessageKind::Information},
    {true, false, false, PdfViewerMissingText, MessageKind::Information},
    {true, false, true, PdfViewerMissingText, MessageKind::Information},
    {true, true, false, PdfFileNotFoundText, MessageKind::Error},
    {true, true, true, nullptr, MessageKind::Information},
};

// Gives each case a readable trace name; for example {true, false, true} gives "opener, no viewer,
// file".
std::string DocumentLinkCaseName(const DocumentLinkCase &c)
{
    return std::string(c.opener ? "opener" : "no opener") + ", " + (c.viewer ? "viewer" : "no viewer") + ", "
           + (c.file ? "file" : "no file");
}

// Calls FollowDocumentLink without any window. ProgramFolder points at a temporary folder during
// the loop and is set back afterwards.
TEST(DocumentLink, TellsOfAMissingOpenerThenOfAMissingViewerThenOfAMissingFile)
{
    ScopedDesktopOpenerPath opener(true);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString savedFolder = ProgramFolder;
    ProgramFolder = dir.path();
    for (const DocumentLinkCase &c : DocumentLinkCases) {
        SCOPED_TRACE(DocumentLinkCaseName(c));
        // The list holds the MIME types the desktop has an application for; an empty list gives
        // the no-viewer cases.
        ScopedDesktopApplications desktop(c.viewer ? QStringList{"application/pdf"} : QStringList{});
        opener.setPresent(c.opener);
        // Removed first so that a file created in the previous case cannot reach a case that
        // expects none.
        QFile::remove(dir.filePath("K730BR.PDF"));
        if (c.file)
            CreateFile(dir.filePath("K730BR.PDF"));

        const TDocumentLink link = FollowDocumentLink("K730BR.PDF");
        // A refused link carries an empty path, so there is nothing for the caller to open.
        if (c.message) {
            EXPECT_TRUE(link.path.isEmpty());
            EXPECT_EQ(link.message, c.message);
            EXPECT_EQ(link.kind, c.kind);
        } else {
            EXPECT_EQ(link.path, dir.filePath("K730BR.PDF"));
            EXPECT_TRUE(link.message.isEmpty());
        }
    }
    ProgramFolder = savedFolder;
}

// Every document link of the Help page, clicked: the message the user sees, or the file opened.
TEST_F(MainFormTest, DocumentLinksOfTheHelpPage)
{
    ScopedUrlOpenRecorder opened;
    ScopedDesktopApplications desktop;
    ScopedDesktopOpenerPath opener(true);
    ProgramFolder = m_dir.filePath("program");
    TMainForm &main = Show();
    main.command("Help")->trigger();
    const std::pair<QString, QString> links[] = {{"K730 Drive Brochure", "K730BR.PDF"},
                                                 {"K730 Startup and Installation Manual", "K730SI.PDF"},
                                                 {"K730 Instruction Manual", "K730IM.PDF"}};
    // Each of the three links runs through all six cases, and then through the failing-opener
    // check below.
    for (const auto &[title, fileName] : links) {
        QCommandLinkButton *button = nullptr;
        for (QCommandLinkButton *candidate : main.MainPageControl->widget(2)->findChildren<QCommandLinkButton *>()) {
            if (candidate->text() == title)
                button = candidate;
        }
        ASSERT_NE(button, nullptr) << title.toStdString();
        const QString path = m_dir.filePath("program/" + fileName);
        for (const DocumentLinkCase &c : DocumentLinkCases) {
            SCOPED_TRACE(title.toStdString() + ": " + DocumentLinkCaseName(c));
            desktop.setMimeTypes(c.viewer ? QStringList{"application/pdf"} : QStringList{});
            opener.setPresent(c.opener);
            QFile::remove(path);
            if (c.file)
                CreateFile(path);
            answers.clear();
            const qsizetype openedBefore = opened.urls().size();

            // A real click followed by Flush, so that the button's handler and any message it
            // shows have finished before the checks.
            SystemInput::Click(button);
            SystemInput::Flush();
            if (c.message) {
                ASSERT_EQ(answers.texts(), QStringList{c.message});
                EXPECT_EQ(answers.requests().at(0).kind, c.kind);
                EXPECT_EQ(answers.requests().at(0).buttons, MessageButtons(MessageButton::Ok));
                EXPECT_EQ(opened.urls().size(), openedBefore);
            } else {
                EXPECT_TRUE(answers.texts().isEmpty());
                ASSERT_EQ(opened.urls().size(), openedBefore + 1);
                EXPECT_EQ(opened.urls().last().toLocalFile(), path);
            }
        }

        // An opener that is there but cannot be started.
        opener.setPresent(true);
        desktop.setMimeTypes({"application/pdf"});
        // The recorded open now reports failure. Even with the opener and the viewer present, the
        // user gets the missing-opener text. It is set back to success so that the next link's
        // cases open normally.
        opened.setResult(false);
        answers.clear();
        SystemInput::Click(button);
        SystemInput::Flush();
        EXPECT_EQ(answers.texts(), QStringList{DesktopOpenerMissingText});
        opened.setResult(true);
    }
}

// ShowConnectedMessage returns the value of the button pressed in TConnectedWindow. Each round
// also checks the question the window was given and the "-" hint.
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
    // Set before the dialog so that the status bar refresh after the cancelled dialog must read
    // ONLINE. It is cleared again at the end.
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
    // Starts as view-only. The command must clear the flag before the window shows, which the
    // modal handler checks. Cancelling must leave ProjectModified false.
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
