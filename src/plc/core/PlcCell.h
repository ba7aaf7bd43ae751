#pragma once
// One cell of the PLC ladder: the 40-byte record the editor, the project file and the drive
// image all map. Byte 0 is the element code (255 empty), byte 1 the element number, bytes
// 2-13 the element's data, byte 14 the symbol length and bytes 15-39 the symbol.
// 16-bit values inside a cell are unsigned, high byte first at the lower offset.

#include <array>
#include <cstddef>
#include <cstdint>

namespace Plc {

inline constexpr int RungCount = 80;
inline constexpr int CellsPerRung = 8;   // cell 0 is never used
inline constexpr int FirstCell = 1;
inline constexpr int OutputCell = 7;     // cells 1-6: input side, cell 7: output side
inline constexpr int CellSize = 40;
inline constexpr int DataFirst = 2, DataLast = 13;
inline constexpr int SymbolLengthByte = 14, SymbolFirst = 15;
inline constexpr int SymbolMax = 25;

inline constexpr uint8_t Empty = 255;

// Cells 1-6: contacts. High nibble the kind, bit 7 normally closed.
namespace Contact {
inline constexpr uint8_t InputNO = 0x10, InputNC = 0x90;
inline constexpr uint8_t OutputNO = 0x70, OutputNC = 0xF0;
inline constexpr uint8_t InternalNO = 0x40, InternalNC = 0xC0;
inline constexpr uint8_t TimerNO = 0x20, TimerNC = 0xA0;
inline constexpr uint8_t CounterNO = 0x30, CounterNC = 0xB0;
inline constexpr uint8_t CompareNO = 0x60, CompareNC = 0xE0;
inline constexpr uint8_t OperationNO = 0x50, OperationNC = 0xD0;
inline constexpr uint8_t DifferentialOpen = 0x09, DifferentialClosed = 0x0A;
inline constexpr uint8_t ClosedBit = 0x80;
} // namespace Contact

// Cells 1-6: lines and connection shapes (0 carries nothing).
namespace Shape {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Horizontal = 1;
inline constexpr uint8_t Cross = 20, TUp = 21, TDown = 22;
inline constexpr uint8_t LeftDown = 23, LeftUp = 24, RightDown = 25, RightUp = 26;
inline constexpr uint8_t LineUp = 27, LineDown = 28, Vertical = 29, TRight = 30, TLeft = 31;
} // namespace Shape

// Cell 7: coils (the two high bits of a coil code are its mode) and function blocks.
namespace Output {
inline constexpr uint8_t CoilQ = 0x00, CoilM = 0x10;
inline constexpr uint8_t ModeNormal = 0x00, ModeSet = 0x40, ModeReset = 0x80, ModePulse = 0xC0;
inline constexpr uint8_t Timer = 0x20, Counter = 0x60, Compare = 0xA0, Operation = 0x30;
inline constexpr uint8_t AddSubtract = 0x70, MultiplyDivide = 0xB0;
inline constexpr uint8_t QCoilNumberOffset = 8;   // a Q coil stores 8 + the output number
} // namespace Output

struct PlcCell {
    std::array<uint8_t, CellSize> bytes{};

    uint8_t code() const { return bytes[0]; }
    uint8_t number() const { return bytes[1]; }
    bool isEmpty() const { return bytes[0] == Empty; }
    uint8_t &operator[](int offset) { return bytes[static_cast<size_t>(offset)]; }
    uint8_t operator[](int offset) const { return bytes[static_cast<size_t>(offset)]; }
    friend bool operator==(const PlcCell &, const PlcCell &) = default;
};
static_assert(sizeof(PlcCell) == CellSize);

using PlcRung = std::array<PlcCell, CellsPerRung>;
// Rung r (1-80) is element r - 1.
using PlcLadderCells = std::array<PlcRung, RungCount>;

} // namespace Plc
