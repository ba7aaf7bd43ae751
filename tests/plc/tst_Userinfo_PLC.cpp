// The "PLC Project Information" dialog, and the symbol edits: what they take, what they refuse
// because a PLC file could not read it back, and that an exception never ends the program.

#include "PlcEditorFixture.h"

#include "FILEPLC.h"
#include "Fatal.h"
#include "KeyInput.h"
#include "ModalHelper.h"
#include "SaveFileDialog.h"
#include "TestSupport.h"
#include "Userinfo_PLC.h"
#include "Win1252.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <stdexcept>

using namespace Plc;

namespace {

class PlcProjectInformationTest : public PlcEditorTest {
protected:
    // Shows the dialog modally and hands it to act, as a user at the keyboard.
    void execWith(TUserInformation_PLC &dialog, std::function<void(TUserInformation_PLC *)> act)
    {
        // The handler is registered before exec() because exec() blocks until the dialog closes,
        // so anything queued afterwards would never see the dialog on screen.
        WhenModal<TUserInformation_PLC>(std::move(act));
        dialog.exec();
    }
    // Used only with the three entries of the table below, which are each a QLineEdit or a
    // QTextEdit.
    static QString text(QWidget *entry)
    {
        if (auto *line = qobject_cast<QLineEdit *>(entry))
            return line->text();
        return qobject_cast<QTextEdit *>(entry)->toPlainText();
    }
    // Each character goes in as a key press with key code 0 and no release, so only the event's
    // text decides what the widget does with it.
    static void type(QWidget *widget, const QString &text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
        }
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Gives the file name to a Save As file dialog; the full-memo test queues one name per case.
    ScopedSaveFileAnswerer saves;
};

TEST_F(PlcProjectInformationTest, ShowsAndAcceptsTheInformation)
{
    // One dialog serves several exec() calls in this test, and each showing reads VarPlc again, as
    // the second run's twenty shown lines prove.
    TUserInformation_PLC dialog(VarPlc);
    // No information line: the memo starts empty.
    VarPlc.PlcProjectName = QStringLiteral("Mixer");
    VarPlc.PlcUserName = QStringLiteral("A. Engineer");
    execWith(dialog, [](TUserInformation_PLC *shown) {
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("PLC Project Information"));
        EXPECT_EQ(shown->ProjectName->text(), QStringLiteral("Mixer"));
        EXPECT_EQ(shown->username->text(), QStringLiteral("A. Engineer"));
        EXPECT_TRUE(shown->USERBLOCK->toPlainText().isEmpty());
        EXPECT_FALSE(shown->USERBLOCK->isReadOnly());
        shown->ProjectName->setText(QStringLiteral("Mixer 2"));
        // Worked wrap: the 85-character middle line is stored as 80 'w' then "wwwww", which pushes
        // "Third" down to index 3.
        shown->USERBLOCK->setPlainText(QStringLiteral("First\n") + QString(85, u'w') + QStringLiteral("\nThird"));
        shown->F3OK->click();
    });
    EXPECT_FALSE(dialog.PlcInfoCancelled());
    EXPECT_EQ(VarPlc.PlcProjectName, QStringLiteral("Mixer 2"));
    EXPECT_EQ(VarPlc.PlcInfoLines[0], QStringLiteral("First"));
    EXPECT_EQ(VarPlc.PlcInfoLines[1], QString(80, u'w'));
    EXPECT_EQ(VarPlc.PlcInfoLines[2], QStringLiteral("wwwww"));
    EXPECT_EQ(VarPlc.PlcInfoLines[3], QStringLiteral("Third"));
    EXPECT_TRUE(VarPlc.PlcModified);

    // With a line: all 20 lines come back; lines beyond the 20th are dropped.
    VarPlc.PlcModified = false;
    execWith(dialog, [](TUserInformation_PLC *shown) {
        // InfoLineCount lines joined by newlines give InfoLineCount - 1 newlines, so the empty
        // lines are shown too and not only the four filled ones.
        EXPECT_EQ(shown->USERBLOCK->toPlainText().count(u'\n'), InfoLineCount - 1);
        QStringList many;
        for (int i = 1; i <= 25; ++i)
            many << QStringLiteral("Line %1").arg(i);
        shown->USERBLOCK->setPlainText(many.join(u'\n'));
        shown->F3OK->click();
    });
    EXPECT_EQ(VarPlc.PlcInfoLines[19], QStringLiteral("Line 20"));
    EXPECT_EQ(dialog.sections().infoLines.size(), 25) << "a file being saved gets the memo in full";

    // Twenty full lines fit the memo; it takes no more characters than that.
    for (int i = 0; i < InfoLineCount; ++i)
        VarPlc.PlcInfoLines[size_t(i)] = QString(InfoLineLength, QChar(u'a' + i));
    // A copy taken before the dialog opens: the memo already holds 20 full lines, so the appended
    // "more" must leave the stored lines equal to it.
    const auto full = VarPlc.PlcInfoLines;
    execWith(dialog, [](TUserInformation_PLC *shown) {
        shown->USERBLOCK->moveCursor(QTextCursor::End);
        shown->USERBLOCK->insertPlainText(QStringLiteral("more"));
        shown->F3OK->click();
    });
    EXPECT_EQ(VarPlc.PlcInfoLines, full);

    // Accepting unchanged texts changes nothing.
    VarPlc.PlcModified = false;
    execWith(dialog, [](TUserInformation_PLC *shown) { shown->F3OK->click(); });
    // Accepting marks the program as modified only when a text really changed.
    EXPECT_FALSE(VarPlc.PlcModified);
}

// A memo of twenty lines of 80 characters, 1,600 in all, or with room for one more character
// but no further line: what a user types, pastes, drops or breaks into it is refused whole, the
// memo keeps its text and its undo, and the file of the save holds all twenty lines.
TEST_F(PlcProjectInformationTest, AFullMemoRefusesMoreAndTheFileKeepsEveryLine)
{
    TPLCForm1 &form = Show();
    // These factories turn key clicks, typed text and pastes or drops into steps, so each row of
    // the case table lists its steps in order.
    const auto key = [](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [code, modifiers](QTextEdit *memo) { QTest::keyClick(memo, Qt::Key(code), modifiers); };
    };
    const auto typed = [](const char *text) {
        return [text](QTextEdit *memo) { QTest::keyClicks(memo, QString::fromLatin1(text)); };
    };
    const auto entered = [](TextEntryWay way, const char *text) {
        return [way, text](QTextEdit *memo) { EnterText(memo, way, QString::fromLatin1(text)); };
    };
    using Act = std::function<void(QTextEdit *)>;
    // With lastLineLength InfoLineLength the memo is at its limit of 20 × 80 = 1,600 characters;
    // with InfoLineLength - 1 it holds 1,599 and has room for one character but not for a new
    // line.
    const struct {
        const char *what;
        int lastLineLength;
        std::vector<Act> acts;
    } cases[] = {
        {"a key at the start", InfoLineLength, {key(Qt::Key_Home, Qt::ControlModifier), typed("X")}},
        {"a paste at the start", InfoLineLength,
         {key(Qt::Key_Home, Qt::ControlModifier), entered(TextEntryWay::Pasted, "Pump")}},
        {"a drop", InfoLineLength, {entered(TextEntryWay::Dropped, "Pump")}},
        {"a key that would wrap a line", InfoLineLength - 1, {key(Qt::Key_Home, Qt::ControlModifier), typed("X")}},
        {"a blank at a full line's end", InfoLineLength - 1,
         {key(Qt::Key_Home, Qt::ControlModifier), key(Qt::Key_End), typed(" ")}},
        {"a full line broken", InfoLineLength - 1,
         {key(Qt::Key_Home, Qt::ControlModifier), key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Return)}},
        {"a paste of a line", InfoLineLength - 1,
         {key(Qt::Key_Home, Qt::ControlModifier), entered(TextEntryWay::Pasted, "Pump\n")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < InfoLineCount; ++i) {
            // Worked: i from 0 to 18 gets a full line; i = 19, the last, gets c.lastLineLength, 80
            // or 79.
            const int length = i + 1 < InfoLineCount ? InfoLineLength : c.lastLineLength;
            VarPlc.PlcInfoLines[size_t(i)] = QString(length, QChar(u'a' + i));
        }
        const auto lines = VarPlc.PlcInfoLines;
        const QString fileName = path(QStringLiteral("full.K730PLC"));
        // Removed first, so a file left over from the previous case cannot make the reading below
        // pass.
        QFile::remove(fileName);
        answers.clear();
        answers.answer(MessageButton::Yes); // to change or view the information before saving
        saves.answer(fileName);
        // The dialog appears during the save because the Yes answer asks to change or view the
        // information first.
        WhenModal<TUserInformation_PLC>([&](TUserInformation_PLC *dialog) {
            QTextEdit *memo = dialog->USERBLOCK;
            FocusField(memo);
            const QString before = memo->toPlainText();
            // A change of the user's first, which keeps the memo as full: the last character replaced.
            QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(memo, Qt::Key_Left, Qt::ShiftModifier);
            QTest::keyClicks(memo, QStringLiteral("Z"));
            // The selected last character is replaced by 'Z', so the memo keeps its size and holds
            // a change that undo can take back.
            const QString edited = before.chopped(1) + u'Z';
            ASSERT_EQ(memo->toPlainText(), edited);
            for (const Act &act : c.acts)
                act(memo);
            EXPECT_EQ(memo->toPlainText(), edited);
            // A single Ctrl+Z brings back the text from before the 'Z', which shows the refused
            // steps left no undo step of their own.
            QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(memo->toPlainText(), before) << "the user's change is undone";
            dialog->F3OK->click();
        });
        form.command(QStringLiteral("Save as..."))->trigger();
        // The undo before OK means the program's lines are exactly the ones it had before.
        EXPECT_EQ(VarPlc.PlcInfoLines, lines);
        const PlcFileRead read = ReadPlcFile(fileName, EmptyLadder());
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.info.infoLines, lines);
        const QStringList written(lines.begin(), lines.end());
        // Expected tail: the "[INFO]" header and CRLF, then the 20 lines in Windows-1252 joined by
        // CRLF, then one final CRLF.
        const QByteArray info = "[INFO]\r\n" + ToWin1252(written.join(QStringLiteral("\r\n"))) + "\r\n";
        EXPECT_TRUE(ReadFileBytes(fileName).endsWith(info)) << "nothing beyond the twentieth line";
    }
}

TEST_F(PlcProjectInformationTest, CancelAndTheCloseBox)
{
    TUserInformation_PLC dialog(VarPlc);
    VarPlc.PlcProjectName = QStringLiteral("Kept");
    // Two runs: false clicks the cancel button, true sends the Escape key to the dialog itself.
    for (const bool escape : {false, true}) {
        execWith(dialog, [escape](TUserInformation_PLC *shown) {
            shown->ProjectName->setText(QStringLiteral("Dropped"));
            if (escape) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(shown, &press);
            } else {
                shown->ESCCANCEL->click();
            }
        });
        EXPECT_TRUE(dialog.PlcInfoCancelled());
        // Either way of cancelling leaves the program's project name as it was.
        EXPECT_EQ(VarPlc.PlcProjectName, QStringLiteral("Kept"));
    }
    // The close box: not cancelled, the texts stay in the dialog for a file, the program keeps its own.
    execWith(dialog, [](TUserInformation_PLC *shown) {
        shown->ProjectName->setText(QStringLiteral("For the file"));
        shown->close();
    });
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.PlcInfoCancelled());
    EXPECT_EQ(dialog.sections().projectName, QStringLiteral("For the file"));
    EXPECT_EQ(VarPlc.PlcProjectName, QStringLiteral("Kept"));
}

TEST_F(PlcProjectInformationTest, RefusesWhatTheFileWouldReadAsAHeader)
{
    TUserInformation_PLC dialog(VarPlc);
    VarPlc.PlcProjectName = QStringLiteral("Kept");
    const struct {
        const char *project;
        const char *memo;
    } cases[] = {
        {"[INFO]", ""},
        {"  [RUNG START] ", ""},
        {"Fine", "first\n[RUNG END]\nthird"},
        {"Fine", "[USER NAME]"},
        {"Fine", "  [PROJECT NAME]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.project + std::string(" / ") + c.memo);
        answers.clear();
        execWith(dialog, [&](TUserInformation_PLC *shown) {
            shown->ProjectName->setText(QString::fromLatin1(c.project));
            shown->USERBLOCK->setPlainText(QString::fromLatin1(c.memo));
            shown->F3OK->click();
            EXPECT_TRUE(shown->isVisible()) << "refused: the dialog stays open";
            // The close box refuses as well.
            shown->close();
            // Like OK, the close box is refused while a header is present; only the cancel button
            // finally ends exec().
            EXPECT_TRUE(shown->isVisible());
            shown->ESCCANCEL->click();
        });
        // Two messages, one from OK and one from the close box; cancelling adds none.
        ASSERT_EQ(answers.requests().size(), 2);
        EXPECT_EQ(answers.requests()[0].kind, MessageKind::Error);
        EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("section header")));
        EXPECT_EQ(VarPlc.PlcProjectName, QStringLiteral("Kept"));
        // Cancelling after the refusals stored nothing in the program's information lines.
        EXPECT_EQ(VarPlc.PlcInfoLines[0], QString());
    }
    // A bracket that is no header of the file is fine.
    execWith(dialog, [](TUserInformation_PLC *shown) {
        shown->ProjectName->setText(QStringLiteral("[Line 4]"));
        // Lowercase "[info]" is accepted, so matching a header depends on case.
        shown->USERBLOCK->setPlainText(QStringLiteral("[info]"));
        shown->F3OK->click();
    });
    EXPECT_EQ(VarPlc.PlcProjectName, QStringLiteral("[Line 4]"));
    EXPECT_EQ(VarPlc.PlcInfoLines[0], QStringLiteral("[info]"));
}

TEST_F(PlcProjectInformationTest, EntriesRefuseWhatTheFileCannotHoldAndSaySo)
{
    const struct {
        const char *name;
        QWidget *(*entry)(TUserInformation_PLC *);
        // The lambdas capture nothing, so each converts to a plain function pointer; stored gives
        // the program value that OK writes the entry's text into.
        const QString &(*stored)();
    } entries[] = {
        {"project name", [](TUserInformation_PLC *d) -> QWidget * { return d->ProjectName; },
         []() -> const QString & { return VarPlc.PlcProjectName; }},
        {"user name", [](TUserInformation_PLC *d) -> QWidget * { return d->username; },
         []() -> const QString & { return VarPlc.PlcUserName; }},
        {"information", [](TUserInformation_PLC *d) -> QWidget * { return d->USERBLOCK; },
         []() -> const QString & { return VarPlc.PlcInfoLines[0]; }},
    };
    // Typed a key at a time, only the refused keys are dropped; a paste or an input method's
    // text holding one is refused whole.
    const QString kept = QStringLiteral("Pump caf\u00E9 \u00FC \u20AC");
    for (const auto &e : entries) {
        for (const TextEntryWay way : {TextEntryWay::Typed, TextEntryWay::Pasted, TextEntryWay::Composed}) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << TextEntryWayName(way));
            answers.clear();
            TUserInformation_PLC dialog(VarPlc);
            // Worked: typed key by key, "Ω" is dropped, and of " ✓ Ω" the two blanks stay and ✓
            // and Ω go, leaving kept plus two blanks; a paste or composed text holding ✓ or Ω is
            // refused whole, leaving kept.
            const QString held = way == TextEntryWay::Typed ? kept + QStringLiteral("  ") : kept;
            execWith(dialog, [&](TUserInformation_PLC *shown) {
                QWidget *entry = e.entry(shown);
                FocusField(entry);
                EnterText(entry, way, kept);
                EnterText(entry, way, QStringLiteral("\u03A9"));
                EnterText(entry, way, QStringLiteral(" \u2713 \u03A9"));
                EXPECT_EQ(text(entry), held);
                shown->F3OK->click();
            });
            EXPECT_EQ(e.stored(), held);
            // One message per refused entry: the first names Ω, the second names ✓ and Ω once each
            // in the order they came.
            EXPECT_EQ(answers.texts(), (QStringList{"\"\u03A9\" cannot be saved in a PLC file.",
                                                    "\"\u2713\" and \"\u03A9\" cannot be saved in a PLC file."}));
            for (const MessageRequest &request : answers.requests())
                EXPECT_EQ(request.kind, MessageKind::Information);
            // Reset, so the next entry and way start from empty program values.
            VarPlc = {};
        }
    }
}

TEST_F(PlcProjectInformationTest, AnExceptionIsShownAndTheProgramGoesOn)
{
    ScopedFatalErrorCatcher fatal;
    bool after = false;
    // A std::exception and a thrown int both stop inside the handler runner instead of leaving it.
    EXPECT_NO_THROW(RunInfoDialogHandler([] { throw std::runtime_error("memo gone"); }));
    EXPECT_NO_THROW(RunInfoDialogHandler([] { throw 42; }));
    // A third call still runs its work, so the runner is still usable after an exception.
    RunInfoDialogHandler([&] { after = true; });
    EXPECT_TRUE(after);
    ASSERT_EQ(answers.requests().size(), 2);
    // Worked: the message is "EXCEPTION ERROR : " followed by what(), here "memo gone"; the int
    // gives the second of the two messages.
    EXPECT_EQ(answers.texts()[0], QStringLiteral("EXCEPTION ERROR : memo gone"));
    EXPECT_EQ(answers.requests()[0].kind, MessageKind::Error);
    EXPECT_FALSE(answers.texts()[0].contains(QStringLiteral("Aborted")));
}

TEST_F(PlcProjectInformationTest, TheEditorsCommandShowsTheDialog)
{
    TPLCForm1 &form = Show();
    VarPlc.PlcUserName = QStringLiteral("Me");
    bool shown = false;
    WhenModal<TUserInformation_PLC>([&](TUserInformation_PLC *dialog) {
        shown = true;
        EXPECT_EQ(dialog->username->text(), QStringLiteral("Me"));
        dialog->username->setText(QStringLiteral("You"));
        dialog->F3OK->click();
    });
    // The command is looked up by its menu text, ampersand included.
    form.command(QStringLiteral("&Project information"))->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(VarPlc.PlcUserName, QStringLiteral("You"));
}

TEST_F(PlcProjectInformationTest, SymbolEditsRefuseTheFilesSeparators)
{
    TPLCForm1 &form = Show();
    QLineEdit *panel = form.C_Label[0];
    panel->setFocus();
    panel->clear();
    // Worked: from "Pump, start; now" the comma and semicolon keys are dropped and the blanks
    // kept, giving "Pump start now".
    type(panel, QStringLiteral("Pump, start; now"));
    EXPECT_EQ(panel->text(), QStringLiteral("Pump start now"));
    // Pending events run before the check of the messages; the two refused keys give a single
    // message that names both.
    QApplication::processEvents();
    EXPECT_EQ(answers.texts(), QStringList{"\",\" and \";\" cannot be saved in a PLC file."})
        << "one message for the keys of one burst";
    // The first contact panel edit writes to column 1 of the row that SymbolPanelRow gives for
    // contact panel 0.
    EXPECT_EQ(VarPlc.PlcContactSymbols[SymbolPanelRow(SymbolSide::Contact, 0)][1], QStringLiteral("Pump start now"));
    QLineEdit *output = form.O_Label[0];
    output->clear();
    type(output, QStringLiteral("a;b,c"));
    // The output panel's edit drops the separators as well: "a;b,c" becomes "abc".
    EXPECT_EQ(output->text(), QStringLiteral("abc"));

    // The contact dialogs' symbol edits take the same care.
    TPLCEDITFORM contact(&form);
    type(contact.Symbol, QStringLiteral("x,y"));
    EXPECT_FALSE(contact.Symbol->text().contains(u','));
    TPLCFORM3 selection(&form);
    type(selection.Symbol, QStringLiteral("x;y"));
    EXPECT_FALSE(selection.Symbol->text().contains(u';'));
    // Pasted text holding a separator is refused as a whole.
    selection.Symbol->clear();
    // insert() puts the whole string in at once, like a paste, so the comma makes the whole text
    // refused and the edit stays empty.
    selection.Symbol->insert(QStringLiteral("a,b"));
    EXPECT_TRUE(selection.Symbol->text().isEmpty());
}

} // namespace
