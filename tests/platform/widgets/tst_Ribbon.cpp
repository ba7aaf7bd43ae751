/*
 * Checks the ribbon widgets. A TRibbon holds tabs, a tab holds named groups, and a group holds
 * large and small tool buttons built from QActions. Each button keeps following its action's text,
 * visibility and enabled state after it is added. Captions lose their mnemonics, large ones break
 * onto two lines, and fixed columns shorten long captions in their middle so that distinct texts
 * stay distinct. A band narrower than its groups scrolls them with arrow buttons, and the
 * backstage view switches pages and runs command buttons.
 */
#include "Ribbon.h"

#include "ClippedCaptions.h"
#include "SystemInput.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(Ribbon, TabsGroupsAndButtonsShowTheirActions)
{
    TRibbon ribbon;
    // The captions differ in whether they carry a mnemonic; hidden is made invisible before its
    // button exists, so the button must start hidden.
    QAction open("&Open"), save("&Save"), saveAs("Save As..."), info("Project &Info"), hidden("Hidden");
    hidden.setVisible(false);
    // addTab returns the new tab, and groups are added through it; the second tab is only counted
    // and looked up by its caption.
    TRibbonTab *home = ribbon.addTab("HOME", "H");
    ribbon.addTab("EDIT");
    TRibbonGroup *project = home->addGroup("Project");
    QToolButton *large = project->addLargeButton(&open);
    // One small button comes back per action, in order and including the hidden one, so small[3]
    // is the button for hidden.
    const QList<QToolButton *> small = project->addSmallButtons({&save, &saveAs, &info, &hidden});
    ASSERT_EQ(small.size(), 4);
    EXPECT_EQ(ribbon.count(), 2);
    EXPECT_EQ(ribbon.indexOfTab("EDIT"), 1);
    EXPECT_EQ(home->group("Project"), project);
    // An unknown group name gives null; no group is created for it.
    EXPECT_EQ(home->group("Missing"), nullptr);
    // The shown caption drops the ampersand of "&Open".
    EXPECT_EQ(large->text(), "Open");
    EXPECT_EQ(small[1]->text(), "Save As...");
    // Large buttons put the caption under the icon, and small ones put it beside the icon.
    EXPECT_EQ(large->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(small[0]->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_TRUE(small[3]->isHidden());
    // Showing the action shows its button with no further call.
    hidden.setVisible(true);
    EXPECT_FALSE(small[3]->isHidden());
    // buttonsOf lists every button that shows the action; here that is only the large one.
    EXPECT_EQ(ribbon.buttonsOf(&open), QList<QToolButton *>{large});

    // Disabling the action disables its button through the same link.
    open.setEnabled(false);
    EXPECT_FALSE(large->isEnabled());
    ribbon.setTabVisible(1, false);
    EXPECT_FALSE(ribbon.isTabVisible(1));
    ribbon.setCurrentIndex(0);
    EXPECT_EQ(ribbon.currentIndex(), 0);
}

TEST(Ribbon, CaptionsLeaveOutMnemonicsAndBreakLongLargeCaptions)
{
    // A single ampersand is removed and a doubled one becomes one, so "Save &As && more" reads
    // "Save As & more".
    EXPECT_EQ(RibbonCaption("Save &As && more"), "Save As & more");
    EXPECT_EQ(RibbonCaption("&Read from Drive"), "Read from Drive");
    // A large caption of several words breaks at one space into two lines, while a single word
    // stays whole however long it is.
    EXPECT_EQ(RibbonLargeCaption("Read from Drive"), "Read from\nDrive");
    EXPECT_EQ(RibbonLargeCaption("Modified Parameters"), "Modified\nParameters");
    EXPECT_EQ(RibbonLargeCaption("Restore"), "Restore");
    EXPECT_EQ(RibbonLargeCaption("Unbreakablecaption"), "Unbreakablecaption");
}

// The main window's ribbon leaves its captions' mnemonics to the commands' shortcuts; a
// ribbon that shows them underlines the letter, and Alt with it reaches the button.
TEST(Ribbon, MnemonicsAreDroppedOrShown)
{
    // Each case gives the mnemonic mode and the captions that the large and small buttons must
    // then show.
    const struct {
        TRibbonMnemonics mnemonics;
        const char *large, *small;
    } cases[] = {
        {TRibbonMnemonics::Dropped, "Project\ninformation", "Close"},
        {TRibbonMnemonics::Shown, "&Project\ninformation", "&Close"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.small);
        // The mode is fixed when the ribbon is built, as the second argument; the parent is null.
        TRibbon ribbon(nullptr, c.mnemonics);
        QAction information("&Project information"), close("&Close");
        TRibbonGroup *group = ribbon.addTab("TAB")->addGroup("Group");
        // The large caption is broken onto two lines as well, and its ampersand is kept or dropped
        // according to the mode.
        EXPECT_EQ(group->addLargeButton(&information)->text(), c.large);
        EXPECT_EQ(group->addSmallButtons({&close}).value(0)->text(), c.small);
        // QKeySequence::mnemonic finds the Alt letter in a caption; it comes back empty exactly
        // when the mode drops mnemonics.
        EXPECT_EQ(QKeySequence::mnemonic(ribbon.buttonsOf(&close).value(0)->text()).isEmpty(),
                  c.mnemonics == TRibbonMnemonics::Dropped);
    }
}

// A fixed column keeps its width whether its buttons show or not and whatever their caption;
// a caption longer than its room is shortened in its middle and fits its button, while the
// command keeps its caption. A button kept to the width of its captions keeps it through them.
TEST(Ribbon, FixedColumnsAndButtonsKeepTheirWidth)
{
    TRibbon ribbon;
    TRibbonGroup *group = ribbon.addTab("TAB")->addGroup("Group");
    // Both column actions start hidden, so the column's width is measured with nothing shown in
    // it; toggle's caption grows later.
    QAction first("First"), second("Second"), toggle("OFF");
    first.setVisible(false);
    second.setVisible(false);
    // The fixed column returns its two buttons, and both sit in one holder widget whose width is
    // watched throughout.
    const QList<QToolButton *> column = group->addFixedSmallButtons({&first, &second}, 12);
    ASSERT_EQ(column.size(), 2);
    QToolButton *large = group->addLargeButton(&toggle);
    // The large button is held to the width its widest listed caption needs, so changing from
    // "OFF" to the longer caption must not resize it.
    KeepRibbonButtonWidth(large, {"OFF", "A far longer\ncaption"});
    // The ribbon is sized and shown, and events are processed, so the buttons have real widths
    // before anything is measured.
    ribbon.resize(800, ribbon.sizeHint().height());
    ribbon.show();
    QApplication::processEvents();
    // The holder's width here, with both buttons hidden, is the width every later step must keep.
    QWidget *holder = column[0]->parentWidget();
    const int width = holder->width();
    const int largeWidth = large->width();
    EXPECT_GT(width, 0);

    // Each caption comes with whether it must appear shortened; the last case goes back to a short
    // caption after the long ones.
    const struct {
        const char *caption;
        bool shortened;
    } captions[] = {{"a.K730PLC", false},
                    {"Conveyor line 3 of the bottling plant.K730PLC", true},
                    {"pump && valve of the mixer.K730PLC", true},
                    {"b.K730PLC", false}};
    for (const auto &c : captions) {
        SCOPED_TRACE(c.caption);
        first.setIconText(QString::fromLatin1(c.caption));
        first.setVisible(true);
        QApplication::processEvents();
        // RibbonCaption strips ampersands, so the shown text and the full caption compare as plain
        // text.
        const QString shown = RibbonCaption(column[0]->text());
        const QString whole = RibbonCaption(QString::fromLatin1(c.caption));
        EXPECT_EQ(holder->width(), width);
        // The button's size hint fits its width, so the shortened caption is not cut further by
        // the button.
        EXPECT_LE(column[0]->sizeHint().width(), column[0]->width()) << shown.toStdString();
        // Shortening changes only the button's text; the action's icon text stays whole.
        EXPECT_EQ(first.iconText(), QString::fromLatin1(c.caption));
        if (!c.shortened) {
            EXPECT_EQ(shown, whole);
            continue;
        }
        // U+2026 is the ellipsis character. The shown caption must be a start of the full caption,
        // the ellipsis, and an end of the full caption, with at least one character before the
        // ellipsis.
        const qsizetype ellipsis = shown.indexOf(QChar(0x2026));
        ASSERT_GT(ellipsis, 0) << shown.toStdString();
        EXPECT_TRUE(whole.startsWith(shown.left(ellipsis)) && whole.endsWith(shown.mid(ellipsis + 1)))
            << shown.toStdString();
    }
    first.setVisible(false);
    // Swapping which column button is visible and lengthening the large caption must leave both
    // widths where they were first measured.
    second.setVisible(true);
    toggle.setIconText("A far longer\ncaption");
    QApplication::processEvents();
    EXPECT_EQ(holder->width(), width);
    EXPECT_EQ(large->width(), largeWidth);
    EXPECT_LE(large->sizeHint().width(), large->width());
}

// Twelve characters fit the room; the ellipsis counts as one.
TEST(Ribbon, ShortenedCaptionsTellTheirTextsApart)
{
    // Room is counted in characters: a caption fits when it has twelve or fewer, and the ellipsis
    // counts as one like any other character.
    const auto fits = [](const QString &text) { return text.size() <= 12; };
    const QString ellipsis(QChar(0x2026));
    const struct {
        const char *what;
        QStringList texts;
        QStringList shows; // what each shortened caption shows of where its text differs
    } cases[] = {
        {"short texts", {"a", "pump_logic"}, {}},
        {"alike but for their end", {"pump_logic_v2", "pump_logic_v3"}, {"v2", "v3"}},
        {"alike but for their middle", {"Conveyor line 3 of the plant", "Conveyor line 4 of the plant"}, {"3", "4"}},
        {"three alike, two of them but for their middle",
         {"AB line 3 of the plant", "AB line 4 of the plant", "AB line 3 of the plans"},
         {"3", "4", "plans"}},
        {"one a longer form of the other", {"Conveyor line of the plant", "Conveyor line of the plant 2"}, {}},
        {"a text that reads as the other shortened", {"Conveyor line of the plant", "Convey" + ellipsis + "plant"}, {}},
        {"equal texts", {"Conveyor line 3 of the plant", "Conveyor line 3 of the plant"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // DistinctShortenedCaptions takes all the texts at once, so it can shorten each one in a
        // way no other text's caption matches.
        const QStringList captions = DistinctShortenedCaptions(c.texts, fits);
        ASSERT_EQ(captions.size(), c.texts.size());
        for (qsizetype i = 0; i < captions.size(); ++i) {
            const QString &text = c.texts[i], &caption = captions[i];
            EXPECT_TRUE(fits(caption)) << caption.toStdString();
            // A text that already fits is shown unchanged.
            if (fits(text)) {
                EXPECT_EQ(caption, text);
                continue;
            }
            // A shortened caption keeps at least the first three and the last three characters of
            // its text.
            EXPECT_TRUE(caption.startsWith(text.left(3)) && caption.endsWith(text.right(3))) << caption.toStdString();
            // QStringList::value past the end gives an empty string, which every caption contains,
            // so cases without shows pass this check.
            EXPECT_TRUE(caption.contains(c.shows.value(i))) << caption.toStdString();
            // Different texts never read alike after shortening, even when one text is the other
            // with an ellipsis, while equal texts are shortened the same way.
            for (qsizetype j = 0; j < captions.size(); ++j) {
                if (c.texts[j] != text) {
                    EXPECT_NE(captions[j], caption) << c.texts[j].toStdString() << " reads alike";
                } else {
                    EXPECT_EQ(captions[j], caption);
                }
            }
        }
    }
}

// A band narrower than its groups need scrolls them with arrows at its ends, and no button is
// narrower than its caption needs; one wide enough has no arrows and keeps every group where a
// far wider one has it.
TEST(Ribbon, ABandNarrowerThanItsGroupsScrollsThem)
{
    TRibbon ribbon;
    TRibbonTab *tab = ribbon.addTab("TAB");
    std::vector<std::unique_ptr<QAction>> actions;
    // Each caption makes a group with one large button and the same two small ones.
    for (const char *caption : {"Help Contents", "Read PLC Logic", "Write PLC Logic", "Print PLC Report", "Close"}) {
        // section takes the caption's first word as the group's name, for example "Help" for "Help
        // Contents".
        TRibbonGroup *group = tab->addGroup(QString::fromLatin1(caption).section(u' ', 0, 0));
        actions.push_back(std::make_unique<QAction>(QString::fromLatin1(caption)));
        group->addLargeButton(actions.back().get());
        actions.push_back(std::make_unique<QAction>(QStringLiteral("Preview/Print")));
        actions.push_back(std::make_unique<QAction>(QStringLiteral("Open PLC Backup")));
        // The small pair are the last two actions pushed, hence actions.size() - 2 and back().
        group->addSmallButtons({actions[actions.size() - 2].get(), actions.back().get()});
    }
    ribbon.show();
    QApplication::processEvents();
    // The scroll arrows are found by their object names.
    const auto *left = ribbon.findChild<QToolButton *>(QStringLiteral("RibbonScrollLeft"));
    const auto *right = ribbon.findChild<QToolButton *>(QStringLiteral("RibbonScrollRight"));
    ASSERT_TRUE(left && right);
    // needs is the width at which every group fits without scrolling.
    const int needs = tab->minimumSizeHint().width();
    // resize waits until the ribbon has the new width and the tab has at least the smaller of that
    // width and its need; only then is the layout read.
    const auto resize = [&](int width) {
        ribbon.resize(width, ribbon.sizeHint().height());
        ASSERT_TRUE(WaitUntil([&] { return ribbon.width() == width && tab->width() >= qMin(width, needs); }));
        QApplication::processEvents();
    };
    // groupPlaces gives each group's left edge in ribbon coordinates, which tells a scrolled band
    // from one laid out in full.
    const auto groupPlaces = [&] {
        QList<int> places;
        for (const TRibbonGroup *group : tab->groups())
            places << group->mapTo(&ribbon, QPoint(0, 0)).x();
        return places;
    };

    // At three times its need the band is surely unscrolled, and its group places become the
    // reference.
    resize(3 * needs);
    const QList<int> wide = groupPlaces();
    // The narrowest band still shows the widest group whole between its arrows.
    int widest = 0;
    for (const TRibbonGroup *group : tab->groups())
        widest = qMax(widest, group->width());
    // The narrowest width tried is the larger of the ribbon's minimum and the widest group plus 2
    // × 20 pixels; a 150-pixel group gives 190 unless the minimum is more.
    const int narrowest = qMax(ribbon.minimumSizeHint().width(), widest + 2 * 20);
    // At exactly its need the band shows no arrows and keeps the groups where the wide band had
    // them.
    resize(needs);
    EXPECT_FALSE(left->isVisible() || right->isVisible());
    EXPECT_EQ(groupPlaces(), wide);
    // ClippedCaptions lists captions cut by their buttons, and an empty string means none is cut.
    EXPECT_EQ(ClippedCaptions(&ribbon), "");

    // Three widths below the need are tried: one pixel short, halfway to the narrowest, and the
    // narrowest.
    for (const int width : {needs - 1, (needs + narrowest) / 2, narrowest}) {
        SCOPED_TRACE(width);
        resize(width);
        EXPECT_TRUE(left->isVisible() && right->isVisible());
        EXPECT_FALSE(left->isEnabled()) << "the band shows its start";
        EXPECT_EQ(ClippedCaptions(&ribbon), "");
        // Clicked as a user clicks, the right arrow brings each button whole into view in turn.
        for (const TRibbonGroup *group : tab->groups()) {
            for (const QToolButton *button : group->buttons()) {
                // A button is in view when its visible region is its whole rect. The clicks are
                // capped at 20 per button, so a band that stops scrolling fails instead of
                // looping.
                for (int clicks = 0; clicks < 20 && button->visibleRegion() != QRegion(button->rect()); ++clicks) {
                    // The right arrow must stay enabled while a button is still out of view to the
                    // right.
                    ASSERT_TRUE(right->isEnabled()) << button->text().toStdString();
                    SystemInput::Click(right);
                    // Flush and processEvents let the click land and the band move before the
                    // button is checked again.
                    SystemInput::Flush();
                    QApplication::processEvents();
                }
                EXPECT_EQ(button->visibleRegion(), QRegion(button->rect())) << button->text().toStdString();
            }
        }
        // Once every button has been walked into view, the band is at its end.
        EXPECT_FALSE(right->isEnabled()) << "the band shows its end";
        EXPECT_TRUE(left->isEnabled());
        // And back: the left arrow brings the first group into view.
        const QToolButton *first = tab->groups().first()->buttons().first();
        // Clicking left until the arrow disables returns to the start, again capped at 20 clicks.
        for (int clicks = 0; clicks < 20 && left->isEnabled(); ++clicks) {
            SystemInput::Click(left);
            SystemInput::Flush();
            QApplication::processEvents();
        }
        EXPECT_EQ(first->visibleRegion(), QRegion(first->rect()));
    }
    // Widening again hides the arrows and puts every group back, so scrolling leaves no offset
    // behind.
    resize(needs);
    EXPECT_FALSE(left->isVisible() || right->isVisible());
    EXPECT_EQ(groupPlaces(), wide);
}

TEST(Backstage, TabsPagesAndCommandButtons)
{
    TBackstageView view;
    QWidget *open = new QWidget, *about = new QWidget;
    view.addTab("Open", open);
    view.addTab("About", about);
    // The first tab added is active at once.
    EXPECT_EQ(view.activeTab(), 0);
    int changes = 0, closes = 0;
    QObject::connect(&view, &TBackstageView::activeTabChanged, [&](int) { ++changes; });
    QObject::connect(&view, &TBackstageView::closeRequested, [&] { ++closes; });
    // indexOfTab finds a tab by its caption, and the switch emits activeTabChanged once.
    view.setActiveTab(view.indexOfTab("About"));
    EXPECT_EQ(view.activeTab(), 1);
    EXPECT_EQ(view.page(1), about);
    EXPECT_EQ(changes, 1);
    // An index with no tab leaves the active tab as it was.
    view.setActiveTab(7); // no such tab
    EXPECT_EQ(view.activeTab(), 1);
    view.setTabEnabled(0, false);
    EXPECT_FALSE(view.isTabEnabled(0));

    QAction properties("Properties");
    int runs = 0;
    QObject::connect(&properties, &QAction::triggered, [&] { ++runs; });
    // addButton gives a push button that triggers the action when clicked and follows the action's
    // enabled state.
    QPushButton *button = view.addButton(&properties);
    button->click();
    EXPECT_EQ(runs, 1);
    properties.setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    // Running a command emits no closeRequested.
    EXPECT_EQ(closes, 0);
}

} // namespace
