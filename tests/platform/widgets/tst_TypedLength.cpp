// The length limit of fields: what the program sets stays whole; typing, pasting and undoing
// stay within the limit.
#include "TypedLength.h"

#include "KeyInput.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

void Undo(QWidget *field) { PressKey(field, Qt::Key_Z, Qt::ControlModifier); }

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

    const auto typed = [](const char *text) { return [text](QWidget *m) { TypeText(m, QString::fromUtf8(text)); }; };
    const auto pasted = [](const char *text) {
        return [text](QWidget *m) { EnterText(m, TextEntryWay::Pasted, QString::fromUtf8(text)); };
    };
    const auto composed = [](const char *text) {
        return [text](QWidget *m) { EnterText(m, TextEntryWay::Composed, QString::fromUtf8(text)); };
    };
    const auto enter = [](QWidget *m) { PressEnter(m); };
    const auto backspace = [](QWidget *m) { PressBackspace(m); };
    const struct {
        const char *what;
        const char *before;
        int cursor;      // -1: a selection of the last word
        std::function<void(QWidget *)> act;
        const char *after;
        int cursorAfter;
    } cases[] = {
        {"a key at a full line", "abcdefghij", 10, typed("k"), "abcdefghij", 10},
        {"a key inside a full line", "abcdefghij\nx", 5, typed("x"), "abcdefghij\nx", 5},
        {"keys up to the line's end", "abc", 3, typed("defghijklm"), "abcdefghij", 10},
        {"a paste broken at the blanks", "", 0, pasted("one two three four"), "one two\nthree four", 18},
        {"a paste broken where no blank is", "ab", 1, pasted("1234567890123"), "a123456789\n0123b", 15},
        {"a paste over a selection", "hello world", -1, pasted("wide planet"), "hello wide\nplanet", 17},
        {"a composed text", "", 0, composed("abc def ghi"), "abc def\nghi", 11},
        {"a line break pushing a line beyond the last", "a\nb\nc\nd", 1, enter, "a\nb\nc\nd", 1},
        {"a line break at the last line", "a\nb\nc\nd", 7, enter, "a\nb\nc\nd", 7},
        {"a line break taking an empty last line", "a\nb\nc\n", 1, enter, "a\n\nb\nc", 2},
        {"a paste of too many lines", "x", 1, pasted("1\n2\n3\n4\n5"), "x", 1},
        {"a paste filling the lines", "x", 1, pasted("1\n2\n3\n4"), "x1\n2\n3\n4", 8},
        {"lines joined", "abcdef\nghijkl", 7, backspace, "abcdefghij\nkl", 6},
        {"lines joined beyond the last", "abcd efgh\nij klmnopq\n1\n2", 10, backspace, "abcd efgh\nij klmnopq\n1\n2", 10},
    };
    for (const auto &c : cases) {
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
