// The PLC program as read from a drive: ladder image and function-block words. The decoder
// promises that whatever it makes of an image saves to a PLC file that opens again cell for
// cell, with the same blocks in use.
#include "FILEPLC.h"
#include "FuzzSupport.h"
#include "PlcBlocks.h"
#include "PlcImage.h"
#include "PlcSymbols.h"
#include "VarPlc.h"

#include <QDate>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSetUp();
    // The input fills the ladder blocks byte by byte, then the block areas word by word
    // (high byte first, as on the wire); what it does not reach stays zero.
    Plc::PlcDriveImage image;
    size_t at = 0;
    for (auto &block : image.ladder) {
        const size_t n = std::min(block.size(), size - std::min(size, at));
        std::copy_n(data + at, n, block.begin());
        at += n;
    }
    for (uint16_t &word : image.areas) {
        if (at + 2 > size)
            break;
        word = uint16_t(data[at] << 8 | data[at + 1]);
        at += 2;
    }

    // Over the editor's ladder as a read leaves it: symbols stay where they were.
    Plc::PlcLadderCells decoded = Plc::EmptyLadder();
    Plc::SetCellSymbol(decoded[4][3], QStringLiteral("kept symbol"));
    const Plc::DecodedImage notes = Plc::DecodeDriveImage(image, decoded);
    for (const Plc::ImageNote &note : notes.notes)
        FuzzCheck(!note.text.isEmpty(), "a left-out element is named");

    const QByteArray file = Plc::PlcFileBytes(decoded, nullptr, QDate(2026, 1, 2));
    const Plc::PlcFileRead opened = Plc::ReadPlcFileBytes(file, Plc::EmptyLadder());
    FuzzCheck(opened.ok(), "a decoded program saves to a file that opens");
    for (size_t r = 0; r < size_t(Plc::RungCount); ++r) {
        for (size_t c = Plc::FirstCell; c <= size_t(Plc::OutputCell); ++c)
            FuzzCheck(opened.ladder[r][c] == decoded[r][c], "the file opens cell for cell");
    }
    FuzzCheck(Plc::ScanBlockUsage(opened.ladder) == notes.usage, "the opened file uses the decoded blocks");
    return 0;
}
