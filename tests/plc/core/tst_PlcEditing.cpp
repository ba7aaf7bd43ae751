// Editing through the grid: double-click and Enter, the contact menus, the function buttons,
// deleting cells and the keyboard, with the dialogs played by the test.

#include "PlcContacts.h"
#include "PlcCoreFixture.h"

using namespace Plc;

namespace {

// Drives TPlcGrid's editing entry points (DoubleClick, InsertContact, FunctionButton, DeleteCell,
// KeyDown and StoreContactCell), with the dialogs answered by lambdas installed into grid.dialogs.
// The lambdas count their calls and record PlcEditCellType, PlcEditNumber and the page the grid
// handed over. They then answer by writing the VarPlc fields the grid reads afterwards:
// PlcContactCode, PlcEditNumber, PlcDialogConfirmed and PlcOutputKindStored. After the dialog
// returns, the grid stores the cell, joins neighbours, propagates symbols and moves the cursor, so
// each test installs its answer before triggering the edit. The last test checks which tool
// buttons each column offers.
class PlcEditing : public PlcCoreTest {
protected:
    TPlcGrid grid;
    // How often each dialog and menu ran; tests compare these to prove which path an action took.
    int contactDialogs = 0, selectionDialogs = 0, outputDialogs = 0, menus = 0;
    // Last page passed to the output dialog. −2 is not passed by any call in these tests, so an
    // unchanged value means that dialog did not run.
    int outputPage = -2;
    int editCellTypeSeen = 0, editNumberSeen = 0;

    // The contact type dialog answers with `code` and `number`, after typing `symbol`.
    void contactDialogAnswers(bool select, uint8_t resultCode = 0, int number = 0, const QString &symbol = {})
    {
        // Runs a real TContactTypeChoice::show(), so its reset of VarPlc happens before the answer
        // is written.
        grid.dialogs.contactType = [=, this] {
            ++contactDialogs;
            editCellTypeSeen = VarPlc.PlcEditCellType;
            editNumberSeen = VarPlc.PlcEditNumber;
            TContactTypeChoice choice;
            choice.show();
            if (!symbol.isEmpty())
                VarPlc.PlcContactSymbols[1][1] = symbol; // an edit in the dialog
            // Without select, PlcDialogConfirmed stays as show() left it (false), and the grid
            // treats the call as cancelled.
            if (select) {
                VarPlc.PlcContactCode = resultCode;
                VarPlc.PlcEditNumber = number;
                VarPlc.PlcDialogConfirmed = true;
            }
        };
    }
    void selectionDialogAnswers(bool select, int number, const QString &symbol = {})
    {
        // number is 1-based, so it maps to list position number − 1; select() writes the result
        // the way the real dialog does.
        grid.dialogs.inputSelection = [=, this] {
            ++selectionDialogs;
            TInputSelection selection;
            selection.show();
            selection.setPosition(number - 1);
            if (!symbol.isEmpty())
                selection.setSymbol(symbol);
            if (select)
                selection.select();
        };
    }
    // The coil and function-block dialog stores `code`/`number` into the current output cell.
    void outputDialogAnswers(int kindStored, uint8_t storedCode = 0, int number = 0)
    {
        // Output symbol [2][1] is overwritten on every call, so tests can check that a cancel
        // restores it. Code and number are stored only when kindStored is above 0.
        grid.dialogs.outputBlock = [=, this](int page) {
            ++outputDialogs;
            outputPage = page;
            editCellTypeSeen = VarPlc.PlcEditCellType;
            VarPlc.PlcOutputSymbols[2][1] = QStringLiteral("edited in the dialog");
            if (kindStored > 0) {
                PlcCell &out = VarPlc.cell(grid.row(), OutputCell);
                out[0] = storedCode;
                out[1] = uint8_t(number);
            }
            VarPlc.PlcOutputKindStored = kindStored;
        };
    }
};

} // namespace

TEST_F(PlcEditing, DoubleClickOnAnEmptyContactCellAndCancel)
{
    VarPlc.PlcContactSymbols[1][1] = QStringLiteral("Start");
    // The dialog edits a symbol and then cancels; the grid must put back PlcContactSymbols as they
    // were.
    contactDialogAnswers(false, 0, 0, QStringLiteral("typed, then cancelled"));
    grid.setCurrent(6, 3);
    grid.DoubleClick();
    EXPECT_EQ(contactDialogs, 1);
    // An empty contact cell is handed to the dialog as type 0 with number 0.
    EXPECT_EQ(editCellTypeSeen, 0);
    EXPECT_EQ(editNumberSeen, 0);
    EXPECT_EQ(VarPlc.PlcDialogMode, DialogContactSide);
    EXPECT_EQ(code(6, 3), Empty);
    EXPECT_EQ(VarPlc.PlcContactSymbols[1][1], QStringLiteral("Start"));
    EXPECT_FALSE(VarPlc.PlcModified);
}

TEST_F(PlcEditing, DoubleClickChangesAnInputIntoAClosedTimerContact)
{
    put(2, 1, 0x10, 1);
    VarPlc.PlcContactSymbols[4][3] = QStringLiteral("Delay done");
    contactDialogAnswers(true, 0xA0, 3);
    grid.setCurrent(2, 1);
    grid.DoubleClick();
    EXPECT_EQ(editCellTypeSeen, 0x10);
    EXPECT_EQ(editNumberSeen, 1);
    EXPECT_EQ(code(2, 1), 0xA0);
    EXPECT_EQ(cell(2, 1).number(), 3);
    // Byte 2 is code + number − 1 = 0xA0 (160) + 3 − 1 = 162.
    EXPECT_EQ(cell(2, 1)[2], 162);
    EXPECT_EQ(CellSymbol(cell(2, 1)), QStringLiteral("Delay done"));
    EXPECT_EQ(grid.picture(2, 1), Picture::ContactClosed);
    EXPECT_EQ(grid.column(), 2) << "the cursor moves on";
    EXPECT_TRUE(VarPlc.PlcModified);
    EXPECT_TRUE(VarPlc.PlcLiveRepaintPending);
}

TEST_F(PlcEditing, TheConnectionChoiceDrawsALineAndPropagatesNothing)
{
    put(2, 3, 0x10, 1, QStringLiteral("kept"));
    put(2, 2, 23);
    // The answer code 0x01 is the connection line; its number 1 is what the connection choice
    // selects.
    contactDialogAnswers(true, 0x01, 1);
    grid.setCurrent(2, 3);
    grid.DoubleClick();
    EXPECT_EQ(code(2, 3), 1);
    EXPECT_EQ(cell(2, 3).number(), 0);
    // Byte 2 is 1 + 1 − 1 = 1 from the dialog's number 1, while the number byte reads 0, as for
    // any line.
    EXPECT_EQ(cell(2, 3)[2], 1);
    EXPECT_EQ(code(2, 2), 22) << "the shape on the left joins the new piece";
    EXPECT_EQ(grid.column(), 3) << "a line does not move the cursor";
}

TEST_F(PlcEditing, DoubleClickInTheOutputColumnLoadsTheCellAndJoinsTheShapeOnItsLeft)
{
    put(4, 7, 0x60, 2);
    put(4, 6, 29);
    put(4, 5, 23);
    outputDialogAnswers(4, 0x60, 5);
    grid.setCurrent(4, 7);
    grid.DoubleClick();
    EXPECT_EQ(outputDialogs, 1);
    EXPECT_EQ(editCellTypeSeen, 0x60) << "the dialog loads the counter";
    // A double-click passes page −1, so the dialog loads the cell instead of opening a given page.
    EXPECT_EQ(outputPage, -1);
    EXPECT_EQ(VarPlc.PlcDialogMode, DialogOutputSide);
    // Shape 29 to the left of the element becomes 30, as in the join table.
    EXPECT_EQ(code(4, 6), 30);
    EXPECT_EQ(code(4, 5), 23) << "only cell 6 changes";
    EXPECT_EQ(grid.picture(4, 7), Picture::CounterInactive);
    EXPECT_EQ(VarPlc.PlcOutputSymbols[2][1], QStringLiteral("edited in the dialog"));
}

TEST_F(PlcEditing, ACancelledOutputDialogRestoresTheOutputSymbols)
{
    VarPlc.PlcOutputSymbols[2][1] = QStringLiteral("Timer one");
    put(4, 6, 29);
    outputDialogAnswers(0);
    grid.setCurrent(4, 7);
    grid.DoubleClick();
    EXPECT_EQ(editCellTypeSeen, Empty) << "an empty output cell starts a new element";
    EXPECT_EQ(VarPlc.PlcOutputSymbols[2][1], QStringLiteral("Timer one"));
    EXPECT_EQ(code(4, 6), 29);
    EXPECT_FALSE(VarPlc.PlcModified);

    // Without a dialog installed nothing changes either.
    grid.dialogs.outputBlock = {};
    grid.DoubleClick();
    EXPECT_EQ(code(4, 7), Empty);
}

TEST_F(PlcEditing, FunctionButtonsOpenTheDialogEmptyOnTheirPage)
{
    put(4, 7, 0x20, 3);
    outputDialogAnswers(0);
    grid.setCurrent(4, 7);
    // Button 6 opens page 6 with the cell type set to Empty, even though a timer is in the cell.
    grid.FunctionButton(6);
    EXPECT_EQ(editCellTypeSeen, Empty) << "a timer in the cell is not loaded";
    EXPECT_EQ(outputPage, 6);
    EXPECT_EQ(code(4, 7), 0x20) << "replaced only when the dialog is confirmed";

    // Shift+Right in the output column is the Q button.
    EXPECT_TRUE(grid.KeyDown(GridKey::Right, true));
    EXPECT_EQ(outputPage, 0);
    EXPECT_EQ(outputDialogs, 2);
}

TEST_F(PlcEditing, AFunctionButtonMarkDoesNotOutliveItsDoubleClick)
{
    put(4, 7, 0x20, 3);
    outputDialogAnswers(0);
    int connectionMenus = 0;
    grid.dialogs.connectionMenu = [&] { ++connectionMenus; };
    // The button pressed on the right rail reaches the connection menu instead of the dialog.
    grid.setCurrent(4, 8);
    grid.FunctionButton(2);
    EXPECT_EQ(connectionMenus, 1);
    EXPECT_EQ(outputDialogs, 0);
    // The next double-click in the output column loads the timer, not an empty dialog.
    grid.setCurrent(4, 7);
    // A leftover button mark would show here as an Empty cell type and page 2; instead the cell is
    // loaded with page −1.
    grid.DoubleClick();
    EXPECT_EQ(editCellTypeSeen, 0x20);
    EXPECT_EQ(outputPage, -1);
}

TEST_F(PlcEditing, OtherColumnsPopTheConnectionMenu)
{
    int connectionMenus = 0;
    grid.dialogs.connectionMenu = [&] { ++connectionMenus; };
    contactDialogAnswers(false);
    // The even columns and the right rail hold connections, so a double-click there opens the
    // connection menu, never the contact dialog.
    for (int column : {2, 4, 6, 8}) {
        grid.setCurrent(3, column);
        grid.DoubleClick();
    }
    EXPECT_EQ(connectionMenus, 4);
    EXPECT_EQ(contactDialogs, 0);
}

TEST_F(PlcEditing, ContactMenuItemPlacesTheContact)
{
    put(5, 2, 23);
    VarPlc.PlcContactSymbols[4][2] = QStringLiteral("Heating");
    put(9, 1, 0x20, 2);
    selectionDialogAnswers(true, 2);
    grid.setCurrent(5, 3);
    // The selection dialog answers number 2, so byte 2 becomes 0x20 + 2 − 1 = 33.
    grid.InsertContact(0x20);
    EXPECT_EQ(selectionDialogs, 1);
    EXPECT_EQ(code(5, 3), 32);
    EXPECT_EQ(cell(5, 3).number(), 2);
    EXPECT_EQ(cell(5, 3)[2], 33);
    EXPECT_EQ(code(5, 2), 22) << "the shape on the left is joined first";
    EXPECT_EQ(CellSymbol(cell(5, 3)), QStringLiteral("Heating"));
    EXPECT_EQ(CellSymbol(cell(9, 1)), QStringLiteral("Heating")) << "every T2 contact gets the symbol";
    EXPECT_EQ(grid.picture(5, 3), Picture::ContactOpen);

    grid.setCurrent(6, 1);
    grid.InsertContact(0x90);
    EXPECT_EQ(code(6, 1), 0x90);
    EXPECT_EQ(grid.picture(6, 1), Picture::ContactClosed);
}

TEST_F(PlcEditing, ACancelledInputSelectionKeepsCellAndSymbols)
{
    VarPlc.PlcContactSymbols[3][1] = QStringLiteral("Before");
    // The dialog types a symbol, then leaves without select; the symbol table and the cell must
    // stay unchanged.
    selectionDialogAnswers(false, 1, QStringLiteral("typed"));
    grid.setCurrent(5, 3);
    grid.InsertContact(0x40);
    EXPECT_EQ(code(5, 3), Empty);
    EXPECT_EQ(VarPlc.PlcContactSymbols[3][1], QStringLiteral("Before"));
    EXPECT_FALSE(VarPlc.PlcModified);

    // The output column is never given a contact.
    selectionDialogAnswers(true, 1);
    grid.setCurrent(5, 7);
    grid.InsertContact(0x40);
    EXPECT_EQ(code(5, 7), Empty);
}

// storeCode is written through PlcStoreCode, and byte2 is the expected value of cell byte 2.
struct StoreCase {
    int storeCode;
    int number;
    uint8_t byte2;
};

TEST_F(PlcEditing, StoreContactCellWritesCodeNumberAndData)
{
    // byte2 is the low byte of the code plus number − 1. For example: 0x10 + 3 − 1 = 0x12, 0x40 +
    // 14 = 0x4E, 0x01 + 0 − 1 = 0x00 and 0x10 + 0 − 1 = 0x0F. For 0x110 only 0x10 is kept, so 0x10
    // + 1 − 1 = 0x10.
    const StoreCase cases[] = {
        {0x12 - 2, 3, 0x12}, {0x40, 15, 0x4E}, {0x01, 1, 0x01}, {0x01, 0, 0x00}, {0xF0, 3, 0xF2}, {0x09, 1, 0x09},
        {0x10, 0, 0x0F},     {0x110, 1, 0x10}, // only the low byte of the code is stored
    };
    for (const StoreCase &c : cases) {
        // Filling the cell with 0xEE makes every byte the call does or does not write visible.
        for (int b = 0; b < CellSize; ++b)
            cell(7, 3)[b] = 0xEE;
        VarPlc.PlcStoreCode = c.storeCode;
        VarPlc.PlcEditNumber = c.number;
        grid.StoreContactCell(7, 3);
        EXPECT_EQ(code(7, 3), uint8_t(c.storeCode)) << c.storeCode;
        EXPECT_EQ(cell(7, 3).number(), c.number);
        EXPECT_EQ(cell(7, 3)[2], c.byte2) << c.storeCode << "/" << c.number;
        for (int b = 3; b <= 13; ++b)
            EXPECT_EQ(cell(7, 3)[b], 0);
        EXPECT_EQ(cell(7, 3)[SymbolLengthByte], 0xEE) << "the symbol is left to the caller";
    }
    // Nothing is written outside the contact cells.
    VarPlc.PlcStoreCode = 0x10;
    // Column 7, the rail column 8 and row 81 are all outside the contact cells of rows 1 to 80.
    grid.StoreContactCell(7, 7);
    grid.StoreContactCell(7, 8);
    grid.StoreContactCell(81, 1);
    EXPECT_EQ(code(7, 7), Empty);
}

TEST_F(PlcEditing, DeletingACellFreesOnlyOutputBlocksAndMarksTheProgram)
{
    put(3, 7, 0x20, 2);
    put(3, 3, 0x20, 2);
    put(4, 7, 0x10, 1);
    // RedrawAll runs first; the checks below expect timer 2 to count as used until its output cell
    // is deleted.
    grid.RedrawAll();
    grid.setCurrent(3, 3);
    grid.DeleteCell();
    EXPECT_EQ(code(3, 3), Empty);
    EXPECT_TRUE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Timer, 2)) << "a contact frees nothing";
    EXPECT_TRUE(VarPlc.PlcModified) << "a deletion is a change to save";
    EXPECT_EQ(grid.column(), 4);

    VarPlc.PlcModified = false;
    grid.setCurrent(3, 7);
    grid.DeleteCell();
    EXPECT_EQ(code(3, 7), Empty);
    EXPECT_EQ(cell(3, 7).number(), 0);
    EXPECT_FALSE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Timer, 2));
    EXPECT_EQ(grid.picture(3, 7), Picture::None);
    EXPECT_TRUE(VarPlc.PlcModified);

    // An empty cell of a rung with a coil: nothing changes, the cursor moves on.
    grid.setCurrent(4, 2);
    grid.DeleteCell();
    EXPECT_EQ(code(4, 7), 0x10);
    EXPECT_EQ(grid.row(), 4);
    EXPECT_EQ(grid.column(), 3);

    // The rails hold no cell: nothing is read or written there.
    grid.setCurrent(4, 8);
    grid.DeleteCell();
    EXPECT_EQ(code(4, 7), 0x10);
    EXPECT_EQ(grid.column(), 8);
}

TEST_F(PlcEditing, DeleteOnAnEmptyCellOfARungWithoutOutputDeletesTheRung)
{
    put(5, 1, 0x10, 1);
    put(6, 1, 0x10, 2);
    // Cell (5,3) is empty, but rung 5 holds a contact in column 1 and has no output, so Delete
    // offers to remove the whole rung.
    grid.setCurrent(5, 3);
    // The rung holds a contact: asked, and No keeps it.
    messages.answer(MessageButton::No);
    grid.DeleteCell();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Delete entire rung, continue?")});
    EXPECT_EQ(code(5, 1), 0x10);
    EXPECT_EQ(cell(6, 1).number(), 2);

    messages.answer(MessageButton::Yes);
    grid.DeleteCell();
    EXPECT_EQ(cell(5, 1).number(), 2) << "rung 6 moved up";
    // After the rung is removed, the cursor ends on row 4.
    EXPECT_EQ(grid.row(), 4);

    // An empty rung goes without a question.
    messages.clear();
    grid.setCurrent(10, 2);
    grid.DeleteCell();
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(PlcEditing, Keys)
{
    int connectionMenus = 0;
    grid.dialogs.connectionMenu = [&] { ++connectionMenus; };
    put(3, 1, 0x10, 1);
    grid.setCurrent(3, 1);
    // Delete clears the cell yet returns false, so the key also reaches the default handling.
    EXPECT_FALSE(grid.KeyDown(GridKey::Delete, false)) << "Delete is passed on";
    EXPECT_EQ(code(3, 1), Empty);

    grid.setCurrent(3, 4);
    EXPECT_TRUE(grid.KeyDown(GridKey::Enter, false));
    EXPECT_EQ(connectionMenus, 1);

    // Shift+Up and Shift+Down draw in the connection columns only.
    grid.setCurrent(6, 3);
    EXPECT_FALSE(grid.KeyDown(GridKey::Up, true));
    EXPECT_EQ(code(6, 3), Empty);
    grid.setCurrent(6, 2);
    EXPECT_FALSE(grid.KeyDown(GridKey::Up, false));
    EXPECT_TRUE(grid.KeyDown(GridKey::Down, true));
    EXPECT_EQ(code(6, 2), 29);
    grid.setCurrent(6, 4);
    EXPECT_TRUE(grid.KeyDown(GridKey::Up, true));
    EXPECT_EQ(code(6, 4), 29);

    // Shift+Right draws line code 1 and moves one column right. Shift+Left draws 1 and moves one
    // column left. A plain Left is left unhandled.
    grid.setCurrent(8, 3);
    EXPECT_TRUE(grid.KeyDown(GridKey::Right, true));
    EXPECT_EQ(code(8, 3), 1);
    EXPECT_EQ(grid.column(), 4);
    grid.setCurrent(9, 3);
    EXPECT_TRUE(grid.KeyDown(GridKey::Left, true));
    EXPECT_EQ(code(9, 3), 1);
    EXPECT_EQ(grid.column(), 2);
    EXPECT_FALSE(grid.KeyDown(GridKey::Left, false));

    put(79, 1, 0x10, 1); // rung 79 moves to 80 on the insert: nothing is lost
    grid.setCurrent(2, 5);
    // Insert at row 2 shifts the rungs below it down by one: row 6 moves to 7 and row 79 moves to
    // 80.
    EXPECT_TRUE(grid.KeyDown(GridKey::Insert, false));
    EXPECT_EQ(code(80, 1), 0x10);
    EXPECT_EQ(code(7, 2), 29) << "rung 6 moved down";
    EXPECT_FALSE(grid.KeyDown(GridKey::Other, true));
}

TEST(PlcGridTools, ButtonsByColumn)
{
    struct Case {
        int column;
        bool horizontal, vertical, contacts, functions, outputBlock;
    };
    // Columns 0 and 8 show only the output block. Odd columns 1, 3 and 5 offer horizontal lines
    // and contacts. Even columns 2, 4 and 6 offer horizontal and vertical lines. Column 7 offers
    // the function buttons and the output block.
    const Case cases[] = {
        {0, false, false, false, false, true}, {1, true, false, true, false, false}, {2, true, true, false, false, false},
        {3, true, false, true, false, false},  {4, true, true, false, false, false}, {5, true, false, true, false, false},
        {6, true, true, false, false, false},  {7, false, false, false, true, true}, {8, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        const TPlcTools tools = ToolsForColumn(c.column);
        EXPECT_EQ(tools.horizontal, c.horizontal) << c.column;
        EXPECT_EQ(tools.vertical, c.vertical) << c.column;
        EXPECT_EQ(tools.contacts, c.contacts) << c.column;
        EXPECT_EQ(tools.functions, c.functions) << c.column;
        EXPECT_EQ(tools.outputBlockShown, c.outputBlock) << c.column;
    }
}
