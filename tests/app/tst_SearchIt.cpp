// The "Parameter Search" prompt and the ribbon's Search command.

#include "MainFormFixture.h"
#include "ModalHelper.h"
#include "PrmOverview.h"
#include "SeachIt.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>

namespace {

TEST(SearchPrompt, KeywordsSortedAndThePreviousSearchShown)
{
    TSearchIt prompt;
    EXPECT_EQ(prompt.windowTitle(), "Parameter Search");
    // The 26 keywords are sorted, with "%" first and "V/f" last.
    ASSERT_EQ(prompt.SearchBox->count(), 26);
    EXPECT_EQ(prompt.SearchBox->itemText(0), "%");
    EXPECT_EQ(prompt.SearchBox->itemText(25), "V/f");

    struct Case {
        bool search;
        const char *typed;
        const char *historyAfter;
        bool requested;
    } cases[] = {{true, "Motor", "Motor", true}, {false, "Torque", "Motor", false}, {true, "Jog", "Jog", true}};
    // Seeding the history makes the first show display "before" as the previous search.
    SearchHistory = "before";
    QString shown = "before";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        prompt.show();
        EXPECT_EQ(prompt.SearchBox->currentText(), shown); // the previous search
        // Each show starts with no search requested, so the flag reflects only the button clicked
        // in this round.
        EXPECT_FALSE(SearchRequested);
        prompt.SearchBox->setEditText(c.typed);
        (c.search ? prompt.Search : prompt.CloseButton)->click();
        EXPECT_EQ(SearchHistory, c.historyAfter);
        EXPECT_EQ(SearchRequested, c.requested);
        shown = SearchHistory;
    }
}

TEST_F(MainFormTest, SearchCommandFiltersTheOverviewOnlyWhenSearched)
{
    TMainForm &main = Show();
    SearchHistory.clear();
    // The handler runs once the prompt becomes modal, because trigger blocks until the prompt
    // closes.
    WhenModal<TSearchIt>([](TSearchIt *prompt) {
        prompt->SearchBox->setEditText("Acceleration");
        prompt->Search->click();
    });
    main.command("Search")->trigger();
    // A search switches the main page to index 1, the filtered overview.
    EXPECT_EQ(main.MainPageControl->currentIndex(), 1);
    EXPECT_EQ(SearchHistory, "Acceleration");

    main.ShowWelcomeScreen();
    WhenModal<TSearchIt>([](TSearchIt *prompt) { prompt->CloseButton->click(); });
    main.command("Search")->trigger();
    EXPECT_EQ(main.MainPageControl->currentIndex(), 0); // Close leaves everything as it was
}

} // namespace
