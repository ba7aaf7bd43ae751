// The two contact dialogs' choices: codes and numbers for every kind, the number kept when
// the type changes, and the symbol edits.

#include "PlcContacts.h"
#include "PlcCoreFixture.h"

using namespace Plc;

using PlcContactChoice = PlcCoreTest;

// Exercises the two contact dialogs through the shared VarPlc state. TContactTypeChoice loads the
// cell being edited from PlcEditCellType and PlcEditNumber in show(). The test then changes logic,
// type and position, and select() writes PlcContactCode, PlcEditNumber and PlcDialogConfirmed
// back. TInputSelection instead opens from PlcStoreCode, with the type already fixed. Symbols live
// in PlcContactSymbols, indexed by type row and 1-based number, and symbol edits write that table
// at once. Each test sets VarPlc before calling show(), because show() is what loads the dialog
// from it.
TEST_F(PlcContactChoice, AnEmptyCellStartsAtAnOpenInput)
{
    TContactTypeChoice choice;
    VarPlc.PlcEditCellType = 0;
    VarPlc.PlcEditNumber = 0;
    // Stale values are set on purpose: show() on an empty cell must clear both the stored output
    // kind and the confirmation flag.
    VarPlc.PlcOutputKindStored = 3;
    VarPlc.PlcDialogConfirmed = true;
    choice.show();
    EXPECT_FALSE(VarPlc.PlcDialogConfirmed);
    EXPECT_EQ(VarPlc.PlcOutputKindStored, 0);
    EXPECT_EQ(choice.logic(), TContactTypeChoice::NormallyOpen);
    EXPECT_EQ(choice.type(), 1);
    EXPECT_FALSE(choice.noneEnabled());
    // Input, type 1, offers six numbers, so the list holds entries for numbers 1 to 6.
    EXPECT_EQ(choice.numbers(), NumberItems(6));
    EXPECT_EQ(choice.position(), 0);
    EXPECT_EQ(choice.counter(), 1) << "the display shows the list position";
}

TEST_F(PlcContactChoice, ALoadedClosedTimerContact)
{
    VarPlc.PlcContactSymbols[4][5] = QStringLiteral("Timer five");
    // 0xA0 is the closed code of type 4 in the table of the next test, and number 5 should land on
    // list position 4.
    VarPlc.PlcEditCellType = 0xA0;
    VarPlc.PlcEditNumber = 5;
    TContactTypeChoice choice;
    choice.show();
    EXPECT_EQ(choice.logic(), TContactTypeChoice::NormallyClosed);
    EXPECT_EQ(choice.type(), 4);
    EXPECT_EQ(choice.numbers(), NumberItems(8));
    EXPECT_EQ(choice.position(), 4);
    EXPECT_EQ(choice.counter(), 5);
    // The symbol comes from PlcContactSymbols[type][number], here [4][5].
    EXPECT_EQ(choice.symbol(), QStringLiteral("Timer five"));
    choice.select();
    EXPECT_EQ(VarPlc.PlcContactCode, 0xA0);
    EXPECT_EQ(VarPlc.PlcEditNumber, 5);
    EXPECT_TRUE(VarPlc.PlcDialogConfirmed);
}

TEST_F(PlcContactChoice, CodesForEveryKindOpenAndClosed)
{
    struct Case {
        int type;
        uint8_t open, closed;
        int count;
    };
    // For types 1 to 7 the closed code is the open code plus 0x80, for example 0x20 gives 0xA0.
    // Type 8 has its own pair and a single number. count is both the list length and the highest
    // number, so position count − 1 selects the last number.
    const Case cases[] = {{1, 0x10, 0x90, 6}, {2, 0x70, 0xF0, 3}, {3, 0x40, 0xC0, 15}, {4, 0x20, 0xA0, 8},
                          {5, 0x30, 0xB0, 8}, {6, 0x60, 0xE0, 8}, {7, 0x50, 0xD0, 8}, {8, 0x09, 0x0A, 1}};
    TContactTypeChoice choice;
    for (const Case &c : cases) {
        for (auto logic : {TContactTypeChoice::NormallyOpen, TContactTypeChoice::NormallyClosed}) {
            choice.setLogic(logic);
            choice.setType(c.type);
            choice.setPosition(c.count - 1);
            choice.select();
            EXPECT_EQ(VarPlc.PlcContactCode, logic == TContactTypeChoice::NormallyOpen ? c.open : c.closed)
                << c.type;
            EXPECT_EQ(VarPlc.PlcEditNumber, c.count) << c.type;
            EXPECT_EQ(choice.numbers().size(), c.count) << c.type;

            // And loaded back from such a cell, the dialog shows the same choice.
            VarPlc.PlcEditCellType = VarPlc.PlcContactCode;
            // A fresh dialog reads only VarPlc, so this checks that the stored code maps back to
            // the same type, logic and position.
            TContactTypeChoice loaded;
            loaded.show();
            EXPECT_EQ(loaded.type(), c.type);
            EXPECT_EQ(loaded.logic(), logic);
            EXPECT_EQ(loaded.position(), c.count - 1);
        }
    }
}

TEST_F(PlcContactChoice, SwitchingTheTypeKeepsTheNumberWhereItExists)
{
    struct Case {
        int fromType, fromNumber, toType, toNumber;
    };
    // The position is kept only if the new type's list is long enough; otherwise it falls back to
    // position 0, number 1. M9 → Operation: position 8 is past Operation's eight entries (0–7), so
    // the number becomes 1.
    const Case cases[] = {
        {3, 12, 1, 1}, // M12 -> Input: falls back to 1
        {4, 5, 5, 5},  // T5 -> Counter: stays 5
        {3, 8, 7, 8},  // M8 -> Operation: stays 8
        {3, 9, 7, 1},  // M9 -> Operation: falls back to 1
        {1, 6, 8, 1},  // I6 -> D: only 1
        {2, 3, 3, 3},  // Q3 -> M3
        {7, 8, 2, 1},  // F8 -> Q: falls back
    };
    for (const Case &c : cases) {
        TContactTypeChoice choice;
        choice.setLogic(TContactTypeChoice::NormallyOpen);
        choice.setType(c.fromType);
        choice.setPosition(c.fromNumber - 1);
        choice.setType(c.toType);
        EXPECT_EQ(choice.position() + 1, c.toNumber) << c.fromType << "/" << c.fromNumber << " -> " << c.toType;
        EXPECT_EQ(choice.counter(), c.toNumber);
    }
}

TEST_F(PlcContactChoice, ConnectionReturnsALineWithNumber1)
{
    TContactTypeChoice choice;
    // Connection forces TypeNone and a single NA entry, and it disables both the number list and
    // the symbol field.
    choice.setLogic(TContactTypeChoice::Connection);
    EXPECT_EQ(choice.type(), TContactTypeChoice::TypeNone);
    EXPECT_EQ(choice.numbers(), QStringList{QStringLiteral("NA")});
    EXPECT_FALSE(choice.numbersEnabled());
    EXPECT_FALSE(choice.symbolEnabled());
    EXPECT_TRUE(choice.symbol().isEmpty());
    choice.setType(2); // types are disabled with a connection
    EXPECT_EQ(choice.type(), TContactTypeChoice::TypeNone);
    choice.setSymbol(QStringLiteral("ignored"));
    // select() ignores both the refused type and the symbol. It writes code 0x01 with number 1.
    choice.select();
    EXPECT_EQ(VarPlc.PlcContactCode, 0x01);
    EXPECT_EQ(VarPlc.PlcEditNumber, 1);

    // A loaded line opens in the connection state.
    VarPlc.PlcEditCellType = 1;
    choice.show();
    EXPECT_EQ(choice.logic(), TContactTypeChoice::Connection);
    // Back to a contact: Input, the number list again.
    choice.setLogic(TContactTypeChoice::NormallyClosed);
    EXPECT_EQ(choice.type(), 1);
    EXPECT_EQ(choice.numbers().size(), 6);
    EXPECT_FALSE(choice.noneEnabled());
    choice.setType(TContactTypeChoice::TypeNone);
    EXPECT_EQ(choice.type(), 1) << "None is only offered with a connection";
}

TEST_F(PlcContactChoice, UpDownAndANumberTheTypeDoesNotOffer)
{
    TContactTypeChoice choice;
    choice.setType(8); // D: one number
    // With one number, up() cannot go past number 1.
    choice.up();
    EXPECT_EQ(choice.counter(), 1);
    choice.setType(3);
    choice.up();
    choice.up();
    EXPECT_EQ(choice.position(), 2);
    choice.down();
    EXPECT_EQ(choice.counter(), 2);
    choice.setPosition(0);
    // At position 0, down() stays at number 1.
    choice.down();
    EXPECT_EQ(choice.counter(), 1);

    VarPlc.PlcEditCellType = 0x10;
    VarPlc.PlcEditNumber = 9; // an input number the dialogs never offer
    choice.show();
    // A number outside the list leaves no selection (position −1) and no symbol, and select() then
    // writes number 0.
    EXPECT_EQ(choice.position(), -1);
    EXPECT_TRUE(choice.symbol().isEmpty());
    choice.select();
    EXPECT_EQ(VarPlc.PlcEditNumber, 0);
}

TEST_F(PlcContactChoice, TheNumberOfTheLastUseCarriesOverWhenItFitsTheInputList)
{
    TContactTypeChoice choice;
    // Position 4 from the timer choice survives a show() on an empty cell because Input has six
    // numbers. Position 10 does not fit in that list and resets to 0.
    choice.setType(4);
    choice.setPosition(4);
    VarPlc.PlcEditCellType = 0;
    choice.show();
    EXPECT_EQ(choice.position(), 4);
    choice.setType(3);
    choice.setPosition(10);
    choice.show();
    EXPECT_EQ(choice.position(), 0);
}

TEST_F(PlcContactChoice, SymbolEditsGoIntoTheTableAtOnce)
{
    TContactTypeChoice choice;
    choice.setType(3);
    choice.setPosition(6);
    // The text is 26 characters and the table keeps only the first 25. Position 6 is number 7, so
    // the edit goes to row 3, column 7.
    choice.setSymbol(QStringLiteral("Motor running and at speed"));
    EXPECT_EQ(VarPlc.PlcContactSymbols[3][7], QStringLiteral("Motor running and at spee"));
    EXPECT_EQ(choice.symbol(), QStringLiteral("Motor running and at spee"));
    // Cancelling does not undo the symbol edit, and the stored output kind stays 0.
    choice.cancel();
    EXPECT_EQ(VarPlc.PlcOutputKindStored, 0);
}

// row is the PlcContactSymbols type row for code. count is both the list length and the highest
// number.
struct SelectionCase {
    uint8_t code;
    const char *text;
    bool closed;
    int count;
    int row;
};

TEST_F(PlcContactChoice, InputSelectionForEveryMenuCode)
{
    const SelectionCase cases[] = {
        {0x10, "Digital Input", false, 6, 1},         {0x90, "Digital Input", true, 6, 1},
        {0x70, "Output Coil Contact", false, 3, 2},   {0xF0, "Output Coil Contact", true, 3, 2},
        {0x40, "Internal Coil Contact", false, 15, 3}, {0xC0, "Internal Coil Contact", true, 15, 3},
        {0x20, "Timer Contact", false, 8, 4},         {0xA0, "Timer Contact", true, 8, 4},
        {0x30, "Counter Contact", false, 8, 5},       {0xB0, "Counter Contact", true, 8, 5},
        {0x60, "Compare Analog Contact", false, 8, 6}, {0xE0, "Compare Analog Contact", true, 8, 6},
        {0x50, "Operation Contact", false, 8, 7},     {0xD0, "Operation Contact", true, 8, 7},
    };
    TInputSelection selection;
    for (const SelectionCase &c : cases) {
        VarPlc.PlcStoreCode = c.code;
        VarPlc.PlcContactSymbols[c.row][1] = QStringLiteral("first of %1").arg(c.row);
        // A position left over from the previous case; show() must reset it to 0 every time.
        selection.setPosition(5);
        selection.show();
        EXPECT_EQ(selection.typeText(), QString::fromLatin1(c.text));
        EXPECT_EQ(selection.closed(), c.closed);
        EXPECT_EQ(selection.numbers(), NumberItems(c.count));
        EXPECT_EQ(selection.position(), 0) << "every opening starts at number 1";
        EXPECT_EQ(selection.symbol(), QStringLiteral("first of %1").arg(c.row));
        selection.setPosition(c.count - 1);
        // The edit lands at [row][count], because position count − 1 is number count.
        selection.setSymbol(QStringLiteral("last"));
        EXPECT_EQ(VarPlc.PlcContactSymbols[c.row][c.count], QStringLiteral("last"));
        selection.select();
        EXPECT_EQ(VarPlc.PlcEditNumber, c.count);
        EXPECT_TRUE(VarPlc.PlcDialogConfirmed);
    }
}
