#pragma once
// Length limits of fields. A limit binds what a user types, pastes or drops, never a text the
// program sets: QLineEdit::setMaxLength would cut a longer value the program shows (a
// formatted "1,234.5" in a six-character field), and the cut text would then be stored. A
// field showing the program's longer text keeps it whole; typing may shorten it but never
// lengthen it, and once it is within the limit the limit holds again.

#include <QList>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// In place of setMaxLength. A pasted or dropped text that does not fit is refused whole. A
// validator the edit has already keeps judging the text: install it first.
void LimitTypedLength(QLineEdit *edit, int maxCharacters);
// A memo: what the program sets with setPlainText is kept whole; typed or pasted characters
// beyond the limit are dropped.
void LimitTypedLength(QPlainTextEdit *memo, int maxCharacters);

// The limit of a field; 0 for a field without one.
int TypedLengthLimit(const QWidget *field);
// The fields with a limit under window, or in every widget of the program when window is null.
QList<QWidget *> TypedLengthLimitedFields(const QWidget *window = nullptr);
