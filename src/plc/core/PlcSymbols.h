#pragma once
// Symbols of ladder cells and the two symbol tables a program carries.

#include "PlcCell.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace Plc {

// Rows of the contact-side table (entry = contact number).
enum ContactSymbolRow { ContactRowD, ContactRowI, ContactRowQ, ContactRowM, ContactRowT, ContactRowC,
                        ContactRowG, ContactRowF };
// Rows of the output-side table (entry = coil or block number; Q: the output number).
enum OutputSymbolRow { OutputRowQ, OutputRowM, OutputRowT, OutputRowC, OutputRowG, OutputRowF,
                       OutputRowAS, OutputRowMD };

inline constexpr int SymbolRows = 8;
inline constexpr int SymbolEntries = 15;   // entries 1..15; entry 0 is unused

// One table: [row][entry], entries at most SymbolMax characters.
using SymbolTable = std::array<std::array<QString, SymbolEntries + 1>, SymbolRows>;

struct SymbolTables {
    SymbolTable contact;
    SymbolTable output;
    friend bool operator==(const SymbolTables &, const SymbolTables &) = default;
};

// The stored symbol bytes (Windows-1252), at most SymbolMax of them.
QByteArray CellSymbolBytes(const PlcCell &cell);
QString CellSymbol(const PlcCell &cell);
// Stores the first SymbolMax characters; the unused symbol bytes become 0.
void SetCellSymbolBytes(PlcCell &cell, const QByteArray &bytes);
void SetCellSymbol(PlcCell &cell, const QString &symbol);

} // namespace Plc
