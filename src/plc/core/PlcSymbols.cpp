/*
 * Reads and writes the symbol text kept inside a cell's own bytes: a length byte at
 * SymbolLengthByte, then up to SymbolMax bytes from SymbolFirst, stored as Windows-1252 and
 * converted to and from QString here.
 */
#include "PlcSymbols.h"

#include "Win1252.h"

#include <algorithm>

namespace Plc {

QByteArray CellSymbolBytes(const PlcCell &cell)
{
    // A stored length above SymbolMax is clamped, so a damaged length byte never reads past the
    // symbol area.
    const int length = std::min<int>(cell[SymbolLengthByte], SymbolMax);
    return QByteArray(reinterpret_cast<const char *>(cell.bytes.data()) + SymbolFirst, length);
}

QString CellSymbol(const PlcCell &cell)
{
    return FromWin1252(CellSymbolBytes(cell));
}

void SetCellSymbolBytes(PlcCell &cell, const QByteArray &bytes)
{
    const int length = std::min<int>(int(bytes.size()), SymbolMax);
    cell[SymbolLengthByte] = uint8_t(length);
    // Bytes beyond the new length are zeroed, so a shorter symbol leaves no trace of a longer one
    // in the cell.
    for (int i = 0; i < SymbolMax; ++i)
        cell[SymbolFirst + i] = i < length ? uint8_t(bytes[i]) : 0;
}

void SetCellSymbol(PlcCell &cell, const QString &symbol)
{
    SetCellSymbolBytes(cell, ToWin1252(QStringView(symbol).left(SymbolMax)));
}

} // namespace Plc
