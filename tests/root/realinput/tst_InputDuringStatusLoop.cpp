// The Status and Fault Diagnoses screen running its Diagnostics loop alone: a click or key the
// user makes while a round's request waits for the drive is carried out once, right after that
// answer (or time-out), on what was aimed at; the rest of the round gives way to it.

#include "RealInputScreens.h"

#include <QTabBar>

namespace {

class InputDuringStatusLoop : public ScreenInputTest {};

} // namespace

TEST_P(InputDuringStatusLoop, AClickOrKeyDuringARoundIsCarriedOutOnceRightAfterItsAnswer)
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

    const struct {
        const char *name;
        std::function<void()> input;
        std::function<QObject *()> opens; // the window the input opens, if any
        std::function<bool()> done;
        std::function<void()> expect;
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
        {"Alt+K", [&] { x.key("k", "Alt_L"); }, [] { return OperatorPanelWindow(); },
         [] { return KeypadShown(); }, [] {}},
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
        QObject *opens = c.opens ? c.opens() : nullptr;
        if (opens)
            opening.emplace(opens, sim);
        Run run;
        run.target = [screen] { return screen; };
        run.input = c.input;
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
        if (opens) {
            ExpectOpenedOnceBeforeTheNextRequest(*opening);
            opening.reset();
        }
        c.expect();
        ExpectNoFailure();
        EXPECT_FALSE(screen->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Drive, InputDuringStatusLoop, ::testing::Values(DriveAnswer::Gated, DriveAnswer::Silent),
                         DriveAnswerCaseName);
