/*
 * Tests what the main window does on its first show: the software chosen from the stored L1A
 * value, the Communication Setup made after the first paint, the values written to and read from
 * the SETUP key, the startup questions run by Timer1, and the command-line project file. Each test
 * sets global options and registry values before calling the fixture's Show. It gets past dialogs
 * through TShellServices callbacks, queued message answers and WhenModal handlers. Tests that loop
 * call form.reset between rounds, so each round builds a new window from the stored state.
 */
#include "LoadScr.h"
#include "MainFormFixture.h"
#include "ModalHelper.h"
#include "Backup2.h"
#include "LinkSettings.h"
#include "Serial.h"
#include "WinView4.h"
#include "SeachIt.h"
#include "StatusPanels.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>

namespace {

// Each case stores L1A under PRG, or leaves it out, then shows the window. A stored "1" gives
// flash index 0 and version 0, shown as STD. A stored "0" and a missing value both give index 6
// and version 1870, shown as 1.870.
TEST_F(MainFormTest, StandardSoftwareOptionSelectsTheSoftwareAtFirstShow)
{
    struct Case {
        const char *stored; // L1A, nullptr: not stored
        int flashIndex;
        int version;
        const char *panel;
    };
    const Case cases[] = {
        {"1", 0, 0, " Software: STD"},
        {"0", 6, 1870, " Software: 1.870"},
        {nullptr, 6, 1870, " Software: 1.870"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        if (c.stored)
            StoreSetupValue("PRG", "L1A", c.stored);
        TMainForm &main = Show();
        EXPECT_EQ(FlashIndex, c.flashIndex);
        EXPECT_EQ(SelectedSoftwareVersion, c.version);
        EXPECT_EQ(main.StatusPanel3->text(), c.panel);
        EXPECT_EQ(main.StatusPanel1->text(), " OFFLINE, SINGLE");
        EXPECT_FALSE(ProjectModified);
        // The window is destroyed and the PRG section deleted so the next case starts clean; the
        // missing case depends on this, since it follows the case that stored "0".
        form.reset();
        TReg().DeleteSection(QStringLiteral("SOFTWARE\\KAPO\\K730\\SETUP\\PRG"));
    }
}

// The program's start makes the Communication Setup once the main window was first painted;
// until then the window shows the stored link as the Communication Setup would have loaded
// it, and the setup then made holds those settings.
TEST_F(MainFormTest, CommunicationSetupMadeAfterTheFirstPaintShowsTheStoredLink)
{
    using namespace CommSettings;
    struct Case {
        const char *name;
        int medium, type, tcpInterface, address; // -1: not stored
        bool network;
    };
    const Case cases[] = {
        {"nothing stored", -1, -1, -1, -1, false},
        {"serial, single drive", 0, 1, -1, 7, false},
        {"serial, RS485 network", 0, 13, -1, 12, true},
        {"serial, RS422 network (its button hidden)", 0, 12, -1, -1, true},
        {"serial, a type no button has", 0, 5, -1, -1, false},
        {"serial, a type beyond the range (read as the highest)", 0, 99, -1, -1, true},
        {"Ethernet, multi-drop", 1, 13, 14, 3, true},
        {"Ethernet, direct IP", 1, 13, 4, -1, false},
        {"Ethernet, a serial identifier", 1, 1, 13, -1, false},
    };
    // Each case clears the section, then writes only the fields that are not -1, so a -1 leaves
    // that key absent from the store.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TReg store;
        store.setPath(Path);
        store.DeleteSection(Section);
        for (const auto &[value, index] : {std::pair{c.medium, Medium}, std::pair{c.type, Type},
                                           std::pair{c.tcpInterface, TcpInterface}, std::pair{c.address, Address}}) {
            if (value >= 0)
                store.WriteInteger(Section, Integers[index], value);
        }

        // As the window makes it with itself.
        TMainForm &withWindow = Show();
        // The first pass records what the window shows when it makes the setup itself; the
        // deferred pass below must reproduce each of these values.
        const QString linkPanel = withWindow.StatusPanel1->text();
        const bool networkBar = withWindow.NetworkBar->isVisibleTo(&withWindow);
        const uint16_t address = DriveAddress;
        const bool multiDrop = SerialSetup->IsMultiDrop();
        const bool ethernet = SerialSetup->IsModbusTcp();
        EXPECT_EQ(multiDrop, c.network);
        EXPECT_EQ(linkPanel, c.network ? " OFFLINE, NETWORK" : " OFFLINE, SINGLE");
        form.reset();
        // Destroying the form must also clear the global SerialSetup, or the deferred pass could
        // not tell whether the setup had already been made.
        ASSERT_EQ(SerialSetup, nullptr);
        // Zeroed so that the check after the deferred show proves the window read the address from
        // the store before any setup existed.
        DriveAddress = 0;

        form = std::make_unique<TMainForm>(link, nullptr, TMainForm::CommunicationSetupMade::AfterFirstPaint);
        form->show();
        // Right after show there is no setup yet, but the link panel, network bar and drive
        // address must already match the first pass.
        EXPECT_EQ(SerialSetup, nullptr);
        EXPECT_EQ(form->StatusPanel1->text(), linkPanel);
        EXPECT_EQ(form->NetworkBar->isVisibleTo(form.get()), networkBar);
        EXPECT_EQ(DriveAddress, address);
        // WaitUntil runs the event loop until the setup appears after the first paint, so the test
        // does not depend on a fixed delay.
        ASSERT_TRUE(WaitUntil([] { return SerialSetup != nullptr; })) << "the Communication Setup is made";
        EXPECT_EQ(SerialSetup->parentWidget(), form.get());
        EXPECT_EQ(SerialSetup->IsMultiDrop(), multiDrop);
        EXPECT_EQ(SerialSetup->IsModbusTcp(), ethernet);
        EXPECT_EQ(DriveAddress, address);
        form.reset();
    }
}

// Seeds the search history, then checks the install path and version written under PROGRAM, the
// caption, the network box and the timers set up by the first show.
TEST_F(MainFormTest, FirstShowWritesInstallPathAndVersionAndReadsTheSearchHistory)
{
    StoreSetupValue("FHIS", "SF", "Motor");
    TMainForm &main = Show();
    EXPECT_EQ(SearchHistory, "Motor");
    TReg reg;
    reg.setPath(QStringLiteral("SOFTWARE\\KAPO\\K730\\SETUP"));
    EXPECT_EQ(reg.ReadString("PROGRAM", "INSTALLPATH", ""), ProgramFolder);
    EXPECT_EQ(reg.ReadString("PROGRAM", "VERSION", ""), "1.8.0.1");
    EXPECT_EQ(main.windowTitle(), "K730 Desk Software"); // the table rebuild's caption
    EXPECT_EQ(main.networkBox()->currentText(), "K730 Network");
    EXPECT_EQ(main.MainPageControl->currentIndex(), 0);
    EXPECT_TRUE(main.Timer2->isActive());
    EXPECT_EQ(main.Timer2->interval(), 2500);
}

// With the welcome option on, the first show marks the startup questions done but never starts
// Timer1, so calling its handler by hand asks nothing.
TEST_F(MainFormTest, WelcomeOptionSkipsTheStartupQuestions)
{
    OptionShowWelcome = true;
    OptionStartupQuestions = true;
    int asked = 0;
    TShellServices services;
    // The comma expression counts the call and still answers 0.
    services.connectedQuestion = [&](const QString &, const QString &) { return ++asked, 0; };
    TMainForm &main = Show(services);
    EXPECT_TRUE(StartupQuestionsDone);
    EXPECT_FALSE(main.Timer1->isActive());
    main.Timer1Timer(); // not started: nothing happens
    EXPECT_EQ(asked, 0);
}

TEST_F(MainFormTest, StartupQuestionsFollow500msAfterTheFirstShow)
{
    OptionShowWelcome = false;
    OptionStartupQuestions = true;
    QStringList questions;
    TShellServices services;
    // Answering 0, a close without a choice, ends the chain after the first question, so exactly
    // one question is expected.
    services.connectedQuestion = [&](const QString &question, const QString &hint) {
        questions << question;
        EXPECT_EQ(hint, "-");
        return 0; // closed without a choice
    };
    TMainForm &main = Show(services);
    EXPECT_TRUE(StartupQuestionsDone);
    ASSERT_TRUE(main.Timer1->isActive());
    EXPECT_EQ(main.Timer1->interval(), 500);
    // The timer fires from the event loop; wait for it without timing it.
    ASSERT_TRUE(WaitUntil([&] { return !questions.isEmpty(); })) << "no question came";
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], DriveConnectedQuestion());
    // The handler stops Timer1 on its first run, and a second call made by hand must not ask
    // again.
    EXPECT_FALSE(main.Timer1->isActive()); // once only
    main.Timer1Timer();
    EXPECT_EQ(questions.size(), 1);
}

// Timer1 still starts when the questions are off, but its handler then asks no connection question
// and shows no message.
TEST_F(MainFormTest, StartupQuestionsOffAskNothing)
{
    OptionShowWelcome = false;
    OptionStartupQuestions = false;
    int asked = 0;
    TShellServices services;
    services.quickSetup = [] {};
    services.connectedQuestion = [&](const QString &, const QString &) { return ++asked, 2; };
    TMainForm &main = Show(services);
    ASSERT_TRUE(main.Timer1->isActive());
    main.Timer1Timer();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(answers.texts().isEmpty()); // not even the Quick setup question
}

// The first answer, 2, brings up the Communication Setup, which is cancelled here. The second
// answer, 1, leads to the drive selection. The Quick setup offer is then accepted, and the wizard
// command, run offline, opens the selection again, which is why two selections are counted.
TEST_F(MainFormTest, StartupConnectionAnsweredNoOpensTheSelectionThenOffersQuickSetup)
{
    OptionShowWelcome = false;
    OptionStartupQuestions = true;
    QList<int> connected{2, 1}; // Yes, then No on the second question
    int selections = 0, wizards = 0;
    TShellServices services;
    services.connectedQuestion = [&](const QString &, const QString &) { return connected.takeFirst(); };
    services.driveSelection = [&] { return ++selections, true; };
    services.quickSetup = [&] { ++wizards; };
    TMainForm &main = Show(services);
    // The queued Yes answers the Quick setup question.
    answers.answer(MessageButton::Yes);
    WhenModal<TSerialSetup>([](TSerialSetup *setup) { setup->Cancel->click(); });
    main.Timer1Timer();
    EXPECT_TRUE(connected.isEmpty());
    // Offline, the wizard command asks for the model first (the selection again).
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(answers.texts(), QStringList({"Open the K730 Quick setup?",
                                            "Please select a K730 model for the K730 Startup Wizard in the next screen."}));
    EXPECT_EQ(wizards, 1);
}

// Two answers of 2 lead to a single scan, which fails. The fallback selection is then cancelled,
// so the chain ends with no message and no wizard.
TEST_F(MainFormTest, StartupScanFailureFallsBackToTheSelectionAndEndsWhenCancelled)
{
    OptionShowWelcome = false;
    OptionStartupQuestions = true;
    QList<int> connected{2, 2};
    int scans = 0;
    TShellServices services;
    services.connectedQuestion = [&](const QString &, const QString &) { return connected.takeFirst(); };
    services.scanDriveAndAdopt = [&] { return ++scans, false; };
    services.driveSelection = [] { return false; }; // cancelled
    services.quickSetup = [] { FAIL() << "no wizard after a cancelled selection"; };
    TMainForm &main = Show(services);
    WhenModal<TSerialSetup>([](TSerialSetup *setup) { setup->Cancel->click(); });
    main.Timer1Timer();
    EXPECT_EQ(scans, 1);
    EXPECT_TRUE(answers.texts().isEmpty());
}

TEST_F(MainFormTest, StartupScanSuccessOffersTheBackup)
{
    OptionShowWelcome = false;
    OptionStartupQuestions = true;
    OptionOfferBackup = true;
    // The first round answers the backup offer through backupQuestion, accepting only kind 0. The
    // second round leaves that callback unset, so the TBackupView window appears and its CloseB is
    // clicked; either way one backup must run.
    for (bool backupWindow : {false, true}) { // the question as a stand-in, then the real window
        SCOPED_TRACE(backupWindow);
        int backups = 0;
        TShellServices services;
        services.connectedQuestion = [](const QString &, const QString &) { return 2; };
        services.scanDriveAndAdopt = [] { return true; };
        if (!backupWindow)
            services.backupQuestion = [](int kind) { return kind == 0; };
        services.backupDriveToFile = [&] { ++backups; };
        // Cleared before each show, because a show sets it and the questions would otherwise not
        // run in the second round.
        StartupQuestionsDone = false;
        TMainForm &main = Show(services);
        WhenModal<TSerialSetup>([](TSerialSetup *setup) { setup->Cancel->click(); });
        if (backupWindow)
            WhenModal<TBackupView>([](TBackupView *question) { question->CloseB->click(); }); // "&Yes"
        main.Timer1Timer();
        EXPECT_EQ(backups, 1);
    }
}

// The project name holds a blank and is passed split across two arguments; CommandLineFileOf joins
// them back. The first show then opens that file in place of starting Timer1, while Timer2 still
// runs.
TEST_F(MainFormTest, CommandLineFileIsOpenedInsteadOfTheStartupQuestions)
{
    const QString file = m_dir.filePath("My Project.K730Proj");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    OptionShowWelcome = false;
    CommandLineFile = CommandLineFileOf({"k730desk", m_dir.filePath("My"), "Project.K730Proj"});
    QStringList opened;
    TShellServices services;
    services.openFileByName = [&](const QString &name) { opened << name; };
    TMainForm &main = Show(services);
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_FALSE(main.Timer1->isActive());
    EXPECT_TRUE(main.Timer2->isActive());
}

// A command-line name for a file that does not exist is dropped: nothing is opened,
// CommandLineFileExists is false and Timer1 starts as it would without a name.
TEST_F(MainFormTest, MissingCommandLineFileStartsAsWithoutOne)
{
    OptionShowWelcome = false;
    CommandLineFile = m_dir.filePath("missing.K730Proj");
    int opened = 0;
    TShellServices services;
    services.openFileByName = [&](const QString &) { ++opened; };
    TMainForm &main = Show(services);
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(CommandLineFileExists);
    EXPECT_TRUE(main.Timer1->isActive());
}

// The arguments after the program name are joined with single blanks. The program name alone gives
// an empty string, and a single argument that already holds a blank is kept unchanged.
TEST(CommandLine, ArgumentsAfterTheProgramJoinedWithBlanks)
{
    EXPECT_EQ(CommandLineFileOf({"k730desk"}), "");
    EXPECT_EQ(CommandLineFileOf({"k730desk", "/p/a.K730Proj"}), "/p/a.K730Proj");
    EXPECT_EQ(CommandLineFileOf({"k730desk", "/p/My", "Project.K730Proj"}), "/p/My Project.K730Proj");
    EXPECT_EQ(CommandLineFileOf({"k730desk", "/p/My Project.K730Proj"}), "/p/My Project.K730Proj");
}

} // namespace
