/*
 * Tests of the main window's shell: the close questions, the status bar and its timers, the ribbon
 * and backstage, the welcome page, the lazily made pages and the fatal-error handler. Each
 * MainFormTest case calls Show() to make the window, which the fixture keeps in `form`, before it
 * reads any widget. The fixture's `answers` takes queued replies for the message boxes and records
 * the texts they showed. Globals such as ProjectModified, DriveOnline, MonitorActive and
 * OverviewFilterMode are set before the call under test, and tests that change them set them back
 * at their end. A loop that needs a new window for each case ends the old one with form.reset().
 */
#include "HeartbeatTick.h"
#include "BackgroundTask.h"
#include "Backup2.h"
#include "DeferredIconStyle.h"
#include "Default.h"
#include "Fatal.h"
#include "LoadScr.h"
#include "KeyInput.h"
#include "LinkHold.h"
#include "MainFormFixture.h"
#include "ModalHelper.h"
#include "NetwTree.h"
#include "PrmOverview.h"
#include "Ribbon.h"
#include "RibbonPlaces.h"
#include "SeachIt.h"
#include "LinkView.h"
#include "StatusPanels.h"
#include "WelcomePage.h"

#include <QAction>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDialog>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QLabel>
#include <QTableView>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <stdexcept>

namespace {

// --- Close ---------------------------------------------------------------------------------

TEST_F(MainFormTest, CloseQuestions)
{
    // One close scenario: whether the project counts as modified, the replies queued for the
    // questions in the order they come, what the save service returns, whether close() succeeds,
    // the question texts expected and how often the save ran.
    struct Case {
        const char *name;
        bool modified;
        QList<MessageButton> answers;
        bool saveResult;
        bool closes;
        QStringList texts;
        int saves;
    };
    const QString endText = "End Software?";
    const QString saveText = "Save K730 active parameter settings?";
    // Worked through "changes, save failed or cancelled": Ok answers the end question and Yes the
    // save question, the save runs once and returns false, so close() refuses and the drive tables
    // stay filled.
    const Case cases[] = {
        {"cancel keeps the program", false, {MessageButton::Cancel}, true, false, {endText}, 0},
        {"ok without changes closes", false, {MessageButton::Ok}, true, true, {endText}, 0},
        {"changes, no save", true, {MessageButton::Ok, MessageButton::No}, true, true, {endText, saveText}, 0},
        {"changes, saved", true, {MessageButton::Ok, MessageButton::Yes}, true, true, {endText, saveText}, 1},
        {"changes, save failed or cancelled", true, {MessageButton::Ok, MessageButton::Yes}, false, false,
         {endText, saveText}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the drive tables, because a case that closed the window freed them
        // and the next case checks that they are filled.
        InitializeDriveModel();
        int saves = 0;
        TShellServices services;
        // The comma operator counts the call and then returns the case's result as the save's
        // outcome.
        services.saveProjectAs = [&] { return ++saves, c.saveResult; };
        TMainForm &main = Show(services);
        // Set only once the window is up, so the close reads this case's value.
        ProjectModified = c.modified;
        // Drops the texts and any replies left from the previous case, so texts() holds only the
        // questions this case asked.
        answers.clear();
        for (MessageButton answer : c.answers)
            answers.answer(answer);
        EXPECT_EQ(main.close(), c.closes);
        EXPECT_EQ(answers.texts(), c.texts);
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(ParameterCount > 0, !c.closes); // the close frees the drive tables
        // Ends this case's window, so the next Show() makes a fresh one.
        form.reset();
    }
}

TEST_F(MainFormTest, CloseStoresTheSearchHistory)
{
    TMainForm &main = Show();
    SearchHistory = "Torque";
    // The only question without changes is "End Software?", so a single Ok lets the close go
    // through.
    answers.answer(MessageButton::Ok);
    ASSERT_TRUE(main.close());
    TReg reg;
    reg.setPath(QStringLiteral("SOFTWARE\\KAPO\\K730\\SETUP"));
    // The close writes the search history under key FHIS, value SF, of the K730 setup path.
    EXPECT_EQ(reg.ReadString("FHIS", "SF", ""), "Torque");
    // The close also stops this timer.
    EXPECT_FALSE(main.Timer2->isActive());
}

// --- Status bar and timers -----------------------------------------------------------------

TEST_F(MainFormTest, StatusBarTexts)
{
    TMainForm &main = Show();
    // Panel texts start with a space and tooltips carry the "click to change" hint.
    EXPECT_EQ(main.StatusPanel1->text(), " OFFLINE, SINGLE");
    EXPECT_EQ(main.StatusPanel2->text(), " " + DriveModelRatingText(DriveModelCode));
    EXPECT_EQ(main.StatusPanel2->toolTip(), DriveModelRatingText(DriveModelCode) + " (Click to change)");
    EXPECT_EQ(main.StatusPanel3->toolTip(), "Software version selected, click here to change");
    EXPECT_EQ(main.StatusPanel1->toolTip(), "Serial communication status, click here to change");
    DriveOnline = true;
    // The status bar re-reads DriveOnline only when UpdateStatusBar runs.
    main.UpdateStatusBar();
    EXPECT_EQ(main.StatusPanel1->text(), " ONLINE, SINGLE");
    // Set back so later tests start offline.
    DriveOnline = false;
}

// The ONLINE/OFFLINE button keeps one width, so no command of the HOME tab moves under the
// pointer as the link opens or closes.
TEST_F(MainFormTest, TheHomeTabsCommandsKeepTheirPlacesAsTheLinkOpensAndCloses)
{
    TMainForm &main = Show();
    // Laid out at the size it opened with on the test's screen.
    QApplication::processEvents();
    // OLN's caption changes between ONLINE and OFFLINE, so it gets one fixed name; otherwise the
    // places string would differ on its text alone while nothing moved.
    const auto name = [&main](const QAction *command) {
        return command == main.OLN ? QStringLiteral("ONLINE/OFFLINE") : RibbonCaption(command->text());
    };
    const TRibbonTab &home = *main.RibbonMenu->tab(0);
    const std::string offline = RibbonPlaces(home, name);
    // Each state change is followed by processEvents, so the new caption is laid out before the
    // places are compared.
    ShowOnlineState();
    QApplication::processEvents();
    ASSERT_EQ(main.OLN->text(), "&ONLINE");
    EXPECT_EQ(RibbonPlaces(home, name), offline) << "online";
    ShowOfflineState();
    QApplication::processEvents();
    ASSERT_EQ(main.OLN->text(), "&OFFLINE");
    EXPECT_EQ(RibbonPlaces(home, name), offline) << "offline again";
}

// Offline, a tick switches the LED off and hides the LED and the trip indicator, whatever the
// monitor flag says.
TEST_F(MainFormTest, OfflineHeartbeatOnlySwitchesTheLedOff)
{
    TMainForm &main = Show();
    main.HEARTBEAT->setVisible(true);
    main.HEARTBEAT->setOn(true);
    main.ilrTrip->setVisible(true);
    DriveOnline = false;
    MonitorActive = true; // whatever the other flags
    ASSERT_TRUE(HeartbeatTick(main));
    EXPECT_FALSE(main.HEARTBEAT->isOn());
    EXPECT_TRUE(main.HEARTBEAT->isHidden());
    EXPECT_TRUE(main.ilrTrip->isHidden());
    // The tick leaves no link hold behind.
    EXPECT_EQ(BusyCount, 0);
    MonitorActive = false;
}

// TLinkHold raises BusyCount while it lives and lowers it when it ends.
TEST_F(MainFormTest, TheLinkHoldRaisesAndLowersTheCount)
{
    {
        TLinkHold outer;
        {
            TLinkHold inner;
            EXPECT_EQ(BusyCount, 2);
            // The move hands inner's hold to moved, so the count stays at 2. When the scope ends,
            // both objects die but the count drops only to 1, so a moved-from hold releases
            // nothing.
            TLinkHold moved = std::move(inner);
            EXPECT_EQ(BusyCount, 2);
        }
        EXPECT_EQ(BusyCount, 1);
        // A command is refused while something holds the link, and the user hears why.
        EXPECT_FALSE(TLinkHold::ForCommand());
        EXPECT_EQ(answers.texts(), QStringList{LinkBusyText()});
    }
    EXPECT_EQ(BusyCount, 0);
    // With nothing held, ForCommand succeeds and keeps no hold, so the count stays 0.
    EXPECT_TRUE(TLinkHold::ForCommand());
    EXPECT_EQ(BusyCount, 0);
    // A hold ended by stack unwinding still lowers the count.
    try {
        TLinkHold guard;
        throw std::runtime_error("fails");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(BusyCount, 0);
}

// Update notifier double: notifications are always enabled, the automatic check reports
// `available`, and each opened dialog is counted.
class FakeUpdates : public TUpdateNotifier {
public:
    bool available = false;
    int dialogs = 0;
    bool NotificationEnabled() const override { return true; }
    bool CheckForUpdateAuto(bool) override { return available; }
    void ShowUpdateDialog() override { ++dialogs; }
};

TEST_F(MainFormTest, UpdateNoticeBlinksUntilTheUserOpensTheDialog)
{
    // Run once with no update and once with one, each case on a new window built with its own
    // notifier.
    for (bool available : {false, true}) {
        SCOPED_TRACE(available);
        auto updates = std::make_shared<FakeUpdates>();
        updates->available = available;
        TShellServices services;
        services.updateNotifier = updates;
        Show(services);
        // The panel's text is set either way, but the panel shows, and the blink timer runs, only
        // when an update is available.
        EXPECT_EQ(form->STATUSPANEL4->isVisible(), available);
        EXPECT_EQ(form->STATUSPANEL4->text(), "UPDATE AVAILABLE");
        EXPECT_EQ(form->UpdateTimer->isActive(), available);
        if (!available)
            continue;
        EXPECT_EQ(form->UpdateTimer->interval(), 750);
        // Each tick swaps the two texts: UPDATE AVAILABLE, then CLICK, then UPDATE, then CLICK
        // after the third tick. The click then stops the timer and puts back UPDATE AVAILABLE, so
        // the text never stays on CLICK.
        form->UpdateTimerTimer();
        EXPECT_EQ(form->STATUSPANEL4->text(), "CLICK HERE TO UPDATE");
        form->UpdateTimerTimer();
        EXPECT_EQ(form->STATUSPANEL4->text(), "UPDATE AVAILABLE");
        form->UpdateTimerTimer();
        form->CheckforUpdatesClick();
        EXPECT_FALSE(form->UpdateTimer->isActive());
        EXPECT_EQ(form->STATUSPANEL4->text(), "UPDATE AVAILABLE");
        EXPECT_EQ(updates->dialogs, 1);
    }
}

TEST_F(MainFormTest, PageLinksAndTheSearchPictureRunTheirCommands)
{
    TMainForm &main = Show();
    // The welcome page's parameter-overview picture: the program view, drive columns hidden.
    main.overview()->ShowComparison();
    main.ShowWelcomeScreen();
    QToolButton *overview = main.WelcomePage->hotSpot(2);
    ASSERT_TRUE(overview->isEnabled());
    overview->click();
    EXPECT_EQ(main.MainPageControl->currentIndex(), 1);
    EXPECT_EQ(OverviewFilterMode, ofmProgram);
    EXPECT_TRUE(main.overview()->PRMGRID->isColumnHidden(TParameterOverviewModel::colDrive));

    // "Check for Update" on the Help page and on the backstage Help tab.
    main.ShowHelpScreen(); // the Help page is made when first opened
    main.ShowWelcomeScreen();
    auto updates = std::make_shared<FakeUpdates>();
    TShellServices withUpdates;
    withUpdates.updateNotifier = updates;
    Install(withUpdates); // installed after the window was made: the buttons follow
    main.RibbonMenu->applicationButton()->click(); // the backstage's pages are made when first shown
    QList<QCommandLinkButton *> updateButtons;
    // Both buttons are found by text across the whole window: one on the Help page and one on the
    // backstage Help tab.
    for (QCommandLinkButton *button : main.findChildren<QCommandLinkButton *>()) {
        if (button->text() == "Check for Update")
            updateButtons << button;
    }
    ASSERT_EQ(updateButtons.size(), 2);
    for (QCommandLinkButton *button : updateButtons) {
        EXPECT_TRUE(button->isEnabled());
        button->click();
    }
    // Each click opens the dialog once, and both buttons use the notifier installed after the
    // window was made.
    EXPECT_EQ(updates->dialogs, 2);
    // Closes the backstage that the application button opened.
    main.ShowBackstage(false);

    // The status bar's search picture opens the search prompt.
    bool prompted = false;
    // Handles the next modal dialog, noting its title and rejecting it, so the emit below returns.
    WhenModal<QDialog>([&](QDialog *dialog) {
        prompted = dialog->windowTitle() == "Parameter Search";
        dialog->reject();
    });
    // The picture's clicked signal is emitted directly, without a mouse press.
    emit main.Image2->clicked();
    EXPECT_TRUE(prompted);
}

// --- Ribbon --------------------------------------------------------------------------------

TEST_F(MainFormTest, RibbonTabsAndGroups)
{
    TMainForm &main = Show();
    const TRibbon *ribbon = main.RibbonMenu;
    const QStringList tabs{"HOME", "EDIT", "STARTUP AND DIAGNOSTICS", "Preferences", "PLC", "HELP"};
    ASSERT_EQ(ribbon->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(ribbon->tabCaption(i), tabs[i]);
        // Only Preferences is hidden, and its groups are not checked.
        EXPECT_EQ(ribbon->isTabVisible(i), tabs[i] != "Preferences");
        if (tabs[i] != "Preferences") {
            ASSERT_FALSE(ribbon->tab(i)->groups().isEmpty());
            // Every visible tab's last group is Active View.
            EXPECT_EQ(ribbon->tab(i)->groups().last()->caption(), "Active View");
        }
    }
    EXPECT_EQ(ribbon->currentIndex(), 0);
    EXPECT_EQ(ribbon->applicationButton()->text(), "FILE");
    QStringList homeGroups;
    for (const TRibbonGroup *group : ribbon->tab(0)->groups())
        homeGroups << group->caption();
    EXPECT_EQ(homeGroups, (QStringList{"Project", "Online", "Active View"}));
}

TEST_F(MainFormTest, RibbonCaptionsHintsAndShortcuts)
{
    TMainForm &main = Show();
    struct Case {
        const char *caption;
        const char *hint;
        const char *shortcut;
    };
    const Case cases[] = {
        {"&Open", nullptr, "Ctrl+O"},
        {"K730 Model", "Select K730 Model and Software Version", ""},
        {"&Read from Drive", "Read all parameters from the K730", "F5"},
        {"&Write to Drive", "Write all parameters to the K730", "F6"},
        {"K730 system clear / factory reset (Online)", "K730 system clear / factory reset (Online)", ""},
        {"Compare to K730", "Compare to K730", "Alt+C"},
        {"Compare file to K730", "Compare file to K730", "Ctrl+Alt+C"},
        {"Basic Startup Wizard", nullptr, "Alt+Q"},
        {"Search", nullptr, "Alt+F"},
        {"Trend Recorder", nullptr, "Alt+T"},
        {"Monitor Panel", nullptr, "Alt+M"},
        {"Diagnostics", nullptr, "Alt+D"},
        {"Keypad Control", nullptr, "Alt+K"},
        {"Keypad Demo", nullptr, "Alt+E"},
        {"Help Contents", nullptr, "F1"},
        {"Drive Setup Examples", nullptr, "Alt+U"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        QAction *action = main.command(c.caption);
        ASSERT_NE(action, nullptr);
        // A null hint means this command's tooltip is not checked.
        if (c.hint) {
            EXPECT_EQ(action->toolTip(), c.hint);
        }
        // An empty expected string means the command has no shortcut.
        EXPECT_EQ(action->shortcut().toString(), c.shortcut);
    }
    // Drive Auto-tuning is hidden, and so is each ribbon button that shows it.
    EXPECT_FALSE(main.command("Drive Auto-tuning")->isVisible());
    for (const QToolButton *button : main.RibbonMenu->buttonsOf(main.command("Drive Auto-tuning")))
        EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(main.OLN->text(), "OFFLINE");
    EXPECT_FALSE(main.NetworkBar->isVisible()); // single-drive link
}

TEST_F(MainFormTest, CommandsWhoseScreensDoNotExistStayDisabled)
{
    TMainForm &main = Show();
    // These commands stay disabled while the services they need are missing.
    for (const char *caption : {"Basic Startup Wizard",
                                "Trend Recorder", "Monitor Panel", "Diagnostics",
                                "Keypad Control", "Keypad Demo", "Open PLC Project", "PLC Editor",
                                "Check for updates", "K730 Model"}) {
        SCOPED_TRACE(caption);
        ASSERT_NE(main.command(caption), nullptr);
        EXPECT_FALSE(main.command(caption)->isEnabled());
    }
    for (const char *caption : {"Restore", "Modified Parameters", "E-&mail", "&Export", "Drive Setup Examples",
                                "&New", "&Open", "&Save", "Save As...", "&Read from Drive", "&Write to Drive",
                                "Search"}) {
        SCOPED_TRACE(caption);
        EXPECT_TRUE(main.command(caption)->isEnabled());
    }
    TShellServices services;
    // Installing a drive-selection service on the shown window enables K730 Model, so the enabled
    // state follows the services at any time, not only when the window opens.
    services.driveSelection = [] { return true; };
    Install(services);
    EXPECT_TRUE(main.command("K730 Model")->isEnabled());
}

TEST_F(MainFormTest, PageButtonsFollowThePage)
{
    TMainForm &main = Show();
    struct Case {
        const char *button;
        int page;
    };
    // The order starts away from Welcome, the page shown at start, so each trigger really changes
    // the page and the last one returns to Welcome.
    for (const Case &c : {Case{"Parameters", 1}, Case{"Help", 2}, Case{"Welcome", 0}}) {
        SCOPED_TRACE(c.button);
        QAction *action = nullptr;
        for (QAction *a : main.commands()) {
            // A caption can match more than one command, so the tooltip ending in "page" picks the
            // page button, and the last such match wins.
            if (a->text() == c.button && a->toolTip().endsWith("page")) {
                action = a;
            }
        }
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(main.MainPageControl->currentIndex(), c.page);
        // The button of the page now shown is disabled.
        EXPECT_FALSE(action->isEnabled());
    }
}

TEST_F(MainFormTest, BackstageOpensFromFileAndClosesWithTheBackArrow)
{
    TMainForm &main = Show();
    main.RibbonMenu->applicationButton()->click();
    EXPECT_TRUE(main.isBackstageShown());
    QStringList tabs;
    for (int i = 0; i < main.BackstageView->count(); ++i)
        tabs << main.BackstageView->tabCaption(i);
    EXPECT_EQ(tabs, (QStringList{"Open", "Save", "Save As", "Help", "About"}));
    // The back arrow is stood in for by the signal the backstage emits for it.
    Q_EMIT main.BackstageView->closeRequested();
    EXPECT_FALSE(main.isBackstageShown());
}

TEST_F(MainFormTest, RestoreDefaultsRebuildsTheTablesAfterTheQuestion)
{
    TMainForm &main = Show();
    ProjectModified = true;
    // No to "are you sure" leaves the tables alone, and the project stays modified.
    answers.answer(MessageButton::No);
    main.command("Restore")->trigger();
    EXPECT_TRUE(ProjectModified);
    // The second time the restore goes ahead, asks to save the modified settings, and after No
    // rebuilds the tables and clears ProjectModified.
    answers.answer(MessageButton::Yes); // are you sure
    answers.answer(MessageButton::No);  // save the modified settings first?
    main.command("Restore")->trigger();
    EXPECT_FALSE(ProjectModified);
    EXPECT_EQ(answers.texts(), QStringList({"Restore program parameters to factory default values, are you sure?",
                                            "Restore program parameters to factory default values, are you sure?",
                                            "Save K730 active parameter settings?"}));
}

TEST(RibbonTexts, Templates)
{
    QAction action("old");
    // %P1% and %p2% take the first and second list items, whatever their case.
    SetRibbonItemTemplate(&action, "%P1% and %p2%", {"K730", "more"}, false);
    EXPECT_EQ(action.text(), "K730 and more");
    // With true only the tooltip takes the template, and the text stays as before.
    SetRibbonItemTemplate(&action, "hint %p1%", {"K730"}, true);
    EXPECT_EQ(action.text(), "K730 and more");
    EXPECT_EQ(action.toolTip(), "hint K730");
    // An empty text or a null action is refused with false.
    EXPECT_FALSE(SetRibbonItemText(&action, "", false));
    EXPECT_FALSE(SetRibbonItemText(nullptr, "x", false));
}

TEST(WelcomePage, HotSpotsStayOnTheCentredPicture)
{
    struct Case {
        int width, height, top;
        QPoint expected;
    };
    // The cases fit this rule: half the width and height beyond 1000x590 is added to x 669 and to
    // top, and a half rounds to its even neighbour. For 1200x790 that adds 100 to each, giving
    // (769, 298). For 998x588 it adds -1 to each, giving (668, 370).
    const Case cases[] = {
        {1000, 590, 142, {669, 142}},
        {1200, 790, 198, {769, 298}},
        {1001, 591, 251, {669, 251}}, // 0.5 rounds to 0
        {1003, 593, 311, {671, 313}}, // 1.5 rounds to 2
        {998, 588, 371, {668, 370}},
        {997, 587, 371, {667, 369}},  // -1.5 rounds to -2
    };
    for (const Case &c : cases)
        EXPECT_EQ(WelcomeHotSpotPosition(c.width, c.height, c.top), c.expected) << c.width << "x" << c.height;
}

// The link the keyboard is on shows a frame, as Tab and the arrow keys move it.
TEST(WelcomePage, TheLinkWithTheKeyboardShowsAFrame)
{
    TWelcomePage page;
    QAction first(QStringLiteral("New")), second(QStringLiteral("Open"));
    page.setHotSpot(0, &first);
    page.setHotSpot(1, &second);
    page.resize(1180, 700);
    page.show();
    // The page must be the active window before setFocus can give the spot keyboard focus.
    ASSERT_TRUE(WaitUntil([&page] { return QApplication::activeWindow() == &page; })) << "the page never had the keyboard";
    QToolButton *spot = page.hotSpot(1);
    // A pixel on the spot's left edge, halfway down, where the frame is drawn.
    const QPoint edge(0, spot->height() / 2);
    const QColor without = spot->grab().toImage().pixelColor(edge);
    spot->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spot->hasFocus());
    const QColor with = spot->grab().toImage().pixelColor(edge);
    EXPECT_NE(with, without);
    // The frame's colour.
    EXPECT_EQ(with, QColor(0x2f, 0x6f, 0xbf));
}

// The first paint draws the picture into the page; the copy that later paints take is made
// once the page showed, and shows the same pixels.
TEST(WelcomePage, TheFirstPaintAndLaterPaintsShowTheSamePicture)
{
    TWelcomePage page;
    page.resize(1180, 700);
    const QImage first = page.grab().toImage();
    // A grab before events run paints straight from the source, and no copy is kept yet.
    EXPECT_TRUE(page.keptPicture().isNull());
    // Pending events make the kept copy, at the picture's own size.
    QCoreApplication::processEvents();
    ASSERT_FALSE(page.keptPicture().isNull());
    EXPECT_EQ(page.keptPicture().size(), QSize(WelcomePictureWidth, WelcomePictureHeight));
    const QImage later = page.grab().toImage();
    // Later paints use the copy and give the same pixels as the first paint.
    EXPECT_EQ(later, first);
    // The picture is there: the page's background around it, its own colours inside.
    const QColor background = page.palette().color(QPalette::Window);
    // (5, 5) lies outside the picture and (200, 100) inside it.
    EXPECT_EQ(first.pixelColor(5, 5), background);
    EXPECT_NE(first.pixelColor(200, 100), background);

    // Another background: the picture is drawn anew over it.
    QPalette dark = page.palette();
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    page.setPalette(dark);
    // A palette change drops the kept copy, so the next paint draws the picture over the new
    // background and a copy is made again.
    EXPECT_TRUE(page.keptPicture().isNull());
    const QImage darkFirst = page.grab().toImage();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.grab().toImage(), darkFirst);
    EXPECT_EQ(darkFirst.pixelColor(5, 5), QColor(40, 40, 40));
}

// --- Unhandled exceptions ------------------------------------------------------------------

TEST_F(MainFormTest, UnhandledExceptionEndsTheProgramThroughTheFatalSeam)
{
    Show(); // the main window's handler is in force
    // The catcher turns the fatal end into a FatalErrorCalled exception, so the test goes on.
    ScopedFatalErrorCatcher catcher;
    ApplicationStarted = true;
    try {
        // DeliverGuarded runs the call under the handler in force. The handler builds "EXCEPTION
        // ERROR : ", then the exception's text, then the window's ending.
        DeliverGuarded([]() -> bool { throw std::runtime_error("Division by zero"); });
        FAIL() << "the handler returned";
    } catch (const FatalErrorCalled &error) {
        EXPECT_EQ(error.text(), "EXCEPTION ERROR : Division by zero Program Aborted!");
    }
    // The fatal path clears ApplicationStarted.
    EXPECT_FALSE(ApplicationStarted);
    // Another ending is installed here; the call that follows only has to reach the fatal seam.
    InstallExceptionHandler(" Program Aborted !");
    EXPECT_THROW(HandleUnhandledException("x"), FatalErrorCalled);
    // A call that does not throw gives back its own result.
    EXPECT_TRUE(DeliverGuarded([] { return true; }));
}

TEST_F(MainFormTest, TheFatalTextEndsAsTheWindowInForceHasIt)
{
    // Returns the fatal text, or an empty string if the handler returned.
    const auto textOfAnError = [] {
        ScopedFatalErrorCatcher catcher;
        try {
            HandleUnhandledException("Access violation");
        } catch (const FatalErrorCalled &error) {
            return error.text();
        }
        return QString();
    };
    Show();
    EXPECT_EQ(textOfAnError(), "EXCEPTION ERROR : Access violation Program Aborted!");
    // After the start the Status screen's handler is in force ...
    CompleteProgramStart();
    EXPECT_TRUE(ApplicationStarted);
    EXPECT_EQ(textOfAnError(), "EXCEPTION ERROR : Access violation Program Aborted !");
    // ... until a backup question was asked.
    WhenModal<QDialog>([](QDialog *question) { question->reject(); });
    // The rejected backup question returns false, and afterwards the window's ending, without the
    // space before "!", is in force again.
    EXPECT_FALSE(AskForBackup(0, form.get()));
    EXPECT_EQ(textOfAnError(), "EXCEPTION ERROR : Access violation Program Aborted!");
}

} // namespace

namespace {

// The pages the start does not show are made when first opened; opened, they show what they
// showed when they were made with the window, and take the keys.
TEST_F(MainFormTest, TheParametersPageIsMadeWhenFirstOpenedAsTheStartLeftIt)
{
    TMainForm &main = Show();
    EXPECT_EQ(main.Overview, nullptr);
    // The overview the start would have made and refreshed after its table build.
    int shownRows = 0, groups = 0;
    {
        // A standalone overview refreshed as the start would do it gives the counts to compare
        // with. It ends with this scope, before the page is made.
        TParameterOverview reference;
        reference.RefreshAfterTableRebuild();
        shownRows = reference.PRMGRID->model()->rowCount();
        // Counts the groups under the tree's first top-level item.
        groups = reference.ParameterGroupTree->model()->rowCount(reference.ParameterGroupTree->model()->index(0, 0));
    }
    ASSERT_GT(shownRows, 0);
    // A view the program chose before the page was made stays.
    OverviewFilterMode = ofmComparison;

    main.ShowParametersScreen();
    TParameterOverview *overview = main.Overview;
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(OverviewFilterMode, ofmComparison);
    EXPECT_EQ(main.MainPageControl->currentIndex(), 1);
    EXPECT_TRUE(overview->isVisible());
    const QList<QLabel *> labels = main.MainPageControl->widget(1)->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel *label) { return label->text() == "Parameters" && label->isVisible(); }));
    // The page shows the same rows and groups as the reference.
    EXPECT_EQ(overview->PRMGRID->model()->rowCount(), shownRows);
    const QModelIndex root = overview->ParameterGroupTree->model()->index(0, 0);
    EXPECT_EQ(overview->ParameterGroupTree->model()->rowCount(root), groups);
    // The root item is selected when the page opens.
    EXPECT_EQ(overview->ParameterGroupTree->currentIndex(), root);
    EXPECT_TRUE(overview->PRMGRID->isColumnHidden(TParameterOverviewModel::colDrive));

    // Typed keys reach its search box, which filters the grid.
    FocusField(overview->SearchEdit);
    // "zzzz" matches fewer parameters, and typing switches the overview to the search view.
    TypeText(overview->SearchEdit, "zzzz");
    EXPECT_EQ(overview->SearchEdit->text(), "zzzz");
    EXPECT_EQ(OverviewFilterMode, ofmSearch);
    EXPECT_LT(overview->PRMGRID->model()->rowCount(), shownRows);

    // Made once: the page keeps its overview.
    main.ShowWelcomeScreen();
    main.ShowParametersScreen();
    // Reopening gives the same overview object.
    EXPECT_EQ(main.Overview, overview);
}

TEST_F(MainFormTest, RefreshesBeforeTheParametersPageIsMadeReachItWhenMade)
{
    TMainForm &main = Show();
    ASSERT_EQ(main.Overview, nullptr);
    // Refreshes that come while the page is not made are replayed when it is made.
    const int shown = OverviewParameters(ParameterList).value(0);
    ASSERT_GT(shown, 0);
    // Both refreshes come before the page exists; the overview made later has to show their
    // result.
    main.RefreshChangedParameterRows();
    main.RefreshParameterViews();
    EXPECT_EQ(OverviewFilterMode, ofmProgram);
    EXPECT_EQ(SelectedParameterIndex, 0);
    // overview() makes the page's overview without opening the page.
    TParameterOverview *overview = main.overview();
    ASSERT_NE(overview, nullptr);
    ASSERT_GT(overview->model()->rowCount(), 0);
    EXPECT_EQ(overview->model()->row(0).prmNum, shown);
    EXPECT_EQ(main.MainPageControl->currentIndex(), 0); // made, not opened
}

TEST_F(MainFormTest, TheHelpPageIsMadeWhenFirstOpenedAndTakesTheKeys)
{
    TMainForm &main = Show();
    QWidget *page = main.MainPageControl->widget(2);
    ASSERT_NE(page, nullptr);
    // Before the first opening the page has no link buttons.
    EXPECT_TRUE(page->findChildren<QCommandLinkButton *>().isEmpty());

    main.command("Help")->trigger();
    EXPECT_EQ(main.MainPageControl->currentIndex(), 2);
    const QList<QCommandLinkButton *> buttons = page->findChildren<QCommandLinkButton *>();
    QStringList titles;
    for (const QCommandLinkButton *button : buttons) {
        titles << button->text();
        EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
    }
    // The buttons come in this order, and each is visible once the page is open.
    EXPECT_EQ(titles, QStringList({"Program Help", "K730 Drive Brochure", "K730 Startup and Installation Manual",
                                   "K730 Instruction Manual", "Check for Update"}));
    const QList<QLabel *> labels = page->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
        return label->text() == "Help and Documentation" && label->isVisible();
    }));
    // Without the update component its button stays disabled, as before.
    EXPECT_FALSE(buttons.last()->isEnabled());

    // Tab walks the page's buttons.
    FocusField(buttons[0]);
    // Tab moves focus from the first button to the second.
    PressTab(buttons[0]);
    EXPECT_EQ(QApplication::focusWidget(), buttons[1]);
}

// The network bar's Network box is made when the bar first shows (on a multi-drop line, or
// through the window's tool-bar menu): in its place before Go!, with its text, taking keys.
TEST_F(MainFormTest, TheNetworkBoxIsMadeWhenTheBarFirstShows)
{
    TMainForm &main = Show();
    ASSERT_NE(main.NetworkBar, nullptr);
    EXPECT_FALSE(main.NetworkBar->isVisible());
    EXPECT_EQ(main.Network, nullptr);

    // Showing the bar through its view action makes the box.
    main.NetworkBar->toggleViewAction()->trigger();
    ASSERT_TRUE(main.NetworkBar->isVisible());
    QComboBox *box = main.Network;
    ASSERT_NE(box, nullptr);
    // Lets layout run, so the box's visibility and geometry can be read.
    QApplication::processEvents();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->currentText(), "K730 Network");
    // The box's drop-down is the network tree.
    EXPECT_EQ(box->view(), static_cast<QAbstractItemView *>(main.NetworkTree));
    const QList<QAction *> actions = main.NetworkBar->actions();
    // The bar holds four actions: the box's action first, then Go!.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(main.NetworkBar->widgetForAction(actions[0]), box);
    EXPECT_EQ(actions[1], main.command("Go!"));
    // The box ends to the left of the Go! button.
    EXPECT_LT(box->geometry().right(), main.NetworkBar->widgetForAction(actions[1])->geometry().left());

    FocusField(box);
    // Selecting all first lets the typed text replace the box's text.
    box->lineEdit()->selectAll();
    TypeText(box, "012");
    EXPECT_EQ(box->currentText(), "012");

    // Hiding and showing the bar again keeps the same box.
    main.NetworkBar->toggleViewAction()->trigger();
    main.NetworkBar->toggleViewAction()->trigger();
    EXPECT_EQ(main.Network, box); // made once
}

// The program's style reads some standard pictures late; the window it starts with looks the
// same as under the plain style, the ribbon's and the other pages' too.
TEST_F(MainFormTest, TheProgramStyleDrawsTheWindowsAsThePlainStyle)
{
    const QString plain = QApplication::style()->name();
    // Shows a new window, grabs the Welcome, Parameters and Help pages and the EDIT tab, then ends
    // the window, so the second run builds a fresh window under the new style.
    const auto pictures = [this] {
        TMainForm &main = Show();
        QList<QImage> images;
        for (const char *page : {"Welcome", "Parameters", "Help"}) {
            main.command(page)->trigger();
            QApplication::processEvents();
            images << main.grab().toImage();
        }
        main.RibbonMenu->setCurrentIndex(main.RibbonMenu->indexOfTab("EDIT"));
        images << main.grab().toImage();
        form.reset();
        return images;
    };
    const QList<QImage> before = pictures();
    // QApplication takes ownership of the style object.
    QApplication::setStyle(new TDeferredIconStyle);
    const QList<QImage> after = pictures();
    // Sets the plain style back by name for the tests that follow.
    QApplication::setStyle(plain);
    ASSERT_EQ(before.size(), after.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_TRUE(before[i] == after[i]) << "picture " << i;
}

TEST_F(MainFormTest, TheParametersPageHoldsTheOverviewAndTheRibbonDrivesIt)
{
    TMainForm &main = Show();
    EXPECT_EQ(main.Overview, nullptr); // made when first needed
    // The command opens the Parameters page and makes its overview on that first use.
    main.command("Modified Parameters")->trigger();
    EXPECT_EQ(main.MainPageControl->currentIndex(), 1);
    ASSERT_NE(main.Overview, nullptr);
    EXPECT_TRUE(main.Overview->isVisibleTo(&main));
}

// A poll's task that throws after a wait, resumed by its own timer, by a wake-up (as the link
// wakes a poll when its answer comes: from the dispatcher, outside any event handler) or by its
// owner ending it in a destructor: the exception goes to the handler the program installs, not
// into what resumed the task (an event handler, a destructor, which would end the program
// otherwise), and the handler shows its message and ends the program.
enum class TaskResumedBy { ItsTimer, AWakeUp, ItsOwnerEndingIt };

void ThrowFromAPoll(TaskResumedBy by)
{
    // Puts the Status screen's handler in force, whose ending, with " Program Aborted !", the
    // death test expects.
    CompleteProgramStart();
    TBackgroundTask *task = nullptr;
    TPollTask poll;
    poll.Start([&] {
        task = TBackgroundTask::Current();
        // With its timer the task resumes after 1 ms. The other cases wait 60000 ms, so the timer
        // cannot fire before the wake-up or the destructor.
        TBackgroundTask::Suspend(by == TaskResumedBy::ItsTimer ? 1 : 60000);
        throw std::runtime_error("Division by zero");
    });
    if (by == TaskResumedBy::ItsOwnerEndingIt)
        return; // ~TPollTask
    if (by == TaskResumedBy::AWakeUp)
        QTimer::singleShot(0, [&] { task->Wake(); });
    // The loop has no quit call, so only the handler's fatal end leaves it, by ending the process.
    QEventLoop programLoop;
    programLoop.exec();
}

class PollExceptionDeathTest : public ::testing::TestWithParam<TaskResumedBy> {};

TEST_P(PollExceptionDeathTest, ShowsTheHandlersMessageAndEndsTheProgram)
{
    // The threadsafe style runs the death test in a newly started copy of the test program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must exit with FatalExitCode and print the handler's message, which the regular
    // expression matches.
    EXPECT_EXIT(ThrowFromAPoll(GetParam()), ::testing::ExitedWithCode(FatalExitCode),
                "EXCEPTION ERROR : Division by zero Program Aborted !");
}

// One instance for each way the suspended task can resume.
INSTANTIATE_TEST_SUITE_P(Resumed, PollExceptionDeathTest,
                         ::testing::Values(TaskResumedBy::ItsTimer, TaskResumedBy::AWakeUp,
                                           TaskResumedBy::ItsOwnerEndingIt));

} // namespace
