#pragma once
// Entries of texts that a PLC project file carries take only what the file can give back:
// it is Windows-1252 text without quoting, so a character outside Windows-1252 (and, in a
// symbol, "," and ";", its field separators, and control characters) is refused as it is
// typed or pasted, and the user is told which characters were refused.

#include <QTextEdit>

class QLineEdit;

// A symbol entry; a user types at most SymbolMax characters.
void LimitToFileSymbols(QLineEdit *edit);
// A project or user name entry.
void LimitToFileText(QLineEdit *edit);

// The information memo: plain text, refusing what the file cannot hold like the entries.
class TPlcFileTextMemo : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
};
