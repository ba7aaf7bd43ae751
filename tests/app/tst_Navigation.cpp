// A sweep over the ribbon: every enabled command of the main window, triggered offline,
// opens a window, asks or tells the user something, or changes the page or backstage.

#include "MainFormFixture.h"
#include "ModalHelper.h"
#include "InitF.h"
#include "MainServices.h"
#include "SeachIt.h"
#include "Serial.h"
#include "Setup.h"
#include "TerminalConnect.h"
#include "UserInfo.h"
#include "WinView3.h"
#include "WinView4.h"
#include "Wizard.h"
#include "DesktopUrl.h"
#include "OutlookMail.h"

#include <QAction>
#include <QApplication>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <vector>

namespace {

// The global instance variables of the windows the main window may make as their parent.
std::vector<QObject *> WindowGlobals()
{
    return {SerialSetup, SearchIt, TerminalConnections, QuickSetup, InitMode, ConnectedWindow, UserInformation,
            PSetup, Warning, MainForm};
}

TEST_F(MainFormTest, EveryEnabledCommandOpensSomething)
{
    const std::vector<QObject *> before = WindowGlobals();
    TMainForm &main = Show();
    InstallWholeShell();
    ScopedUrlOpenRecorder urls;
    // "E-mail" must not reach a mail program of this machine, whose end would come in a later test.
    QTemporaryDir noMail;
    ASSERT_TRUE(noMail.isValid());
    const QString mailProgram = SetMailProgram(noMail.filePath(QStringLiteral("no-such-mailer")));
    // Closes whatever modal window a command opens, and remembers that it did.
    ModalCloser closer(&main);
    QStringList &opened = closer.opened;
    answers.answerWith([](const MessageRequest &request) {
        return request.buttons.testFlag(MessageButton::Cancel) ? MessageButton::Cancel
               : request.buttons.testFlag(MessageButton::No)   ? MessageButton::No
                                                               : DefaultButtonOf(request);
    });

    int checked = 0;
    for (QAction *action : main.commands()) {
        if (!action->isEnabled() || action->text() == "OFFLINE" || action->text() == "ONLINE")
            continue;
        // Help without a help folder stays silent, as with no help file; "Go!" with nothing
        // picked in the network box has nothing to go to; the update check needs the update
        // window the program prepares at start (PrepareAutoUpdate).
        if (action->text() == "Help Contents" || action->text() == "Go!" || action->text() == "Check for updates")
            continue;
        SCOPED_TRACE(action->text().toStdString());
        main.ShowWelcomeScreen();
        main.ShowBackstage(false);
        opened.clear();
        answers.clear();
        const int urlsBefore = int(urls.urls().size());
        const int page = main.MainPageControl->currentIndex();
        action->trigger();
        QApplication::processEvents();
        const bool somethingHappened = !opened.isEmpty() || !answers.texts().isEmpty()
                                       || main.MainPageControl->currentIndex() != page || main.isBackstageShown()
                                       || int(urls.urls().size()) != urlsBefore;
        EXPECT_TRUE(somethingHappened);
        ++checked;
    }
    EXPECT_GT(checked, 15);
    SetMailProgram(mailProgram);

    // The windows the commands made with the main window as their parent go with it, and
    // no global instance variable is left pointing at one of them.
    main.ShowConnectedMessage();
    EXPECT_NE(ConnectedWindow, nullptr);
    EXPECT_NE(SearchIt, nullptr);
    EXPECT_NE(PSetup, nullptr);
    form.reset();
    const std::vector<QObject *> after = WindowGlobals();
    for (size_t i = 0; i < after.size(); ++i) {
        // Windows made before this test (by tests without a main window) are not its children.
        if (!before[i]) {
            EXPECT_EQ(after[i], nullptr) << (after[i] ? after[i]->metaObject()->className() : "");
        }
    }
}

} // namespace
