// Pictures of the project information dialog after a user typed a character that a project
// file cannot hold, and of the message that says so, for a person to look at.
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

TEST(FileTextPictures, ProjectInformationRefusesWhatAProjectFileCannotHold)
{
    const QString folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
    const auto save = [&](QWidget *widget, const QString &name) {
        QApplication::processEvents();
        EXPECT_TRUE(widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    };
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
            save(box, QStringLiteral("project-information-refused"));
            box->accept();
        });
        FocusField(shownDialog->username);
        TypeText(shownDialog->username, QStringLiteral("Jos\u00E9 M\u00FCller \u2713"));
        QApplication::processEvents();
        FocusField(shownDialog->USERBLOCK);
        EnterText(shownDialog->USERBLOCK, TextEntryWay::Composed, QStringLiteral("Budget 1200 \u20AC"));
        save(shownDialog, QStringLiteral("project-information-typed"));
        shown = true;
        shownDialog->ESCCANCEL->click();
    });
    dialog.exec();
    EXPECT_TRUE(shown);
    EXPECT_EQ(answers.texts(), QStringList{"\"\u2713\" cannot be saved in a project file."});
    CurrentProjectName.clear();
    ProjectInfoLines = {};
}
