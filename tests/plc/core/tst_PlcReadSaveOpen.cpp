// Whatever the drive image decoder produces, the file writer saves and the reader opens
// again cell for cell; what the editor cannot hold is reported, never dropped silently.

#include "PlcCoreFixture.h"
#include "PlcProgramBuilder.h"

#include "FILEPLC.h"
#include "PlcImage.h"

using namespace Plc;

namespace {

class PlcReadSaveOpenTest : public PlcCoreTest {
protected:
    struct Outcome {
        PlcLadderCells decoded;
        DecodedImage notes;
        PlcFileRead opened;
    };
    // Decode over the editor's ladder, save as a backup, open the file over an empty ladder.
    static Outcome DecodeSaveOpen(const PlcDriveImage &image)
    {
        Outcome out;
        out.decoded = EmptyLadder();
        SetCellSymbol(out.decoded[4][3], QStringLiteral("kept symbol"));
        out.notes = DecodeDriveImage(image, out.decoded);
        const QByteArray file = PlcFileBytes(out.decoded, nullptr, QDate(2026, 1, 2));
        out.opened = ReadPlcFileBytes(file, EmptyLadder());
        return out;
    }
    static void ExpectSameProgram(const Outcome &out)
    {
        ASSERT_TRUE(out.opened.ok()) << qPrintable(out.opened.errorText) << " at line " << out.opened.errorLine;
        for (int r = 0; r < RungCount; ++r) {
            for (int c = FirstCell; c <= OutputCell; ++c)
                ASSERT_EQ(out.opened.ladder[size_t(r)][size_t(c)], out.decoded[size_t(r)][size_t(c)]) << r + 1 << "/" << c;
        }
        EXPECT_EQ(ScanBlockUsage(out.opened.ladder), out.notes.usage);
    }
    // Image byte of rung 6 (block 1, row 1): columns 1, 3, 5 at bytes 1, 5, 9, column 7 at 13.
    static PlcDriveImage ImageWith(int column, uint8_t byte)
    {
        PlcDriveImage image;
        image.ladder[1][size_t(column == 7 ? 13 : 4 * (column / 2) + 1)] = byte;
        return image;
    }
};

TEST_F(PlcReadSaveOpenTest, EveryByteInEveryColumn)
{
    for (const int column : {1, 3, 5, 7}) {
        for (int byte = 0; byte < 256; ++byte) {
            SCOPED_TRACE(QStringLiteral("column %1 byte %2").arg(column).arg(byte, 2, 16).toStdString());
            const Outcome out = DecodeSaveOpen(ImageWith(column, uint8_t(byte)));
            ExpectSameProgram(out);
            const PlcCell &cell = out.decoded[5][size_t(column)];
            const bool nothing = column == 7 ? cell.code() == Empty : cell.code() == 0;
            // A byte that decodes to nothing is either "no element" (00, FF) or reported.
            const bool silent = byte == 0x00 || byte == 0xFF;
            EXPECT_EQ(out.notes.notes.size(), nothing && !silent ? 1 : 0);
        }
    }
}

TEST_F(PlcReadSaveOpenTest, WhatIsKeptAndWhatIsReported)
{
    struct Case {
        int column;
        uint8_t byte;
        uint8_t code, number;   // the cell after the read
        const char *note;       // nullptr: kept, nothing to say
    } cases[] = {
        // Contacts up to the numbers the editor offers are kept.
        {1, 0x15, 0x10, 6, nullptr},
        {3, 0x27, 0x20, 8, nullptr},
        {5, 0xCE, 0xC0, 15, nullptr},
        {1, 0xF2, 0xF0, 3, nullptr},
        // Numbers the drive image allows beyond them are left out and reported.
        {1, 0x16, 0, 0, "Rung 6, column 1: input contact I7 from the drive cannot be shown or saved by the editor; the cell was left empty."},
        {3, 0x9F, 0, 0, "Rung 6, column 3: normally closed input contact I16 from the drive cannot be shown or saved by the editor; the cell was left empty."},
        {5, 0x28, 0, 0, "Rung 6, column 5: timer contact T9 from the drive cannot be shown or saved by the editor; the cell was left empty."},
        {5, 0xE8, 0, 0, "Rung 6, column 5: normally closed compare contact G9 from the drive cannot be shown or saved by the editor; the cell was left empty."},
        {1, 0x4F, 0, 0, "Rung 6, column 1: internal coil contact M16 from the drive cannot be shown or saved by the editor; the cell was left empty."},
        {3, 0x73, 0, 0, "Rung 6, column 3: output contact Q4 from the drive cannot be shown or saved by the editor; the cell was left empty."},
        // Bytes that name no element.
        {1, 0x80, 0, 0, "Rung 6, column 1: byte 80h from the drive names no element; the cell was left empty."},
        {5, 0x8F, 0, 0, "Rung 6, column 5: byte 8Fh from the drive names no element; the cell was left empty."},
        {3, 0x05, 0, 0, "Rung 6, column 3: byte 05h from the drive names no element; the cell was left empty."},
        {1, 0xFF, 0, 0, nullptr},
        // Outputs.
        {7, 0x08, 0x00, 9, nullptr},
        {7, 0xC9, 0xC0, 10, nullptr},
        {7, 0xDE, 0xD0, 15, nullptr},
        {7, 0x73, 0x70, 4, nullptr},
        {7, 0xB3, 0xB0, 4, nullptr},
        {7, 0x27, 0x20, 8, nullptr},
        {7, 0x2F, Empty, 0, "Rung 6, column 7: timer block T16 from the drive cannot be shown or saved by the editor; the cell was left empty."},
        {7, 0x68, Empty, 0, "Rung 6, column 7: counter block C9 from the drive cannot be shown or saved by the editor; the cell was left empty."},
        {7, 0x74, Empty, 0, "Rung 6, column 7: add/subtract block AS5 from the drive cannot be shown or saved by the editor; the cell was left empty."},
        {7, 0xB4, Empty, 0, "Rung 6, column 7: multiply/divide block MD5 from the drive cannot be shown or saved by the editor; the cell was left empty."},
        {7, 0x5F, Empty, 0, "Rung 6, column 7: internal coil M16 from the drive cannot be shown or saved by the editor; the cell was left empty."},
        {7, 0x41, Empty, 0, "Rung 6, column 7: output coil with number 2 from the drive cannot be shown or saved by the editor; the cell was left empty."},
        {7, 0x0A, Empty, 0, "Rung 6, column 7: output coil Q3 from the drive cannot be shown or saved by the editor; the cell was left empty."},
        {7, 0xE0, Empty, 0, "Rung 6, column 7: byte E0h from the drive names no element; the cell was left empty."},
        {7, 0xF5, Empty, 0, "Rung 6, column 7: byte F5h from the drive names no element; the cell was left empty."},
        {7, 0x00, Empty, 0, nullptr},
        {7, 0xFF, Empty, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("column %1 byte %2").arg(c.column).arg(c.byte, 2, 16).toStdString());
        const Outcome out = DecodeSaveOpen(ImageWith(c.column, c.byte));
        ExpectSameProgram(out);
        const PlcCell &cell = out.decoded[5][size_t(c.column)];
        EXPECT_EQ(cell.code(), c.code);
        EXPECT_EQ(cell.number(), c.number);
        if (c.note) {
            ASSERT_EQ(out.notes.notes.size(), 1);
            EXPECT_EQ(out.notes.notes[0].rung, 6);
            EXPECT_EQ(out.notes.notes[0].column, c.column);
            EXPECT_EQ(out.notes.notes[0].text, QString::fromUtf8(c.note));
        } else {
            EXPECT_TRUE(out.notes.notes.isEmpty());
        }
    }
}

TEST_F(PlcReadSaveOpenTest, AProgramWithEveryElementAndStrayBytes)
{
    PlcDriveImage image = EncodeDriveImage(PlcTest::EveryElementProgram(), 0).image;
    // Strays in free places: contact bytes of rungs 70..72, outputs of rungs 70..80.
    image.ladder[17][2] = 0x86;
    image.ladder[17][6] = 0x3C;
    image.ladder[17][14] = 0x2B;
    image.ladder[18][12] = 0xE3;
    image.ladder[19][15] = 0x4B;   // Q number 12 in set mode
    const Outcome out = DecodeSaveOpen(image);
    ExpectSameProgram(out);
    EXPECT_EQ(out.notes.notes.size(), 5);
    // Symbols are not part of the image: the cells keep theirs.
    EXPECT_EQ(CellSymbol(out.opened.ladder[4][3]), QStringLiteral("kept symbol"));
}

} // namespace
