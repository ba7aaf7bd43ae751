// The program model: its starting state, symbols, usage, the cell texts and the element
// descriptions every other part reads.

#include "PlcCoreFixture.h"
#include "PlcElements.h"
#include "VarDriveTexts.h"

using namespace Plc;

using PlcModel = PlcCoreTest;

// Tests the program model held in VarPlc and the helpers that read it. It covers the state after
// reset, symbols kept in cells and in the symbol tables, the block-usage arrays, file-error
// reporting, cell labels and rung colours. It also covers the element tables that map codes to
// contact, output and shape kinds. Fixture tests start from the cleared model, while the plain
// TEST cases build cells of their own.
TEST_F(PlcModel, StartsWithEveryCellEmptyAndNoSymbols)
{
    for (int r = 1; r <= RungCount; ++r) {
        // Column index 0 is included, so every cell from 0 to CellsPerRung-1 must be Empty with
        // all its other bytes zero.
        for (int c = 0; c < CellsPerRung; ++c) {
            const PlcCell &cellRef = cell(r, c);
            ASSERT_EQ(cellRef.code(), Empty) << r << "/" << c;
            for (int b = 1; b < CellSize; ++b)
                ASSERT_EQ(cellRef[b], 0) << r << "/" << c << " byte " << b;
        }
    }
    for (int row = 0; row < SymbolRows; ++row) {
        for (int e = 1; e <= SymbolEntries; ++e) {
            EXPECT_TRUE(VarPlc.PlcContactSymbols[row][e].isEmpty());
            EXPECT_TRUE(VarPlc.PlcOutputSymbols[row][e].isEmpty());
        }
    }
    // Index 0 of each kind's usage array is its free flag; it starts true while no numbered block
    // is used.
    for (int k = 0; k < BlockKindCount; ++k) {
        EXPECT_TRUE(VarPlc.PlcBlockUsage[size_t(k)][0]) << "some block of every kind is free";
        EXPECT_EQ(UsedBlockCount(VarPlc.PlcBlockUsage, BlockKind(k)), 0);
    }
    // All nine next-number slots start at 1.
    EXPECT_EQ(VarPlc.PlcLastNumber, (std::array<int, 9>{1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_FALSE(VarPlc.PlcModified);
    EXPECT_FALSE(VarPlc.PlcLoading);
    // The drawn I 1-7 and Q states start on, so that the first live paint redraws them.
    for (int n = 1; n <= 7; ++n)
        EXPECT_TRUE(VarPlc.PlcShownContactState.value(LiveKind::I, n)) << n;
    // I8 lies past the seven inputs that start on; among coils, Q2 starts on and M1 starts off.
    EXPECT_FALSE(VarPlc.PlcShownContactState.value(LiveKind::I, 8));
    EXPECT_TRUE(VarPlc.PlcShownCoilState.value(LiveKind::Q, 2));
    EXPECT_FALSE(VarPlc.PlcShownCoilState.value(LiveKind::M, 1));
}

// SetCellSymbol keeps at most 25 characters, one byte each, with the count in SymbolLengthByte.
// CutSymbol applies the same limit to a plain string.
TEST_F(PlcModel, SymbolsKeepTheirFirst25Characters)
{
    const QString longText = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    SetCellSymbol(cell(1, 1), longText);
    EXPECT_EQ(CellSymbol(cell(1, 1)), longText.left(25));
    EXPECT_EQ(cell(1, 1)[SymbolLengthByte], 25);
    EXPECT_EQ(CutSymbol(longText).size(), 25);

    SetCellSymbol(cell(1, 1), QStringLiteral("Pump Ä"));
    EXPECT_EQ(CellSymbol(cell(1, 1)), QStringLiteral("Pump Ä"));
    EXPECT_EQ(cell(1, 1)[SymbolFirst + 5], 0xC4) << "one Windows-1252 byte per character";
    EXPECT_EQ(cell(1, 1)[SymbolFirst + 6], 0) << "the rest of a shorter symbol is cleared";

    // A damaged length byte never reads past the cell.
    cell(1, 1)[SymbolLengthByte] = 200;
    // With the length byte at 200, reading still stops at 25 characters.
    EXPECT_EQ(CellSymbol(cell(1, 1)).size(), 25);
}

// Restore brings back the whole saved tables: an entry edited, an entry added and an entry cleared
// after the save are all undone.
TEST_F(PlcModel, SavedSymbolsComeBackOnRestore)
{
    VarPlc.PlcContactSymbols[1][3] = QStringLiteral("Start");
    VarPlc.PlcOutputSymbols[7][4] = QStringLiteral("Ratio");
    VarPlc.SaveContactSymbols();
    VarPlc.SaveOutputSymbols();
    VarPlc.PlcContactSymbols[1][3] = QStringLiteral("Edited");
    VarPlc.PlcContactSymbols[0][1] = QStringLiteral("New");
    VarPlc.PlcOutputSymbols[7][4].clear();
    VarPlc.RestoreContactSymbols();
    VarPlc.RestoreOutputSymbols();
    EXPECT_EQ(VarPlc.PlcContactSymbols[1][3], QStringLiteral("Start"));
    EXPECT_TRUE(VarPlc.PlcContactSymbols[0][1].isEmpty());
    EXPECT_EQ(VarPlc.PlcOutputSymbols[7][4], QStringLiteral("Ratio"));
}

// ClearSymbolsAndUsage empties every symbol row and all numbered usage but leaves each kind's free
// flag at index 0 as it was.
TEST_F(PlcModel, ClearSymbolsAndUsageEmptiesEverythingButTheFreeFlags)
{
    for (int row = 0; row < SymbolRows; ++row) {
        VarPlc.PlcContactSymbols[row][1] = QStringLiteral("c");
        VarPlc.PlcOutputSymbols[row][4] = QStringLiteral("o");
    }
    for (int k = 0; k < BlockKindCount; ++k) {
        MarkBlock(VarPlc.PlcBlockUsage, BlockCode(BlockKind(k)), 1, true);
        MarkBlock(VarPlc.PlcBlockUsage, BlockCode(BlockKind(k)), 4, true);
    }
    // Setting the timer's free flag false shows that the flag survives the clear.
    VarPlc.PlcBlockUsage[size_t(BlockKind::Timer)][0] = false;
    VarPlc.ClearSymbolsAndUsage();
    for (int row = 0; row < SymbolRows; ++row) {
        EXPECT_TRUE(VarPlc.PlcContactSymbols[row][1].isEmpty());
        EXPECT_TRUE(VarPlc.PlcOutputSymbols[row][4].isEmpty()) << "row " << row << " (AS and MD included)";
    }
    for (int k = 0; k < BlockKindCount; ++k)
        EXPECT_EQ(UsedBlockCount(VarPlc.PlcBlockUsage, BlockKind(k)), 0);
    EXPECT_FALSE(VarPlc.PlcBlockUsage[size_t(BlockKind::Timer)][0]);
    EXPECT_TRUE(VarPlc.PlcBlockUsage[size_t(BlockKind::Counter)][0]);
}

// MarkBlock files a block under the kind of its output code. A number beyond the kind's blocks or
// a coil code changes nothing, which leaves counts of 4 for MD, 0 for AS and 1 for the timer.
TEST_F(PlcModel, UsageCountsEachKindInItsOwnArray)
{
    for (int n = 1; n <= 4; ++n)
        MarkBlock(VarPlc.PlcBlockUsage, Output::MultiplyDivide, n, true);
    MarkBlock(VarPlc.PlcBlockUsage, Output::Timer, 3, true);
    MarkBlock(VarPlc.PlcBlockUsage, Output::Timer, 99, true); // ignored: no such block
    MarkBlock(VarPlc.PlcBlockUsage, 0x40, 1, true);           // ignored: coils keep no usage
    EXPECT_EQ(UsedBlockCount(VarPlc.PlcBlockUsage, BlockKind::MultiplyDivide), 4);
    EXPECT_EQ(UsedBlockCount(VarPlc.PlcBlockUsage, BlockKind::AddSubtract), 0);
    EXPECT_EQ(UsedBlockCount(VarPlc.PlcBlockUsage, BlockKind::Timer), 1);
    EXPECT_TRUE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Timer, 3));
    EXPECT_FALSE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Timer, 99));
}

// The PLC files report their failures through the program's one file-error message.
TEST_F(PlcModel, ReportFileErrorShowsOneMessageForAFailure)
{
    // Zero is no failure: nothing is shown and false is returned. A nonzero code shows one warning
    // and returns true.
    EXPECT_FALSE(ReportFileError(0));
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(ReportFileError(5));
    ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("FILE ERROR!")});
    EXPECT_EQ(messages.requests().front().kind, MessageKind::Warning);
}

struct LabelCase {
    uint8_t code;
    int number;
    bool outputSide;
    const char *label;
};

// The same code reads differently on each side; for example, 0xB0 with number 1 is C1 as a contact
// and MD1 as an output. On the output side, Q coil number 9 becomes Q1 and 10 becomes Q2, each
// with a bracketed suffix. A number below 9, such as 3, shows as plain Q3.
TEST(PlcCellTexts, LabelsByElement)
{
    const LabelCase cases[] = {
        {0x10, 3, false, "I3"},   {0x90, 6, false, "I6"},    {0x70, 2, false, "Q2"},    {0xF0, 1, false, "Q1"},
        {0x40, 15, false, "M15"}, {0xC0, 4, false, "M4"},    {0x20, 8, false, "T8"},    {0xA0, 5, false, "T5"},
        {0x30, 1, false, "C1"},   {0xB0, 2, false, "C2"},    {0x60, 3, false, "G3"},    {0xE0, 7, false, "G7"},
        {0x50, 4, false, "F4"},   {0xD0, 8, false, "F8"},    {0x09, 1, false, "D1"},    {0x0A, 1, false, "D1"},
        {0x00, 9, true, "Q1(N)"}, {0x40, 10, true, "Q2(S)"}, {0x80, 10, true, "Q2(R)"}, {0xC0, 9, true, "Q1(P)"},
        {0x80, 3, true, "Q3"},    {0x10, 3, true, "M3(N)"},  {0x50, 1, true, "M1(S)"},  {0x90, 15, true, "M15(R)"},
        {0xD0, 2, true, "M2(P)"}, {0x20, 3, true, "T3"},     {0x60, 2, true, "C2"},     {0xA0, 8, true, "G8"},
        {0x30, 1, true, "F1"},    {0x70, 4, true, "AS4"},    {0xB0, 1, true, "MD1"},
        // No text: lines, shapes, empty cells, and a code of the other side.
        {1, 0, false, ""},        {20, 0, false, ""},        {Empty, 0, false, ""},     {0, 0, false, ""},
        {0xB0, 1, false, "C1"},   {0xE0, 1, true, ""},       {1, 0, true, ""},
    };
    for (const LabelCase &c : cases) {
        PlcCell cellValue;
        // Only the code and number bytes are set; the rest of the cell keeps its default.
        cellValue[0] = c.code;
        cellValue[1] = uint8_t(c.number);
        EXPECT_EQ(CellLabel(cellValue, c.outputSide), QString::fromLatin1(c.label))
            << "code " << int(c.code) << " number " << c.number << (c.outputSide ? " output" : " input");
    }
}

TEST(PlcCellTexts, EvenRungsAreRedOddRungsBlack)
{
    // The colour alternates with rung parity, from rung 1 through rung 80.
    EXPECT_EQ(RungTextColour(1), ColourBlack);
    EXPECT_EQ(RungTextColour(2), ColourRed);
    EXPECT_EQ(RungTextColour(3), ColourBlack);
    EXPECT_EQ(RungTextColour(80), ColourRed);
}

// Over all 256 codes, there are 16 contact codes, each the open or closed code of its kind; 14
// output codes, all multiples of 16 no higher than 0xD0; and 13 shape codes, none of which reads
// as an output.
TEST(PlcElementTables, EveryCodeBelongsToOneKindOfItsSide)
{
    // Contacts: the high nibble is the kind, bit 7 closes it; D has two codes of its own.
    int contactCodes = 0, outputCodes = 0, shapeCodes = 0;
    for (int code = 0; code < 256; ++code) {
        const ContactElement *contact = ContactElementOf(uint8_t(code));
        if (contact) {
            ++contactCodes;
            EXPECT_TRUE(code == contact->codeOpen || code == contact->codeClosed);
            EXPECT_EQ(IsClosedContact(uint8_t(code)), code == contact->codeClosed);
        }
        if (OutputElementOf(uint8_t(code))) {
            ++outputCodes;
            EXPECT_EQ(code % 16, 0) << code;
            EXPECT_LE(code, 0xD0);
        }
        if (ShapeElementOf(uint8_t(code))) {
            ++shapeCodes;
            EXPECT_FALSE(IsOutputElement(uint8_t(code))) << "a shape code never reads as an output " << code;
        }
    }
    EXPECT_EQ(contactCodes, 16);
    EXPECT_EQ(outputCodes, 14);
    EXPECT_EQ(shapeCodes, 13);
    // Symbol rows are a permutation on both sides.
    std::array<int, 8> contactRows{}, outputRows{};
    for (const ContactElement &kind : ContactElements)
        ++contactRows[kind.symbolRow];
    for (const OutputElement &kind : OutputElements)
        ++outputRows[kind.symbolRow];
    EXPECT_EQ(contactRows, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(outputRows, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
    // Usage kinds of the blocks, and their counts.
    // Every output element's page is its kind's, and the block codes agree with the blocks'.
    for (size_t i = 0; i < OutputElements.size(); ++i) {
        EXPECT_EQ(size_t(OutputElements[i].kind), i);
        EXPECT_EQ(OutputKindOfCode(OutputElements[i].code), OutputElements[i].kind);
    }
}

// Pictures drawn without live state: contacts by their open or closed code, outputs by kind, and
// shapes as Shape. Code 0 on the input side and Empty on either side give None, while 0 on the
// output side is a coil.
TEST(PlcElementTables, OrdinaryPictures)
{
    EXPECT_EQ(InactivePicture(0x10, false), Picture::ContactOpen);
    EXPECT_EQ(InactivePicture(0x09, false), Picture::ContactOpen);
    EXPECT_EQ(InactivePicture(0x0A, false), Picture::ContactClosed);
    EXPECT_EQ(InactivePicture(0xF0, false), Picture::ContactClosed);
    EXPECT_EQ(InactivePicture(0xC0, true), Picture::RelayInactive);
    EXPECT_EQ(InactivePicture(0x90, true), Picture::FlagInactive);
    EXPECT_EQ(InactivePicture(0xB0, true), Picture::MultDivInactive);
    EXPECT_EQ(InactivePicture(29, false), Picture::Shape);
    EXPECT_EQ(InactivePicture(1, true), Picture::Shape);
    EXPECT_EQ(InactivePicture(0, false), Picture::None);
    EXPECT_EQ(InactivePicture(Empty, true), Picture::None);
}
