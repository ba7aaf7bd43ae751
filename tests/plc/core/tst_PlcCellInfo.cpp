/*
 * Checks DescribeCell and CellDataViewTexts, which turn one ladder cell into the lines of an
 * information panel and the texts of a raw data view. Describe places a cell at row 4 of an empty
 * ladder in a chosen column, so contact columns and column 7 can be told apart; block cells are
 * first built with the Store functions from PlcBlocks, so the texts are checked against bytes the
 * dialogs write. Each panel line is flattened to "H:" or "L:" plus its text before comparing.
 * Cases cover valid and out-of-range numbers, cells the loaders would warn about, position bounds,
 * and that describing leaves the ladder unchanged.
 */
#include "PlcCoreFixture.h"

#include "PlcBlocks.h"
#include "PlcCellInfo.h"

using namespace Plc;

namespace {

class PlcCellInfoTest : public PlcCoreTest {
protected:
    // "H:" for a heading, "L:" for a line.
    static QStringList Texts(const QList<PanelLine> &lines)
    {
        // Order is kept, so expected lists read top to bottom as the panel does.
        QStringList texts;
        for (const PanelLine &line : lines)
            texts << (line.heading ? QStringLiteral("H:") : QStringLiteral("L:")) + line.text;
        return texts;
    }
    CellInformation Describe(const PlcCell &cell, int column)
    {
        PlcLadderCells ladder = EmptyLadder();
        At(ladder, 4, column) = cell;
        const auto info = DescribeCell(ladder, 4, column);
        EXPECT_TRUE(info.has_value());
        // value_or keeps the test running after a failed has_value check instead of throwing
        // std::bad_optional_access; the default information then fails the later checks.
        return info.value_or(CellInformation{});
    }
};

TEST_F(PlcCellInfoTest, ContactColumns)
{
    // Codes that differ by 0x80 (0x10 and 0x90, 0x20 and 0xA0, 0x70 and 0xF0, 0x40 and 0xC0, 0x50
    // and 0xD0) give the same kind, and 0x01 and 0x19 both give an interconnect. A number outside
    // the kind's list (timer 0 or 9, Q3, M16, operation 9) is still shown as stored, but the line
    // drops the "#n" and names the block generically.
    struct Case {
        uint8_t code, number;
        const char *type;
        const char *letter;   // nullptr: the letter stays
        int list;
        int shownNumber;
        QStringList lines;
    } cases[] = {
        {0x10, 3, "Digital Input", "I", 0, 3,
         {"H:Multi-function Input", "L:Use SW3 for NPN/PNP", "L:NPN use COM", "L:PNP use +24V"}},
        {0x90, 6, "Digital Input", "I", 0, 6,
         {"H:Multi-function Input", "L:Use SW3 for NPN/PNP", "L:NPN use COM", "L:PNP use +24V"}},
        {0x0A, 1, "Differential Input", "D", 0, 1, {"H:", "L:", "L:", "L:"}},
        {0x70, 2, "Output Coil Contact", "Q", 1, 2,
         {"H:Output Relay Status", "L:Internal contact reflects status of actual output relay R2A, R2B"}},
        {0xF0, 1, "Output Coil Contact", "Q", 1, 1,
         {"H:Output Relay Status", "L:Internal contact reflects status of actual output relay R1A, R1B, R1C"}},
        {0x70, 3, "Output Coil Contact", "Q", 1, 3,
         {"H:Output Relay Status", "L:Internal contact reflects status of actual output relay"}},
        {0x20, 0, "Timer Contact", "T", 3, 0,
         {"H:Timer Status", "L:Internal contact reflects status of a Timer block"}},
        {0xA0, 9, "Timer Contact", "T", 3, 9,
         {"H:Timer Status", "L:Internal contact reflects status of a Timer block"}},
        {0x20, 4, "Timer Contact", "T", 3, 4, {"H:Timer Status", "L:Internal contact reflects status of Timer #4"}},
        {0x30, 8, "Counter Contact", "C", 4, 8,
         {"H:Counter Status", "L:Internal contact reflects status of Counter #8"}},
        {0xC0, 15, "Internal Coil Contact", "M", 2, 15,
         {"H:Internal Coil Status", "L:Internal contact reflects status of internal Coil #15"}},
        {0x40, 16, "Internal Coil Contact", "M", 2, 16,
         {"H:Internal Coil Status", "L:Internal contact reflects status of internal Coil"}},
        {0x50, 2, "Operation Contact", "F", 6, 2,
         {"H:Operation Status", "L:Internal contact reflects status of the Operation block #2"}},
        {0xD0, 9, "Operation Contact", "F", 6, 9,
         {"H:Operation Status", "L:Internal contact reflects status of a Operation block"}},
        {0xE0, 5, "Cmp Analog Contact", "G", 5, 5,
         {"H:Compare Analog Status", "L:Internal contact reflects status of Compare Analog block #5"}},
        {0x01, 0, "Interconnect", nullptr, -1, 0,
         {"H:Interconnect", "L:Connection used to connect input and outputs functions."}},
        {0x19, 0, "Interconnect", nullptr, -1, 0,
         {"H:Interconnect", "L:Connection used to connect input and outputs functions."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.code));
        // Every cell carries the symbol "Sym", so the symbol is checked for each kind.
        const CellInformation info = Describe(Cell(c.code, c.number, {}, "Sym"), 3);
        EXPECT_TRUE(info.hasInformation);
        EXPECT_EQ(info.typeCaption, QLatin1String(c.type));
        // Kinds with a letter switch the symbol page to Inputs; the interconnect leaves the letter
        // unset, keeps the page and has list position -1.
        if (c.letter) {
            EXPECT_EQ(info.letter, QString::fromLatin1(c.letter));
            EXPECT_EQ(info.symbolPage, SymbolPage::Inputs);
        } else {
            EXPECT_FALSE(info.letter.has_value());
            EXPECT_EQ(info.symbolPage, SymbolPage::Unchanged);
        }
        // List positions follow the kind: inputs 0, output contacts 1, internal coils 2, timers 3,
        // counters 4, compare 5, operation 6.
        EXPECT_EQ(info.symbolListPosition, c.list);
        EXPECT_EQ(info.number, c.shownNumber);
        EXPECT_EQ(Texts(info.settings), c.lines);
        EXPECT_EQ(info.symbol, QStringLiteral("Sym"));
    }
}

TEST_F(PlcCellInfoTest, CellsWithoutInformation)
{
    // In contact columns, an empty cell, coil codes 0x00 and 0x80, and code 0x05 all show dashes,
    // number 0 and the single heading "No Information Available".
    for (const auto &[code, column] : {std::pair<uint8_t, int>{Empty, 2}, {0x00, 5}, {0x80, 1}, {0x05, 3}}) {
        SCOPED_TRACE(code);
        const CellInformation info = Describe(Cell(code, 3), column);
        EXPECT_FALSE(info.hasInformation);
        EXPECT_EQ(info.letter, QStringLiteral("-"));
        EXPECT_EQ(info.typeCaption, QStringLiteral("-"));
        EXPECT_EQ(info.number, 0);
        EXPECT_EQ(Texts(info.settings), QStringList{QStringLiteral("H:No Information Available")});
    }
    // In column 7 such cells also show dashes and number 0 but no lines at all, and the symbol
    // page stays; 0xE0, a compare contact in column 3, describes nothing here.
    for (const uint8_t code : {Empty, uint8_t(0xE0), uint8_t(0x05)}) {
        const CellInformation info = Describe(Cell(code, 2), 7);
        EXPECT_FALSE(info.hasInformation);
        EXPECT_EQ(info.letter, QStringLiteral("-"));
        EXPECT_EQ(info.number, 0);
        EXPECT_TRUE(info.settings.isEmpty());
        EXPECT_EQ(info.symbolPage, SymbolPage::Unchanged);
    }
    EXPECT_EQ(EmptyCellText(), QStringLiteral("<Empty Cell>"));
}

// Describable cells span rows 1..80 and columns 1..7; the data view also accepts column 0 but not
// column 8 or row 81.
TEST_F(PlcCellInfoTest, OnlyCellsAreDescribed)
{
    const PlcLadderCells ladder = EmptyLadder();
    EXPECT_FALSE(DescribeCell(ladder, 1, 8).has_value());   // the right rail
    EXPECT_FALSE(DescribeCell(ladder, 1, 0).has_value());   // the rung label
    EXPECT_FALSE(DescribeCell(ladder, 0, 1).has_value());
    EXPECT_FALSE(DescribeCell(ladder, 81, 7).has_value());
    EXPECT_TRUE(DescribeCell(ladder, 80, 7).has_value());
    EXPECT_FALSE(CellDataViewTexts(ladder, 1, 8).has_value());
    EXPECT_FALSE(CellDataViewTexts(ladder, 81, 1).has_value());
    EXPECT_TRUE(CellDataViewTexts(ladder, 80, 0).has_value());
}

TEST_F(PlcCellInfoTest, Coils)
{
    // Code 0x00 with number 10 is output coil Q2 (10 - 8) in normal mode; the caption's letter in
    // parentheses follows the mode, and the page switches to Outputs at list position 0, while
    // internal coils use position 1.
    const CellInformation q2 = Describe(Cell(0x00, 10), 7);
    EXPECT_EQ(q2.typeCaption, QStringLiteral("Output Coil (N)"));
    EXPECT_EQ(q2.letter, QStringLiteral("Q"));
    EXPECT_EQ(q2.number, 2);
    EXPECT_EQ(q2.symbolPage, SymbolPage::Outputs);
    EXPECT_EQ(q2.symbolListPosition, 0);
    EXPECT_EQ(Texts(q2.settings),
              (QStringList{"H:Output Type", "L:Normal", "H:Drive Output", "L:Output Relay R2A, R2B"}));

    const CellInformation q1 = Describe(Cell(0x80, 9), 7);
    EXPECT_EQ(q1.typeCaption, QStringLiteral("Output Coil (R)"));
    EXPECT_EQ(Texts(q1.settings),
              (QStringList{"H:Output Type", "L:Reset", "H:Drive Output", "L:Output Relay R1A, R1B, R1C"}));
    // Number 11 is Q3, which has no relay, so its drive line reads NA.
    EXPECT_EQ(Texts(Describe(Cell(0x40, 11), 7).settings),
              (QStringList{"H:Output Type", "L:Set", "H:Drive Output", "L:NA"}));

    // Internal coils show only their output type.
    const CellInformation m = Describe(Cell(0xD0, 12), 7);
    EXPECT_EQ(m.typeCaption, QStringLiteral("Internal Coil (P)"));
    EXPECT_EQ(m.letter, QStringLiteral("M"));
    EXPECT_EQ(m.number, 12);
    EXPECT_EQ(m.symbolListPosition, 1);
    EXPECT_EQ(Texts(m.settings), (QStringList{"H:Output Type", "L:Pulse"}));
}

TEST_F(PlcCellInfoTest, BlockSettingsTexts)
{
    // Each cell is built through a Store function so the described bytes are exactly those the
    // dialogs write; the scoped blocks keep each settings variable apart.
    PlcCell timer7 = Cell(Empty, 0);
    {
        TimerSettings s;
        s.number = 3;
        s.mode = 7;
        s.onPreset = ValueSetting::preset(123);
        s.offPreset = ValueSetting::operand(ValueSource::Counter, 3);
        ASSERT_TRUE(StoreTimer(s, timer7));
    }
    PlcCell timer2 = Cell(Empty, 0);
    {
        TimerSettings s;
        s.mode = 2;
        s.onPreset = ValueSetting::operand(ValueSource::Timer, 6, true);
        s.reset = {1, 3};
        ASSERT_TRUE(StoreTimer(s, timer2));
    }
    PlcCell timerMinutes = Cell(Empty, 0);
    {
        TimerSettings s;
        s.mode = 5;
        s.onBase = TimeBase::Minutes;
        s.onPreset = ValueSetting::preset(1500);
        ASSERT_TRUE(StoreTimer(s, timerMinutes));
    }
    PlcCell counter = Cell(Empty, 0);
    {
        CounterSettings s;
        s.number = 4;
        s.mode = 2;
        s.preset = ValueSetting::preset(150);
        s.direction = {1, 3};
        s.reset = {11, 8};
        ASSERT_TRUE(StoreCounter(s, counter));
    }
    PlcCell counterTimer = Cell(Empty, 0);
    {
        CounterSettings s;
        s.preset = ValueSetting::operand(ValueSource::Timer, 2);
        ASSERT_TRUE(StoreCounter(s, counterTimer));
    }
    PlcCell compare1 = Cell(Empty, 0);
    {
        CompareSettings s;
        s.compared = ValueSetting::operand(ValueSource::Signal, 3);
        s.lower = ValueSetting::preset(1250);
        ASSERT_TRUE(StoreCompare(s, compare1));
    }
    PlcCell compare2 = Cell(Empty, 0);
    {
        CompareSettings s;
        s.mode = 2;
        s.compared = ValueSetting::operand(ValueSource::Timer, 1, true);
        s.upper = ValueSetting::operand(ValueSource::Timer, 3);
        ASSERT_TRUE(StoreCompare(s, compare2));
    }
    PlcCell operation = Cell(Empty, 0);
    {
        OperationSettings s;
        s.accel = 100;
        s.decel = 55;
        s.ref1 = 5000;
        s.ref2Source = FrequencySource::AI2;
        s.direction = {10, 12};
        s.frequencySelect = {1, 1};
        ASSERT_TRUE(StoreOperation(s, operation));
    }
    PlcCell addSubtract = Cell(Empty, 0);
    {
        ArithmeticSettings s;
        s.errorCoil = 15;
        s.values = {ValueSetting::preset(1000), ValueSetting::operand(ValueSource::Counter, 3),
                    ValueSetting::operand(ValueSource::Timer, 2, true)};
        ASSERT_TRUE(StoreAddSubtract(s, addSubtract));
    }
    PlcCell multiplyDivide = Cell(Empty, 0);
    {
        ArithmeticSettings s;
        s.number = 2;
        s.values = {ValueSetting::preset(10), ValueSetting::preset(20), ValueSetting::operand(ValueSource::Signal, 7)};
        ASSERT_TRUE(StoreMultiplyDivide(s, multiplyDivide));
    }

    // The expected texts show the formatting: 123 tenths prints "12.3 sec.", 1500 minutes "1,500
    // Min.", compare limits use two decimals (1250 as "12.50"), a timer operand adds a line naming
    // its phase, and the operation adds an empty line after the ramps.
    struct Case {
        const char *what;
        PlcCell cell;
        const char *type;
        const char *letter;
        int list;
        QStringList lines;
    } cases[] = {
        {"timer mode 7", timer7, "Timer", "T", 2,
         {"H:Mode: 7", "L:Flash timer mode 3", "H:On Timer", "L:12.3 sec.", "H:Off Timer", "L:Counter Value #:3"}},
        {"timer mode 2", timer2, "Timer", "T", 2,
         {"H:Mode: 2", "L:On-delay timer mode 2", "H:On Timer", "L:Timer Value #6", "L:Timer Mode: 7 (Off)",
          "H:Reset Input", "L:I, Input NO #3"}},
        {"timer in minutes", timerMinutes, "Timer", "T", 2,
         {"H:Mode: 5", "L:Flash timer mode 1", "H:On Timer", "L:1,500 Min."}},
        {"counter", counter, "Counter", "C", 3,
         {"H:Mode: 2", "L:Counter stops when max. count is reached and is not stored on power down.",
          "H:Counter Preset Value", "L:150", "H:Direction Selection", "L:I, Input NO #3", "H:Reset Input",
          "L:T, Timer NC #8"}},
        {"counter with a timer preset", counterTimer, "Counter", "C", 3,
         {"H:Mode: 1",
          "L:Counter automatically clears when max. count is reached and is not stored on power down.",
          "H:Counter Preset Value", "L:Timer Value #2", "L:Timer Mode: 1-6, 7 (On)"}},
        {"compare mode 1", compare1, "Compare Analog", "G", 4,
         {"H:Mode: 1", "L:Current value <= Lower limit.", "H:Signal", "L:Signal Value #3", "H:Lower Limit",
          "L:12.50"}},
        {"compare mode 2", compare2, "Compare Analog", "G", 4,
         {"H:Mode: 2", "L:Current value >= Upper limit.", "H:Signal", "L:Timer Value #1", "L:Timer Mode: 7 (Off)",
          "H:Upper Limit", "L:Timer Value #3", "L:Timer Mode: 1-6, 7 (On)"}},
        {"operation", operation, "Operation", "F", 5,
         {"H:Ramp Times", "L:Acceleration: 10.0 sec.", "L:Deceleration: 5.5 sec.", "L:",
          "H:Frequency Reference 1", "L:50.00 Hz.", "H:Frequency Reference 2", "L:V4: AI2 Input",
          "H:Direction Selection", "L:M, Internal Coil NC #12", "H:Frequency 1/2 Selection", "L:I, Input NO #1"}},
        {"add/subtract", addSubtract, "Add/Subtract", "AS", 6,
         {"H:Error Coil", "L:M - Coil #15", "H:Value 1", "L:1,000", "H:Value 2", "L:Counter Value #3", "H:Value 3",
          "L:Timer Value #2", "L:Timer Mode: 7 (Off)", "H:Result", "L:Value 1 + Value 2 - Value 3"}},
        {"multiply/divide", multiplyDivide, "Multiply/Divide", "MD", 7,
         {"H:Value 1", "L:10", "H:Value 2", "L:20", "H:Value 3", "L:Signal Value #7", "H:Result",
          QStringLiteral("L:Value 1 x Value 2 \u00F7 Value 3")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlcLadderCells ladder = EmptyLadder();
        At(ladder, 9, 7) = c.cell;
        // The copy lets the test prove DescribeCell only reads the ladder.
        const PlcLadderCells before = ladder;
        const auto info = DescribeCell(ladder, 9, 7);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(ladder, before);   // read-only
        EXPECT_TRUE(info->hasInformation);
        EXPECT_EQ(info->typeCaption, QLatin1String(c.type));
        EXPECT_EQ(info->letter, QString::fromLatin1(c.letter));
        EXPECT_EQ(info->symbolListPosition, c.list);
        // The number shown is the cell's own number byte.
        EXPECT_EQ(info->number, c.cell.number());
        EXPECT_EQ(Texts(info->settings), c.lines);
    }
}

// Cells the dialogs would warn about are described without message lines; the mode 0 timer's byte
// 0x10 falls back to mode 1 with an ON base of tenths, so its preset 5 prints as "0.5 sec.".
TEST_F(PlcCellInfoTest, CellsTheDialogCannotLoadAreDescribedWithoutMessages)
{
    // Mode 0 timers show mode 1, as the dialog would after its message.
    EXPECT_EQ(Texts(Describe(Cell(0x20, 1, {0x10, 0, 0, 5}), 7).settings).mid(0, 4),
              (QStringList{"H:Mode: 1", "L:On-delay timer mode 1", "H:On Timer", "L:0.5 sec."}));
    // A counter of mode 6 has no mode to show.
    EXPECT_EQ(Texts(Describe(Cell(0x60, 1, {0, 6}), 7).settings).mid(0, 2), (QStringList{"H:Mode: ", "L:"}));
    // A compare block without a valid mode shows both limits; an unknown compared value no source.
    const QStringList compare = Texts(Describe(Cell(0xA0, 1, {0, 0x77, 0, 5, 0, 7}), 7).settings);
    // Mode 0 compare shows empty mode lines and both limits; compared byte 0x77 names no source,
    // leaving only " #-", and limits 5 and 7 print as 0.05 and 0.07.
    EXPECT_EQ(compare, (QStringList{"H:Mode: ", "L:", "H:Signal", "L: #-", "H:Upper Limit", "L:0.05",
                                    "H:Lower Limit", "L:0.07"}));
    // A frequency signal of another kind reads as the preset field, which the load left at 0.
    EXPECT_EQ(Texts(Describe(Cell(0x30, 1, {0, 0x02, 0, 0, 0, 1, 0, 1, 0, 0x45}), 7).settings).mid(4, 2),
              (QStringList{"H:Frequency Reference 1", "L:0.00 Hz."}));
}

TEST_F(PlcCellInfoTest, CellDataView)
{
    PlcLadderCells ladder = EmptyLadder();
    // The data view shows these bytes raw, with no decoding.
    At(ladder, 12, 5) = Cell(0x92, 3, {0x00, 0xFF, 0x5A, 0x01}, "Start");
    const auto texts = CellDataViewTexts(ladder, 12, 5);
    ASSERT_TRUE(texts.has_value());
    // Row and column print in decimal, code and number as "Hex" plus two upper-case digits, and
    // each of the twelve data bytes both as hex and as two space-separated binary nibbles; index
    // 11 is the last, still 00.
    EXPECT_EQ(texts->row, QStringLiteral("12"));
    EXPECT_EQ(texts->column, QStringLiteral("5"));
    EXPECT_EQ(texts->blockId, QStringLiteral("Hex 92"));
    EXPECT_EQ(texts->number, QStringLiteral("Hex 03"));
    EXPECT_EQ(texts->dataHex[0], QStringLiteral("Hex 00"));
    EXPECT_EQ(texts->dataBinary[0], QStringLiteral("B0000 0000"));
    EXPECT_EQ(texts->dataHex[1], QStringLiteral("Hex FF"));
    EXPECT_EQ(texts->dataBinary[1], QStringLiteral("B1111 1111"));
    EXPECT_EQ(texts->dataBinary[2], QStringLiteral("B0101 1010"));
    EXPECT_EQ(texts->dataHex[3], QStringLiteral("Hex 01"));
    EXPECT_EQ(texts->dataHex[11], QStringLiteral("Hex 00"));
    EXPECT_EQ(texts->symbol, QStringLiteral("Start"));

    // Position 1,1 of the empty ladder holds an empty cell, whose code reads FF and number 00.
    const auto empty = CellDataViewTexts(ladder, 1, 1);
    EXPECT_EQ(empty->blockId, QStringLiteral("Hex FF"));
    EXPECT_EQ(empty->number, QStringLiteral("Hex 00"));

    // NibbleToBinaryText takes 0..15: for 16 it returns false and leaves the output untouched, and
    // for 9 it writes four digits, most significant first.
    QString text = QStringLiteral("kept");
    EXPECT_FALSE(NibbleToBinaryText(16, text));
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_TRUE(NibbleToBinaryText(9, text));
    EXPECT_EQ(text, QStringLiteral("1001"));
}

} // namespace
