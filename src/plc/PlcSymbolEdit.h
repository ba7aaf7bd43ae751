#pragma once
// Entries of texts that a PLC project file carries take only what the file can give back
// (FileTextEntry.h): it is Windows-1252 text without quoting, so a character outside
// Windows-1252 (and, in a symbol, "," and ";", its field separators, and control characters)
// is refused as it is typed or pasted, and the user is told which characters were refused.

#include "FileTextEntry.h"

class QLineEdit;

// A symbol entry; a user types at most SymbolMax characters.
void LimitToFileSymbols(QLineEdit *edit);
// What a project name, user name or information entry refuses.
FileTextRule PlcInfoTextRule();
