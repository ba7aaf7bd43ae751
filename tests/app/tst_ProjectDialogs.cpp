// Project information dialog and backup question, offscreen.

#include "Backup2.h"
#include "DeskServices.h"
#include "FileDrive.h"
#include "MainServices.h"
#include "Messages.h"
#include "UserInfo.h"
#include "VarDrive.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

// The fixture sets the shared globals the dialog reads and writes (project name, user name,
// information lines, modified and view-only flags) before each test and clears them after, so no
// test sees another's leftovers. The dialog member is made before SetUp runs, yet shows "Plant"
// and "Ann", so it takes its fields from the globals when shown.
class ProjectInfoDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentProjectName = QStringLiteral("Plant");
        CurrentUserName = QStringLiteral("Ann");
        for (auto &line : ProjectInfoLines)
            line.LINE.clear();
        ProjectInfoLines[0].LINE = QStringLiteral("first");
        ProjectInfoLines[2].LINE = QStringLiteral("third");
        ProjectModified = false;
        ProjectInfoViewOnly = false;
    }
    void TearDown() override
    {
        ProjectInfoViewOnly = false;
        CurrentProjectName.clear();
        CurrentUserName.clear();
        for (auto &line : ProjectInfoLines)
            line.LINE.clear();
    }
    TUserInformation dialog;
};

TEST_F(ProjectInfoDialogTest, EditModeFillsAndAcceptStores)
{
    dialog.show();
    // The flag reads cancelled as soon as the dialog shows; only an accept clears it, so any other
    // way out counts as a cancel.
    EXPECT_TRUE(ProjectInfoCancelled);
    EXPECT_EQ(dialog.windowTitle(), "Project Information");
    EXPECT_TRUE(dialog.F3OK->isVisible());
    EXPECT_TRUE(dialog.ESCCANCEL->isVisible());
    EXPECT_FALSE(dialog.CloseB->isVisible());
    EXPECT_FALSE(dialog.USERBLOCK->isReadOnly());
    EXPECT_EQ(dialog.ProjectName->text(), "Plant");
    EXPECT_EQ(dialog.username->text(), "Ann");
    // The memo always shows the full line count, empty lines included: here "first", "", "third"
    // and then empty lines.
    EXPECT_EQ(dialog.USERBLOCK->toPlainText().split('\n').size(), ProjectInfoLineCount);
    EXPECT_EQ(dialog.USERBLOCK->toPlainText().split('\n')[2], "third");

    dialog.ProjectName->setText("Plant 2");
    dialog.USERBLOCK->setPlainText("a\nb\nc");
    dialog.F3OK->click();
    EXPECT_FALSE(ProjectInfoCancelled);
    EXPECT_TRUE(ProjectModified);
    EXPECT_EQ(CurrentProjectName, "Plant 2");
    EXPECT_EQ(ProjectInfoLines[2].LINE, "c");
    EXPECT_EQ(ProjectInfoLines[3].LINE, "");
    EXPECT_FALSE(dialog.isVisible());
}

// An accept alone does not mark the project modified; only a changed value does.
TEST_F(ProjectInfoDialogTest, AcceptingWithoutChangesLeavesTheProjectUnmodified)
{
    dialog.show();
    dialog.F3OK->click();
    EXPECT_FALSE(ProjectInfoCancelled);
    EXPECT_FALSE(ProjectModified);
}

TEST_F(ProjectInfoDialogTest, CancelAndCloseBoxChangeNothing)
{
    dialog.show();
    dialog.ProjectName->setText("Other");
    dialog.ESCCANCEL->click();
    EXPECT_TRUE(ProjectInfoCancelled);
    EXPECT_EQ(CurrentProjectName, "Plant");

    // The same dialog object is shown a second time; closing it through the window box acts like
    // the cancel button.
    dialog.show();
    dialog.username->setText("Bob");
    dialog.close();
    EXPECT_TRUE(ProjectInfoCancelled);
    EXPECT_EQ(CurrentUserName, "Ann");
    EXPECT_FALSE(ProjectModified);
}

TEST_F(ProjectInfoDialogTest, MemoKeepsTwentyLines)
{
    dialog.show();
    QStringList lines;
    for (int i = 1; i <= 25; ++i)
        lines << QString::number(i);
    dialog.USERBLOCK->setPlainText(lines.join('\n'));
    dialog.F3OK->click();
    EXPECT_EQ(ProjectInfoLines[19].LINE, "20");
    dialog.show();
    EXPECT_EQ(dialog.USERBLOCK->toPlainText().split('\n').size(), ProjectInfoLineCount);
    // What a user pastes ends at the memo's limit.
    dialog.USERBLOCK->clear();
    // 2000 characters are pasted into the emptied memo, and the paste is cut at
    // ProjectInfoMaxCharacters.
    QGuiApplication::clipboard()->setText(QString(2000, 'x'));
    dialog.USERBLOCK->paste();
    EXPECT_EQ(dialog.USERBLOCK->toPlainText().size(), ProjectInfoMaxCharacters);
}

TEST_F(ProjectInfoDialogTest, ViewModeIsReadOnlyAndCloseStoresNothing)
{
    ProjectInfoViewOnly = true;
    dialog.show();
    EXPECT_FALSE(dialog.F3OK->isVisible());
    EXPECT_FALSE(dialog.ESCCANCEL->isVisible());
    EXPECT_TRUE(dialog.CloseB->isVisible());
    EXPECT_TRUE(dialog.ProjectName->isReadOnly());
    EXPECT_TRUE(dialog.username->isReadOnly());
    EXPECT_TRUE(dialog.USERBLOCK->isReadOnly());
    // Code can still set the text of a read-only memo, so this checks that Close stores none of
    // it.
    dialog.USERBLOCK->setPlainText("changed by code");
    dialog.CloseB->click();
    EXPECT_FALSE(ProjectInfoCancelled);
    EXPECT_EQ(ProjectInfoLines[0].LINE, "first");
    EXPECT_FALSE(ProjectModified);
}

TEST_F(ProjectInfoDialogTest, ProjectWriterAsksThroughTheDialog)
{
    // The shell lends the project writer this dialog.
    TDeskServices services;
    RegisterShell(services);
    // InstallModelServices hands back the set it replaces, which is put back at the end so later
    // tests get the old services.
    const TModelServices previous = InstallModelServices(services.model);
    ProjectInfoViewOnly = true;  // editing always starts editable
    // The dialog runs modally inside editProjectInformation, so the answer is queued on a zero
    // timer and runs once the modal loop has started.
    QTimer::singleShot(0, [] {
        auto *shown = qobject_cast<TUserInformation *>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->USERBLOCK->isReadOnly());
        shown->ProjectName->setText("From dialog");
        shown->F3OK->click();
    });
    EXPECT_TRUE(ModelServices().editProjectInformation());
    EXPECT_EQ(CurrentProjectName, "From dialog");
    InstallModelServices(previous);
}

TEST(BackupQuestionTest, TextsAndAnswers)
{
    struct Case {
        int kind;
        const char *text;
        bool yes;
    };
    const Case cases[] = {
        {0, "Would you like to make a backup copy of the K730 parameters before continuing?", true},
        {1, "Would you like to make a backup copy of the active PLC Logic first?", false},
        {2, "Would you like to make a backup copy of the Parameters before continuing?", true},
    };
    // Kind 1 is the only case answered No, so each answer is tied to its own text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        QString shownText;
        QTimer::singleShot(0, [&] {
            auto *view = qobject_cast<TBackupView *>(QApplication::activeModalWidget());
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->windowTitle(), "Backup Parameters");
            shownText = view->Label5->text();
            (c.yes ? view->CloseB : view->ESCCANCEL)->click();
        });
        EXPECT_EQ(AskForBackup(c.kind), c.yes);
        EXPECT_EQ(shownText, c.text);
        // AskForBackup keeps the kind it was asked with in BackupKind.
        EXPECT_EQ(BackupKind, c.kind);
    }
    // Escape answers No.
    QTimer::singleShot(0, [] {
        if (QWidget *view = QApplication::activeModalWidget())
            qobject_cast<QDialog *>(view)->reject();
    });
    // BackupRequested is set beforehand, so the false result shows that the reject answers No
    // rather than a leftover flag.
    BackupRequested = true;
    EXPECT_FALSE(AskForBackup(0));
}
