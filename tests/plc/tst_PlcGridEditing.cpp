// Editing in the editor window as a user does it: keys, double-clicks, the contact buttons
// and menus, the connection commands, and the two contact dialogs with Select and Cancel.

#include "PlcEditorFixture.h"

#include "CellInfoPanel.h"
#include "ModalHelper.h"
#include "PLCEDIT2.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace Plc;

namespace {

void TypeInto(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    edit->del();
    for (QChar c : text) {
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &typed);
    }
}

TEST_F(PlcEditorTest, KeyboardPaths)
{
    TPLCForm1 &form = Show();
    // Shift+Right draws a connection and moves on; Shift+Down in a connection column too.
    select(3, 1);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(code(3, 1), 1);
    EXPECT_EQ(form.grid().column(), 2);
    EXPECT_EQ(form.PLCGRID->currentIndex().column(), 2) << "the view follows the cursor";
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(code(3, 2), 23) << "a line down beside a line on its left turns the corner";
    EXPECT_EQ(form.grid().row(), 4);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(code(4, 2), 24) << "connection left under a piece that reaches down";
    EXPECT_EQ(form.grid().column(), 1);

    // Shift+Up outside the connection columns moves the cursor and draws nothing.
    select(6, 3);
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(code(6, 3), Empty);
    EXPECT_EQ(form.grid().row(), 5);

    // Delete removes the cell and marks the program changed.
    VarPlc.PlcModified = false;
    select(3, 1);
    key(Qt::Key_Delete);
    EXPECT_EQ(code(3, 1), Empty);
    EXPECT_TRUE(VarPlc.PlcModified);

    // Insert opens a rung: rung 4 moves down to 5.
    select(4, 1);
    key(Qt::Key_Insert);
    EXPECT_EQ(code(5, 2), 24);
    EXPECT_EQ(code(4, 2), Empty);

    // Enter on a connection column pops the connection menu.
    select(8, 4);
    key(Qt::Key_Return);
    EXPECT_EQ(popped, QStringList{QStringLiteral("ConnectionMenu")});

    // Shift+Right in the output column is the output coil command: the coil and
    // function-block dialog opens on the output coil page; cancelled, nothing is placed.
    int page = -1;
    WhenModal<TPLCEDITFORM2>([&](TPLCEDITFORM2 *dialog) {
        page = dialog->OutputControl->currentIndex();
        dialog->CancelButton->click();
    });
    select(8, 7);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(code(8, 7), Empty);
    EXPECT_EQ(form.grid().column(), 7);
}

// Column 0 holds the rung labels and is never the cursor's: a click or a double-click on a
// label leaves the cursor, the tool buttons and the Information page as they were and opens
// nothing; the keys stop at cell 1. The right rail, column 8, stays selectable.
TEST_F(PlcEditorTest, TheRungLabelsAreNoPlaceForTheCursor)
{
    TPLCForm1 &form = Show();
    put(5, 3, 0x20, 3); // a T3 contact
    put(9, 7, 0x60, 2); // counter C2
    QStringList opened; // any modal window a label would open
    QTimer dialogs;
    QObject::connect(&dialogs, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened << modal->objectName();
            modal->close();
        }
    });
    dialogs.start(5);
    QList<int> outputDialogs;
    form.setOutputBlockDialog([&](int page) { outputDialogs << page; });
    const auto label = [&](int rung) {
        const QModelIndex index = grid().model()->index(rung - 1, 0);
        grid().scrollTo(index);
        return grid().visualRect(index).center();
    };
    // What the user sees of the selected cell: cursor, view, Information page, tool buttons.
    const auto seen = [&] {
        return QStringList{QString::number(form.grid().row()), QString::number(form.grid().column()),
                           QString::number(grid().currentIndex().row() + 1),
                           QString::number(grid().currentIndex().column()),
                           form.CellInfoPanel->CellInfoType->text(), form.CellInfoPanel->settingsText(),
                           QString::number(form.Horizontal_Line_left->isEnabled()),
                           QString::number(form.Vertical_Line_up->isEnabled()),
                           QString::number(form.Vertical_Line_down->isEnabled()),
                           QString::number(form.Contact_NO->isEnabled()),
                           QString::number(form.FunctionPanel->isVisible())}
            .join(QStringLiteral(" | "))
            .toStdString();
    };
    const struct {
        int rung, column;
        const char *type;
    } cursors[] = {{5, 3, "Timer Contact"}, {7, 2, "-"}, {9, 7, "Counter"}};
    for (const auto &c : cursors) {
        SCOPED_TRACE(testing::Message() << "cursor on rung " << c.rung << " cell " << c.column);
        select(c.rung, c.column);
        const std::string before = seen();
        EXPECT_NE(before.find(std::string(" | ") + c.type + " | "), std::string::npos) << before;
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, label(c.rung + 2));
        EXPECT_EQ(seen(), before);
        QTest::mouseDClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, label(c.rung));
        QApplication::processEvents();
        EXPECT_EQ(seen(), before);
    }
    EXPECT_TRUE(popped.isEmpty()) << popped.join(',').toStdString();
    EXPECT_TRUE(outputDialogs.isEmpty());
    EXPECT_TRUE(opened.isEmpty()) << opened.join(',').toStdString();

    // The keys: Left stops at cell 1, Home goes to cell 1, Right and End reach the right rail.
    select(4, 1);
    QTest::keyClick(&grid(), Qt::Key_Left);
    EXPECT_EQ(form.grid().column(), 1);
    select(4, 5);
    QTest::keyClick(&grid(), Qt::Key_Home);
    EXPECT_EQ(form.grid().column(), 1);
    EXPECT_EQ(grid().currentIndex().column(), 1);
    QTest::keyClick(&grid(), Qt::Key_End);
    EXPECT_EQ(form.grid().column(), RightRailColumn);
    select(4, 7);
    QTest::keyClick(&grid(), Qt::Key_Right);
    EXPECT_EQ(form.grid().column(), RightRailColumn);

    // A click on the right rail selects it: no cell, so an empty Information page.
    select(5, 3);
    const QModelIndex rail = grid().model()->index(5, RightRailColumn);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, grid().visualRect(rail).center());
    EXPECT_EQ(form.grid().row(), 6);
    EXPECT_EQ(form.grid().column(), RightRailColumn);
    EXPECT_TRUE(form.CellInfoPanel->CellInfoType->text().isEmpty());
    EXPECT_FALSE(form.Contact_NO->isEnabled());
}

TEST_F(PlcEditorTest, DoubleClickInEachKindOfColumn)
{
    TPLCForm1 &form = Show();
    // A connection column: the connection menu, whose command draws.
    menuChoice = QStringLiteral("Draw line down");
    doubleClick(10, 2);
    EXPECT_EQ(popped, QStringList{QStringLiteral("ConnectionMenu")});
    EXPECT_EQ(code(10, 2), 29);

    // The right rail: the menu too, and its commands change nothing there.
    popped.clear();
    menuChoice = QStringLiteral("Draw connection right");
    doubleClick(10, 8);
    EXPECT_EQ(popped, QStringList{QStringLiteral("ConnectionMenu")});
    EXPECT_EQ(code(10, 7), Empty);

    // The output column: the coil and function-block dialog through its hook.
    QList<int> pages;
    int seenCellType = 0;
    form.setOutputBlockDialog([&](int page) {
        pages << page;
        seenCellType = VarPlc.PlcEditCellType;
        PlcCell &out = VarPlc.cell(form.grid().row(), OutputCell);
        out[0] = 0x60;
        out[1] = 2;
        MarkBlock(VarPlc.PlcBlockUsage, Output::Counter, 2, true);
        VarPlc.PlcOutputKindStored = 4;
    });
    put(12, 6, 29);
    doubleClick(12, 7);
    EXPECT_EQ(pages, QList<int>{-1});
    EXPECT_EQ(seenCellType, Empty);
    EXPECT_EQ(code(12, 7), 0x60);
    EXPECT_EQ(code(12, 6), 30) << "the shape on the left reaches the new counter";
    EXPECT_EQ(form.grid().picture(12, 7), Picture::CounterInactive);
    EXPECT_TRUE(form.FunctionButtons[0]->isEnabled());

    // A function button opens the dialog for a new block on its page.
    select(12, 7);
    form.FunctionButtons[7]->click(); // AS
    EXPECT_EQ(pages.last(), 6);
    EXPECT_EQ(seenCellType, Empty) << "the counter in the cell is not loaded";
}

TEST_F(PlcEditorTest, ContactTypeDialogSelect)
{
    put(2, 1, 0x10, 1);
    VarPlc.PlcContactSymbols[4][3] = QStringLiteral("Delay done");
    TPLCForm1 &form = Show();
    bool checked = false;
    WhenModal<TPLCEDITFORM>([&](TPLCEDITFORM *dialog) {
        checked = true;
        EXPECT_TRUE(dialog->LOGIC_TYPE1->isChecked());
        EXPECT_TRUE(dialog->C[1]->isChecked());
        EXPECT_FALSE(dialog->C[0]->isEnabled());
        EXPECT_EQ(dialog->ContactSelect->count(), 6);
        EXPECT_EQ(dialog->ContactSelect->currentIndex(), 0);
        dialog->LOGIC_TYPE2->click();
        dialog->C[4]->click(); // Timer
        EXPECT_EQ(dialog->ContactSelect->count(), 8);
        dialog->ContactSelect->setCurrentIndex(2);
        EXPECT_EQ(dialog->FlagCount->intValue(), 3);
        EXPECT_EQ(dialog->Symbol->text(), QStringLiteral("Delay done"));
        dialog->F3OK->click();
    });
    doubleClick(2, 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(code(2, 1), 160);
    EXPECT_EQ(cell(2, 1).number(), 3);
    EXPECT_EQ(cell(2, 1)[2], 162);
    EXPECT_EQ(CellSymbol(cell(2, 1)), QStringLiteral("Delay done"));
    EXPECT_EQ(form.grid().column(), 2);
    EXPECT_EQ(form.PLCGRID->model()->data(form.PLCGRID->model()->index(1, 1)).toString(),
              QStringLiteral("T3\nDelay done"));
}

TEST_F(PlcEditorTest, ContactTypeDialogCancelRestoresTheSymbols)
{
    VarPlc.PlcContactSymbols[1][1] = QStringLiteral("Start");
    Show();
    WhenModal<TPLCEDITFORM>([&](TPLCEDITFORM *dialog) {
        TypeInto(dialog->Symbol, QStringLiteral("Typed then cancelled"));
        EXPECT_EQ(VarPlc.PlcContactSymbols[1][1], QStringLiteral("Typed then cancelled")) << "stored at once";
        dialog->CancelButton->click();
    });
    doubleClick(6, 3);
    EXPECT_EQ(code(6, 3), Empty);
    EXPECT_EQ(VarPlc.PlcContactSymbols[1][1], QStringLiteral("Start"));
    EXPECT_FALSE(VarPlc.PlcModified);
}

TEST_F(PlcEditorTest, ContactTypeDialogConnectionAndDifferentialInput)
{
    Show();
    WhenModal<TPLCEDITFORM>([](TPLCEDITFORM *dialog) {
        dialog->LOGIC_TYPE3->click();
        EXPECT_TRUE(dialog->C[0]->isChecked());
        EXPECT_FALSE(dialog->ContactSelect->isEnabled());
        EXPECT_EQ(dialog->ContactSelect->currentText(), QStringLiteral("NA"));
        EXPECT_FALSE(dialog->Symbol->isEnabled());
        EXPECT_FALSE(dialog->FlagCount->isVisibleTo(dialog));
        dialog->F3OK->click();
    });
    doubleClick(4, 3);
    EXPECT_EQ(code(4, 3), 1);

    WhenModal<TPLCEDITFORM>([](TPLCEDITFORM *dialog) {
        dialog->LOGIC_TYPE2->click();
        dialog->C[8]->click();
        EXPECT_EQ(dialog->ContactSelect->count(), 1);
        dialog->F3OK->click();
    });
    doubleClick(4, 5);
    EXPECT_EQ(code(4, 5), 0x0A);
    EXPECT_EQ(code(4, 3), 1);
}

TEST_F(PlcEditorTest, ContactMenuAndInputSelection)
{
    put(5, 2, 23);
    VarPlc.PlcContactSymbols[4][2] = QStringLiteral("Heating");
    TPLCForm1 &form = Show();
    select(5, 3);
    menuChoice = QStringLiteral("Timer (T)");
    bool checked = false;
    WhenModal<TPLCFORM3>([&](TPLCFORM3 *dialog) {
        checked = true;
        EXPECT_EQ(dialog->TypeLabel->text(), QStringLiteral("Timer Contact"));
        EXPECT_TRUE(dialog->Contact_Open->isVisibleTo(dialog));
        EXPECT_FALSE(dialog->Contact_Closed->isVisibleTo(dialog));
        EXPECT_EQ(dialog->ContactSelect->count(), 8);
        dialog->ContactSelect->setCurrentIndex(1);
        EXPECT_EQ(dialog->Symbol->text(), QStringLiteral("Heating"));
        dialog->F3OK->click();
    });
    form.Contact_NO->click();
    EXPECT_EQ(popped, QStringList{QStringLiteral("InputOptions_NO")});
    EXPECT_TRUE(checked);
    EXPECT_EQ(code(5, 3), 32);
    EXPECT_EQ(cell(5, 3).number(), 2);
    EXPECT_EQ(cell(5, 3)[2], 33);
    EXPECT_EQ(code(5, 2), 22);
    EXPECT_EQ(form.PLCGRID->model()->data(form.PLCGRID->model()->index(4, 3)).toString(),
              QStringLiteral("T2\nHeating"));

    // On a cell that holds a contact the button edits it with the contact type dialog.
    popped.clear();
    bool edited = false;
    WhenModal<TPLCEDITFORM>([&](TPLCEDITFORM *dialog) {
        edited = true;
        EXPECT_TRUE(dialog->C[4]->isChecked());
        dialog->CancelButton->click();
    });
    select(5, 3);
    form.Contact_NC->click();
    EXPECT_TRUE(edited);
    EXPECT_TRUE(popped.isEmpty());
}

TEST_F(PlcEditorTest, CancelledInputSelectionKeepsTheSymbols)
{
    VarPlc.PlcContactSymbols[1][1] = QStringLiteral("Before");
    TPLCForm1 &form = Show();
    select(7, 1);
    menuChoice = QStringLiteral("Digital Input (S)");
    WhenModal<TPLCFORM3>([](TPLCFORM3 *dialog) {
        EXPECT_TRUE(dialog->Contact_Closed->isVisibleTo(dialog));
        TypeInto(dialog->Symbol, QStringLiteral("typed"));
        dialog->BitBtn1->click();
    });
    form.Contact_NC->click();
    EXPECT_EQ(code(7, 1), Empty);
    EXPECT_EQ(VarPlc.PlcContactSymbols[1][1], QStringLiteral("Before"));
}

TEST_F(PlcEditorTest, InputSelectionShowsTheWholeTypeTextForEveryKind)
{
    TPLCForm1 &form = Show();
    // A short text first: the dialog must not keep a size too small for the next one.
    const std::pair<uint8_t, const char *> kinds[] = {
        {0x20, "Timer Contact"},          {0x40, "Internal Coil Contact"}, {0x60, "Compare Analog Contact"},
        {0x10, "Digital Input"},          {0x70, "Output Coil Contact"},   {0x30, "Counter Contact"},
        {0xD0, "Operation Contact"},
    };
    for (const auto &[kind, text] : kinds) {
        SCOPED_TRACE(text);
        bool shown = false;
        WhenModal<TPLCFORM3>([&, text = text](TPLCFORM3 *dialog) {
            shown = true;
            QLabel *label = dialog->TypeLabel;
            EXPECT_EQ(label->text(), QString::fromLatin1(text));
            EXPECT_EQ(dialog->size(), QSize(344, 282));
            EXPECT_GE(label->width(), label->sizeHint().width()) << "the text is cut";
            EXPECT_TRUE(label->parentWidget()->contentsRect().contains(label->geometry()));
            dialog->BitBtn1->click();
        });
        form.grid().setCurrent(10, 3);
        form.InsertContact(kind);
        EXPECT_TRUE(shown);
    }
}

TEST_F(PlcEditorTest, RungMenuAsksBeforeDroppingTheLastRung)
{
    put(80, 4, 0x10, 1);
    put(3, 1, 0x10, 2);
    TPLCForm1 &form = Show();
    select(3, 1);
    answers.answer(MessageButton::No);
    form.SpeedButton2->click();
    EXPECT_EQ(answers.texts().size(), 1);
    EXPECT_EQ(code(80, 4), 0x10);
    EXPECT_EQ(code(3, 1), 0x10);
    answers.answer(MessageButton::Yes);
    form.SpeedButton2->click();
    EXPECT_EQ(code(4, 1), 0x10);
    EXPECT_EQ(code(80, 4), Empty);
    EXPECT_TRUE(VarPlc.PlcLiveRepaintPending);
}

} // namespace
