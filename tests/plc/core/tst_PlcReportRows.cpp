// The function list of the PLC report: one row per coil and block the output column uses,
// described from its first cell as the block pages would show it.

#include "PlcCoreFixture.h"

#include "PlcBlocks.h"
#include "PlcReportRows.h"

using namespace Plc;

namespace {

// Adds helpers that build output cells the way the block dialogs store them, so the describe
// functions read real stored bytes and not hand-written ones.
class PlcReportRowsTest : public PlcCoreTest {
protected:
    template <typename Settings>
    static PlcCell Stored(bool (*store)(const Settings &, PlcCell &), const Settings &settings, const char *symbol = "")
    {
        // The cell starts empty, so anything the describe function prints must come from what
        // store wrote into it.
        PlcCell cell = Cell(Empty, 0);
        // A store that refuses the settings fails here, and the case then checks an empty cell.
        EXPECT_TRUE(store(settings, cell));
        // The symbol is set after store runs, so a store that resets the cell cannot drop it.
        SetCellSymbol(cell, QString::fromLatin1(symbol));
        return cell;
    }
    // The entry constants below are read the way the expected texts show them: entry 1 gives "I,
    // Input NO", 11 gives "T, Timer NC" and 10 gives "M, Internal Coil NC".
    static ContactSetting ContactOf(int entry, int number) { return {entry, number}; }
    static constexpr int InputNO = 1, TimerNC = 11, InternalNC = 10;
};

// One case per description kind and mode. Each row pairs a cell with the describe function its
// page uses and the exact text expected, so a change in wording or number format shows up as a
// failed case named by its label.
TEST_F(PlcReportRowsTest, EachKindAndModeIsDescribedAsItsPageShowsIt)
{
    TimerSettings resetTimer;
    resetTimer.number = 1;
    resetTimer.mode = 2;
    // With a base of tenths the preset 123 is shown as "12.3 sec." in the expected text.
    resetTimer.onBase = TimeBase::Tenths;
    resetTimer.onPreset = ValueSetting::preset(123);
    resetTimer.reset = ContactOf(InternalNC, 12);
    TimerSettings flash;
    flash.number = 2;
    // Stored mode 7 is described as "Flash timer mode 3", so the text's mode number is not always
    // the stored one.
    flash.mode = 7;
    flash.onBase = TimeBase::Seconds;
    flash.onPreset = ValueSetting::preset(5);
    flash.offBase = TimeBase::Minutes;
    flash.offPreset = ValueSetting::operand(ValueSource::Signal, 4);
    TimerSettings fromTimer;
    fromTimer.number = 3;
    fromTimer.mode = 1;
    fromTimer.onPreset = ValueSetting::operand(ValueSource::Timer, 6, true);
    TimerSettings minutes;
    minutes.number = 4;
    minutes.mode = 3;
    minutes.onBase = TimeBase::Minutes;
    // In minutes the preset 1500 is printed with a thousands separator, as "1,500 Min.".
    minutes.onPreset = ValueSetting::preset(1500);

    CounterSettings plainCounter;
    // Mode 2 yields the sentence that the count is not stored on power down, and mode 4 the one
    // that it is; unset direction and reset contacts read "Not Used #-".
    plainCounter.mode = 2;
    plainCounter.preset = ValueSetting::preset(100);
    CounterSettings linkedCounter;
    linkedCounter.mode = 4;
    linkedCounter.preset = ValueSetting::operand(ValueSource::AddSubtract, 2);
    linkedCounter.direction = ContactOf(InputNO, 3);
    linkedCounter.reset = ContactOf(TimerNC, 8);

    CompareSettings lower;
    lower.mode = 1;
    lower.compared = ValueSetting::operand(ValueSource::Signal, 3);
    // Limits carry two decimals: the preset 1250 reads "12.50", 100 reads "1.00" and 65000 reads
    // "650.00".
    lower.lower = ValueSetting::preset(1250);
    CompareSettings both;
    both.mode = 3;
    both.compared = ValueSetting::operand(ValueSource::Counter, 5);
    both.upper = ValueSetting::operand(ValueSource::Timer, 3);
    both.lower = ValueSetting::preset(100);
    CompareSettings upper;
    upper.mode = 2;
    upper.compared = ValueSetting::operand(ValueSource::MultiplyDivide, 2);
    upper.upper = ValueSetting::preset(65000);

    OperationSettings operation;
    // Ramps carry one decimal and the reference two: 100 gives "10.0 sec.", 25 gives "2.5 sec."
    // and 5000 gives "50.00 Hz.".
    operation.accel = 100;
    operation.decel = 25;
    operation.ref1 = 5000;
    operation.ref2Source = FrequencySource::AI2;
    operation.direction = ContactOf(InternalNC, 12);
    OperationSettings selected = operation;
    // Clearing the direction drops "Dir:" from the text, while the frequency selection contact
    // adds "F-Sel:". The keypad source replaces the Hz value with "V5: Keypad".
    selected.direction = {};
    selected.frequencySelect = ContactOf(InputNO, 2);
    selected.ref1Source = FrequencySource::Keypad;

    ArithmeticSettings add;
    add.values = {ValueSetting::preset(1000), ValueSetting::operand(ValueSource::Counter, 3),
                  ValueSetting::operand(ValueSource::Signal, 5)};
    // Error coil 15 appears as "Error Coil: M - Coil #15". The multiply case sets none, and its
    // text ends after value 3.
    add.errorCoil = 15;
    ArithmeticSettings multiply;
    multiply.values = {ValueSetting::preset(10), ValueSetting::preset(20), ValueSetting::preset(30)};

    const struct {
        const char *what;
        PlcCell cell;
        QString (*describe)(const PlcCell &);
        QString text;
    } cases[] = {
        {"Q normal", Cell(0x00, 9), DescribeQCoil, "Normal Operation"},
        {"Q set", Cell(0x40, 9), DescribeQCoil, "Set Operation"},
        {"Q reset", Cell(0x80, 10), DescribeQCoil, "Reset Operation"},
        {"Q pulse", Cell(0xC0, 10), DescribeQCoil, "Pulse Operation"},
        {"M normal", Cell(0x10, 3), DescribeMCoil, "Internal Coil"},
        {"M set", Cell(0x50, 3), DescribeMCoil, "Set Operation"},
        {"M reset", Cell(0x90, 4), DescribeMCoil, "Reset Operation"},
        {"M pulse", Cell(0xD0, 15), DescribeMCoil, "Pulse Operation"},
        {"timer with reset contact", Stored(StoreTimer, resetTimer), DescribeTimerBlock,
         "On-delay timer mode 2, On: 12.3 sec., Reset: M, Internal Coil NC #12"},
        {"flash timer, off time from a signal", Stored(StoreTimer, flash), DescribeTimerBlock,
         "Flash timer mode 3, On: 5 sec., Off: Signal Value #4"},
        {"timer from another timer", Stored(StoreTimer, fromTimer), DescribeTimerBlock,
         "On-delay timer mode 1, On: Timer Value #6"},
        {"timer in minutes", Stored(StoreTimer, minutes), DescribeTimerBlock,
         "Off-delay timer mode 3, On: 1,500 Min."},
        {"counter with a constant", Stored(StoreCounter, plainCounter), DescribeCounterBlock,
         "Stops when max. count is reached and is not stored on power down.\rPreset: 100, Dir: Not Used #-, "
         "Reset: Not Used #-"},
        {"counter with operands", Stored(StoreCounter, linkedCounter), DescribeCounterBlock,
         "Stops when max. count is reached and is stored on power down.\rPreset: Add/Subtract Value #2, "
         "Dir: I, Input NO #3, Reset: T, Timer NC #8"},
        {"counter of mode 6", Cell(0x60, 1, {0, 0x06, 0, 0, 0, 7}), DescribeCounterBlock,
         "Preset: 7, Dir: Not Used #-, Reset: Not Used #-"},
        {"compare, lower limit", Stored(StoreCompare, lower), DescribeCompareBlock,
         "Current value <= Lower limit.\rSignal Value #3, L-Limit: 12.50"},
        {"compare, both limits", Stored(StoreCompare, both), DescribeCompareBlock,
         "Lower limit <= Current value <= Upper limit.\rCounter Value #5, U-Limit: Timer Value #3, L-Limit: 1.00"},
        {"compare, upper limit", Stored(StoreCompare, upper), DescribeCompareBlock,
         "Current value >= Upper limit.\rMultiply/Divide Value #2, U-Limit: 650.00"},
        {"operation with direction", Stored(StoreOperation, operation), DescribeOperationBlock,
         "Acc: 10.0 sec., Decel: 2.5 sec., FREQ 1: 50.00 Hz.\rFREQ 2: V4: AI2 Input, Dir: M, Internal Coil NC #12"},
        {"operation with frequency selection", Stored(StoreOperation, selected), DescribeOperationBlock,
         "Acc: 10.0 sec., Decel: 2.5 sec., FREQ 1: V5: Keypad\rFREQ 2: V4: AI2 Input, F-Sel: I, Input NO #2"},
        {"add/subtract", Stored(StoreAddSubtract, add), DescribeAddSubtractBlock,
         "Value 1: 1,000, Value 2: Counter Value #3, Value 3: Signal Value #5, Error Coil: M - Coil #15"},
        {"multiply/divide", Stored(StoreMultiplyDivide, multiply), DescribeMultDivBlock,
         "Value 1: 10, Value 2: 20, Value 3: 30"},
    };
    // SCOPED_TRACE labels any failing comparison with the case's description.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.describe(c.cell), c.text);
    }
}

// Rows are sorted by kind (Q, M, T, AS, MD) and then by number, not by rung. M15 on rung 7 follows
// M2 on rung 8.
TEST_F(PlcReportRowsTest, OneRowPerElementInKindAndNumberOrder)
{
    PlcLadderCells ladder = EmptyLadder();
    TimerSettings timer;
    timer.number = 3;
    timer.mode = 1;
    timer.onPreset = ValueSetting::preset(20);
    // T3 is used twice. Only one row is built, and it takes the settings and symbol of rung 3, the
    // lower rung, as rows[3] checks below (preset 20 reads "2.0 sec.", not 9.9).
    At(ladder, 3, 7) = Stored(StoreTimer, timer, "First timer");
    timer.onPreset = ValueSetting::preset(99);
    At(ladder, 12, 7) = Stored(StoreTimer, timer, "Second use");
    At(ladder, 5, 7) = Cell(0x40, 9, {}, "Lamp");      // Q1 as a set coil
    At(ladder, 6, 7) = Cell(0x00, 11, {}, "Third");    // Q3: no output of the drive
    // Code 0xD0 with number 15 gives the row "M15 I-Coil".
    At(ladder, 7, 7) = Cell(0xD0, 15);
    At(ladder, 8, 7) = Cell(0x10, 2);
    At(ladder, 9, 7) = Cell(0xB0, 4);
    At(ladder, 10, 3) = Cell(0x20, 5);                 // a timer contact is no block
    // A block on the last rung, 80, is still listed as "AS1 Add/Subtract".
    At(ladder, 80, 7) = Cell(0x70, 1);

    const QList<PlcReportRow> rows = BuildFunctionList(ladder);
    QStringList functions;
    for (const PlcReportRow &row : rows)
        functions << row.function;
    EXPECT_EQ(functions, (QStringList{"Q1 Coil", "M2 I-Coil", "M15 I-Coil", "T3 Timer", "AS1 Add/Subtract",
                                      "MD4 Mult/Divide"}));
    // The Q row carries the page's mode text and the cell's symbol.
    EXPECT_EQ(rows[0], (PlcReportRow{"Q1 Coil", "Set Operation", "Lamp"}));
    EXPECT_EQ(rows[3].settings, QStringLiteral("On-delay timer mode 1, On: 2.0 sec."));
    EXPECT_EQ(rows[3].symbol, QStringLiteral("First timer"));
}

TEST_F(PlcReportRowsTest, EmptyAndFullPrograms)
{
    // A ladder with no cells yields no rows at all.
    EXPECT_TRUE(BuildFunctionList(EmptyLadder()).isEmpty());

    // Every number of every kind: the most rows the list can have.
    PlcLadderCells ladder = EmptyLadder();
    // Each element gets its own rung, starting at rung 1; the 57 elements take rungs 1 to 57.
    int rung = 1;
    // Pairs of cell code and how many numbers the kind has. The counts 2+15+8+8+8+8+4+4 add up to
    // 57, which the check below requires to equal PlcReportRowLimit.
    const std::pair<uint8_t, int> kinds[] = {{0x00, 2}, {0x10, 15}, {0x20, 8}, {0x60, 8},
                                             {0xA0, 8}, {0x30, 8},  {0x70, 4}, {0xB0, 4}};
    for (const auto &[code, count] : kinds) {
        for (int n = 1; n <= count; ++n)
            At(ladder, rung++, 7) = Cell(code, uint8_t(code == 0x00 ? n + 8 : n));
    }
    const QList<PlcReportRow> rows = BuildFunctionList(ladder);
    EXPECT_EQ(rows.size(), PlcReportRowLimit);
    // The last row is the highest number of the last kind in the sort order.
    EXPECT_EQ(rows.last().function, QStringLiteral("MD4 Mult/Divide"));
}

TEST_F(PlcReportRowsTest, SymbolGroupsCoverTheContactTable)
{
    int entries = 0;
    for (const PlcReportSymbolGroup &group : PlcReportSymbolGroups) {
        // Each group must hold at least one entry and no more than SymbolEntries.
        EXPECT_GE(group.count, 1);
        EXPECT_LE(group.count, SymbolEntries);
        entries += group.count;
    }
    // The groups together must cover exactly 56 contact entries.
    EXPECT_EQ(entries, 6 + 8 + 8 + 15 + 8 + 2 + 8 + 1);
    EXPECT_EQ(FirstRungOfLadderPage(1), 1);
    // The last ladder page must start at rung 71.
    EXPECT_EQ(FirstRungOfLadderPage(PlcLadderPageCount), 71);
}

} // namespace
