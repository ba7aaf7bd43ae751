// The coil and function-block dialog's frame without widgets: numbers and their preselection,
// the lamps, symbols, and Select with its usage check, release and refusals.

#include "PlcCoreFixture.h"

#include "PlcOutputChoice.h"

using namespace Plc;

namespace {

// Drives TOutputBlockChoice through a TPlcGrid bound to the shared VarPlc, the way a double-click
// on the output cell would, with no widgets involved.
class PlcOutputChoiceTest : public PlcCoreTest {
protected:
    // choice is declared after grid, so grid is built first and the reference passed to choice
    // already refers to a constructed object.
    PlcOutputChoiceTest() : choice(grid) {}

    // Opens the choice on rung `rung` as the grid does for a double-click on its output cell.
    std::optional<OutputKind> open(int rung, bool newElement = false)
    {
        grid.setCurrent(rung, OutputCell);
        const PlcCell &out = VarPlc.cell(rung, OutputCell);
        // The edit cell type is Empty when the cell holds nothing or a new element is wanted;
        // otherwise it is the cell's code. show() uses it to decide which kind, if any, to load.
        VarPlc.PlcEditCellType = out.isEmpty() || newElement ? Empty : out.code();
        return choice.show();
    }
    // Select on `kind` with number `n`, storing a block of the kind with default settings.
    SelectResult selectBlock(OutputKind kind, int n)
    {
        choice.setPage(kind);
        // Positions are zero-based, so number n sits at position n - 1.
        choice.setPosition(kind, n - 1);
        // The lambda stands in for a page's own store step: it writes the element code and number
        // into the cell it is given and reports success.
        return choice.select([kind, n](PlcCell &cell) {
            cell[0] = OutputElementOf(kind).code;
            cell[1] = uint8_t(n);
            return true;
        });
    }
    // Reads the usage table that show() and select() maintain, indexed by block kind and 1-based
    // number.
    static bool used(BlockKind kind, int n) { return BlockUsed(VarPlc.PlcBlockUsage, kind, n); }

    TPlcGrid grid{VarPlc};
    TOutputBlockChoice choice;
};

// Each output kind has its own slot in PlcLastNumber, but slot 5 belongs to no kind, so the kinds
// after it sit one slot later than their index.
TEST_F(PlcOutputChoiceTest, LastNumbersSitInTheirOwnEntries)
{
    const int expected[OutputKindCount] = {0, 1, 2, 3, 4, 6, 7, 8};
    for (int k = 0; k < OutputKindCount; ++k)
        EXPECT_EQ(LastNumberIndex(OutputKind(k)), expected[k]) << k;
}

// show() clamps a remembered coil number into 1..count. A block list starts at its lowest free
// number and keeps the remembered number, clamped, only when every number is used (9 → 4 for
// multiply/divide). show() also writes the chosen number back into PlcLastNumber and resets
// PlcOutputKindStored to 0.
TEST_F(PlcOutputChoiceTest, ShowStartsEachListAtItsLastOrLowestFreeNumber)
{
    // Out-of-range values on purpose: 0 and 99 test the clamps to 1 and to the internal coil
    // count, and 77 sits in the slot no kind uses.
    VarPlc.PlcLastNumber = {0, 99, 5, 5, 5, 77, 5, 3, 9};
    // Set to a nonzero value so that the reset done by show() can be seen.
    VarPlc.PlcOutputKindStored = 4;
    put(1, OutputCell, Output::Timer, 1);
    put(2, OutputCell, Output::Timer, 2);
    put(3, OutputCell, Output::AddSubtract, 1);
    for (int n = 1; n <= 4; ++n)
        put(10 + n, OutputCell, Output::MultiplyDivide, n);
    EXPECT_FALSE(open(20).has_value()) << "an empty cell loads nothing";
    EXPECT_EQ(VarPlc.PlcOutputKindStored, 0);
    EXPECT_EQ(choice.number(OutputKind::OutputCoil), 1) << "below 1 becomes 1";
    EXPECT_EQ(choice.number(OutputKind::InternalCoil), 15) << "above the count becomes the count";
    EXPECT_EQ(choice.number(OutputKind::Timer), 3) << "the lowest free timer";
    EXPECT_EQ(choice.number(OutputKind::Counter), 1);
    EXPECT_EQ(choice.number(OutputKind::AddSubtract), 2) << "from the add/subtract usage only";
    EXPECT_EQ(choice.number(OutputKind::MultiplyDivide), 4) << "all used: the last number stays, clamped";
    EXPECT_EQ(VarPlc.PlcLastNumber[LastNumberIndex(OutputKind::Timer)], 3);
    EXPECT_EQ(VarPlc.PlcLastNumber[5], 77) << "the spare entry is nobody's";
    EXPECT_FALSE(VarPlc.PlcBlockUsage[size_t(BlockKind::MultiplyDivide)][0]);
    EXPECT_TRUE(VarPlc.PlcBlockUsage[size_t(BlockKind::Timer)][0]);
}

// When an internal coil is loaded, show() zeroes byte 2 of its cell and leaves the other bytes
// alone. An output coil's byte 2 stays as it was.
TEST_F(PlcOutputChoiceTest, ShowNamesTheKindToLoadAndClearsAnInternalCoilsByte2)
{
    put(1, OutputCell, 0x90, 7);
    cell(1, OutputCell)[2] = 6;
    cell(1, OutputCell)[3] = 0x55;
    put(2, OutputCell, 0xC0, 10);
    cell(2, OutputCell)[2] = 9;
    put(3, OutputCell, Output::Compare, 2);
    EXPECT_EQ(open(1), OutputKind::InternalCoil);
    EXPECT_EQ(cell(1, OutputCell)[2], 0);
    EXPECT_EQ(cell(1, OutputCell)[3], 0x55) << "only byte 2";
    EXPECT_EQ(open(2), OutputKind::OutputCoil);
    EXPECT_EQ(cell(2, OutputCell)[2], 9) << "an output coil is not touched";
    EXPECT_EQ(open(3), OutputKind::Compare);
    // This is the same compare cell, but a new element is requested, so nothing is loaded.
    EXPECT_FALSE(open(3, true).has_value()) << "a function button asks for a new element";
}

// Up and down stop at the last number and at 1 without wrapping, and each step records the new
// number in PlcLastNumber.
TEST_F(PlcOutputChoiceTest, UpAndDownStopAtTheEnds)
{
    open(1);
    struct Case {
        OutputKind kind;
        int count;
    } cases[] = {{OutputKind::InternalCoil, 15}, {OutputKind::Timer, 8}, {OutputKind::AddSubtract, 4},
                 {OutputKind::MultiplyDivide, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Position count - 2 is number count - 1, one step below the top.
        choice.setPosition(c.kind, c.count - 2);
        choice.up(c.kind);
        EXPECT_EQ(choice.number(c.kind), c.count);
        choice.up(c.kind);
        EXPECT_EQ(choice.number(c.kind), c.count) << "no wrap-around";
        // Position 1 is number 2, so the second down tries to go below 1.
        choice.setPosition(c.kind, 1);
        choice.down(c.kind);
        choice.down(c.kind);
        EXPECT_EQ(choice.number(c.kind), 1);
        EXPECT_EQ(VarPlc.PlcLastNumber[size_t(LastNumberIndex(c.kind))], 1);
    }
    // Position 8 lies past the end of the counter list, so it leaves no selection (-1) rather than
    // clamping.
    choice.setPosition(OutputKind::Counter, 8);
    EXPECT_EQ(choice.position(OutputKind::Counter), -1) << "a position beyond the list selects nothing";
}

// A lamp is lit for each free block number, and coil lamps are never lit. Each blink() toggles the
// all-used lamp of a fully used kind, starting on; a kind with free numbers keeps it off.
TEST_F(PlcOutputChoiceTest, LampsShowFreeNumbersAndTheAllUsedLampBlinks)
{
    for (int n = 1; n <= 8; ++n)
        put(n, OutputCell, Output::Timer, n);
    put(9, OutputCell, Output::Counter, 3);
    open(20);
    for (int n = 1; n <= 8; ++n) {
        EXPECT_FALSE(choice.lampLit(OutputKind::Timer, n)) << n;
        EXPECT_EQ(choice.lampLit(OutputKind::Counter, n), n != 3) << n;
    }
    EXPECT_FALSE(choice.lampLit(OutputKind::InternalCoil, 1)) << "coils are never lit";
    choice.blink();
    EXPECT_TRUE(choice.allUsedLampOn(BlockKind::Timer));
    EXPECT_FALSE(choice.allUsedLampOn(BlockKind::Counter));
    choice.blink();
    EXPECT_FALSE(choice.allUsedLampOn(BlockKind::Timer));
    choice.blink();
    EXPECT_TRUE(choice.allUsedLampOn(BlockKind::Timer));

    // Every timer number is refused on an empty cell.
    for (int n = 1; n <= 8; ++n) {
        // With every timer placed on other rungs, each timer number is refused on the empty rung
        // 20, and the cell stays empty.
        const SelectResult result = selectBlock(OutputKind::Timer, n);
        EXPECT_EQ(result.outcome, SelectOutcome::Refused) << n;
        EXPECT_EQ(result.message, QStringLiteral("TIMER is already in use, please select another TIMER"));
    }
    EXPECT_TRUE(cell(20, OutputCell).isEmpty());
}

// For each block kind, a number placed on another rung is refused with that kind's message. The
// refusal leaves the edited cell, the usage table, the stored kind and the other cell's symbol
// unchanged, although PlcEditNumber already holds the attempted number.
TEST_F(PlcOutputChoiceTest, ANumberInUseElsewhereIsRefusedWithItsKindsText)
{
    const struct Case {
        OutputKind kind;
        const char *text;
    } cases[] = {
        {OutputKind::Timer, "TIMER is already in use, please select another TIMER"},
        {OutputKind::Counter, "Counter is already in use, please select another Counter"},
        {OutputKind::Compare, "Analog Comparator is already in use, please select another Comparator"},
        {OutputKind::Operation,
         "Operation function is already in use, please select another Operation function"},
        {OutputKind::AddSubtract,
         "Add/Subtract function is already in use, please select another Add/Subtract function"},
        {OutputKind::MultiplyDivide,
         "Multiply/Divide function is already in use, please select another Multiply/Divide function"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Resets all shared state, so each kind starts from an empty ladder.
        VarPlc = {};
        put(1, OutputCell, OutputElementOf(c.kind).code, 2);
        put(5, OutputCell, Output::Timer, 4);
        const PlcCell before = cell(5, OutputCell);
        const auto usage = VarPlc.PlcBlockUsage;
        // Opened as a new element, so rung 5's timer 4 is the block being replaced, not one being
        // reselected.
        open(5, true);
        // On a successful select, a symbol typed for number 2 would be copied into matching cells;
        // here it must not reach rung 1.
        VarPlc.PlcOutputSymbols[OutputElementOf(c.kind).symbolRow][2] = QStringLiteral("typed");
        const SelectResult result = selectBlock(c.kind, 2);
        EXPECT_EQ(result.outcome, SelectOutcome::Refused);
        EXPECT_EQ(result.message, QLatin1String(c.text));
        EXPECT_EQ(cell(5, OutputCell), before);
        EXPECT_EQ(VarPlc.PlcBlockUsage, usage) << "timer 4 of the edited cell is kept";
        EXPECT_EQ(VarPlc.PlcOutputKindStored, 0);
        EXPECT_EQ(VarPlc.PlcEditNumber, 2);
        EXPECT_TRUE(CellSymbol(cell(1, OutputCell)).isEmpty()) << "no symbol was propagated";
    }
}

// Reselecting the cell's own block is stored, not refused. Moving a block releases its old number.
// Replacing another kind releases that kind in its own usage array. A coil placed over a block
// releases the block without marking any coil number. PlcOutputKindStored reads 3 after the timer
// and 1 after the output coil.
TEST_F(PlcOutputChoiceTest, ReselectingMovingAndReplacingBlocks)
{
    put(2, OutputCell, Output::Timer, 3);
    // The cell's own block under its own number.
    EXPECT_EQ(open(2), OutputKind::Timer);
    EXPECT_EQ(selectBlock(OutputKind::Timer, 3).outcome, SelectOutcome::Stored);
    EXPECT_TRUE(used(BlockKind::Timer, 3));
    EXPECT_EQ(VarPlc.PlcOutputKindStored, 3);
    EXPECT_EQ(VarPlc.PlcEditNumber, 3);

    // Moved to a free number: the old one is released.
    open(2);
    EXPECT_EQ(selectBlock(OutputKind::Timer, 5).outcome, SelectOutcome::Stored);
    EXPECT_FALSE(used(BlockKind::Timer, 3));
    EXPECT_TRUE(used(BlockKind::Timer, 5));
    EXPECT_EQ(cell(2, OutputCell).number(), 5);

    // Into another kind: the timer goes, the add/subtract block comes.
    put(3, OutputCell, Output::AddSubtract, 2);
    // newElement makes rung 3's add/subtract block the one being replaced.
    open(3, true);
    EXPECT_EQ(selectBlock(OutputKind::Timer, 1).outcome, SelectOutcome::Stored);
    EXPECT_FALSE(used(BlockKind::AddSubtract, 2)) << "released in its own array";
    EXPECT_TRUE(used(BlockKind::Timer, 1));
    // Timer 5 on rung 2 is not affected by the replacement on rung 3.
    EXPECT_TRUE(used(BlockKind::Timer, 5));

    // A coil over a block releases the block; coils are never marked.
    put(4, OutputCell, Output::Counter, 2);
    open(4, true);
    choice.setPage(OutputKind::OutputCoil);
    choice.setPosition(OutputKind::OutputCoil, 0);
    // Stores Q1 in normal mode; the raw cell number checked below is what StoreOutputCoil writes
    // for it, not the coil number itself.
    const SelectResult coil = choice.select([](PlcCell &c) { return StoreOutputCoil({1, CoilMode::Normal}, c); });
    EXPECT_EQ(coil.outcome, SelectOutcome::Stored);
    EXPECT_FALSE(used(BlockKind::Counter, 2));
    EXPECT_EQ(cell(4, OutputCell).code(), 0x00);
    EXPECT_EQ(cell(4, OutputCell).number(), 9);
    EXPECT_EQ(VarPlc.PlcOutputKindStored, 1);
}

// When the page's store step returns false, select() returns Incomplete with no message. The step
// wrote only to a copy, so the ladder cell, its block usage and the stored kind stay as they were.
TEST_F(PlcOutputChoiceTest, NothingChangesWhenThePageCannotBeStored)
{
    put(2, OutputCell, Output::Counter, 2);
    const PlcCell before = cell(2, OutputCell);
    open(2);
    choice.setPage(OutputKind::Counter);
    const SelectResult result = choice.select([](PlcCell &c) {
        c[0] = 0x33; // written to the copy only
        return false;
    });
    EXPECT_EQ(result.outcome, SelectOutcome::Incomplete);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(cell(2, OutputCell), before);
    EXPECT_TRUE(used(BlockKind::Counter, 2)) << "not released";
    EXPECT_EQ(VarPlc.PlcOutputKindStored, 0);

    // A block page without a number waits quietly; the output coil page says it cannot.
    choice.setPosition(OutputKind::Counter, -1);
    EXPECT_EQ(choice.select([](PlcCell &) { return true; }).outcome, SelectOutcome::Incomplete);
    choice.setPage(OutputKind::OutputCoil);
    choice.setPosition(OutputKind::OutputCoil, -1);
    // Without a number, the output coil page is refused with an error message, and the cell is
    // still unchanged.
    const SelectResult coil = choice.select([](PlcCell &) { return true; });
    EXPECT_EQ(coil.outcome, SelectOutcome::Refused);
    EXPECT_EQ(coil.message, QStringLiteral("ERROR #1 Coil transfer"));
    EXPECT_EQ(cell(2, OutputCell), before);
}

// setSymbol writes the symbol table at once, cut to 25 characters. The cells showing the symbol
// change only on a successful select(), and then every cell with that coil number gets it in any
// mode: rung 1 holds Q2 in another mode and takes it, while rung 2 does not.
TEST_F(PlcOutputChoiceTest, SymbolsGoIntoTheTableAtOnceAndIntoTheCellsOnSelect)
{
    put(1, OutputCell, 0x40, 10, QStringLiteral("old"));
    put(2, OutputCell, 0x10, 7);
    open(3);
    choice.setPage(OutputKind::OutputCoil);
    // Position 1 is Q2, whose symbol is in column 2 of the Q row.
    choice.setPosition(OutputKind::OutputCoil, 1);
    choice.setSymbol(OutputKind::OutputCoil, QStringLiteral("Fan relay with a name far too long"));
    EXPECT_EQ(VarPlc.PlcOutputSymbols[OutputRowQ][2], QStringLiteral("Fan relay with a name far")) << "25 characters";
    EXPECT_EQ(choice.symbol(OutputKind::OutputCoil), VarPlc.PlcOutputSymbols[OutputRowQ][2]);
    EXPECT_EQ(CellSymbol(cell(1, OutputCell)), QStringLiteral("old")) << "cells follow on Select only";
    choice.select([](PlcCell &c) { return StoreOutputCoil({2, CoilMode::Pulse}, c); });
    EXPECT_EQ(CellSymbol(cell(3, OutputCell)), QStringLiteral("Fan relay with a name far"));
    EXPECT_EQ(CellSymbol(cell(1, OutputCell)), QStringLiteral("Fan relay with a name far")) << "Q2 in any mode";
    EXPECT_TRUE(CellSymbol(cell(2, OutputCell)).isEmpty());

    // Without a number there is no entry to edit.
    choice.setPosition(OutputKind::InternalCoil, -1);
    choice.setSymbol(OutputKind::InternalCoil, QStringLiteral("lost"));
    EXPECT_TRUE(choice.symbol(OutputKind::InternalCoil).isEmpty());
    for (const QString &entry : VarPlc.PlcOutputSymbols[OutputRowM])
        EXPECT_TRUE(entry.isEmpty());

    // After cancel(), no stored kind is reported, even though a select succeeded above.
    choice.cancel();
    EXPECT_EQ(VarPlc.PlcOutputKindStored, 0);
}

// NumberListItems gives a single dash for an empty list and "1".."count" otherwise.
// KeptListPosition keeps a position that still fits, clamps one past the end to the last entry (11
// with 6 numbers → 5), and maps no selection to the last entry (-1 with 7 → 6).
TEST_F(PlcOutputChoiceTest, NumberListsAndKeyFilters)
{
    EXPECT_EQ(NumberListItems(0), QStringList{QStringLiteral("-")});
    EXPECT_EQ(NumberListItems(3), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(KeptListPosition(11, 6), 5) << "M12 switched to an input keeps the last number";
    EXPECT_EQ(KeptListPosition(2, 8), 2);
    EXPECT_EQ(KeptListPosition(-1, 7), 6);
    EXPECT_EQ(KeptListPosition(4, 1), 0);

    // Digits accepts 0-9 and backspace. Decimal additionally accepts only the current decimal
    // separator, so comma, minus, letters and other symbols are refused.
    struct Case {
        QChar key;
        bool digits, decimal;
    } cases[] = {{u'0', true, true}, {u'9', true, true}, {u'\b', true, true}, {u'.', false, true},
                 {u',', false, false}, {u'-', false, false}, {u'a', false, false}, {QChar(0x263A), false, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(KeyAccepted(KeyFilter::Digits, c.key), c.digits) << int(c.key.unicode());
        EXPECT_EQ(KeyAccepted(KeyFilter::Decimal, c.key), c.decimal) << int(c.key.unicode());
    }
    // With a comma decimal separator, Decimal swaps which of ',' and '.' it accepts.
    ApplyNumberFormat(QLatin1Char(','), QLatin1Char('.'), LocalShortDateFormat, LocalShortTimeFormat);
    EXPECT_TRUE(KeyAccepted(KeyFilter::Decimal, u','));
    EXPECT_FALSE(KeyAccepted(KeyFilter::Decimal, u'.'));
}

} // namespace
