// Entries of texts for the program's files: each way a user puts text in (a key, a paste, a
// drop, an input method's commit) keeps only what the file gives back, and the user is told
// once which characters were refused; a text the program sets is not judged.
#include "FileTextEntry.h"

#include "KeyInput.h"
#include "Messages.h"
#include "TypedLength.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Reads the text of any of the three field kinds the tests make. Any other widget falls through to
// the last cast.
QString EntryText(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line->text();
    if (auto *memo = qobject_cast<QTextEdit *>(field))
        return memo->toPlainText();
    return qobject_cast<QPlainTextEdit *>(field)->toPlainText();
}

// The text as the program sets it.
void SetEntryText(QWidget *field, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->setText(text);
    else if (auto *memo = qobject_cast<QTextEdit *>(field))
        memo->setPlainText(text);
    else
        qobject_cast<QPlainTextEdit *>(field)->setPlainText(text);
}

// One rule shared by every field. "project file" is the kind that the refusal messages name.
const FileTextRule ProjectFileRule = Win1252FileText(QStringLiteral("project file"));

struct EntryKind {
    const char *name;
    std::function<QWidget *()> make;
};

// Each kind is made the way the program makes it: the line edit gets the rule and then a
// 40-character limit, and each memo gets the rule through its constructor.
const EntryKind EntryKinds[] = {
    {"line edit",
     [] {
         auto *edit = new QLineEdit;
         LimitToFileText(edit, ProjectFileRule);
         LimitTypedLength(edit, 40);
         return edit;
     }},
    {"text memo", [] { return new TFileTextMemo<QTextEdit>(ProjectFileRule); }},
    {"plain memo", [] { return new TFileTextMemo<QPlainTextEdit>(ProjectFileRule); }},
};

} // namespace

TEST(FileTextEntry, EachWayInKeepsWhatTheFileHoldsAndNamesWhatItRefusedOnce)
{
    // Characters the project file keeps, so every way in must take them unchanged.
    const QString kept = QStringLiteral("Caf\u00E9 \u00FC \u20AC");
    for (const EntryKind &kind : EntryKinds) {
        for (const TextEntryWay way : {TextEntryWay::Typed, TextEntryWay::Pasted, TextEntryWay::Dropped, TextEntryWay::Composed}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + TextEntryWayName(way));
            // Collects the messages shown while this way is tried, so each pass starts with none.
            ScopedMessageAnswerer answers;
            const std::unique_ptr<QWidget> field(kind.make());
            field->resize(300, 120);
            FocusField(field.get());
            EnterText(field.get(), way, kept);
            // Ω alone is refused and gives the first message.
            EnterText(field.get(), way, QStringLiteral("\u03A9"));
            // Typed, only the refused keys go; pasted, dropped or composed, the text goes whole.
            EnterText(field.get(), way, QStringLiteral(" \u2713\U0001F600\u03A9"));
            // Typed, the space gets in and ✓, 😀 and Ω are refused one key at a time. The other
            // ways refuse the whole text, so the field stays as kept.
            EXPECT_EQ(EntryText(field.get()), way == TextEntryWay::Typed ? kept + u' ' : kept);
            // Exactly two messages come, one per refused entry. The second names each refused
            // character once, in order, with "and" before the last.
            EXPECT_EQ(answers.texts(),
                      (QStringList{"\"\u03A9\" cannot be saved in a project file.",
                                   "\"\u2713\", \"\U0001F600\" and \"\u03A9\" cannot be saved in a project file."}));
            for (const MessageRequest &request : answers.requests())
                EXPECT_EQ(request.kind, MessageKind::Information);
        }
    }
}

TEST(FileTextEntry, TheProgramsTextAndAReadOnlyFieldAreNotJudged)
{
    for (const EntryKind &kind : EntryKinds) {
        SCOPED_TRACE(kind.name);
        ScopedMessageAnswerer answers;
        const std::unique_ptr<QWidget> field(kind.make());
        const QString set = QStringLiteral("\u03A9");
        // Text set by the program may hold characters the file refuses, and it is kept as given.
        SetEntryText(field.get(), set);
        EXPECT_EQ(EntryText(field.get()), set);
        // What a user adds is judged, not what the program's text holds.
        FocusField(field.get());
        EnterText(field.get(), TextEntryWay::Typed, QStringLiteral("a"));
        // "Ω" plus the typed "a" makes two characters, and no message is shown.
        EXPECT_EQ(EntryText(field.get()).size(), 2);
        EXPECT_TRUE(answers.texts().isEmpty());
        SetEntryText(field.get(), set);
        // Read-only: nothing is taken, so nothing is refused.
        ASSERT_TRUE(field->setProperty("readOnly", true));
        FocusField(field.get());
        EnterText(field.get(), TextEntryWay::Typed, QStringLiteral("\u2713"));
        EXPECT_EQ(EntryText(field.get()), set);
        EXPECT_TRUE(answers.texts().isEmpty());
    }
}

TEST(FileTextEntry, ALengthLimitInstalledAfterKeepsTheRuleAndRefusesNoCharacter)
{
    ScopedMessageAnswerer answers;
    QLineEdit edit;
    LimitToFileText(&edit, ProjectFileRule);
    // The length limit goes on after the rule, and the test checks that both stay in force.
    LimitTypedLength(&edit, 3);
    FocusField(&edit);
    // "a" and "b" are taken and Ω is refused with a message. "c" fills the third place, and "d" is
    // dropped silently by the limit.
    TypeText(&edit, QStringLiteral("ab\u03A9cd"));
    QApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
    EXPECT_EQ(answers.texts(), QStringList{"\"\u03A9\" cannot be saved in a project file."})
        << "a key beyond the limit is no refused character";
    EXPECT_EQ(TypedLengthLimit(&edit), 3);
    ASSERT_NE(FileTextRuleOf(&edit), nullptr);
    EXPECT_EQ(FileTextRuleOf(&edit)->fileKind, QStringLiteral("project file"));
}

TEST(FileTextEntry, TheFieldsWithARuleAreFoundThroughIt)
{
    QWidget window;
    auto *plain = new QLineEdit(&window);
    auto *name = new QLineEdit(&window);
    LimitToFileText(name, ProjectFileRule);
    // The memo has its own rule for another file kind, found through the same lookup.
    auto *memo = new TFileTextMemo<QPlainTextEdit>(Win1252FileText(QStringLiteral("trend file")), &window);
    // A text edit without a rule, which the search must skip.
    new QTextEdit(&window);
    EXPECT_EQ(FileTextRuleOf(plain), nullptr);
    EXPECT_EQ(FileTextRuleOf(memo)->fileKind, QStringLiteral("trend file"));
    // Only the fields with a rule are returned, in the order they were created.
    EXPECT_EQ(FileTextFields(&window), (QList<QWidget *>{name, memo}));
}
