// The commands on the real main window: its Communication Setup, status bar and pages.
#include "DriveLink.h"
#include "MainCommands.h"
#include "MainFormFixture.h"

#include <QApplication>
#include "ModalHelper.h"
#include "SaveFileDialog.h"
#include "Serial.h"
#include "StatusPanels.h"

#include <QPushButton>
#include <QStackedWidget>

// Cancelling the Communication Setup leaves the program offline, so the read command falls through
// to the offline message. BusyCount back at 0 shows that the command let go of the link on that
// path too.
TEST_F(MainFormTest, ReadAllOfflineGoesThroughTheWindowsCommunicationSetup)
{
    TMainForm &main = Show();
    TMainCommands commands(main.commandAccess());
    bool setupShown = false;
    WhenModal<TSerialSetup>([&](TSerialSetup *setup) {
        setupShown = true;
        setup->Cancel->click();
    });
    // Cleared so that the check below sees only the messages of the read command.
    answers.clear();
    commands.Readsettingsfromdrive1Click();
    EXPECT_TRUE(setupShown);
    EXPECT_TRUE(answers.texts().contains(
        QStringLiteral("You are currently offline, please go online to read all parameters from the K730.")));
    EXPECT_EQ(BusyCount, 0);
}

TEST_F(MainFormTest, OpenedProjectNamesTheWindow)
{
    TMainForm &main = Show();
    TMainCommands commands(main.commandAccess());
    ScopedSaveFileAnswerer save;
    const QString path = m_dir.filePath(QStringLiteral("pump.K730Proj"));
    save.answer(path);
    // SaveProjectAs asks whether to edit the project information; No skips that window, so the
    // save goes straight to the path given above.
    answers.answer(MessageButton::No); // project information
    ASSERT_TRUE(commands.SaveProjectAs());
    EXPECT_EQ(main.StatusPanel1->text(), QStringLiteral(" OFFLINE, SINGLE"));
    EXPECT_TRUE(commands.OpenFile(path));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("K730 Software: pump.K730Proj"));
}

TEST_F(MainFormTest, LinkCommandsAreRefusedWhileAnotherCommandHoldsTheLink)
{
    TMainForm &main = Show();
    InstallWholeShell();
    bool setupShown = false;
    WhenModal<TSerialSetup>([&](TSerialSetup *setup) {
        setupShown = true;
        setup->Cancel->click();
    });
    // While BusyCount is nonzero every link command refuses. The seven expected messages are one
    // each from the online button, StatusPanel1, the three ribbon commands, StatusPanel2 and
    // StatusPanel3.
    BusyCount = 1; // another command or window the user started holds the link
    main.OLN->trigger();
    main.StatusPanel1->clicked();
    for (const char *caption : {"Scan Network", "K730 Model", "Basic Startup Wizard"}) {
        // The action must be enabled, so that the refusal comes from the busy check and not from a
        // disabled action that ignores the trigger.
        ASSERT_TRUE(main.command(caption)->isEnabled()) << caption;
        main.command(caption)->trigger();
    }
    main.StatusPanel2->clicked();
    main.StatusPanel3->clicked();
    EXPECT_FALSE(setupShown);
    // Each refused click tells the user why; nothing else opened.
    EXPECT_EQ(answers.texts(), QStringList(7, LinkBusyText()));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // With the hold released, the same button reaches the Communication Setup, so the refusals
    // above came from BusyCount alone.
    BusyCount = 0;
    main.OLN->trigger();
    EXPECT_TRUE(setupShown);
}
