// The length limit of fields: what the program sets stays whole; typing, pasting and undoing
// stay within the limit.
#include "TypedLength.h"

#include "KeyInput.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

void Paste(QWidget *field, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    PressKey(field, Qt::Key_V, Qt::ControlModifier);
}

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
    Paste(&edit, QStringLiteral("1234567"));
    EXPECT_EQ(edit.text(), QString());
    Paste(&edit, QStringLiteral("123456"));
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
    Paste(&memo, QStringLiteral("123456"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("abc1234def"));
    EXPECT_EQ(memo.textCursor().position(), 7);
    Undo(&memo);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("abcdef"));
}
