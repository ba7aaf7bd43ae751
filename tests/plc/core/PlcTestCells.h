#pragma once
// Puts an element into the program model as a file load would: code, number, symbol, and the
// block's usage when it sits in the output cell.

#include "VarPlc.h"

inline void PutPlcCell(int rung, int column, uint8_t code, int number = 0, const QString &symbol = {})
{
    Plc::PlcCell &cell = Plc::VarPlc.cell(rung, column);
    cell[0] = code;
    cell[1] = uint8_t(number);
    if (!symbol.isEmpty())
        Plc::SetCellSymbol(cell, symbol);
    if (column == Plc::OutputCell)
        Plc::MarkBlock(Plc::VarPlc.PlcBlockUsage, code, number, true);
}
