// The symbol panels, the usage display and the page buttons beside the grid.

#include "PlcCoreFixture.h"
#include "PlcSymbolPanels.h"

using namespace Plc;

using PlcPanels = PlcCoreTest;

// Contact panel items map to symbol-table rows shifted by one, with the last item (differential
// contacts) on row 0. Items outside the valid range have no edits and yield no texts.
TEST_F(PlcPanels, ContactPanelItemsShowTheirKindsEdits)
{
    const int edits[] = {8, 2, 15, 8, 8, 8, 8, 1};
    const int rows[] = {1, 2, 3, 4, 5, 6, 7, 0};
    for (int item = 0; item < SymbolPanelItemCount; ++item) {
        EXPECT_EQ(SymbolPanelEditCount(SymbolSide::Contact, item), edits[item]) << item;
        EXPECT_EQ(SymbolPanelRow(SymbolSide::Contact, item), rows[item]) << item;
    }
    EXPECT_EQ(SymbolPanelItems(SymbolSide::Contact).at(1), QStringLiteral("Q (Output Contacts)"));
    EXPECT_EQ(SymbolPanelItems(SymbolSide::Contact).at(7), QStringLiteral("D (Differential Contacts)"));
    EXPECT_EQ(SymbolPanelEditCount(SymbolSide::Contact, 8), 0);
    EXPECT_EQ(SymbolPanelEditCount(SymbolSide::Contact, -1), 0);
    EXPECT_TRUE(SymbolPanelTexts(VarPlc, SymbolSide::Contact, 9).isEmpty());
}

// Output items map one to one onto rows. SymbolPanelTexts returns one entry per edit, starting at
// column 1, so row 7 with four edits gives "Ratio" followed by three empty texts.
TEST_F(PlcPanels, OutputPanelItemsShowTheirKindsEdits)
{
    const int edits[] = {2, 15, 8, 8, 8, 8, 4, 4};
    for (int item = 0; item < SymbolPanelItemCount; ++item) {
        EXPECT_EQ(SymbolPanelEditCount(SymbolSide::Output, item), edits[item]) << item;
        EXPECT_EQ(SymbolPanelRow(SymbolSide::Output, item), item) << item;
    }
    VarPlc.PlcOutputSymbols[6][1] = QStringLiteral("Sum");
    VarPlc.PlcOutputSymbols[7][1] = QStringLiteral("Ratio");
    EXPECT_EQ(SymbolPanelTexts(VarPlc, SymbolSide::Output, 7),
              (QStringList{QStringLiteral("Ratio"), {}, {}, {}}));
}

// StoreSymbolEdit updates only the table. PropagateSymbolEdit then copies the text into the
// column-7 cells with number 10 under each of the four codes 0x00, 0x40, 0x80 and 0xC0. It skips
// the cell with number 9 and the column-1 contact, and it marks the program modified.
TEST_F(PlcPanels, AQCoilSymbolIsStoredAtOnceAndReachesEveryModeWhenLeft)
{
    for (int r = 1; r <= 4; ++r)
        put(r, 7, uint8_t(0x40 * (r - 1)), 10);
    put(5, 7, 0x00, 9);
    put(6, 1, 0x70, 2);
    TPlcGrid grid;
    StoreSymbolEdit(VarPlc, SymbolSide::Output, 0, 2, QStringLiteral("Fan"));
    EXPECT_EQ(VarPlc.PlcOutputSymbols[0][2], QStringLiteral("Fan"));
    EXPECT_TRUE(CellSymbol(cell(1, 7)).isEmpty()) << "the cells wait until the edit is left";
    PropagateSymbolEdit(grid, SymbolSide::Output, 0, 2, QStringLiteral("Fan"));
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(CellSymbol(cell(r, 7)), QStringLiteral("Fan")) << r;
    EXPECT_TRUE(CellSymbol(cell(5, 7)).isEmpty());
    EXPECT_TRUE(CellSymbol(cell(6, 1)).isEmpty()) << "Q contacts have their own symbols";
    EXPECT_TRUE(VarPlc.PlcModified);
}

// Contact item 7 writes the ContactRowD entry, cut to 25 characters. Propagation reaches the two
// differential cells in columns 1 and 3 but not the cell with another code.
TEST_F(PlcPanels, TheDifferentialSymbolGoesToRow0AndBothForms)
{
    put(1, 1, 0x09, 1);
    put(2, 3, 0x0A, 1);
    put(3, 1, 0x10, 1);
    TPlcGrid grid;
    StoreSymbolEdit(VarPlc, SymbolSide::Contact, 7, 1, QStringLiteral("Edge of a very long signal name"));
    EXPECT_EQ(VarPlc.PlcContactSymbols[ContactRowD][1], QStringLiteral("Edge of a very long signa"));
    PropagateSymbolEdit(grid, SymbolSide::Contact, 7, 1, VarPlc.PlcContactSymbols[ContactRowD][1]);
    EXPECT_EQ(CellSymbol(cell(1, 1)), QStringLiteral("Edge of a very long signa"));
    EXPECT_EQ(CellSymbol(cell(2, 3)), QStringLiteral("Edge of a very long signa"));
    EXPECT_TRUE(CellSymbol(cell(3, 1)).isEmpty());
    // Edits beyond the table change nothing.
    StoreSymbolEdit(VarPlc, SymbolSide::Contact, 7, 16, QStringLiteral("x"));
    StoreSymbolEdit(VarPlc, SymbolSide::Contact, 8, 1, QStringLiteral("x"));
}

// UsageDisplays gives free counts per block kind when its flag is true and used counts when it is
// false. In these cases a count of 0 is red and the other counts are lime. Eight placed timers
// give 0 free (red) and 8 used (lime); one placed counter leaves 7 free.
TEST_F(PlcPanels, UsageDisplay)
{
    for (int n = 1; n <= 8; ++n)
        MarkBlock(VarPlc.PlcBlockUsage, Output::Timer, n, true);
    for (int n = 1; n <= 4; ++n)
        MarkBlock(VarPlc.PlcBlockUsage, Output::MultiplyDivide, n, true);
    MarkBlock(VarPlc.PlcBlockUsage, Output::Counter, 2, true);

    const auto available = UsageDisplays(VarPlc.PlcBlockUsage, true);
    EXPECT_EQ(available[0].caption, QStringLiteral("Timers:"));
    EXPECT_EQ(available[0].value, 0);
    EXPECT_EQ(available[0].colour, ColourRed);
    EXPECT_EQ(available[1].value, 7);
    EXPECT_EQ(available[1].colour, ColourLime);
    EXPECT_EQ(available[4].value, 4) << "no add/subtract block placed";
    EXPECT_EQ(available[5].value, 0);
    EXPECT_EQ(available[5].colour, ColourRed);
    EXPECT_EQ(UsageHeading(true), QStringLiteral("Available Functions"));

    const auto used = UsageDisplays(VarPlc.PlcBlockUsage, false);
    EXPECT_EQ(used[0].value, 8);
    EXPECT_EQ(used[0].colour, ColourLime);
    EXPECT_EQ(used[5].value, 4);
    EXPECT_EQ(used[1].value, 1);
    EXPECT_EQ(UsageHeading(false), QStringLiteral("Used Functions"));
}

// ValidSidePage keeps page 4 and turns 5 or -1 into page 0. Only the input symbols page has an
// already-shown message. CellHelpTopic picks a topic from the output cell's code, gives none for
// an empty output cell, and gives a general topic for column 3 even when that cell is empty.
TEST_F(PlcPanels, PagesAndHelpTopics)
{
    EXPECT_EQ(SidePageCaptions().size(), SidePageCount);
    EXPECT_EQ(ValidSidePage(4), 4);
    EXPECT_EQ(ValidSidePage(5), 0);
    EXPECT_EQ(ValidSidePage(-1), 0);
    EXPECT_FALSE(PageAlreadyShownMessage(PageInputSymbols).isEmpty());
    EXPECT_TRUE(PageAlreadyShownMessage(PageOptions).isEmpty());

    put(1, 7, 0xC0, 9);
    put(2, 7, 0xB0, 1);
    put(3, 7, 0x90, 1);
    EXPECT_EQ(CellHelpTopic(VarPlc, 1, 7), QStringLiteral("PLC_Q_Function"));
    EXPECT_EQ(CellHelpTopic(VarPlc, 2, 7), QStringLiteral("PLC_MD_Function"));
    EXPECT_EQ(CellHelpTopic(VarPlc, 3, 7), QStringLiteral("PLC_M_Function"));
    EXPECT_TRUE(CellHelpTopic(VarPlc, 4, 7).isEmpty()) << "an empty output cell has no help";
    EXPECT_EQ(CellHelpTopic(VarPlc, 4, 3), QStringLiteral("PLCFunctions"));
}
