/*
 * Applies the PLC project file's text rules to entries: symbols refuse the file's refused
 * characters and stop at SymbolMax, and information texts follow the Windows-1252 rule.
 */
#include "PlcSymbolEdit.h"

#include "FILEPLC.h"
#include "PlcCell.h"
#include "TypedLength.h"

void LimitToFileSymbols(QLineEdit *edit)
{
    LimitToFileText(edit, {&Plc::RefusedSymbolCharacters, Plc::PlcFileKind.toString()});
    LimitTypedLength(edit, Plc::SymbolMax);
}

FileTextRule PlcInfoTextRule()
{
    return Win1252FileText(Plc::PlcFileKind.toString());
}
