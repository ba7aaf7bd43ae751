// The length limit of fields: what the program sets stays whole; typing, pasting and undoing
// stay within the limit.
#include "TypedLength.h"

#include "KeyInput.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>

namespace {

void Undo(QWidget *field) { PressKey(field, Qt::Key_Z, Qt::ControlModifier); }

// What a user does to a memo that has the focus.
using MemoAct = std::function<void(QWidget *)>;
MemoAct Typed(const char *text)
{
    return [text](QWidget *m) { TypeText(m, QString::fromUtf8(text)); };
}
MemoAct Pasted(const char *text)
{
    return [text](QWidget *m) { EnterText(m, TextEntryWay::Pasted, QString::fromUtf8(text)); };
}
MemoAct Composed(const char *text)
{
    return [text](QWidget *m) { EnterText(m, TextEntryWay::Composed, QString::fromUtf8(text)); };
}
const MemoAct Enter = [](QWidget *m) { PressEnter(m); };
const MemoAct Backspace = [](QWidget *m) { PressBackspace(m); };

struct MemoCase {
    const char *what;
    const char *before; // the program's text
    int cursor;         // -1: a selection of the last word
    MemoAct act;
    const char *after;
    int cursorAfter;
};

// Each case on the memo, a QPlainTextEdit or a QTextEdit.
template <typename Memo, size_t N>
void RunMemoCases(Memo &memo, const MemoCase (&cases)[N])
{
    for (const MemoCase &c : cases) {
        SCOPED_TRACE(c.what);
        memo.setPlainText(QString::fromUtf8(c.before));
        QTextCursor cursor = memo.textCursor();
        if (c.cursor < 0) {
            cursor.movePosition(QTextCursor::End);
            cursor.movePosition(QTextCursor::StartOfWord, QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(c.cursor);
        }
        memo.setTextCursor(cursor);
        c.act(&memo);
        EXPECT_EQ(memo.toPlainText(), QString::fromUtf8(c.after));
        EXPECT_EQ(memo.textCursor().position(), c.cursorAfter);
    }
}

} // namespace

TEST(TypedLength, ALineEditKeepsTheProgramsTextAndTakesOnlyWhatFitsFromTheUser)
{
    QLineEdit edit;
    LimitTypedLength(&edit, 6);
    EXPECT_EQ(TypedLengthLimit(&edit), 6);
    FocusField(&edit);

    edit.setText(QStringLiteral("1,234.5"));
    EXPECT_EQ(edit.text(), QStringLiteral("1,234.5"));
    EXPECT_TRUE(edit.hasAcceptableInput());
    edit.end(false);
    TypeText(&edit, QStringLiteral("6"));
    EXPECT_EQ(edit.text(), QStringLiteral("1,234.5"));
    PressBackspace(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("1,234."));
    TypeText(&edit, QStringLiteral("78")); // back within the limit, which holds again
    EXPECT_EQ(edit.text(), QStringLiteral("1,234."));

    // A pasted text that does not fit is refused whole, not cut.
    edit.clear();
    EnterText(&edit, TextEntryWay::Pasted, QStringLiteral("1234567"));
    EXPECT_EQ(edit.text(), QString());
    EnterText(&edit, TextEntryWay::Pasted, QStringLiteral("123456"));
    EXPECT_EQ(edit.text(), QStringLiteral("123456"));
}

TEST(TypedLength, AValidatorTheEditHadKeepsJudging)
{
    QLineEdit edit;
    edit.setValidator(new QIntValidator(0, 65535, &edit));
    LimitTypedLength(&edit, 5);
    FocusField(&edit);
    TypeText(&edit, QStringLiteral("6a55367")); // the letter refused by the number, the 7 by the limit
    EXPECT_EQ(edit.text(), QStringLiteral("65536"));
    edit.setText(QStringLiteral("0008100"));
    EXPECT_TRUE(edit.hasAcceptableInput());
}

TEST(TypedLength, AMemoKeepsTheProgramsTextAndDropsWhatTheUserAddsBeyondTheLimit)
{
    QPlainTextEdit memo;
    LimitTypedLength(&memo, 10);
    EXPECT_EQ(TypedLengthLimit(&memo), 10);
    FocusField(&memo);

    memo.setPlainText(QStringLiteral("abcdef\nghijkl"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("abcdef\nghijkl"));
    memo.moveCursor(QTextCursor::End);
    TypeText(&memo, QStringLiteral("m"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("abcdef\nghijkl"));

    // Pasted into the middle: the end of the pasted text goes, the text after it stays, and
    // one undo takes the whole paste back.
    memo.setPlainText(QStringLiteral("abcdef"));
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(3);
    memo.setTextCursor(cursor);
    EnterText(&memo, TextEntryWay::Pasted, QStringLiteral("123456"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("abc1234def"));
    EXPECT_EQ(memo.textCursor().position(), 7);
    Undo(&memo);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("abcdef"));
}

// A memo of a file's lines, four of ten characters here: what the user types, pastes, composes
// or joins never makes a longer line or a fifth one, and nothing the user had goes.
TEST(TypedLength, AMemoOfLinesTakesNoLongerLineAndNoFurtherLineFromTheUser)
{
    QPlainTextEdit memo;
    memo.setLineWrapMode(QPlainTextEdit::NoWrap);
    LimitTypedLines(&memo, 4, 10);
    EXPECT_EQ(TypedLengthLimit(&memo), 10);
    FocusField(&memo);

    const MemoCase cases[] = {
        {"a key at a full line", "abcdefghij", 10, Typed("k"), "abcdefghij", 10},
        {"a key inside a full line", "abcdefghij\nx", 5, Typed("x"), "abcdefghij\nx", 5},
        {"keys up to the line's end", "abc", 3, Typed("defghijklm"), "abcdefghij", 10},
        {"a paste broken at the blanks", "", 0, Pasted("one two three four"), "one two\nthree four", 18},
        {"a paste broken where no blank is", "ab", 1, Pasted("1234567890123"), "a123456789\n0123b", 15},
        {"a paste over a selection", "hello world", -1, Pasted("wide planet"), "hello wide\nplanet", 17},
        {"a composed text", "", 0, Composed("abc def ghi"), "abc def\nghi", 11},
        {"a line break pushing a line beyond the last", "a\nb\nc\nd", 1, Enter, "a\nb\nc\nd", 1},
        {"a line break at the last line", "a\nb\nc\nd", 7, Enter, "a\nb\nc\nd", 7},
        {"a line break taking an empty last line", "a\nb\nc\n", 1, Enter, "a\n\nb\nc", 2},
        {"a paste of too many lines", "x", 1, Pasted("1\n2\n3\n4\n5"), "x", 1},
        {"a paste filling the lines", "x", 1, Pasted("1\n2\n3\n4"), "x1\n2\n3\n4", 8},
        {"lines joined", "abcdef\nghijkl", 7, Backspace, "abcdefghij\nkl", 6},
        {"lines joined beyond the last", "abcd efgh\nij klmnopq\n1\n2", 10, Backspace, "abcd efgh\nij klmnopq\n1\n2", 10},
    };
    RunMemoCases(memo, cases);

    // One undo takes back a paste with its breaks.
    memo.setPlainText(QStringLiteral("start"));
    memo.moveCursor(QTextCursor::End);
    EnterText(&memo, TextEntryWay::Pasted, QStringLiteral(" of a long line"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("start of a\nlong line"));
    Undo(&memo);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("start"));

    // The program's longer line and fifth line stay whole, and hold the user to them.
    const QString program = QStringLiteral("abcdefghijkl\n1\n2\n3\n4");
    memo.setPlainText(program);
    EXPECT_EQ(memo.toPlainText(), program);
    memo.moveCursor(QTextCursor::Start);
    memo.moveCursor(QTextCursor::EndOfLine);
    TypeText(&memo, QStringLiteral("m"));
    EXPECT_EQ(memo.toPlainText(), program);
    memo.moveCursor(QTextCursor::End);
    PressEnter(&memo);
    EXPECT_EQ(memo.toPlainText(), program);
    memo.moveCursor(QTextCursor::Start);
    memo.moveCursor(QTextCursor::EndOfLine);
    PressBackspace(&memo);
    EXPECT_EQ(memo.toPlainText(), program.left(11) + program.mid(12));
}

// A wrapping memo of a file's lines, three of ten characters and 25 characters here: a user's
// change that would leave a fourth line as the file breaks them, or a 26th character, is
// refused whole, and one undo still takes back the user's change before it.
TEST(TypedLength, AWrappingMemoRefusesWhatWouldPassItsLinesOrCharacters)
{
    QTextEdit memo;
    memo.setLineWrapMode(QTextEdit::FixedColumnWidth);
    memo.setLineWrapColumnOrWidth(10);
    LimitTypedWrappedLines(&memo, 3, 10, 25);
    EXPECT_EQ(TypedLengthLimit(&memo), 25);
    FocusField(&memo);

    const MemoCase cases[] = {
        {"a key", "abc", 3, Typed("d"), "abcd", 4},
        {"a key wrapping a line within the last", "aaaaaaaaaa\nbbbb", 0, Typed("x"), "xaaaaaaaaaa\nbbbb", 1},
        {"a key beyond the characters", "aaaaaaaaaa\nbbbbbbbbbb\nccccc", 0, Typed("x"),
         "aaaaaaaaaa\nbbbbbbbbbb\nccccc", 0},
        {"a key wrapping a line beyond the last", "aaaaaaaaaa\nbbbbbbbbbb\ncccc", 0, Typed("x"),
         "aaaaaaaaaa\nbbbbbbbbbb\ncccc", 0},
        {"a blank at a full line's end", "aaaaaaaaaa\nbbbbbbbbbb\ncccc", 10, Typed(" "),
         "aaaaaaaaaa\nbbbbbbbbbb\ncccc", 10},
        {"a paste that fits", "abc", 3, Pasted("1234567890 12"), "abc1234567890 12", 16},
        {"a paste beyond the characters", "abc", 3, Pasted("12345678901234567890123"), "abc", 3},
        {"a line break beyond the last line", "a\nb\nc", 1, Enter, "a\nb\nc", 1},
        {"an empty line at the end beyond the last", "a\nb\nc", 5, Pasted("d\n"), "a\nb\ncd", 6},
        {"lines joined into more lines", "aaaa bbbbb\ncccccccccc\nd", 11, Backspace, "aaaa bbbbb\ncccccccccc\nd", 11},
    };
    RunMemoCases(memo, cases);

    // A refused paste leaves the user's change before it to one undo.
    memo.setPlainText(QStringLiteral("start"));
    memo.moveCursor(QTextCursor::End);
    EnterText(&memo, TextEntryWay::Pasted, QStringLiteral(" of it"));
    EnterText(&memo, TextEntryWay::Pasted, QString(20, u'x'));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("start of it"));
    Undo(&memo);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("start"));

    // The program's longer text stays whole and holds the user to it.
    const QString program(30, u'p');
    memo.setPlainText(program);
    EXPECT_EQ(memo.toPlainText(), program);
    memo.moveCursor(QTextCursor::End);
    TypeText(&memo, QStringLiteral("q"));
    EXPECT_EQ(memo.toPlainText(), program);
    PressBackspace(&memo);
    EXPECT_EQ(memo.toPlainText(), program.chopped(1));
}
