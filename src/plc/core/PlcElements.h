#pragma once
// Which element codes and numbers the editor knows in which column, where their symbols go,
// and how a cell is named in a message. One table serves the project file reader (what it
// accepts), the drive image (what it sends and what it keeps after a read) and the texts.

#include "PlcCell.h"

#include <QString>

#include <optional>

namespace Plc {

// The numbers accepted for an element code in a column (1..6 input side, 7 output side):
// I 1-6, D 1, Q contacts 1-3, M 1-15, T, C, G, F 1-8, Q coils 9-11, AS and MD 1-4; lines,
// shapes and empty cells any number; any other code number 0 only.
bool IsAcceptedCell(int column, uint8_t code, int number);

// The contact kinds (high nibble without the normally-closed bit) and the output codes.
bool IsContactCode(uint8_t code);          // 0x10..0x70 and 0x90..0xF0 in steps of 0x10
bool IsDifferentialCode(uint8_t code);     // 0x09, 0x0A
bool IsLineOrShapeCode(uint8_t code);      // 1, 20..31

// Where the symbol of a cell lives: the contact or output table, row and entry.
struct SymbolSlot {
    bool output = false;
    int row = 0;
    int entry = 0;
    friend bool operator==(const SymbolSlot &, const SymbolSlot &) = default;
};
// Nothing for lines, shapes, empty cells and unknown codes. A Q coil's entry is its output
// number (number - 8).
std::optional<SymbolSlot> SymbolSlotOf(int column, uint8_t code, int number);

// "input contact I7", "normally closed timer contact T9", "coil M16", "block AS5",
// "element code 80h, number 3": how a message names a cell's element.
QString ElementName(int column, uint8_t code, int number);

} // namespace Plc
