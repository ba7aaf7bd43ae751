// The information page beside the grid and the cell data view, as the editor shows them for
// the selected cell: every output kind, contacts, empty cells and the right rail, and that
// showing a cell never changes it.

#include "PlcBlockDialogFixture.h"

#include "CellData.h"
#include "CellInfoPanel.h"
#include "PlcCellInfo.h"
#include "TestSupport.h"

#include <QLCDNumber>
#include <QLabel>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace Plc;

namespace {

class PlcCellViews : public PlcBlockDialogTest {
protected:
    // Dereferences the editor's panel with no check, so every test calls it only after Show() has
    // built the editor.
    TCellInfoPanel &panel() { return *editor->CellInfoPanel; }
    // The settings the core describes for a cell, a line each.
    static QString SettingsOf(const PlcCell &c)
    {
        // Builds the expected panel text from the core's own description lines, so a test can
        // check that the panel shows exactly those lines and adds nothing of its own.
        QStringList lines;
        for (const PanelLine &line : OutputSettingsLines(c))
            lines << line.text;
        // Joined with single newlines and no trailing one, which matches the form of
        // settingsText(); an empty list gives an empty string.
        return lines.join(u'\n');
    }
    bool headingIsBold(int line)
    {
        // findBlockByNumber returns an invalid block for a line past the end, and the isValid
        // check then makes the answer false rather than reading the format of a missing block.
        const QTextBlock block = panel().Editor->document()->findBlockByNumber(line);
        return block.isValid() && block.charFormat().fontWeight() == QFont::Bold;
    }
};

// Eight output kinds go on rungs 1 to 8 of the output column, and each rung is then selected in
// turn and checked against the row of the same index in the table.
TEST_F(PlcCellViews, EveryOutputKindIsDescribedBesideTheGrid)
{
    // The expected text further down shows this preset of 123 as "12.3 sec.", and the reset pair
    // as "M, Internal Coil NC #12".
    TimerSettings timer;
    timer.number = 3;
    timer.mode = 2;
    timer.onPreset = ValueSetting::preset(123);
    timer.reset = {10, 12};
    CounterSettings counter;
    counter.number = 4;
    counter.preset = ValueSetting::operand(ValueSource::Timer, 2, true);
    counter.direction = {1, 3};
    CompareSettings compare;
    compare.number = 5;
    compare.mode = 2;
    compare.upper = ValueSetting::operand(ValueSource::Timer, 3);
    OperationSettings operation;
    operation.number = 6;
    operation.ref1Source = FrequencySource::AI1;
    operation.accel = 100;
    // One settings value feeds both the add/subtract block and the multiply/divide block, so both
    // rows of the table expect number 2 and the "Error Coil" heading.
    ArithmeticSettings arithmetic;
    arithmetic.number = 2;
    arithmetic.errorCoil = 4;
    arithmetic.values = {ValueSetting::preset(70), ValueSetting::operand(ValueSource::Signal, 5),
                         ValueSetting::preset(2)};
    // Only the first three rungs get a symbol text, so the other rows of the table expect an empty
    // symbol label.
    place(1, [](PlcCell &c) { return StoreOutputCoil({2, CoilMode::Pulse}, c); }, QStringLiteral("Fan"));
    place(2, [](PlcCell &c) { return StoreInternalCoil({9, CoilMode::Set}, c); }, QStringLiteral("Latched"));
    place(3, [&](PlcCell &c) { return StoreTimer(timer, c); }, QStringLiteral("Delay"));
    place(4, [&](PlcCell &c) { return StoreCounter(counter, c); });
    place(5, [&](PlcCell &c) { return StoreCompare(compare, c); });
    place(6, [&](PlcCell &c) { return StoreOperation(operation, c); });
    place(7, [&](PlcCell &c) { return StoreAddSubtract(arithmetic, c); });
    place(8, [&](PlcCell &c) { return StoreMultiplyDivide(arithmetic, c); });

    // The row order follows the rungs: row k is rung k+1, and k is also the symbol selection page
    // expected for that kind.
    const struct Case {
        const char *letter, *type;
        int number;
        const char *firstLine;
        const char *symbol;
    } cases[] = {
        {"Q", "Output Coil (P)", 2, "Output Type", "Fan"},
        {"M", "Internal Coil (S)", 9, "Output Type", "Latched"},
        {"T", "Timer", 3, "Mode: 2", "Delay"},
        {"C", "Counter", 4, "Mode: 1", ""},
        {"G", "Compare Analog", 5, "Mode: 2", ""},
        {"F", "Operation", 6, "Ramp Times", ""},
        {"AS", "Add/Subtract", 2, "Error Coil", ""},
        {"MD", "Multiply/Divide", 2, "Error Coil", ""},
    };
    TPLCForm1 &form = Show();
    // The grid is redrawn before any selection, so the panel reads cells that have already been
    // drawn.
    form.grid().RedrawAll();
    for (int k = 0; k < int(std::size(cases)); ++k) {
        const Case &c = cases[k];
        SCOPED_TRACE(c.type);
        select(k + 1, OutputCell);
        EXPECT_EQ(panel().SymbolBlock->text(), QLatin1String(c.letter));
        EXPECT_EQ(panel().CellInfoType->text(), QLatin1String(c.type));
        EXPECT_EQ(panel().ContactNumber->intValue(), c.number);
        EXPECT_EQ(panel().CellInfoContactSymbol->text(), QLatin1String(c.symbol));
        // This compares the whole text with the core's lines, and the next check pins the first
        // line, so a change to both the core and the panel still fails here.
        EXPECT_EQ(panel().settingsText(), SettingsOf(cell(k + 1, OutputCell)));
        EXPECT_TRUE(panel().settingsText().startsWith(QLatin1String(c.firstLine)));
        EXPECT_TRUE(headingIsBold(0));
        EXPECT_FALSE(headingIsBold(1)) << "the line under a heading is plain";
        EXPECT_FALSE(panel().EmptyLabel->isVisibleTo(&form));
        EXPECT_FALSE(panel().ImageCellInfo->pixmap().isNull());
        EXPECT_TRUE(form.PLCEDIT->isVisibleTo(&form));
        EXPECT_TRUE(form.CellHelp->isVisibleTo(&form));
        EXPECT_EQ(form.Contact_Output_Symbol_Selection->currentIndex(), k) << "the symbol page shows the kind";
    }
    // The texts the information page shows, as the dialog would show the values.
    select(3, OutputCell);
    // Exact texts for three kinds, where the values are shown as the dialog would format them: the
    // timer preset in seconds, the reset contact and the arithmetic formula.
    EXPECT_EQ(panel().settingsText(), QStringLiteral("Mode: 2\nOn-delay timer mode 2\nOn Timer\n12.3 sec.\n"
                                                     "Reset Input\nM, Internal Coil NC #12"));
    select(7, OutputCell);
    EXPECT_EQ(panel().settingsText(), QStringLiteral("Error Coil\nM - Coil #4\nValue 1\n70\nValue 2\nSignal Value #5\n"
                                                     "Value 3\n2\nResult\nValue 1 + Value 2 - Value 3"));
    select(1, OutputCell);
    EXPECT_EQ(panel().settingsText(), QStringLiteral("Output Type\nPulse\nDrive Output\nOutput Relay R2A, R2B"));
    // Showing the cells must not raise any message box.
    EXPECT_TRUE(answers.texts().isEmpty());
}

TEST_F(PlcCellViews, EmptyCellsContactsAndLines)
{
    // The calls take row, column, code, number and an optional symbol: a timer in the output
    // column, an NC input contact with a line to its right, and an output-relay contact.
    put(1, OutputCell, Output::Timer, 1);
    put(2, 1, Contact::InputNC, 3);
    put(2, 2, Shape::Horizontal);
    put(3, 3, Contact::OutputNO, 2);
    TPLCForm1 &form = Show();
    form.grid().RedrawAll();

    // An empty output cell right after a timer.
    select(1, OutputCell);
    // The timer is selected first, so these checks prove that an empty cell resets every field to
    // "-" or 0 and keeps nothing from the timer.
    select(5, OutputCell);
    EXPECT_EQ(panel().SymbolBlock->text(), QStringLiteral("-"));
    EXPECT_EQ(panel().CellInfoType->text(), QStringLiteral("-"));
    EXPECT_TRUE(panel().EmptyLabel->isVisibleTo(&form));
    EXPECT_EQ(panel().EmptyLabel->text(), QStringLiteral("<Empty Cell>"));
    EXPECT_EQ(panel().ContactNumber->intValue(), 0);
    EXPECT_TRUE(panel().settingsText().isEmpty());
    EXPECT_FALSE(form.PLCEDIT->isVisibleTo(&form));
    EXPECT_FALSE(form.CellHelp->isVisibleTo(&form));

    // An empty contact cell says so.
    select(5, 3);
    // An empty contact cell shows a fixed text, while the empty output cell above showed no text
    // at all.
    EXPECT_EQ(panel().settingsText(), QStringLiteral("No Information Available"));

    // A contact, then a line: the line keeps the letter shown before and has no number.
    select(2, 1);
    EXPECT_EQ(panel().SymbolBlock->text(), QStringLiteral("I"));
    EXPECT_EQ(panel().CellInfoType->text(), QStringLiteral("Digital Input"));
    EXPECT_EQ(panel().ContactNumber->intValue(), 3);
    EXPECT_EQ(panel().settingsText(), QStringLiteral("Multi-function Input\nUse SW3 for NPN/PNP\nNPN use COM\n"
                                                     "PNP use +24V"));
    // The input symbol selection page differs by contact kind: page 0 for the NC input here and
    // page 1 for the output-relay contact at (3,3).
    EXPECT_EQ(form.Contact_Input_Symbol_Selection->currentIndex(), 0);
    EXPECT_TRUE(form.PLCEDIT->isVisibleTo(&form));
    select(2, 2);
    EXPECT_EQ(panel().SymbolBlock->text(), QStringLiteral("I"));
    EXPECT_EQ(panel().CellInfoType->text(), QStringLiteral("Interconnect"));
    EXPECT_EQ(panel().ContactNumber->intValue(), 0);
    select(3, 3);
    EXPECT_EQ(panel().settingsText(), QStringLiteral("Output Relay Status\nInternal contact reflects status of actual "
                                                     "output relay R2A, R2B"));
    EXPECT_EQ(form.Contact_Input_Symbol_Selection->currentIndex(), 1);
}

TEST_F(PlcCellViews, TheRightRailShowsNothing)
{
    put(4, OutputCell, Output::Timer, 2, QStringLiteral("Delay"));
    TPLCForm1 &form = Show();
    // SpeedButton1 opens the cell data view; the ASSERT stops the test before the dereferences of
    // CellView if the view was not made.
    form.SpeedButton1->click();
    ASSERT_TRUE(CellView);
    select(4, OutputCell);
    // Timer1Timer is called directly, so the view refreshes now instead of on its timer.
    CellView->Timer1Timer();
    EXPECT_EQ(CellView->Block_id_Field->text(), QStringLiteral("Hex 20"));
    // Column 8 lies past the output column, and selecting it must blank every field rather than
    // keep the timer's values.
    select(4, 8);
    CellView->Timer1Timer();
    EXPECT_TRUE(panel().SymbolBlock->text().isEmpty());
    EXPECT_TRUE(panel().CellInfoType->text().isEmpty());
    EXPECT_TRUE(panel().settingsText().isEmpty());
    EXPECT_TRUE(panel().CellInfoContactSymbol->text().isEmpty());
    EXPECT_FALSE(panel().EmptyLabel->isVisibleTo(&form));
    EXPECT_FALSE(form.PLCEDIT->isVisibleTo(&form));
    // Only labels with an object name are checked, so unnamed caption labels with fixed text are
    // skipped.
    for (QLabel *label : CellView->findChildren<QLabel *>()) {
        if (!label->objectName().isEmpty()) {
            EXPECT_TRUE(label->text().isEmpty()) << label->objectName().toStdString();
        }
    }
}

TEST_F(PlcCellViews, ShowingACellChangesNothingAndShowsNoMessage)
{
    // Cells the dialog reports when it loads them, and an internal coil whose byte 2 the
    // dialog clears: shown beside the grid they stay as they are.
    put(1, OutputCell, 0x10, 4);
    // Raw bytes are written after put, giving cell contents that no dialog would store.
    cell(1, OutputCell)[2] = 6;
    put(2, OutputCell, Output::Timer, 1);
    put(3, OutputCell, Output::Counter, 1);
    cell(3, OutputCell)[3] = 0;
    put(4, OutputCell, Output::Operation, 1);
    cell(4, OutputCell)[3] = 0x01;
    cell(4, OutputCell)[13] = 0x45;
    put(5, OutputCell, Output::Counter, 2);
    cell(5, OutputCell)[3] = 7;
    // The whole ladder is copied before Show, so any byte changed by showing or selecting a cell
    // makes the comparison at the end fail.
    const PlcLadderCells before = VarPlc.PlcLadder;
    Show();
    // The modified flag is cleared after Show, so only a change made by selecting cells could set
    // it again.
    VarPlc.PlcModified = false;
    // Rung 5 is selected last; its counter, with byte 3 set to 7, is the one whose text the final
    // check reads.
    for (int rung = 1; rung <= 5; ++rung)
        select(rung, OutputCell);
    EXPECT_EQ(VarPlc.PlcLadder, before);
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_FALSE(VarPlc.PlcModified);
    // section(0, 1) keeps the first two lines with the newline between them, so "Mode: \n" means a
    // first line "Mode: " followed by an empty description line.
    EXPECT_EQ(panel().settingsText().section(u'\n', 0, 1), QStringLiteral("Mode: \n")) << "mode 7 names no mode";
}

TEST_F(PlcCellViews, TheCellDataViewFollowsTheCursor)
{
    put(6, 3, Contact::TimerNC, 5, QStringLiteral("Door open"));
    // The view shows cell byte i+2 as B[i]: byte 2 (0xA4) becomes B[0] "Hex A4", and byte 13
    // (0x5A) becomes B[11] "Hex 5A", which D[11] shows in binary as "B0101 1010".
    cell(6, 3)[2] = 0xA4;
    cell(6, 3)[13] = 0x5A;
    TPLCForm1 &form = Show();
    EXPECT_TRUE(form.SpeedButton1->isEnabled());
    select(2, 2);
    form.SpeedButton1->click();
    ASSERT_TRUE(CellView);
    EXPECT_TRUE(CellView->isVisible());
    EXPECT_EQ(CellView->windowTitle(), QStringLiteral("Cell Information Data"));
    EXPECT_TRUE(CellView->Timer1->isActive());
    EXPECT_EQ(CellView->Block_id_Field->text(), QStringLiteral("Hex FF")) << "an empty cell";
    EXPECT_EQ(CellView->Number_Field->text(), QStringLiteral("Hex 00"));
    EXPECT_EQ(CellView->D[0]->text(), QStringLiteral("B0000 0000"));

    // The view follows the grid's cursor by itself.
    select(6, 3);
    // The view refreshes on its own Timer1 and not on the selection, so the test waits until the
    // row field reads 6.
    EXPECT_TRUE(WaitUntil([] { return CellView->RW1->text() == QStringLiteral("6"); }))
        << "row " << CellView->RW1->text().toStdString();
    EXPECT_EQ(CellView->CL1->text(), QStringLiteral("3"));
    EXPECT_EQ(CellView->Block_id_Field->text(), QStringLiteral("Hex A0"));
    EXPECT_EQ(CellView->Number_Field->text(), QStringLiteral("Hex 05"));
    EXPECT_EQ(CellView->B[0]->text(), QStringLiteral("Hex A4"));
    EXPECT_EQ(CellView->B[11]->text(), QStringLiteral("Hex 5A"));
    EXPECT_EQ(CellView->D[11]->text(), QStringLiteral("B0101 1010"));
    EXPECT_EQ(CellView->Info_String->text(), QStringLiteral("Door open"));

    // Closing only hides it; a hidden view does not refresh.
    CellView->close();
    EXPECT_FALSE(CellView->isVisible());
    EXPECT_FALSE(CellView->Timer1->isActive());
    form.SpeedButton1->click();
    EXPECT_TRUE(CellView->isVisible());
}

} // namespace
