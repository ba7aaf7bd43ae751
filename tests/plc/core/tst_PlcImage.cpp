/*
 * Checks the conversion between the editor's ladder cells and the image that is moved to and from
 * the drive in register transfers. EncodeDriveImage turns a ladder and a compare scale into an
 * image and a list of warnings. DecodeDriveImage writes an image back over a given ladder and
 * reports notes and which block numbers are used. The image has twenty ladder blocks addressed by
 * block and byte, and a parameter area addressed by register. TransferRequests splits both into
 * the requests used for the transfer. The shape helpers, the compare-limit scaling and the input
 * and output usage queries are tested alongside.
 */
#include "PlcCoreFixture.h"
#include "PlcProgramBuilder.h"

#include "PlcImage.h"
#include "PlcRegisterMap.h"

#include <set>

using namespace Plc;
namespace R = Plc::Registers;

namespace {

class PlcImageTest : public PlcCoreTest {
protected:
    // Reads a ladder block byte directly. From the cases below, rung r falls in block (r - 1) / 4
    // at row (r - 1) % 4, so rung 80 lands in block 19, row 3.
    static uint8_t ImageByte(const PlcDriveImage &image, int block, int byte)
    {
        return image.ladder[size_t(block)][size_t(byte)];
    }
    // A ladder read back from an image, as the read does it: over the editor's ladder.
    static PlcLadderCells Decoded(const PlcDriveImage &image, DecodedImage *out = nullptr)
    {
        PlcLadderCells ladder = EmptyLadder();
        const DecodedImage decoded = DecodeDriveImage(image, ladder);
        if (out)
            *out = decoded;
        return ladder;
    }
};

TEST_F(PlcImageTest, TransferRequestsCoverTheMapInTheDrivesOrder)
{
    const auto requests = R::TransferRequests();
    // The first twenty requests carry the ladder blocks at ten registers each: request 19 starts
    // at 0xA000 + 19 * 10 = 0xA0BE.
    EXPECT_EQ(requests[0], (R::TransferRequest{0xA000, 10}));
    EXPECT_EQ(requests[19], (R::TransferRequest{0xA0BE, 10}));
    EXPECT_EQ(requests[20], (R::TransferRequest{0xA200, 5}));
    EXPECT_EQ(requests[27], (R::TransferRequest{0xA223, 5}));
    // The area requests are not in address order: the single register 0xA2B8 comes between the
    // 0xA200 group and the 0xA228 group.
    EXPECT_EQ(requests[28], (R::TransferRequest{0xA2B8, 1}));
    EXPECT_EQ(requests[29], (R::TransferRequest{0xA228, 4}));
    EXPECT_EQ(requests[37], (R::TransferRequest{0xA248, 3}));
    EXPECT_EQ(requests[45], (R::TransferRequest{0xA290, 5}));
    EXPECT_EQ(requests[49], (R::TransferRequest{0xA2A4, 5}));
    EXPECT_EQ(requests[52], (R::TransferRequest{0xA2B3, 5}));
    EXPECT_EQ(requests[53], (R::TransferRequest{0xA260, 6}));
    EXPECT_EQ(requests[60], (R::TransferRequest{0xA28A, 6}));
    // A register requested twice would fail the insert, so the loop proves the requests never
    // overlap.
    std::set<int> registers;
    for (const R::TransferRequest &request : requests) {
        for (int j = 0; j < request.count; ++j)
            EXPECT_TRUE(registers.insert(request.first + j).second) << request.first + j;
    }
    // 200 ladder registers plus 8 * 5 + 1 + 8 * 4 + 8 * 3 + 8 * 5 + 8 * 6 = 185 area registers.
    // 0xA2B8 is the highest register even though it is sent twenty-ninth.
    EXPECT_EQ(registers.size(), size_t(200 + 185));
    EXPECT_EQ(*registers.begin(), 0xA000);
    EXPECT_EQ(*registers.rbegin(), 0xA2B8);
}

// Copying every request's words into a default image must rebuild the whole image, so no byte lies
// outside some request.
TEST_F(PlcImageTest, RequestWordsCarryTheWholeImage)
{
    const PlcDriveImage image = EncodeDriveImage(PlcTest::EveryElementProgram(), 0).image;
    PlcDriveImage copy;
    for (const R::TransferRequest &request : R::TransferRequests())
        copy.setRequestWords(request, image.requestWords(request));
    EXPECT_EQ(copy, image);
    // Register j of a ladder block: bytes 2j (high) and 2j + 1.
    EXPECT_EQ(image.requestWords({0xA000, 1}).value(0), ImageByte(image, 0, 0) * 256 + ImageByte(image, 0, 1));
    EXPECT_EQ(image.ladderWords(3)[9], ImageByte(image, 3, 18) * 256 + ImageByte(image, 3, 19));
}

// An empty ladder needs no compare limits, so even a nonzero scale gives a default image and no
// warnings. Decoding that image gives code 0 in columns 1 to 6, Empty in column 7, and marks only
// slot 0 of each block kind's usage.
TEST_F(PlcImageTest, AnEmptyLadderIsAnEmptyImage)
{
    const EncodedImage encoded = EncodeDriveImage(EmptyLadder(), 1500);
    EXPECT_EQ(encoded.image, PlcDriveImage{});
    EXPECT_TRUE(encoded.warnings.isEmpty());

    DecodedImage decoded;
    const PlcLadderCells ladder = Decoded(PlcDriveImage{}, &decoded);
    for (int r = 1; r <= RungCount; ++r) {
        for (int c = 1; c <= 6; ++c)
            EXPECT_EQ(ladder[size_t(r - 1)][size_t(c)].code(), 0);
        EXPECT_EQ(ladder[size_t(r - 1)][7].code(), Empty);
    }
    for (const BlockUsageArray &usage : decoded.usage) {
        for (int n = 1; n < 16; ++n)
            EXPECT_FALSE(usage[size_t(n)]);
        EXPECT_TRUE(usage[0]);
    }
    EXPECT_TRUE(decoded.notes.isEmpty());
}

// Within a block, columns 1, 3, 5 and 7 take bytes row, 4 + row, 8 + row and 12 + row. For rung 7,
// column 5 (row 2), that is block 1, byte 10, which holds 0x92 for code 0x90, number 3.
TEST_F(PlcImageTest, ContactAndOutputBytes)
{
    PlcLadderCells ladder = EmptyLadder();
    At(ladder, 7, 5) = Cell(0x90, 3);    // block 1, row 2
    At(ladder, 1, 7) = Cell(0x40, 10);   // Q2 set
    At(ladder, 80, 1) = Cell(0xC0, 15);  // M15 NC, last rung
    At(ladder, 80, 3) = Cell(0x01, 0);
    // The line sent from a contact column comes back as code 0x01, the same as the plain 0x01
    // cell.
    At(ladder, 80, 5) = Cell(0x16, 0);   // T down: a line in a contact column
    At(ladder, 2, 1) = Cell(0x09, 1);
    At(ladder, 2, 3) = Cell(0x0A, 1);
    At(ladder, 2, 5) = Cell(0x00, 4);    // code 0: nothing, whatever its number
    At(ladder, 3, 7) = Cell(0xD0, 15);   // M15 pulse
    At(ladder, 4, 7) = Cell(0xB0, 4);    // MD4
    const EncodedImage encoded = EncodeDriveImage(ladder, 0);
    EXPECT_TRUE(encoded.warnings.isEmpty());
    const PlcDriveImage &image = encoded.image;
    EXPECT_EQ(ImageByte(image, 1, 10), 0x92);
    EXPECT_EQ(ImageByte(image, 0, 12), 0x49);
    EXPECT_EQ(ImageByte(image, 19, 3), 0xCE);
    EXPECT_EQ(ImageByte(image, 19, 7), 0x01);
    EXPECT_EQ(ImageByte(image, 19, 11), 0x01);
    EXPECT_EQ(ImageByte(image, 0, 1), 0x08);
    EXPECT_EQ(ImageByte(image, 0, 5), 0x09);
    EXPECT_EQ(ImageByte(image, 0, 9), 0x00);
    EXPECT_EQ(ImageByte(image, 0, 14), 0xDE);
    EXPECT_EQ(ImageByte(image, 0, 15), 0xB3);

    // Decoding restores each element's code and number. A code 0 cell comes back with number 0,
    // whatever number it was given.
    const PlcLadderCells back = Decoded(image);
    EXPECT_EQ(back[6][5].code(), 0x90);
    EXPECT_EQ(back[6][5].number(), 3);
    EXPECT_EQ(back[0][7].code(), 0x40);
    EXPECT_EQ(back[0][7].number(), 10);
    EXPECT_EQ(back[0][7][2], 0x49);   // a coil's byte 2 is its output byte
    EXPECT_EQ(back[79][1].code(), 0xC0);
    EXPECT_EQ(back[79][5].code(), 0x01);
    EXPECT_EQ(back[1][1].code(), 0x09);
    EXPECT_EQ(back[1][1].number(), 1);
    EXPECT_EQ(back[1][3].code(), 0x0A);
    EXPECT_EQ(back[1][5].code(), 0x00);
    EXPECT_EQ(back[1][5].number(), 0);
}

// Bytes 16, 17 and 18 carry the down-links of columns 2, 4 and 6. In these cases the bit for a
// link from row k is 0x10 shifted left by k. A link from row 3 reaches row 0 of the next block but
// is stored in the upper block. Block 19 has no rung below it, and byte 19 is never used.
TEST_F(PlcImageTest, VerticalLinksInsideAndAcrossBlocks)
{
    PlcLadderCells ladder = EmptyLadder();
    // Rung 4 (block 0, row 3) down to rung 5 (block 1, row 0) in column 4.
    At(ladder, 4, 5) = Cell(0x10, 1);
    At(ladder, 4, 4) = Cell(Shape::RightDown, 0);
    At(ladder, 5, 3) = Cell(0x10, 2);
    At(ladder, 5, 4) = Cell(Shape::LeftUp, 0);
    // Rungs 40 and 41 in column 6: block 9 row 3 to block 10 row 0.
    At(ladder, 40, 5) = Cell(0x20, 1);
    At(ladder, 40, 6) = Cell(Shape::TDown, 0);
    At(ladder, 40, 7) = Cell(0x10, 1);
    At(ladder, 41, 6) = Cell(Shape::LeftUp, 0);
    At(ladder, 41, 5) = Cell(0x30, 1);
    // Inside block 2 in column 2: rungs 10, 11, 12 joined.
    for (int r = 10; r <= 12; ++r) {
        At(ladder, r, 1) = Cell(0x40, uint8_t(r));
        At(ladder, r, 3) = Cell(0x01, 0);
    }
    At(ladder, 10, 2) = Cell(Shape::TDown, 0);
    At(ladder, 11, 2) = Cell(Shape::Cross, 0);
    At(ladder, 12, 2) = Cell(Shape::TUp, 0);

    const EncodedImage encoded = EncodeDriveImage(ladder, 0);
    const PlcDriveImage &image = encoded.image;
    EXPECT_EQ(ImageByte(image, 0, 17), 0x80);
    EXPECT_EQ(ImageByte(image, 9, 18), 0x80);
    // Rows 1 and 2 give 0x20 | 0x40. The link from rung 12 (row 3) is absent because rung 13 has
    // no matching cell.
    EXPECT_EQ(ImageByte(image, 2, 16), 0x60);   // rows 1 and 2 of block 2 link down
    EXPECT_EQ(ImageByte(image, 19, 16) | ImageByte(image, 19, 17) | ImageByte(image, 19, 18), 0);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(ImageByte(image, k, 19), 0);

    const PlcLadderCells back = Decoded(image);
    // The decoded shapes must match the originals at both ends of every link, including the
    // cross-block ones.
    for (const auto &[rung, column] : {std::pair{4, 4}, {5, 4}, {40, 6}, {41, 6}, {10, 2}, {11, 2}, {12, 2}})
        EXPECT_EQ(back[size_t(rung - 1)][size_t(column)].code(), At(ladder, rung, column).code()) << rung << "/" << column;
}

TEST_F(PlcImageTest, ConnectionShapesComeBackOnlyWithTheArmsTheImageCarries)
{
    // The four flags are the arms of a connection cell; a single arm makes no shape.
    EXPECT_EQ(ConnectionShape(false, true, false, true), Shape::Horizontal);
    EXPECT_EQ(ConnectionShape(true, true, true, true), Shape::Cross);
    EXPECT_EQ(ConnectionShape(true, false, true, true), Shape::TLeft);
    EXPECT_EQ(ConnectionShape(true, false, false, false), Shape::None);
    EXPECT_EQ(ConnectionShape(false, false, true, true), Shape::LeftDown);
    // Argument order matters: only an upper cell that reaches down, over a lower cell that reaches
    // up, forms a link.
    EXPECT_TRUE(HasVerticalLink(Shape::LineDown, Shape::LineUp));
    EXPECT_FALSE(HasVerticalLink(Shape::LineUp, Shape::LineDown));
    EXPECT_FALSE(HasVerticalLink(Shape::Horizontal, Shape::Vertical));

    // Shapes are rebuilt from the links and the neighbouring elements, so a link or a line that
    // joins nothing decodes to an empty cell.
    PlcLadderCells ladder = EmptyLadder();
    At(ladder, 3, 2) = Cell(Shape::LineDown, 0);   // a lone vertical link
    At(ladder, 4, 2) = Cell(Shape::LineUp, 0);
    At(ladder, 6, 4) = Cell(Shape::Horizontal, 0); // a line between two empty cells
    const PlcLadderCells back = Decoded(EncodeDriveImage(ladder, 0).image);
    EXPECT_EQ(back[2][2].code(), 0);
    EXPECT_EQ(back[3][2].code(), 0);
    EXPECT_EQ(back[5][4].code(), 0);
}

// Each block kind has a register group per number. Timers take five registers from 0xA200, so T2
// starts at 0xA205 and T5 at 0xA214. Counters take four from 0xA228, so C8 starts at 0xA244.
// Compares take three from 0xA248. The 0x30 group takes six from 0xA260, so number 8 starts at
// 0xA28A. The 0x70 and 0xB0 groups take five each, at 0xA29F for number 4 and at 0xA2A4 for number
// 1.
TEST_F(PlcImageTest, BlockAreasAndTheSharedTimerWord)
{
    PlcLadderCells ladder = EmptyLadder();
    At(ladder, 1, 7) = Cell(0x20, 2, {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0xF3, 0x99});
    At(ladder, 2, 7) = Cell(0x20, 5, {0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x4C, 0});
    At(ladder, 3, 7) = Cell(0x20, 8, {0x22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0});
    At(ladder, 4, 7) = Cell(0x60, 8, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    At(ladder, 5, 7) = Cell(0xA0, 1, {1, 0x24, 0, 5, 0, 6, 7, 8});
    At(ladder, 6, 7) = Cell(0x30, 8, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0xAB, 0xCD});
    At(ladder, 7, 7) = Cell(0x70, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    At(ladder, 8, 7) = Cell(0xB0, 1, {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA});
    const PlcDriveImage image = EncodeDriveImage(ladder, 0).image;

    EXPECT_EQ(image.area(0xA205), 0x1112);
    EXPECT_EQ(image.area(0xA209), 0x191A);   // five registers: bytes 2..11
    EXPECT_EQ(image.area(0xA214), 0x2100);
    EXPECT_EQ(image.area(0xA244), 0x0001);
    EXPECT_EQ(image.area(0xA247), 0x0607);
    // A compare carries only cell bytes 2 to 7; the 7 and 8 in its last two list entries are not
    // sent.
    EXPECT_EQ(image.area(0xA248), 0x0124);
    EXPECT_EQ(image.area(0xA24A), 0x0006);
    EXPECT_EQ(image.area(0xA28A), 0x0908);
    EXPECT_EQ(image.area(0xA28F), 0xABCD);
    EXPECT_EQ(image.area(0xA29F), 0x0102);
    EXPECT_EQ(image.area(0xA2A3), 0x090A);
    EXPECT_EQ(image.area(0xA2A4), 0xA1A2);
    // Each timer's own bit of byte 12: T2 bit 1 of 0xF3, T5 bit 4 of 0x4C (clear), T8 bit 7.
    EXPECT_EQ(image.area(0xA2B8), 0x0082);

    // Decoding gives every timer the whole shared byte 0x82 at cell byte 12, not just its own bit,
    // and leaves byte 13 at 0. Each group's unsent bytes come back as 0.
    DecodedImage decoded;
    const PlcLadderCells back = Decoded(image, &decoded);
    EXPECT_EQ(back[0][7][2], 0x11);
    EXPECT_EQ(back[0][7][11], 0x1A);
    for (int r : {1, 2, 3})
        EXPECT_EQ(back[size_t(r - 1)][7][12], 0x82);   // every timer gets the shared byte
    EXPECT_EQ(back[0][7][13], 0);
    EXPECT_EQ(back[3][7][9], 7);
    EXPECT_EQ(back[3][7][10], 0);   // counters carry bytes 2..9
    EXPECT_EQ(back[4][7][7], 6);
    EXPECT_EQ(back[4][7][8], 0);
    EXPECT_EQ(back[5][7][13], 0xCD);
    EXPECT_EQ(back[6][7][11], 10);
    EXPECT_EQ(back[6][7][12], 0);
    EXPECT_EQ(back[7][7][2], 0xA1);
    // Usage is marked only for the numbers that appear in the ladder.
    EXPECT_TRUE(decoded.usage[size_t(BlockKind::Timer)][5]);
    EXPECT_TRUE(decoded.usage[size_t(BlockKind::MultiplyDivide)][1]);
    EXPECT_FALSE(decoded.usage[size_t(BlockKind::AddSubtract)][1]);
}

TEST_F(PlcImageTest, CompareConversion)
{
    // Cell bytes 2 to 7 of a compare are the mode byte, the compared byte and the upper and lower
    // limits high byte first; byte10 sits at cell byte 10.
    struct Case {
        const char *what;
        uint8_t number;
        uint8_t modeByte;
        uint8_t compared;
        uint8_t byte10;
        uint16_t upper, lower;
        uint16_t scale;
        uint16_t sentUpper, sentLower;
    } cases[] = {
        {"G3 scaled", 3, 0x03, 3, 2, 500, 100, 1500, 333, 67},
        {"no scale read", 3, 0x03, 3, 2, 500, 100, 0, 500, 100},
        {"not the scaled value", 3, 0x03, 3, 0, 500, 100, 1500, 500, 100},
        {"G3 with compared 4", 3, 0x03, 4, 2, 500, 100, 1500, 500, 100},
        {"G1 with compared 5", 1, 0x03, 5, 2, 500, 100, 1500, 333, 67},
        {"divisor 1 clamps", 2, 0x03, 3, 2, 65000, 66, 1, 65535, 65535},
        {"small divisor", 2, 0x03, 3, 2, 100, 65, 15, 6667, 4333},
        {"halves to even", 2, 0x03, 3, 2, 1, 3, 2000, 0, 2},
        {"operand limits stay selectors", 2, 0x1B, 3, 2, 0x0034, 0x0022, 7, 0x0034, 0x0022},
    };
    // The limits are scaled as round(limit * 1000 / scale) with halves to even, clamped to 65535.
    // For example 500 * 1000 / 1500 = 333.3 gives 333, and 3 * 1000 / 2000 = 1.5 gives 2. A scale
    // of 0, byte10 of 0, the G3 row with compared 4, and the 0x1B mode all send the limits
    // unchanged.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlcLadderCells ladder = EmptyLadder();
        At(ladder, 10, 7) = Cell(0xA0, c.number,
                                 {c.modeByte, c.compared, uint8_t(c.upper >> 8), uint8_t(c.upper), uint8_t(c.lower >> 8),
                                  uint8_t(c.lower), 0, 0, c.byte10});
        const PlcDriveImage image = EncodeDriveImage(ladder, c.scale).image;
        // Compare n starts at 0xA248 + 3 * (n - 1); its first register holds the mode byte high
        // and the compared byte low.
        const uint16_t first = uint16_t(0xA248 + 3 * (c.number - 1));
        EXPECT_EQ(image.area(first), c.modeByte * 256 + c.compared);
        EXPECT_EQ(image.area(uint16_t(first + 1)), c.sentUpper);
        EXPECT_EQ(image.area(uint16_t(first + 2)), c.sentLower);
    }
    EXPECT_EQ(ScaledCompareLimit(500, 1500), 333);
    EXPECT_EQ(ScaledCompareLimit(0xFFFF, 1), 0xFFFF);
}

// Every cell the image cannot carry is sent as zero, with one warning each, in rung then column
// order. Only rung 12's block may hold nonzero bytes, because its contacts in columns 1 and 3 are
// accepted.
TEST_F(PlcImageTest, WhatTheImageCannotCarryIsSentEmptyWithAWarning)
{
    PlcLadderCells ladder = EmptyLadder();
    At(ladder, 2, 3) = Cell(0x05, 0);              // a stray code from a file
    At(ladder, 3, 1) = Cell(Shape::RightDown, 0);  // a corner in a contact column
    At(ladder, 4, 5) = Cell(0x10, 7);              // I7
    At(ladder, 5, 1) = Cell(0x20, 0);              // T0 would be sent as I16
    At(ladder, 6, 3) = Cell(0x80, 2);
    At(ladder, 7, 7) = Cell(0x00, 11);             // Q3
    At(ladder, 8, 7) = Cell(0x20, 9);              // T9 has no parameters
    At(ladder, 9, 7) = Cell(0x70, 5);              // AS5
    At(ladder, 10, 7) = Cell(0x20, 0);             // would be sent as M16
    At(ladder, 11, 7) = Cell(0xE0, 1);
    At(ladder, 12, 1) = Cell(0x10, 1);
    At(ladder, 12, 2) = Cell(0x10, 2);             // a contact where only connections go
    At(ladder, 12, 3) = Cell(0x10, 3);
    const EncodedImage encoded = EncodeDriveImage(ladder, 0);
    for (int k = 0; k < 20; ++k) {
        for (int b = 0; b < 16; ++b) {
            if (k == 2)   // rung 12's contacts
                continue;
            EXPECT_EQ(ImageByte(encoded.image, k, b), 0) << k << "/" << b;
        }
    }
    // The first register of the last timer request stays zero too, so none of the refused timers
    // reached the timer area.
    EXPECT_EQ(encoded.image.area(0xA223), 0);
    QList<std::pair<int, int>> where;
    for (const ImageNote &note : encoded.warnings)
        where.append({note.rung, note.column});
    // Rung 12 warns for column 2 only; its contacts in columns 1 and 3 are accepted.
    EXPECT_EQ(where, (QList<std::pair<int, int>>{{2, 3}, {3, 1}, {4, 5}, {5, 1}, {6, 3}, {7, 7}, {8, 7}, {9, 7}, {10, 7}, {11, 7}, {12, 2}}));
    // An element with a known name is named in the text. An unknown code is shown as a two-digit
    // hex code with h and its number.
    EXPECT_EQ(encoded.warnings[2].text,
              QStringLiteral("Rung 4, column 5: input contact I7 cannot be sent to the drive; an empty cell was sent in "
                             "its place."));
    EXPECT_EQ(encoded.warnings[0].text,
              QStringLiteral("Rung 2, column 3: element code 05h, number 0 cannot be sent to the drive; an empty cell "
                             "was sent in its place."));
    // A contact in a connection column keeps that column's connections instead of being replaced
    // by an empty cell, and its text says so.
    EXPECT_EQ(encoded.warnings[10].text,
              QStringLiteral("Rung 12, column 2: input contact I2 cannot be sent to the drive from this column; the drive "
                             "gets only the connections of this column."));
    EXPECT_EQ(encoded.warnings[5].text,
              QStringLiteral("Rung 7, column 7: output coil Q3 cannot be sent to the drive; an empty cell was sent in its "
                             "place."));
}

TEST_F(PlcImageTest, EveryElementRoundTrips)
{
    const PlcLadderCells program = PlcTest::EveryElementProgram();
    const EncodedImage encoded = EncodeDriveImage(program, 0);
    EXPECT_TRUE(encoded.warnings.isEmpty());

    // Decoding over the original ladder keeps what the image does not carry, so every cell,
    // including index 0, must compare equal.
    PlcLadderCells back = program;   // the editor's ladder: symbols stay, the rest is rebuilt
    const DecodedImage decoded = DecodeDriveImage(encoded.image, back);
    EXPECT_TRUE(decoded.notes.isEmpty());
    for (int r = 1; r <= RungCount; ++r) {
        for (int c = 0; c < CellsPerRung; ++c)
            EXPECT_EQ(back[size_t(r - 1)][size_t(c)], program[size_t(r - 1)][size_t(c)]) << r << "/" << c;
    }
    // With every element present, every block number is marked used and slot 0 is not, the reverse
    // of the empty image above.
    for (int k = 0; k < BlockKindCount; ++k) {
        for (int n = 1; n <= BlockNumbers(BlockKind(k)); ++n)
            EXPECT_TRUE(decoded.usage[size_t(k)][size_t(n)]);
        EXPECT_FALSE(decoded.usage[size_t(k)][0]);
    }
    // Decoding into a fresh ladder gives the same element codes.
    const PlcLadderCells fresh = Decoded(encoded.image);
    for (int r = 0; r < RungCount; ++r) {
        for (int c = 1; c < CellsPerRung; ++c)
            EXPECT_EQ(fresh[size_t(r)][size_t(c)].code(), program[size_t(r)][size_t(c)].code());
    }
}

TEST_F(PlcImageTest, WhatTheIoProgrammingLooksFor)
{
    PlcLadderCells ladder = EmptyLadder();
    At(ladder, 1, 1) = Cell(0x90, 2);                    // I2 NC
    At(ladder, 2, 7) = Cell(0x60, 1, {0, 1, 0x14, 0});    // counter direction I5
    At(ladder, 3, 7) = Cell(0x20, 1, {0x02, 0x12});       // timer mode 2, reset I3
    At(ladder, 4, 7) = Cell(0x20, 2, {0x0A, 0x13});       // operand preset: low bits 10
    At(ladder, 5, 7) = Cell(0x30, 1, {0, 0, 0, 0x95});    // operation direction I6 NC
    At(ladder, 6, 7) = Cell(0x80, 10);                   // Q2 reset
    const PlcLadderCells before = ladder;
    // Index 0 is unused. I2, I3, I5 and I6 are expected in use. T2 holds 0x13 in the byte where T1
    // holds its reset input 0x12 (I3), yet I4 is expected unused.
    const bool expected[9] = {false, false, true, true, false, true, true, false, false};
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(InputUsed(ladder, n), expected[n]) << n;
    EXPECT_TRUE(OutputCoilUsed(ladder, 10));
    EXPECT_FALSE(OutputCoilUsed(ladder, 9));
    // The usage queries must leave the ladder unchanged.
    EXPECT_EQ(ladder, before);
}

} // namespace
