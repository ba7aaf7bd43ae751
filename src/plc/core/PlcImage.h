#pragma once
// The drive image of a PLC program: the ladder packed into 20 blocks of 20 bytes (contacts
// of columns 1, 3, 5, the output of column 7 and the vertical links of columns 2, 4, 6) and
// the words of the function-block areas. Encoding before a write and decoding after a read
// are plain functions of the ladder cells; the transfers and the grid sit on top.
//
// Both directions keep to what the editor can hold: the encoder sends an empty cell (and
// says so) for anything the drive would misread, and the decoder turns what the editor
// cannot show, save and open again into an empty cell (and says so), so that a program
// read from a drive always saves to a file that opens again cell for cell.

#include "PlcBlocks.h"
#include "PlcCell.h"
#include "PlcRegisterMap.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace Plc {

struct PlcDriveImage {
    using LadderBlock = std::array<uint8_t, Registers::LadderBlockBytes>;
    std::array<LadderBlock, Registers::LadderBlocks> ladder{};
    // Word of register BlockAreaFirst + i.
    std::array<uint16_t, Registers::BlockAreaRegisters> areas{};

    // The words of one ladder block, the lower-numbered byte high.
    std::array<uint16_t, Registers::LadderBlockRegisters> ladderWords(int block) const;
    void setLadderWords(int block, const std::array<uint16_t, Registers::LadderBlockRegisters> &words);
    // One block-area register (BlockAreaFirst..BlockAreaLast).
    uint16_t area(uint16_t reg) const { return areas[size_t(reg - Registers::BlockAreaFirst)]; }
    uint16_t &area(uint16_t reg) { return areas[size_t(reg - Registers::BlockAreaFirst)]; }
    // The words of one transfer request, and storing them (ladder or block area).
    QList<uint16_t> requestWords(const Registers::TransferRequest &request) const;
    void setRequestWords(const Registers::TransferRequest &request, const QList<uint16_t> &words);

    friend bool operator==(const PlcDriveImage &, const PlcDriveImage &) = default;
};

// Something a conversion left out, to be told to the user.
struct ImageNote {
    int rung = 0;
    int column = 0;
    QString text;
    friend bool operator==(const ImageNote &, const ImageNote &) = default;
};

struct EncodedImage {
    PlcDriveImage image;
    QList<ImageNote> warnings;   // cells sent as empty cells
};

// The image of the ladder; compareScale is the drive's register 0x0102 as read before.
EncodedImage EncodeDriveImage(const PlcLadderCells &ladder, uint16_t compareScale);

struct DecodedImage {
    BlockUsage usage{};          // blocks found in the output column
    QList<ImageNote> notes;      // elements left out
};

// Rebuilds columns 1..7 of every rung from the image. Codes and numbers of those cells are
// emptied first (what clearing the ladder for a read does to the model); symbols are kept.
// Contact columns without an element hold code 0, empty output cells 255.
DecodedImage DecodeDriveImage(const PlcDriveImage &image, PlcLadderCells &ladder);

// Connection shape of a cell with the given arms (0 when no shape has them).
uint8_t ConnectionShape(bool up, bool right, bool down, bool left);
bool HasVerticalLink(uint8_t upper, uint8_t lower);
// The image byte of a contact-column cell and of an output cell; nothing when the image
// cannot carry the cell (it is then sent as an empty cell).
std::optional<uint8_t> ContactImageByte(const PlcCell &cell);
std::optional<uint8_t> OutputImageByte(const PlcCell &cell);

// The word sent as the shared timer register: each timer's own bit of its byte 12.
uint16_t TimerOffOperandWord(const PlcLadderCells &ladder);
// The limit as the compare conversion sends it: word x 1000 / scale, halves to even,
// limited to 0..65535.
uint16_t ScaledCompareLimit(uint16_t word, uint16_t compareScale);

// What the I/O programming of a write looks for (no side effects).
bool InputContactUsed(const PlcLadderCells &ladder, uint8_t code, int number);
bool InputUsedByBlock(const PlcLadderCells &ladder, uint8_t blockCode, int input);
// Input n (1..8) is used by a contact or by a timer, counter or operation block.
bool InputUsed(const PlcLadderCells &ladder, int input);
// A Q coil of any mode with this number (9 = Q1, 10 = Q2).
bool OutputCoilUsed(const PlcLadderCells &ladder, int number);

} // namespace Plc
