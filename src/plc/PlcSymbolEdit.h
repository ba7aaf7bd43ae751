#pragma once
// Symbol edits take only what a PLC project file can carry: the file has no quoting, so ","
// and ";" (its field separators) and control characters are refused as they are typed or
// pasted; a user types at most SymbolMax characters.

class QLineEdit;

void LimitToFileSymbols(QLineEdit *edit);
