/*
 * Exercises the load and store functions for every function-block kind (timer, counter, analog
 * compare, operation, add/subtract, multiply/divide) and for output and internal coils against
 * exact cell bytes. Most tests store a settings struct into a cell, compare a byte range as spaced
 * upper-case hex, then load the cell back and expect equal settings with no messages. Other tests
 * feed hand-built cells to the loaders to check their messages, fallbacks and refusals, and
 * confirm that a refused store leaves every byte as it was. The last test covers ScanBlockUsage,
 * BlockNumberRefused and UpdateBlockAvailability, which together decide whether a block number may
 * be chosen.
 */
#include "PlcCoreFixture.h"

#include "PlcBlocks.h"

#include <QByteArray>

using namespace Plc;

namespace {

// Both helpers are static and use no fixture state, so any test can call them on any cell.
class PlcBlocksTest : public PlcCoreTest {
protected:
    // Data bytes 2..13 of a cell as hex ("62 00 ...").
    static QByteArray DataHex(const PlcCell &cell, int first = 0, int last = DataLast)
    {
        // Indices go straight into cell[], so 0 and 1 give the code and number bytes (the "20 02
        // 62 00" timer case reads them) and data bytes begin at 2; with first greater than last
        // the loop never runs and the result is empty.
        QByteArray bytes;
        for (int i = first; i <= last; ++i)
            bytes.append(char(cell[i]));
        // toHex(' ') puts one space between bytes and toUpper matches the expected literals, so
        // 0x62 followed by 0x00 becomes "62 00".
        return bytes.toHex(' ').toUpper();
    }
    // A cell that held other data before: every data byte 0xEE, a symbol kept.
    static PlcCell StaleCell()
    {
        // Twelve 0xEE bytes fill data bytes 2..13, so a byte a store leaves alone still reads EE
        // and a byte it clears reads 00, and the symbol shows whether the store kept it.
        return Cell(0x20, 7, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}, "KEEP");
    }
};

// --- Timer ----------------------------------------------------------------------------------

TEST_F(PlcBlocksTest, TimerBytes)
{
    // Byte 2 of this case comes out 0x62: the low nibble is mode 2, ON base code 2 (seconds) sits
    // at 0x20 and OFF base code 1 (tenths) at 0x40, matching the mode 1, all-tenths result 0x01 +
    // 0x10 + 0x40 checked in TimerLoadMessagesAndDefaults.
    TimerSettings base;
    base.number = 2;
    base.mode = 2;
    base.onBase = TimeBase::Seconds;
    base.offBase = TimeBase::Tenths;

    // Worked values in the cases below: 123 is 0x007B and 1500 is 0x05DC in bytes 4..5; an ON
    // operand adds 0x08 to byte 2 (0x59 = 0x51 + 0x08) and puts its selector in byte 5, where
    // signal 4 is 0x34 and timer 6 OFF is 0x15 (kind 1, number 6 - 1).
    struct Case {
        const char *what;
        TimerSettings settings;
        int first, last;
        const char *hex;
    } cases[] = {
        {"mode 2, ON 1 s, OFF 0.1 s, constants", base, 0, 3, "20 02 62 00"},
        {"ON preset 12.3 s in tenths", [] { TimerSettings s; s.onPreset = ValueSetting::preset(123); return s; }(), 4, 5,
         "00 7B"},
        {"ON preset 1500 s", [] { TimerSettings s; s.onBase = TimeBase::Seconds; s.onPreset = ValueSetting::preset(1500); return s; }(),
         4, 5, "05 DC"},
        {"ON preset from signal 4", [] { TimerSettings s; s.number = 3; s.onPreset = ValueSetting::operand(ValueSource::Signal, 4); return s; }(),
         2, 5, "59 00 00 34"},
        {"ON preset timer 6 OFF phase", [] { TimerSettings s; s.onPreset = ValueSetting::operand(ValueSource::Timer, 6, true); return s; }(),
         5, 5, "15"},
        {"reset M NC 12 in mode 2", [] { TimerSettings s; s.mode = 2; s.reset = {10, 12}; return s; }(), 3, 3, "CB"},
        {"reset contact in mode 1 stores 0", [] { TimerSettings s; s.mode = 1; s.reset = {10, 12}; return s; }(), 3, 3, "00"},
        {"current values", [] { TimerSettings s; s.onCurrent = 0x1234; s.offCurrent = 0xABCD; return s; }(), 8, 11,
         "12 34 AB CD"},
    };
    // Each case starts from an empty cell with number 0, so the number byte written is always the
    // one in the settings.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlcCell cell = Cell(Empty, 0);
        ASSERT_TRUE(StoreTimer(c.settings, cell));
        EXPECT_EQ(DataHex(cell, c.first, c.last), QByteArray(c.hex));
        const Loaded<TimerSettings> loaded = LoadTimer(cell);
        EXPECT_TRUE(loaded.ok);
        EXPECT_TRUE(loaded.messages.isEmpty());
        // Modes without a reset contact write 0 to byte 3 (the "stores 0" case), so the loaded
        // reset is empty and the expectation is cleared to match.
        TimerSettings expected = c.settings;
        if (!TimerModeHasResetContact(expected.mode))
            expected.reset = {};
        EXPECT_EQ(loaded.settings, expected);
    }
}

// Byte 12 is shared: each timer number owns one bit that flags its OFF preset as an operand, timer
// 5's being 0x10, so a store may only set or clear that bit and must keep the other bits of 0xA3.
TEST_F(PlcBlocksTest, TimerOffOperandTouchesOnlyItsOwnBitOfByte12)
{
    PlcCell cell = Cell(0x20, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA3 /* byte 12 */, 0x55});
    TimerSettings s;
    s.number = 5;
    s.mode = 7;
    s.offPreset = ValueSetting::operand(ValueSource::Counter, 3);
    ASSERT_TRUE(StoreTimer(s, cell));
    EXPECT_EQ(cell[12], 0xA3 | 0x10);
    // Counter 3 as an operand is 0x22, high nibble 2 for the counter kind and low nibble number
    // minus 1, written to the low byte of the OFF preset in bytes 6..7.
    EXPECT_EQ(cell[7], 0x22);
    EXPECT_EQ(cell[6], 0x00);
    EXPECT_EQ(cell[13], 0x00);   // no field: zeroed
    EXPECT_TRUE(LoadTimer(cell).settings.offPreset.isOperand());

    // Switching back to a constant must clear timer 5's bit again and write 40 as 0x0028.
    s.offPreset = ValueSetting::preset(40);
    ASSERT_TRUE(StoreTimer(s, cell));
    EXPECT_EQ(cell[12], 0xA3);
    EXPECT_EQ(DataHex(cell, 6, 7), QByteArray("00 28"));
}

// Loading tolerates a zero mode with a warning but rejects a cell whose code is another block
// kind.
TEST_F(PlcBlocksTest, TimerLoadMessagesAndDefaults)
{
    // Mode bits 0: a message, mode 1, and loading goes on.
    const Loaded<TimerSettings> modeZero = LoadTimer(Cell(0x20, 4, {0x20, 0, 0, 9}));
    // ok stays true because the message is only a warning: the mode falls back to 1 while byte 2's
    // 0x20 still yields an ON base of seconds and byte 5 the preset 9.
    EXPECT_TRUE(modeZero.ok);
    EXPECT_EQ(modeZero.messages, QStringList{QStringLiteral("Incorrect function block defined: ERROR 002 #T1")});
    EXPECT_EQ(modeZero.settings.mode, 1);
    EXPECT_EQ(modeZero.settings.onBase, TimeBase::Seconds);
    EXPECT_EQ(modeZero.settings.onPreset.constant, 9);

    // Time base code 0 loads as 0.1 s and is stored back as code 1.
    PlcCell codeZero = Cell(0x20, 1, {0x01});
    // Byte 2 0x01 holds base code 0 for both phases, which loads as tenths; storing writes code 1
    // into each base field, 0x10 for ON and 0x40 for OFF, beside mode 1.
    const Loaded<TimerSettings> tenths = LoadTimer(codeZero);
    EXPECT_EQ(tenths.settings.onBase, TimeBase::Tenths);
    EXPECT_EQ(tenths.settings.offBase, TimeBase::Tenths);
    ASSERT_TRUE(StoreTimer(tenths.settings, codeZero));
    EXPECT_EQ(codeZero[2], 0x01 + 0x10 + 0x40);

    // 0x60 is the code the counter cases write, so LoadTimer reports ERROR 001 and ok is false.
    const PlcCell counter = Cell(0x60, 1, {0, 2});
    const Loaded<TimerSettings> wrong = LoadTimer(counter);
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.messages, QStringList{QStringLiteral("Incorrect function block defined: ERROR 001 #T")});
}

TEST_F(PlcBlocksTest, TimerStoreClearsStaleBytesAndKeepsOtherTimersBits)
{
    PlcCell cell = StaleCell();
    TimerSettings s;
    s.number = 1;
    s.mode = 1;
    s.onPreset = ValueSetting::operand(ValueSource::Signal, 2);
    ASSERT_TRUE(StoreTimer(s, cell));
    // Expected: 0x59 for mode 1 with tenths bases and an operand ON preset, reset byte 0 for mode
    // 1, 0x0032 for signal 2, bytes 6..11 and 13 cleared, and byte 12 left at EE, since it holds
    // other timers' bits and bit 0x01 of 0xEE is already 0.
    EXPECT_EQ(DataHex(cell, 2, 13), QByteArray("59 00 00 32 00 00 00 00 00 00 EE 00"));
    EXPECT_EQ(CellSymbol(cell), QStringLiteral("KEEP"));
}

TEST_F(PlcBlocksTest, TimerLimitsAndSelectionsOnStore)
{
    TimerSettings s;
    s.onPreset = ValueSetting::preset(20000);
    PlcCell cell = Cell(Empty, 0);
    ASSERT_TRUE(StoreTimer(s, cell));
    // 20000 is above the largest timer preset, so 9999 (0x270F) is written instead of the store
    // failing.
    EXPECT_EQ(DataHex(cell, 4, 5), QByteArray("27 0F"));

    // A visible choice without a selection refuses; the cell stays as it was.
    TimerSettings noNumber = s;
    // Counter number 0 names no counter, so this visible ON operand has no selection.
    noNumber.onPreset = ValueSetting::operand(ValueSource::Counter, 0);
    const PlcCell before = cell;
    // IsStorable and StoreTimer must agree, and a refused store must not write any byte.
    EXPECT_FALSE(IsStorable(noNumber));
    EXPECT_FALSE(StoreTimer(noNumber, cell));
    EXPECT_EQ(cell, before);

    // The OFF row is hidden outside mode 7: an unselectable OFF source there is stored as a
    // constant 0 instead of blocking Select.
    TimerSettings hiddenOff;
    hiddenOff.mode = 3;
    // 0x6F is an operand byte the selector cannot map to a selectable source.
    hiddenOff.offPreset = DecodeOperandSelector(0x6F);
    ASSERT_TRUE(StoreTimer(hiddenOff, cell));
    // Mode 3 hides the OFF row, so a constant 0 lands in bytes 6..7 and the operand flag bit 0x01
    // of byte 12 stays clear.
    EXPECT_EQ(DataHex(cell, 6, 7), QByteArray("00 00"));
    EXPECT_EQ(cell[12] & 0x01, 0);
    hiddenOff.mode = 7;
    // In mode 7 the OFF row is shown, so the same unmappable source now makes the settings
    // unstorable.
    EXPECT_FALSE(IsStorable(hiddenOff));
}

// --- Counter --------------------------------------------------------------------------------

TEST_F(PlcBlocksTest, CounterBytes)
{
    // Counter layout from these cases: byte 3 is the mode plus 0x08 when the preset is an operand,
    // bytes 4 and 5 the direction and reset contacts, bytes 6..7 the preset (150 = 0x0096, AS 2 =
    // 0x41) and bytes 8..9 the current count (321 = 0x0141).
    struct Case {
        const char *what;
        CounterSettings settings;
        int first, last;
        const char *hex;
    } cases[] = {
        {"counter 4, mode 2, preset 150",
         [] { CounterSettings s; s.number = 4; s.mode = 2; s.preset = ValueSetting::preset(150); return s; }(), 0, 7,
         "60 04 00 02 00 00 00 96"},
        {"preset 9999", [] { CounterSettings s; s.preset = ValueSetting::preset(9999); return s; }(), 6, 7, "27 0F"},
        {"preset from AS 2",
         [] { CounterSettings s; s.mode = 3; s.preset = ValueSetting::operand(ValueSource::AddSubtract, 2); return s; }(), 3, 7,
         "0B 00 00 00 41"},
        {"preset from signal 6",
         [] { CounterSettings s; s.preset = ValueSetting::operand(ValueSource::Signal, 6); return s; }(), 7, 7, "36"},
        {"direction I NO 3, reset T NC 8",
         [] { CounterSettings s; s.direction = {1, 3}; s.reset = {11, 8}; return s; }(), 4, 5, "12 A7"},
        {"current count", [] { CounterSettings s; s.current = 321; return s; }(), 8, 9, "01 41"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The stale cell proves bytes 10..13, which no counter field uses, are cleared to 00.
        PlcCell cell = StaleCell();
        ASSERT_TRUE(StoreCounter(c.settings, cell));
        EXPECT_EQ(DataHex(cell, c.first, c.last), QByteArray(c.hex));
        EXPECT_EQ(DataHex(cell, 10, 13), QByteArray("00 00 00 00"));
        const Loaded<CounterSettings> loaded = LoadCounter(cell);
        EXPECT_TRUE(loaded.ok);
        EXPECT_TRUE(loaded.messages.isEmpty());
        // Unlike timers, no field is dropped on load, so the stored settings come back whole.
        EXPECT_EQ(loaded.settings, c.settings);
    }
}

TEST_F(PlcBlocksTest, CounterModesThatNameNoEntry)
{
    // Mode 0 warns and falls back to mode 1, as for timers.
    const Loaded<CounterSettings> modeZero = LoadCounter(Cell(0x60, 2, {0, 0}));
    EXPECT_EQ(modeZero.messages, QStringList{QStringLiteral("Incorrect function block defined: ERROR 002 #C1")});
    EXPECT_EQ(modeZero.settings.mode, 1);
    EXPECT_EQ(CounterModeDescription(3),
              QStringLiteral("Counter automatically clears when max. count is reached and is stored on power down."));

    // Mode bytes 5..7 load silently as mode 0, a value with no list entry; storing mode 0 is
    // refused and the cell keeps its bytes.
    for (uint8_t mode = 5; mode <= 7; ++mode) {
        SCOPED_TRACE(mode);
        PlcCell cell = Cell(0x60, 2, {0, mode});
        const Loaded<CounterSettings> loaded = LoadCounter(cell);
        EXPECT_TRUE(loaded.messages.isEmpty());
        EXPECT_EQ(loaded.settings.mode, 0);
        // Select stores nothing until a mode is chosen.
        const PlcCell before = cell;
        EXPECT_FALSE(StoreCounter(loaded.settings, cell));
        EXPECT_EQ(cell, before);
    }
    // A timer code loaded as a counter gives ERROR 001 with the counter letter C.
    EXPECT_EQ(LoadCounter(Cell(0x20, 1, {1})).messages,
              QStringList{QStringLiteral("Incorrect function block defined: ERROR 001 #C")});
}

// --- Analog compare -------------------------------------------------------------------------

TEST_F(PlcBlocksTest, CompareBytes)
{
    CompareSettings example;
    example.number = 1;
    example.mode = 1;
    example.compared = ValueSetting::operand(ValueSource::Signal, 3);
    example.upper = ValueSetting::preset(1);
    example.lower = ValueSetting::preset(1250);

    // Compare layout: byte 2 is the mode plus 0x10 when the upper limit is an operand and 0x08
    // when the lower is, byte 3 the compared operand, bytes 4..5 the upper and 6..7 the lower
    // limit (1250 = 0x04E2, 65000 = 0xFDE8). Signal 3 keeps its number (0x33), while counter 5
    // (0x24), timer 1 OFF (0x10) and MD 2 (0x51) store number minus 1.
    struct Case {
        const char *what;
        CompareSettings settings;
        int first, last;
        const char *hex;
    } cases[] = {
        {"block 1, mode 1, signal 3, lower 12.5", example, 0, 7, "A0 01 01 33 00 01 04 E2"},
        {"compared counter 5", [] { CompareSettings s; s.compared = ValueSetting::operand(ValueSource::Counter, 5); return s; }(), 3, 3, "24"},
        {"compared timer 1 OFF", [] { CompareSettings s; s.compared = ValueSetting::operand(ValueSource::Timer, 1, true); return s; }(), 3, 3, "10"},
        {"compared MD 2", [] { CompareSettings s; s.compared = ValueSetting::operand(ValueSource::MultiplyDivide, 2); return s; }(), 3, 3, "51"},
        {"upper from timer 3 ON", [] { CompareSettings s; s.mode = 2; s.upper = ValueSetting::operand(ValueSource::Timer, 3); return s; }(),
         2, 5, "12 00 00 02"},
        {"lower from signal 7, mode 3",
         [] { CompareSettings s; s.mode = 3; s.upper = ValueSetting::preset(65000); s.lower = ValueSetting::operand(ValueSource::Signal, 7); return s; }(),
         2, 7, "0B 00 FD E8 00 37"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlcCell cell = StaleCell();
        ASSERT_TRUE(StoreCompare(c.settings, cell));
        EXPECT_EQ(DataHex(cell, c.first, c.last), QByteArray(c.hex));
        // Bytes 8..13 carry no compare field and are cleared from the stale EE.
        EXPECT_EQ(DataHex(cell, 8, 13), QByteArray("00 00 00 00 00 00"));
        const Loaded<CompareSettings> loaded = LoadCompare(cell);
        EXPECT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.settings, c.settings);
    }
}

TEST_F(PlcBlocksTest, CompareLimitsAndModes)
{
    CompareSettings s;
    s.mode = 3;
    s.upper = ValueSetting::preset(0);       // below 0.01
    s.lower = ValueSetting::preset(65000);   // above 649.99
    PlcCell cell = Cell(Empty, 0);
    ASSERT_TRUE(StoreCompare(s, cell));
    // Upper 0 is raised to 1 and lower 65000 lowered to 64999 (0xFDE7), while CompareBytes and the
    // round trip keep upper 65000 and lower 0, so only these two bounds are enforced.
    EXPECT_EQ(DataHex(cell, 4, 7), QByteArray("00 01 FD E7"));

    // Mode bytes 0, 4 and 7 name no mode: they load as 0 without a message, and settings in mode 0
    // cannot be stored.
    for (uint8_t mode : {0, 4, 7}) {
        SCOPED_TRACE(mode);
        const Loaded<CompareSettings> loaded = LoadCompare(Cell(0xA0, 3, {mode, 0x20}));
        EXPECT_TRUE(loaded.messages.isEmpty());
        EXPECT_EQ(loaded.settings.mode, 0);
        EXPECT_FALSE(IsStorable(loaded.settings));
    }
    // A timer code loaded as a compare gives the letter G.
    EXPECT_EQ(LoadCompare(Cell(0x20, 1, {1})).messages,
              QStringList{QStringLiteral("Incorrect function block defined: ERROR 001 #G")});
    // A compared value of kind 6..15 has no entry to store.
    EXPECT_EQ(LoadCompare(Cell(0xA0, 1, {1, 0x63})).settings.compared.source, ValueSource::Unknown);
}

// --- Operation ------------------------------------------------------------------------------

TEST_F(PlcBlocksTest, OperationBytes)
{
    // Operation layout from these cases: byte 3 takes 2 for reference 1 from AI2, byte 4 the
    // frequency selection contact, byte 5 the direction, bytes 6..7 and 8..9 the ramps (100 =
    // 0x0064), and bytes 10..11 and 12..13 the references (5000 = 0x1388), where a non-preset
    // source writes 0x0034 for AI2 or 0x0035 for the keypad instead of a value.
    struct Case {
        const char *what;
        OperationSettings settings;
        int first, last;
        const char *hex;
    } cases[] = {
        {"frequency 50.00 Hz, ramps 10.0 s",
         [] { OperationSettings s; s.ref1 = 5000; s.accel = 100; s.decel = 100; return s; }(), 6, 11,
         "00 64 00 64 13 88"},
        {"reference 1 from AI2, reference 2 preset 60.00",
         [] { OperationSettings s; s.ref1Source = FrequencySource::AI2; s.ref2 = 6000; return s; }(), 3, 3, "02"},
        {"reference bytes", [] { OperationSettings s; s.ref1Source = FrequencySource::AI2; s.ref2 = 6000; return s; }(), 10, 13,
         "00 34 17 70"},
        {"reference 2 from the keypad", [] { OperationSettings s; s.ref2Source = FrequencySource::Keypad; return s; }(), 12, 13,
         "00 35"},
        {"direction M NC 12", [] { OperationSettings s; s.direction = {10, 12}; return s; }(), 5, 5, "CB"},
        // The frequency selection stores code + number - 1 for every contact kind.
        {"selection G NO 3", [] { OperationSettings s; s.frequencySelect = {6, 3}; return s; }(), 4, 4, "62"},
        {"selection F NC 1", [] { OperationSettings s; s.frequencySelect = {14, 1}; return s; }(), 4, 4, "D0"},
        {"selection F NC 8", [] { OperationSettings s; s.frequencySelect = {14, 8}; return s; }(), 4, 4, "D7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlcCell cell = StaleCell();
        ASSERT_TRUE(StoreOperation(c.settings, cell));
        EXPECT_EQ(DataHex(cell, c.first, c.last), QByteArray(c.hex));
        EXPECT_EQ(cell[2], 0);   // no field of this kind
        const Loaded<OperationSettings> loaded = LoadOperation(cell);
        EXPECT_TRUE(loaded.ok);
        EXPECT_TRUE(loaded.messages.isEmpty());
        // Loading must turn the 0x34 and 0x35 markers back into AI2 and Keypad for the settings to
        // compare equal.
        EXPECT_EQ(loaded.settings, c.settings);
    }
}

TEST_F(PlcBlocksTest, OperationLoadMessagesAndLimits)
{
    // Byte 3 of 0x02 with 0x0036 in reference 1's bytes loads as AI1 without a message.
    const Loaded<OperationSettings> other = LoadOperation(Cell(0x30, 1, {0, 0x02, 0, 0, 0, 1, 0, 1, 0, 0x36}));
    EXPECT_TRUE(other.messages.isEmpty());
    EXPECT_EQ(other.settings.ref1Source, FrequencySource::AI1);

    // Byte 3 of 0x03 with 0x0045 and 0x0021 in the two reference fields gives one "Invalid
    // selection" per reference and an Unknown source, which then blocks storing.
    const Loaded<OperationSettings> invalid = LoadOperation(Cell(0x30, 1, {0, 0x03, 0, 0, 0, 1, 0, 1, 0, 0x45, 0, 0x21}));
    EXPECT_EQ(invalid.messages, (QStringList{QStringLiteral("Invalid selection"), QStringLiteral("Invalid selection")}));
    EXPECT_EQ(invalid.settings.ref1Source, FrequencySource::Unknown);
    EXPECT_FALSE(IsStorable(invalid.settings));

    // 0x70, the add/subtract code, is not an operation block.
    EXPECT_EQ(LoadOperation(Cell(0x70, 1)).messages,
              QStringList{QStringLiteral("Incorrect function block defined: ERROR 001 #F")});

    // A new block stored without touching its ramp fields gets the fields' minimum.
    OperationSettings zero;
    zero.accel = 0;
    zero.decel = 0;
    zero.ref1 = 45000;
    PlcCell cell = Cell(Empty, 0);
    ASSERT_TRUE(StoreOperation(zero, cell));
    // Zero ramps are raised to 1 (0x0001) while 45000 (0x9C40) is written unchanged; in the next
    // check 0x6A is 8 above 0x62, the byte of G NO 3, and loads with number 0, outside the list.
    EXPECT_EQ(DataHex(cell, 6, 11), QByteArray("00 01 00 01 9C 40"));

    // A byte written with the old extra 8 names no number of the list.
    EXPECT_EQ(LoadOperation(Cell(0x30, 1, {0, 0, 0x6A})).settings.frequencySelect, (ContactSetting{6, 0}));
}

// --- Add/subtract and multiply/divide -------------------------------------------------------

TEST_F(PlcBlocksTest, ArithmeticBytes)
{
    ArithmeticSettings example;
    example.values = {ValueSetting::preset(1000), ValueSetting::operand(ValueSource::Counter, 3),
                      ValueSetting::operand(ValueSource::Signal, 5)};
    ArithmeticSettings constants;
    constants.number = 4;
    constants.values = {ValueSetting::preset(10), ValueSetting::preset(20), ValueSetting::preset(30)};

    // Arithmetic layout: byte 2 is the error coil (M15 = 0x10 + 15 - 1 = 0x1E, none = 00), byte 3
    // one operand flag per value (0x01, 0x02, 0x04 for values 1..3, so 0x06 in the first case),
    // and the values in bytes 4..5, 6..7 and 8..9 (1000 = 0x03E8).
    struct Case {
        const char *what;
        bool multiply;
        ArithmeticSettings settings;
        int first, last;
        const char *hex;
    } cases[] = {
        {"constant, counter 3, signal 5", false, example, 2, 9, "00 06 03 E8 00 22 00 35"},
        {"timer 8 OFF", false,
         [] { ArithmeticSettings s; s.values[0] = ValueSetting::operand(ValueSource::Timer, 8, true); return s; }(), 5, 5, "17"},
        {"timer 8 ON", true,
         [] { ArithmeticSettings s; s.values[0] = ValueSetting::operand(ValueSource::Timer, 8); return s; }(), 5, 5, "07"},
        {"error coil M15", false, [] { ArithmeticSettings s; s.errorCoil = 15; return s; }(), 2, 2, "1E"},
        {"error coil not used", true, ArithmeticSettings{}, 2, 2, "00"},
        {"multiply/divide constants", true, constants, 0, 9, "B0 04 00 00 00 0A 00 14 00 1E"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlcCell cell = StaleCell();
        // Both kinds share ArithmeticSettings and the same byte layout; only the code byte
        // differs.
        ASSERT_TRUE(c.multiply ? StoreMultiplyDivide(c.settings, cell) : StoreAddSubtract(c.settings, cell));
        // 0xB0 is written for multiply/divide and 0x70 for add/subtract.
        EXPECT_EQ(cell[0], c.multiply ? 0xB0 : 0x70);
        EXPECT_EQ(DataHex(cell, c.first, c.last), QByteArray(c.hex));
        // Bytes 10..13 carry no field and are cleared from EE.
        EXPECT_EQ(DataHex(cell, 10, 13), QByteArray("00 00 00 00"));
        const Loaded<ArithmeticSettings> loaded = c.multiply ? LoadMultiplyDivide(cell) : LoadAddSubtract(cell);
        EXPECT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.settings, c.settings);
    }
}

TEST_F(PlcBlocksTest, ArithmeticLoads)
{
    // Flag 0x01 with 0x04 in byte 5 loads value 1 as timer 5 ON, kind 0 and number 4 + 1.
    const ArithmeticSettings timer5 = LoadAddSubtract(Cell(0x70, 1, {0, 0x01, 0, 0x04})).settings;
    EXPECT_EQ(timer5.values[0], ValueSetting::operand(ValueSource::Timer, 5));
    // Flag 0x04 with 0x21 in byte 9 loads value 3 as counter 2.
    const ArithmeticSettings counter2 = LoadMultiplyDivide(Cell(0xB0, 2, {0, 0x04, 0, 0, 0, 0, 0, 0x21})).settings;
    EXPECT_EQ(counter2.values[2], ValueSetting::operand(ValueSource::Counter, 2));
    // High nibble 6 maps to no source here, as in the compare test.
    EXPECT_EQ(LoadAddSubtract(Cell(0x70, 1, {0, 0x01, 0, 0x62})).settings.values[0].source, ValueSource::Unknown);
    // Lower bits 15 of a coil byte select the first coil.
    EXPECT_EQ(LoadAddSubtract(Cell(0x70, 1, {0x1F})).settings.errorCoil, 1);
    // 0x23 lacks the 0x10 bit that 0x1E and 0x1F carry, so it loads as no error coil.
    EXPECT_EQ(LoadAddSubtract(Cell(0x70, 1, {0x23})).settings.errorCoil, 0);

    // The page takes the number before it checks the kind.
    const Loaded<ArithmeticSettings> wrong = LoadMultiplyDivide(Cell(0x70, 3));
    // ok is false, yet the settings still carry the cell's number 3.
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.settings.number, 3);
    EXPECT_EQ(wrong.messages, QStringList{QStringLiteral("Incorrect function block defined: ERROR 001 #MD")});
    EXPECT_EQ(LoadAddSubtract(Cell(0xB0, 1)).messages,
              QStringList{QStringLiteral("Incorrect function block defined: ERROR 001 #AS")});
    // The multiply/divide result text uses U+00F7, the division sign.
    EXPECT_EQ(ArithmeticResultText(BlockKind::MultiplyDivide), QStringLiteral("Value 1 x Value 2 \u00F7 Value 3"));
}

// --- Coils ----------------------------------------------------------------------------------

TEST_F(PlcBlocksTest, CoilsWriteCodeNumberAndByte2Only)
{
    // Coil code bytes: the high nibble gives the mode (0x0 normal, 0x4 set, 0x8 reset, 0xC pulse)
    // and the low nibble 0x0 output or 0x1 internal; outputs write Q + 8 as the number and 0 to
    // byte 2, internal coils write the number and number minus 1 to byte 2.
    struct Case {
        const char *what;
        bool output;
        int number;
        CoilMode mode;
        const char *hex;   // bytes 0..3
    } cases[] = {
        {"Q1 normal", true, 1, CoilMode::Normal, "00 09 00 EE"},
        {"Q2 set", true, 2, CoilMode::Set, "40 0A 00 EE"},
        {"Q2 reset", true, 2, CoilMode::Reset, "80 0A 00 EE"},
        {"Q1 pulse", true, 1, CoilMode::Pulse, "C0 09 00 EE"},
        {"M7 normal", false, 7, CoilMode::Normal, "10 07 06 EE"},
        {"M15 set", false, 15, CoilMode::Set, "50 0F 0E EE"},
        {"M1 reset", false, 1, CoilMode::Reset, "90 01 00 EE"},
        {"M3 pulse", false, 3, CoilMode::Pulse, "D0 03 02 EE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlcCell cell = StaleCell();
        if (c.output) {
            ASSERT_TRUE(StoreOutputCoil({c.number, c.mode}, cell));
            EXPECT_EQ(LoadOutputCoil(cell).settings, (OutputCoilSettings{c.number, c.mode}));
        } else {
            ASSERT_TRUE(StoreInternalCoil({c.number, c.mode}, cell));
            EXPECT_EQ(LoadInternalCoil(cell).settings, (InternalCoilSettings{c.number, c.mode}));
        }
        EXPECT_EQ(DataHex(cell, 0, 3), QByteArray(c.hex));
        // Every byte from 3 on stays EE, so a coil store touches only bytes 0..2.
        EXPECT_EQ(DataHex(cell, 3, 13), QByteArray("EE EE EE EE EE EE EE EE EE EE EE"));
    }
}

TEST_F(PlcBlocksTest, OutputCoilNumbers)
{
    // Numbers 1 and 2 load as Q1 and Q2 and go back as 9 and 10.
    for (uint8_t number : {1, 2, 9, 10}) {
        SCOPED_TRACE(number);
        PlcCell cell = Cell(0x80, number);
        const Loaded<OutputCoilSettings> loaded = LoadOutputCoil(cell);
        // Stored numbers 9 and 10 load as 1 and 2 and numbers 1 and 2 load unchanged; every store
        // then writes 9 or 10.
        EXPECT_EQ(loaded.settings.output, number > 8 ? number - 8 : number);
        ASSERT_TRUE(StoreOutputCoil(loaded.settings, cell));
        EXPECT_EQ(cell[1], loaded.settings.output + 8);
    }
    // Q3 (a file's number 11) has no entry: Select is refused with the coil message.
    PlcCell q3 = Cell(0x00, 11);
    const Loaded<OutputCoilSettings> loaded = LoadOutputCoil(q3);
    EXPECT_EQ(loaded.settings.output, 0);
    // Output 0 is refused and no byte of the cell changes.
    EXPECT_FALSE(StoreOutputCoil(loaded.settings, q3));
    EXPECT_EQ(q3, Cell(0x00, 11));
    EXPECT_EQ(CoilTransferErrorText(), QStringLiteral("ERROR #1 Coil transfer"));

    // 0x10 is the internal-coil code and 0x00 the output-coil code, so each loader rejects the
    // other's cell; M16 loads as number 0.
    EXPECT_FALSE(LoadOutputCoil(Cell(0x10, 1)).ok);
    EXPECT_FALSE(LoadInternalCoil(Cell(0x00, 9)).ok);
    EXPECT_EQ(LoadInternalCoil(Cell(0x10, 16)).settings.number, 0);
}

// --- Round trip -----------------------------------------------------------------------------

TEST_F(PlcBlocksTest, EveryKindLoadsWhatItStored)
{
    // One settings value per kind, many at range edges (9999, 65000, 65535, 60000, 1), all stored
    // in turn into the same cell, so each load proves that bytes left by the previous kind do not
    // leak into the next.
    TimerSettings timer;
    timer.number = 8;
    timer.mode = 7;
    timer.onBase = TimeBase::Minutes;
    timer.offBase = TimeBase::Seconds;
    timer.onPreset = ValueSetting::preset(9999);
    timer.offPreset = ValueSetting::operand(ValueSource::MultiplyDivide, 4);
    timer.onCurrent = 1;
    timer.offCurrent = 2;
    CounterSettings counter;
    counter.number = 8;
    counter.mode = 4;
    counter.preset = ValueSetting::operand(ValueSource::Timer, 2, true);
    counter.direction = {9, 3};
    counter.reset = {3, 15};
    CompareSettings compare;
    compare.number = 8;
    compare.mode = 3;
    compare.compared = ValueSetting::operand(ValueSource::AddSubtract, 4);
    compare.upper = ValueSetting::preset(65000);
    compare.lower = ValueSetting::preset(0);
    OperationSettings operation;
    operation.number = 8;
    operation.ref1Source = FrequencySource::Keypad;
    operation.ref2 = 40000;
    operation.frequencySelect = {13, 8};
    operation.direction = {2, 1};
    operation.accel = 60000;
    operation.decel = 1;
    ArithmeticSettings arithmetic;
    arithmetic.number = 4;
    arithmetic.errorCoil = 9;
    arithmetic.values = {ValueSetting::preset(65535), ValueSetting::operand(ValueSource::Timer, 1),
                         ValueSetting::operand(ValueSource::Signal, 7)};

    PlcCell cell = Cell(Empty, 0);
    ASSERT_TRUE(StoreTimer(timer, cell));
    EXPECT_EQ(LoadTimer(cell).settings, timer);
    ASSERT_TRUE(StoreCounter(counter, cell));
    EXPECT_EQ(LoadCounter(cell).settings, counter);
    ASSERT_TRUE(StoreCompare(compare, cell));
    EXPECT_EQ(LoadCompare(cell).settings, compare);
    ASSERT_TRUE(StoreOperation(operation, cell));
    EXPECT_EQ(LoadOperation(cell).settings, operation);
    ASSERT_TRUE(StoreAddSubtract(arithmetic, cell));
    EXPECT_EQ(LoadAddSubtract(cell).settings, arithmetic);
    ASSERT_TRUE(StoreMultiplyDivide(arithmetic, cell));
    EXPECT_EQ(LoadMultiplyDivide(cell).settings, arithmetic);

    // And a stored cell loaded and stored again keeps every byte.
    for (const PlcCell &stored : {cell, [&] { PlcCell t = cell; StoreTimer(timer, t); return t; }()}) {
        // The loop runs over the cell as the multiply/divide store left it and over a copy holding
        // the timer, picks the loader by the code, and requires load-then-store to reproduce every
        // byte.
        PlcCell again = stored;
        if (stored.code() == Output::Timer)
            ASSERT_TRUE(StoreTimer(LoadTimer(stored).settings, again));
        else
            ASSERT_TRUE(StoreMultiplyDivide(LoadMultiplyDivide(stored).settings, again));
        EXPECT_EQ(again, stored);
    }
}

// --- Usage ----------------------------------------------------------------------------------

TEST_F(PlcBlocksTest, UsageAndTheSelectCheck)
{
    // Blocks are counted only in column 7; the column 3 timer shows contacts are ignored.
    PlcLadderCells ladder = EmptyLadder();
    At(ladder, 1, 7) = Cell(0x20, 3);
    At(ladder, 2, 7) = Cell(0x20, 9);   // out of range: not marked
    At(ladder, 5, 7) = Cell(0x70, 2);
    At(ladder, 6, 7) = Cell(0x10, 2);   // coils have no usage
    At(ladder, 7, 3) = Cell(0x20, 5);   // a contact is no block
    // One usage array per BlockKind, indexed by block number.
    const BlockUsage usage = ScanBlockUsage(ladder);
    const BlockUsageArray &timers = usage[size_t(BlockKind::Timer)];
    EXPECT_TRUE(timers[3]);
    EXPECT_FALSE(timers[5]);
    // Index 0 is true while numbers remain free; the full array below shows it false once numbers
    // 1..8 are all marked.
    EXPECT_TRUE(timers[0]);
    EXPECT_TRUE(usage[size_t(BlockKind::AddSubtract)][2]);
    EXPECT_FALSE(usage[size_t(BlockKind::MultiplyDivide)][2]);

    // A used number is refused unless the cell being edited is that same block; an empty cell or
    // counter 3's cell does not own timer 3.
    const PlcCell timer3 = At(ladder, 1, 7);
    EXPECT_FALSE(BlockNumberRefused(timers, BlockKind::Timer, 3, timer3));   // its own cell
    EXPECT_FALSE(BlockNumberRefused(timers, BlockKind::Timer, 5, timer3));   // free
    EXPECT_TRUE(BlockNumberRefused(timers, BlockKind::Timer, 3, Cell(Empty, 0)));
    EXPECT_TRUE(BlockNumberRefused(timers, BlockKind::Timer, 3, Cell(0x60, 3)));   // counter 3's cell

    // Zero-initialised, with only timer numbers 1..8 marked before UpdateBlockAvailability runs.
    BlockUsage full{};
    for (int n = 1; n <= 8; ++n)
        full[size_t(BlockKind::Timer)][size_t(n)] = true;
    UpdateBlockAvailability(full);
    EXPECT_FALSE(full[size_t(BlockKind::Timer)][0]);
    // With all eight timers in use, every number is refused for a new cell.
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(BlockNumberRefused(full[size_t(BlockKind::Timer)], BlockKind::Timer, n, Cell(Empty, 0)));

    // Each kind has its own wording, and the compare text names the block differently in its two
    // halves.
    EXPECT_EQ(BlockInUseText(BlockKind::Timer), QStringLiteral("TIMER is already in use, please select another TIMER"));
    EXPECT_EQ(BlockInUseText(BlockKind::Compare),
              QStringLiteral("Analog Comparator is already in use, please select another Comparator"));
    EXPECT_EQ(BlockInUseText(BlockKind::MultiplyDivide),
              QStringLiteral("Multiply/Divide function is already in use, please select another Multiply/Divide function"));
}

} // namespace
