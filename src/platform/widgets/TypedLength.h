#pragma once
// Length limits of fields. A limit binds what a user types, pastes or drops, never a text the
// program sets: QLineEdit::setMaxLength would cut a longer value the program shows (a
// formatted "1,234.5" in a six-character field), and the cut text would then be stored. A
// field showing the program's longer text keeps it whole; typing may shorten it but never
// lengthen it, and once it is within the limit the limit holds again.

#include <QList>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

// In place of setMaxLength. A pasted or dropped text that does not fit is refused whole. A
// validator the edit has already keeps judging the text: install it first.
void LimitTypedLength(QLineEdit *edit, int maxCharacters);
// A memo: what the program sets with setPlainText is kept whole; typed or pasted characters
// beyond the limit (counted in UTF-16 units) are dropped, a character as the user sees it (a
// surrogate pair, a letter with its combining marks) whole or not at all.
void LimitTypedLength(QPlainTextEdit *memo, int maxCharacters);
// A memo whose lines are a file's lines (no wrap): a user's change leaves no line longer than
// maxLineLength and no text beyond line maxLines. A character typed at a full line is refused;
// the long lines of a pasted, dropped or composed text, or of two lines joined, are broken at
// the last blank that fits (BrokenTextLines). Empty lines at the end beyond maxLines go; a
// change that still leaves too many lines is refused whole. What the program sets with
// setPlainText is kept whole, and a longer line or more lines of it limit the user no further.
void LimitTypedLines(QPlainTextEdit *memo, int maxLines, int maxLineLength);
// A memo that wraps its lines at lineLength, whose lines as BrokenTextLines breaks them are a
// file's lines: a user's change that leaves more than maxLines lines or more than maxCharacters
// characters (line ends not counted) is refused whole; nothing the memo had is cut or moved
// and its undo steps stay. Empty lines at the end beyond maxLines go. What the program sets
// with setPlainText is kept whole, and more of it limits the user no further.
void LimitTypedWrappedLines(QTextEdit *memo, int maxLines, int lineLength, int maxCharacters);

// The limit of a field (of each line, for a memo limited by lines that does not wrap); 0 for
// a field without one.
int TypedLengthLimit(const QWidget *field);
// The fields with a limit under window, or in every widget of the program when window is null.
QList<QWidget *> TypedLengthLimitedFields(const QWidget *window = nullptr);
