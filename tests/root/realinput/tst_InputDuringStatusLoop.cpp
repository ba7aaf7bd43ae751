// The Status and Fault Diagnoses screen running its Diagnostics loop alone: a click or key the
// user makes while a round's request waits for the drive is carried out once, on what was aimed
// at, as on an idle link: what it opens opens at once while the request waits, and the keypad
// it asks for opens at the end of the loop's step, as in the pause between rounds.

#include "RealInputScreens.h"

#include <QTabBar>

namespace {

class InputDuringStatusLoop : public ScreenInputTest {};

} // namespace

TEST_P(InputDuringStatusLoop, AClickOrKeyDuringARoundIsCarriedOutOnceOnWhatItWasAimedAt)
{
    OptionKeypadWarning = false;
    TStatFault *screen = StatusScreenWindow();
    QMenu *control = MenuTitled(screen, QStringLiteral("&Control"));
    ASSERT_NE(control, nullptr);
    QTabBar *tabs = screen->MonitorSelection->tabBar();
    const int exportTab = 3;
    ASSERT_EQ(screen->MonitorSelection->tabText(exportTab), QStringLiteral("Export / E-Mail"));

    // What each click or key does once: counted as it happens.
    int stopClicks = 0, tabChanges = 0;
    QObject::connect(screen->StopB1, &QPushButton::clicked, [&] { ++stopClicks; });
    QObject::connect(screen->MonitorSelection, &QTabWidget::currentChanged, [&] { ++tabChanges; });
    std::optional<OpeningWatch> opening;
    bool demoAtDone = false, loopAtDone = false;
    QWidgetList othersAtDone;
    // Rounds the screen has shown, at the input and when what it opens first opened.
    int roundsAtInput = -1, roundsAtOpening = -1;
    const StatusRounds rounds(*screen);

    const struct {
        const char *name;
        std::function<void()> input;
        std::function<QObject *()> opens; // the window the input opens, if any
        std::function<bool()> done;
        std::function<void()> expect;
        bool atTheStepsEnd = false; // what it opens opens at the end of the loop's step
    } cases[] = {
        {"a plain click on Diagnostics Off", [&] { x.click(screen->StopB1); }, {},
         [] { return !StatusScreen.LoopRunning; },
         [&] {
             EXPECT_EQ(stopClicks, 1);
             EXPECT_EQ(fromThePoll.size(), 1) << "nothing after the poll: " << fromThePoll.join(" / ").toStdString();
             EXPECT_TRUE(screen->StartB1->isEnabled());
         }},
        {"the Control menu's title clicked", [&] { ClickMenuTitle(screen, QStringLiteral("&Control")); },
         [&] { return control; }, [&] { return control->isVisible(); },
         [&] { EXPECT_TRUE(loopAtDone) << "the loop goes on behind the menu"; }},
        // The round in flight ends and shows what it read; the keypad opens before the next.
        {"Alt+K", [&] { x.key("k", "Alt_L"); }, [] { return OperatorPanelWindow(); },
         [] { return KeypadShown(); },
         [&] { EXPECT_EQ(roundsAtOpening - roundsAtInput, 1) << "rounds shown before the keypad opened"; }, true},
        {"a click on the Export / E-Mail tab", [&] { x.click(tabs, tabs->tabRect(exportTab).center()); }, {},
         [&] {
             return screen->MonitorSelection->currentIndex() == exportTab && ScreenReads(during->answeredAt()) >= 2;
         },
         [&] {
             EXPECT_EQ(tabChanges, 1);
             EXPECT_FALSE(demoAtDone) << "Demo Mode did not start";
             EXPECT_TRUE(loopAtDone) << "the loop goes on";
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        stopClicks = tabChanges = 0;
        answeredAt = -1;
        roundsAtInput = roundsAtOpening = -1;
        QObject *opens = c.opens ? c.opens() : nullptr;
        if (opens)
            opening.emplace(opens, sim, [&] { roundsAtOpening = rounds.count(); });
        Run run;
        run.target = [screen] { return screen; };
        run.input = [&] {
            roundsAtInput = rounds.count();
            c.input();
        };
        run.done = c.done;
        run.atDone = [&] {
            RecordAtDone();
            demoAtDone = screen->demoRunning();
            loopAtDone = StatusActive && StatusScreen.LoopRunning;
            QWidgetList expected{main.get(), screen};
            if (auto *w = qobject_cast<QWidget *>(opens))
                expected.append(w);
            othersAtDone = OtherVisibleWindows(expected);
        };
        if (!DuringScreenPoll(Diagnostics(), run))
            continue;
        ASSERT_FALSE(fromThePoll.isEmpty());
        EXPECT_TRUE(othersAtDone.isEmpty()) << "another window: " << othersAtDone.first()->windowTitle().toStdString();
        if (opens && c.atTheStepsEnd) {
            EXPECT_EQ(opening->openings(), 1);
            EXPECT_FALSE(opening->requestWaitedAtFirst());
        } else if (opens) {
            ExpectOpenedOnceWhileThePollWaits(*opening);
        }
        opening.reset();
        c.expect();
        ExpectNoFailure();
        EXPECT_FALSE(screen->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Drive, InputDuringStatusLoop, ::testing::Values(DriveAnswer::Gated, DriveAnswer::Silent),
                         DriveAnswerCaseName);
