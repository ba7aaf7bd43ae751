// Pictures of the project information dialog after a user typed a character that a project
// file cannot hold, and of the message that says so; of the dialog holding lines as long as a
// project file gives back, and of its refusal of a section name; for a person to look at.
// scripts/screenshots.sh runs this program under xvfb-run with K730_SCREENSHOT_DIR set.

#include "KeyInput.h"
#include "MessageBoxes.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "UserInfo.h"
#include "VarDrive.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The folder of the pictures; empty (and a failure) when K730_SCREENSHOT_DIR names none.
QString PictureFolder()
{
    const QString folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
    EXPECT_FALSE(folder.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
    return folder;
}

void SavePicture(QWidget *widget, const QString &name)
{
    QApplication::processEvents();
    EXPECT_TRUE(widget->grab().save(QDir(qEnvironmentVariable("K730_SCREENSHOT_DIR")).filePath(name + QStringLiteral(".png"))));
}

} // namespace

TEST(FileTextPictures, ProjectInformationRefusesWhatAProjectFileCannotHold)
{
    ASSERT_FALSE(PictureFolder().isEmpty());
    ScopedMessageAnswerer answers;
    answers.answerWith([](const MessageRequest &request) { return ShowMessageBox(request); });
    CurrentProjectName = QStringLiteral("Pump station");
    CurrentUserName.clear();
    ProjectInfoLines = {};
    ProjectInfoViewOnly = false;

    TUserInformation dialog;
    bool shown = false;
    WhenModal<TUserInformation>([&](TUserInformation *shownDialog) {
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            SavePicture(box, QStringLiteral("project-information-refused"));
            box->accept();
        });
        FocusField(shownDialog->username);
        TypeText(shownDialog->username, QStringLiteral("Jos\u00E9 M\u00FCller \u2713"));
        QApplication::processEvents();
        FocusField(shownDialog->USERBLOCK);
        EnterText(shownDialog->USERBLOCK, TextEntryWay::Composed, QStringLiteral("Budget 1200 \u20AC"));
        SavePicture(shownDialog, QStringLiteral("project-information-typed"));
        shown = true;
        shownDialog->ESCCANCEL->click();
    });
    dialog.exec();
    EXPECT_TRUE(shown);
    EXPECT_EQ(answers.texts(), QStringList{"\"\u2713\" cannot be saved in a project file."});
    CurrentProjectName.clear();
    ProjectInfoLines = {};
}

TEST(FileTextPictures, ProjectInformationHoldsTheLinesAProjectFileGivesBack)
{
    ASSERT_FALSE(PictureFolder().isEmpty());
    ScopedMessageAnswerer answers;
    answers.answerWith([](const MessageRequest &request) { return ShowMessageBox(request); });
    CurrentProjectName.clear();
    CurrentUserName = QStringLiteral("J. M\u00FCller");
    ProjectInfoLines = {};
    ProjectInfoLines[0].LINE = QStringLiteral("Supply pump, line 2");
    ProjectInfoViewOnly = false;

    TUserInformation dialog;
    bool shown = false;
    WhenModal<TUserInformation>([&](TUserInformation *shownDialog) {
        FocusField(shownDialog->USERBLOCK);
        PressKey(shownDialog->USERBLOCK, Qt::Key_Down);
        // Typed past the line's end: it stops at the 80th character.
        TypeText(shownDialog->USERBLOCK, QStringLiteral("Motor M1 rewound in March 2024; drive-end bearing replaced by a "
                                                        "sealed one; coupling checked."));
        PressKey(shownDialog->USERBLOCK, Qt::Key_Down);
        PressKey(shownDialog->USERBLOCK, Qt::Key_Home);
        // Pasted: broken at the blanks into lines of the file.
        EnterText(shownDialog->USERBLOCK, TextEntryWay::Pasted,
                  QStringLiteral("Starts through the drive, which ramps the pump up over twelve seconds to keep the "
                                 "water hammer in the north main down."));
        SavePicture(shownDialog, QStringLiteral("project-information-long-lines"));

        WhenModal<QMessageBox>([&](QMessageBox *box) {
            SavePicture(box, QStringLiteral("project-information-section-name"));
            box->accept();
        });
        FocusField(shownDialog->ProjectName);
        TypeText(shownDialog->ProjectName, QStringLiteral("[Info]"));
        shownDialog->F3OK->click();
        SavePicture(shownDialog, QStringLiteral("project-information-section-name-refused"));
        shown = true;
        shownDialog->ESCCANCEL->click();
    });
    dialog.exec();
    EXPECT_TRUE(shown);
    EXPECT_EQ(answers.texts(), QStringList{"\"[Info]\" cannot be saved in a project file: the file would read it as a "
                                           "section header. Please change it."});
    CurrentUserName.clear();
    ProjectInfoLines = {};
}
