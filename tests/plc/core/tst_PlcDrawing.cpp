// Drawing a cell into the grid, symbol propagation, joining neighbours and the cursor moves.

#include "PlcCoreFixture.h"

using namespace Plc;

using PlcDrawing = PlcCoreTest;

// Checks TPlcGrid drawing against the VarPlc program grid. PaintCell stores a code and picks a
// picture according to the side. PropagateSymbol copies a symbol into matching cells, and
// JoinNeighbourConnections rewrites the connection shapes beside the current cell. The AutoAdvance
// methods move the cursor. Cells are set up with the fixture's put() and read back with cell() and
// code(), so each test sees exactly which bytes a call touched.
TEST_F(PlcDrawing, PaintCellStoresTheCodeDrawsAndMarksTheProgram)
{
    TPlcGrid grid;
    put(3, 2, 0x10, 4, QStringLiteral("Start"));
    grid.setCurrent(3, 2);
    const PlcCell before = cell(3, 2);
    // The third argument false selects the contact side, where 0x90 draws a closed contact.
    grid.PaintCell(0x90, 4, false);
    EXPECT_TRUE(VarPlc.PlcModified);
    EXPECT_EQ(grid.picture(3, 2), Picture::ContactClosed);
    PlcCell expected = before;
    expected[0] = 0x90;
    EXPECT_EQ(cell(3, 2), expected) << "an element changes only its code";
    EXPECT_EQ(grid.column(), 3) << "the cursor moves on after an element";

    // A line changes the code and clears the number, and keeps the cursor.
    grid.setCurrent(3, 2);
    grid.PaintCell(29, 4, false);
    expected[0] = 29;
    expected[1] = 0;
    EXPECT_EQ(cell(3, 2), expected);
    EXPECT_EQ(grid.picture(3, 2), Picture::Shape);
    EXPECT_EQ(grid.column(), 2);

    // 255 leaves the cell blank.
    grid.PaintCell(Empty, 0, false);
    EXPECT_EQ(code(3, 2), Empty);
    EXPECT_EQ(grid.picture(3, 2), Picture::None);

    // An output code on the input side draws nothing; on the output side its block.
    grid.PaintCell(0xB0, 1, false);
    EXPECT_EQ(grid.picture(3, 2), Picture::ContactClosed) << "0xB0 is a counter contact on this side";
    grid.setCurrent(3, 7);
    // With true, the same byte draws an output-side block, so the picture depends on the side as
    // well as on the code.
    grid.PaintCell(0xB0, 1, true);
    EXPECT_EQ(grid.picture(3, 7), Picture::MultDivInactive);
    grid.setCurrent(3, 7);
    grid.PaintCell(0x90, 1, true);
    EXPECT_EQ(grid.picture(3, 7), Picture::FlagInactive) << "0x90 is an M coil on the output side";
}

TEST_F(PlcDrawing, RailColumnsHoldNoCell)
{
    TPlcGrid grid;
    // The right rail holds no cell: currentCell() is null, PaintCell changes nothing and
    // PlcModified stays false.
    grid.setCurrent(5, RightRailColumn);
    EXPECT_EQ(grid.currentCell(), nullptr);
    grid.PaintCell(0x10, 1, false);
    EXPECT_FALSE(VarPlc.PlcModified);
    EXPECT_EQ(grid.picture(5, RightRailColumn), Picture::None);
    EXPECT_EQ(grid.picture(5, 0), Picture::None);
    // The rung labels' column is never the cursor's.
    grid.setCurrent(5, 0);
    EXPECT_EQ(grid.column(), 1);
    // Out-of-range coordinates are clamped to the last row, 80, and the last column, 8.
    grid.setCurrent(99, 42);
    EXPECT_EQ(grid.row(), 80);
    EXPECT_EQ(grid.column(), 8);
}

TEST_F(PlcDrawing, CoilSymbolsReachEveryModeButNoContact)
{
    put(1, 7, 0x10, 3);
    put(2, 7, 0x50, 3);
    put(3, 7, 0x90, 3);
    put(4, 7, 0xD0, 3);
    put(5, 7, 0x10, 4);
    put(6, 1, 0x40, 3);
    put(7, 7, 0x00, 3); // a Q coil with number 3 is no M coil
    TPlcGrid grid;
    // Column 7 selects the coil rule. Output-column cells with number 3 and code 0x10, 0x50, 0x90
    // or 0xD0 all take the symbol. A number-4 cell, a contact-column cell and code 0x00 do not.
    grid.PropagateSymbol(0x90, 3, QStringLiteral("Lamp"), 7);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(CellSymbol(cell(r, 7)), QStringLiteral("Lamp")) << r;
    EXPECT_TRUE(CellSymbol(cell(5, 7)).isEmpty());
    EXPECT_TRUE(CellSymbol(cell(6, 1)).isEmpty());
    EXPECT_TRUE(CellSymbol(cell(7, 7)).isEmpty());
    EXPECT_TRUE(VarPlc.PlcModified);
}

TEST_F(PlcDrawing, ContactSymbolsReachTheSameCodeOnly)
{
    put(1, 1, 0x10, 2);
    put(2, 3, 0x10, 2);
    put(3, 5, 0x90, 2);
    put(4, 7, 0x10, 2); // the M coil with the same byte on the output side
    TPlcGrid grid;
    const QString longSymbol = QStringLiteral("Conveyor belt start button 1");
    // Column 1 selects the contact rule: only contact cells with exactly code 0x10 and number 2
    // are matched, and the 28-character symbol is cut to 25.
    grid.PropagateSymbol(0x10, 2, longSymbol, 1);
    EXPECT_EQ(CellSymbol(cell(1, 1)), longSymbol.left(25));
    EXPECT_EQ(CellSymbol(cell(2, 3)), longSymbol.left(25));
    EXPECT_TRUE(CellSymbol(cell(3, 5)).isEmpty());
    EXPECT_TRUE(CellSymbol(cell(4, 7)).isEmpty());
}

// The code that neighbour holds before and after joining, with the element placed at column.
struct JoinCase {
    int column;
    int neighbour;
    uint8_t before;
    uint8_t after;
};

TEST_F(PlcDrawing, JoiningGivesNeighbourShapesTheArmThatReachesTheElement)
{
    // Left neighbours (column 3 beside 2) turn 23→22, 24→21, 29→30 and 31→20. Right neighbours
    // (column 5 beside 6) turn 29→31, 25→22, 26→21 and 30→20. Codes with no mapping on that side
    // stay as they are, for example 25 on the left or 23 on the right.
    const JoinCase cases[] = {
        {3, 2, 23, 22}, {3, 2, 24, 21}, {3, 2, 29, 30}, {3, 2, 31, 20}, {3, 2, 25, 25}, {3, 2, 1, 1},
        {5, 6, 29, 31}, {5, 6, 25, 22}, {5, 6, 26, 21}, {5, 6, 30, 20}, {5, 6, 23, 23}, {1, 2, 29, 31},
        {7, 6, 29, 30}, // the output cell's left neighbour
    };
    for (const JoinCase &c : cases) {
        // VarPlc is reset for each case, so no neighbour from an earlier case is left in row 4.
        VarPlc = {};
        put(4, c.neighbour, c.before);
        TPlcGrid grid;
        grid.setCurrent(4, c.column);
        grid.JoinNeighbourConnections();
        EXPECT_EQ(code(4, c.neighbour), c.after) << c.column << " beside " << int(c.before);
        EXPECT_EQ(grid.column(), c.column) << "the cursor comes back";
        EXPECT_EQ(code(4, c.column), Empty) << "the cell itself is left alone";
    }
    // Placing in column 6 never changes the output column.
    VarPlc = {};
    put(4, 7, 29);
    TPlcGrid grid;
    grid.setCurrent(4, 6);
    grid.JoinNeighbourConnections();
    EXPECT_EQ(code(4, 7), 29);
    // Column 2's left neighbour is column 1; column 1 has none.
    VarPlc = {};
    put(4, 1, 23);
    put(4, 3, 25);
    // Column 2 has neighbours on both sides, and both are rewritten.
    grid.setCurrent(4, 2);
    grid.JoinNeighbourConnections();
    EXPECT_EQ(code(4, 1), 22);
    EXPECT_EQ(code(4, 3), 22);
}

// advance is the method under test. option sets both auto-advance flags, and showsInformation says
// whether showCellInformation must run.
struct AdvanceCase {
    const char *name;
    void (TPlcGrid::*advance)();
    int row, column;
    bool option;
    int rowAfter, columnAfter;
    bool showsInformation;
};

TEST_F(PlcDrawing, AutoAdvance)
{
    // Moving right wraps from column 7 to column 1 of the next row, and moving left wraps from
    // column 1 to column 7 of the previous row. Rows 1 and 80 are the ends. With the option off,
    // only the horizontal moves call showCellInformation.
    const AdvanceCase cases[] = {
        {"right", &TPlcGrid::AutoAdvanceRight, 4, 3, true, 4, 4, false},
        {"right wraps", &TPlcGrid::AutoAdvanceRight, 4, 7, true, 5, 1, false},
        {"right at the end", &TPlcGrid::AutoAdvanceRight, 80, 7, true, 80, 7, false},
        {"right off", &TPlcGrid::AutoAdvanceRight, 4, 3, false, 4, 3, true},
        {"left", &TPlcGrid::AutoAdvanceLeft, 4, 3, true, 4, 2, false},
        {"left wraps", &TPlcGrid::AutoAdvanceLeft, 4, 1, true, 3, 7, false},
        {"left at the start", &TPlcGrid::AutoAdvanceLeft, 1, 1, true, 1, 1, false},
        {"left off", &TPlcGrid::AutoAdvanceLeft, 4, 3, false, 4, 3, true},
        {"down", &TPlcGrid::AutoAdvanceDown, 4, 3, true, 5, 3, false},
        {"down at the end", &TPlcGrid::AutoAdvanceDown, 80, 3, true, 80, 3, false},
        {"down off", &TPlcGrid::AutoAdvanceDown, 4, 3, false, 4, 3, false},
        {"up", &TPlcGrid::AutoAdvanceUp, 4, 3, true, 3, 3, false},
        {"up at the start", &TPlcGrid::AutoAdvanceUp, 1, 3, true, 1, 3, false},
        {"up off", &TPlcGrid::AutoAdvanceUp, 4, 3, false, 4, 3, false},
    };
    for (const AdvanceCase &c : cases) {
        TPlcGrid grid;
        bool shown = false;
        // The callback only records that it ran, so each case can check it without a window.
        grid.showCellInformation = [&] { shown = true; };
        grid.autoAdvanceHorizontal = grid.autoAdvanceVertical = c.option;
        grid.setCurrent(c.row, c.column);
        (grid.*c.advance)();
        EXPECT_EQ(grid.row(), c.rowAfter) << c.name;
        EXPECT_EQ(grid.column(), c.columnAfter) << c.name;
        EXPECT_EQ(shown, c.showsInformation) << c.name;
    }
}
