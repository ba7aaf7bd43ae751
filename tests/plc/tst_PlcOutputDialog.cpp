// The coil and function-block dialog in the editor: opening it from the grid and the function
// buttons, block numbers held by one cell only, Select with its checks, Cancel, the key filters
// and the pages' dependent controls.

#include "PlcBlockDialogFixture.h"

#include <QLCDNumber>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

using namespace Plc;

namespace {

using PlcOutputDialog = PlcBlockDialogTest;

// Timer 2 sits in rung 3's output cell. Each function button is clicked on that cell, and its
// dialog must open on the button's page with that page's kind button checked. PlcOutputDialogOpen
// must be set while the dialog is shown and cleared once it closes.
TEST_F(PlcOutputDialog, FunctionButtonsOpenTheirPagesForANewElement)
{
    put(3, OutputCell, Output::Timer, 2);
    TPLCForm1 &form = Show();
    EXPECT_TRUE(form.Output_block->isEnabled());
    // Buttons Q M T C G H F AS MD; H and F share the operation page.
    const int pages[] = {0, 1, 2, 3, 4, 5, 5, 6, 7};
    for (int b = 0; b < int(std::size(pages)); ++b) {
        bool ran = false;
        // ran is only set when the handler runs, so a button that opens no dialog fails the check
        // after the click.
        whenDialog(
            [&](TPLCEDITFORM2 &dialog) {
                EXPECT_EQ(dialog.OutputControl->currentIndex(), pages[b]) << b;
                EXPECT_TRUE(dialog.KindButtons[size_t(pages[b])]->isChecked());
                EXPECT_TRUE(PlcOutputDialogOpen);
            },
            &ran);
        // Reselected before each click, so every button acts on the same output cell.
        select(3, OutputCell);
        ASSERT_TRUE(form.FunctionButtons[b]->isEnabled());
        form.FunctionButtons[b]->click();
        EXPECT_TRUE(ran) << b;
        EXPECT_FALSE(PlcOutputDialogOpen);
    }
    EXPECT_EQ(code(3, OutputCell), Output::Timer) << "every dialog was cancelled";

    // Output_block opens the output coil page; a kind button switches the page.
    bool ran = false;
    // On rung 5's empty output cell, Output_block opens page 0. Kind button 4 then switches both
    // the shown page and choice().page() to Compare.
    whenDialog(
        [](TPLCEDITFORM2 &dialog) {
            EXPECT_EQ(dialog.OutputControl->currentIndex(), 0);
            dialog.KindButtons[4]->click();
            EXPECT_EQ(dialog.OutputControl->currentIndex(), 4);
            EXPECT_EQ(dialog.choice().page(), OutputKind::Compare);
        },
        &ran);
    select(5, OutputCell);
    form.Output_block->click();
    EXPECT_TRUE(ran);
}

// Number 2 of each of six kinds is placed on rungs 1 to 6. A new block of each kind on rung 20 is
// then given number 2 and must be refused with that kind's own message, while the dialog stays
// open for another choice.
TEST_F(PlcOutputDialog, ANumberHeldByAnotherCellIsRefusedWithItsKindsText)
{
    const struct Case {
        int page;
        const char *text;
    } cases[] = {
        {2, "TIMER is already in use, please select another TIMER"},
        {3, "Counter is already in use, please select another Counter"},
        {4, "Analog Comparator is already in use, please select another Comparator"},
        {5, "Operation function is already in use, please select another Operation function"},
        {6, "Add/Subtract function is already in use, please select another Add/Subtract function"},
        {7, "Multiply/Divide function is already in use, please select another Multiply/Divide function"},
    };
    // Case k puts the element of its page on rung 1 + k, always with number 2.
    for (int k = 0; k < int(std::size(cases)); ++k)
        put(1 + k, OutputCell, OutputElements[size_t(cases[k].page)].code, 2);
    Show();
    // A copy taken before any attempt; a refused Select must leave PlcBlockUsage exactly as it
    // was.
    const auto usage = VarPlc.PlcBlockUsage;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        answers.clear();
        insert(20, c.page, [&](TPLCEDITFORM2 &dialog) {
            // Index 0 is number 1, which no rung holds; index 1 is then the number that Select
            // must refuse.
            EXPECT_EQ(dialog.NumberSelect[size_t(c.page)]->currentIndex(), 0) << "the lowest free number";
            choose(dialog.NumberSelect[size_t(c.page)], 1);
            dialog.F3OK->click();
            EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
            EXPECT_EQ(answers.texts(), QStringList{QLatin1String(c.text)});
        });
        EXPECT_TRUE(cell(20, OutputCell).isEmpty());
        EXPECT_EQ(VarPlc.PlcBlockUsage, usage);
    }
}

TEST_F(PlcOutputDialog, ReselectingMovingAndReplacingABlock)
{
    // Returns a placer for place() that stores a timer with the given number into the cell.
    const auto timer = [](int number) {
        return [number](PlcCell &c) {
            TimerSettings s;
            s.number = number;
            return StoreTimer(s, c);
        };
    };
    // Timer 3 on rung 2 and timer 6 on rung 4. Counter 2 on rung 6 has a vertical shape beside it
    // in column 6, which the last step turns into a join.
    place(2, timer(3));
    place(4, timer(6));
    put(6, 6, Shape::Vertical);
    place(6, [](PlcCell &c) {
        CounterSettings s;
        s.number = 2;
        return StoreCounter(s, c);
    });
    TPLCForm1 &form = Show();

    // The timer in its own cell, Select without changes: accepted, still marked.
    edit(2, [](TPLCEDITFORM2 &dialog) {
        EXPECT_EQ(dialog.OutputControl->currentIndex(), 2);
        EXPECT_EQ(dialog.TimerSelect->currentText(), QStringLiteral("3"));
        EXPECT_EQ(dialog.NumberCount[2]->intValue(), 3);
        EXPECT_FALSE(dialog.Lamps[2][2]->isOn()) << "timer 3 is in use";
        dialog.F3OK->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_EQ(cell(2, OutputCell).number(), 3);
    EXPECT_TRUE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Timer, 3));
    EXPECT_TRUE(VarPlc.PlcModified);

    // Moved to timer 6, held by rung 4: refused; then to the free timer 5.
    edit(2, [&](TPLCEDITFORM2 &dialog) {
        // TimerSelect index 5 is timer 6, held by rung 4, so it is refused. DownButton then lowers
        // the shown number to 5, which is free and accepted.
        choose(dialog.TimerSelect, 5);
        dialog.F3OK->click();
        EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("TIMER is already in use, please select another TIMER")});
        dialog.DownButton[2]->click();
        EXPECT_EQ(dialog.NumberCount[2]->intValue(), 5);
        dialog.F3OK->click();
    });
    EXPECT_EQ(cell(2, OutputCell).number(), 5);
    // Moving a block frees its old number in PlcBlockUsage and marks the new one.
    EXPECT_FALSE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Timer, 3)) << "the old number is free again";
    EXPECT_TRUE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Timer, 5));
    EXPECT_EQ(form.UsageCounts[0]->intValue(), 6) << "the usage display follows";

    // The counter cell made an output coil: the counter is released, the shape joins it.
    edit(6, [](TPLCEDITFORM2 &dialog) {
        // Switching the kind to output coil releases counter 2. The coil is stored as code 0x00,
        // and the shape at column 6 changes from Vertical to TRight to reach it.
        EXPECT_EQ(dialog.OutputControl->currentIndex(), 3);
        dialog.KindButtons[0]->click();
        choose(dialog.CoilSelect, 0);
        dialog.F3OK->click();
    });
    EXPECT_EQ(code(6, OutputCell), 0x00);
    EXPECT_EQ(cell(6, OutputCell).number(), 9);
    EXPECT_EQ(cell(6, OutputCell)[2], 0);
    EXPECT_FALSE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Counter, 2));
    EXPECT_EQ(code(6, 6), Shape::TRight);
    EXPECT_EQ(form.grid().picture(6, OutputCell), Picture::RelayInactive);
}

// Timers 1 to 8 on rungs 1 to 8 leave no timer free. The page's eight lamps are off. Each
// Timer1Timer call toggles the timers' all-used lamp while the blink timer keeps running. Every
// number is refused with its own message.
TEST_F(PlcOutputDialog, AllTimersUsedBlinksAndRefusesEveryNumber)
{
    for (int n = 1; n <= 8; ++n)
        put(n, OutputCell, Output::Timer, n);
    Show();
    insert(20, 2, [&](TPLCEDITFORM2 &dialog) {
        for (TLedIndicator *lamp : dialog.Lamps[2])
            EXPECT_FALSE(lamp->isOn());
        // Called directly instead of waiting for the timer, so the blink can be checked step by
        // step.
        dialog.Timer1Timer();
        EXPECT_TRUE(dialog.AllUsedLamps[0]->isOn());
        EXPECT_FALSE(dialog.AllUsedLamps[1]->isOn()) << "counters are free";
        dialog.Timer1Timer();
        EXPECT_FALSE(dialog.AllUsedLamps[0]->isOn());
        EXPECT_TRUE(dialog.Timer1->isActive());
        for (int n = 0; n < 8; ++n) {
            choose(dialog.TimerSelect, n);
            dialog.F3OK->click();
            EXPECT_TRUE(dialog.isVisible()) << n + 1;
        }
        EXPECT_EQ(answers.texts().size(), 8);
    });
    EXPECT_TRUE(cell(20, OutputCell).isEmpty());
    // The eight refusals leave exactly the eight placed timers marked.
    EXPECT_EQ(UsedBlockCount(VarPlc.PlcBlockUsage, BlockKind::Timer), 8);
}

// Each field keeps only the characters its filter allows. For example, "1a2.5-" keeps "12.5": the
// letter and the minus sign are dropped and the decimal point stays. The counter preset and the
// arithmetic values drop the point, "3.7x" giving "37", and every field shown drops commas and
// spaces.
TEST_F(PlcOutputDialog, KeyFilters)
{
    Show();
    insert(10, 2, [&](TPLCEDITFORM2 &dialog) {
        // Index 2 enables both limit fields, so the upper limit accepts typed text.
        choose(dialog.Compare_A_mode, 2); // both limits in use
        struct Case {
            QLineEdit *field;
            const char *typed, *kept;
        } cases[] = {
            {dialog.TIMER_ON_PRESET_VALUE, "1a2.5-", "12.5"},
            {dialog.COUNTER_PRESET_VALUE, "3.7x", "37"},
            {dialog.COMPARE_A_UPPER_LIMIT, "12,3.4", "123.4"},
            {dialog.OPERATION_SET_FREQUENCY_VALUE, "+50.5e", "50.5"},
            {dialog.Operation_Accel_Time, "1 0", "10"},
            {dialog.AddSubtract.values[0].value, "4,5.", "45"},
            {dialog.MultiplyDivide.values[2].value, "-7", "7"},
        };
        for (const Case &c : cases) {
            c.field->clear();
            type(c.field, QLatin1String(c.typed));
            EXPECT_EQ(c.field->text(), QLatin1String(c.kept)) << c.field->objectName().toStdString();
        }
        // Lists change by mouse and arrow keys only.
        for (QComboBox *list : {dialog.TimerSelect, dialog.TimerMode, dialog.TimerOn.source, dialog.TimerReset.selection,
                                dialog.FlagSelect, dialog.AddSubtract.errorCoilSelect}) {
            const int before = list->currentIndex();
            // Typing digits and letters must not move a list, so a list cannot be changed by
            // keyboard search.
            type(list, QStringLiteral("7TMN"));
            EXPECT_EQ(list->currentIndex(), before) << list->objectName().toStdString();
        }
    });
}

// Each case runs twice: once leaving the field first, so the focus-out limit shows, and once
// clicking Select straight from the field, so Select limits again. The stored bytes are the shown
// value with its point and commas dropped, high byte first. For example, "1500" at 0.1 s shows
// 999.9, which is 9999, or 0x270F.
TEST_F(PlcOutputDialog, EveryValueIsLimitedOnLeavingItsFieldAndAgainOnSelect)
{
    Show();
    const struct Case {
        const char *what;
        int page;
        std::function<QLineEdit *(TPLCEDITFORM2 &)> field;
        std::function<void(TPLCEDITFORM2 &)> prepare;
        const char *typed, *shown;
        int first, last;
        const char *bytes;
    } cases[] = {
        {"timer 0.1 s above the maximum", 2, [](TPLCEDITFORM2 &d) { return d.TIMER_ON_PRESET_VALUE; }, {}, "1500",
         "999.9", 4, 5, "27 0F"},
        {"timer 0.1 s rounded", 2, [](TPLCEDITFORM2 &d) { return d.TIMER_ON_PRESET_VALUE; }, {}, "12.34", "12.3", 4, 5,
         "00 7B"},
        {"timer empty", 2, [](TPLCEDITFORM2 &d) { return d.TIMER_ON_PRESET_VALUE; }, {}, "", "1.0", 4, 5, "00 0A"},
        {"timer 1 s", 2, [](TPLCEDITFORM2 &d) { return d.TIMER_ON_PRESET_VALUE; },
         [](TPLCEDITFORM2 &d) { choose(d.TIMER_ON_TIMEBASE, 1); }, "1500", "1,500", 4, 5, "05 DC"},
        {"timer OFF in mode 7", 2, [](TPLCEDITFORM2 &d) { return d.TIMER_OFF_PRESET_VALUE; },
         [](TPLCEDITFORM2 &d) { choose(d.TimerMode, 6); }, "100000", "999.9", 6, 7, "27 0F"},
        {"counter", 3, [](TPLCEDITFORM2 &d) { return d.COUNTER_PRESET_VALUE; }, {}, "12000", "9,999", 6, 7, "27 0F"},
        {"compare upper", 4, [](TPLCEDITFORM2 &d) { return d.COMPARE_A_UPPER_LIMIT; },
         [](TPLCEDITFORM2 &d) { choose(d.Compare_A_mode, 2); }, "700", "650.00", 4, 5, "FD E8"},
        {"compare upper empty", 4, [](TPLCEDITFORM2 &d) { return d.COMPARE_A_UPPER_LIMIT; },
         [](TPLCEDITFORM2 &d) { choose(d.Compare_A_mode, 1); }, "", "0.01", 4, 5, "00 01"},
        {"compare lower", 4, [](TPLCEDITFORM2 &d) { return d.COMPARE_A_LOWER_LIMIT; },
         [](TPLCEDITFORM2 &d) { choose(d.Compare_A_mode, 0); }, "650", "649.99", 6, 7, "FD E7"},
        {"frequency", 5, [](TPLCEDITFORM2 &d) { return d.OPERATION_STEP_FREQUENCY_VALUE; }, {}, "450", "400.00", 12,
         13, "9C 40"},
        {"acceleration", 5, [](TPLCEDITFORM2 &d) { return d.Operation_Accel_Time; }, {}, "0", "0.1", 6, 7, "00 01"},
        {"deceleration", 5, [](TPLCEDITFORM2 &d) { return d.Operation_Decel_Time; }, {}, "7000", "6,000.0", 8, 9,
         "EA 60"},
        {"add/subtract constant", 6, [](TPLCEDITFORM2 &d) { return d.AddSubtract.values[1].value; }, {}, "70000",
         "65,535", 6, 7, "FF FF"},
        {"multiply/divide constant", 7, [](TPLCEDITFORM2 &d) { return d.MultiplyDivide.values[0].value; }, {}, "",
         "0", 4, 5, "00 00"},
    };
    // Every run uses a new rung, 28 in all for 14 cases done twice.
    int rung = 1;
    for (const Case &c : cases) {
        for (const bool leaveFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (leaveFirst ? ", field left" : ", Select from the field"));
            insert(rung, c.page, [&](TPLCEDITFORM2 &dialog) {
                if (c.prepare)
                    c.prepare(dialog);
                QLineEdit *field = c.field(dialog);
                field->setText(QLatin1String(c.typed));
                if (leaveFirst) {
                    // Moves focus out of the field, which applies the limit before Select.
                    leave(field);
                    EXPECT_EQ(field->text(), QLatin1String(c.shown));
                }
                dialog.F3OK->click();
                EXPECT_FALSE(dialog.isVisible());
                EXPECT_EQ(field->text(), QLatin1String(c.shown));
            });
            // Hex prints bytes first to last as two-digit hex separated by spaces. The other cases
            // work as in the first: 12.3 is 123 = 0x7B, 650.00 is 65000 = 0xFDE8, 400.00 is 40000
            // = 0x9C40, and 6,000.0 is 60000 = 0xEA60.
            EXPECT_EQ(Hex(cell(rung, OutputCell), c.first, c.last), QLatin1String(c.bytes));
            // Deleted again, so that the next case finds a free number.
            select(rung, OutputCell);
            key(Qt::Key_Delete);
            ++rung;
        }
    }
    EXPECT_TRUE(answers.texts().isEmpty()) << "limits are applied without a message";
}

// A mode byte that names no list entry leaves the mode list at index -1. Select is then refused
// silently, with the dialog still open and the cell unchanged. Once an entry is chosen, Select
// stores it.
TEST_F(PlcOutputDialog, WithoutAValidModeSelectStoresNothingUntilOneIsChosen)
{
    // A counter of mode 6 and a compare block of mode 0 name no entry of their mode lists.
    put(3, OutputCell, Output::Counter, 1);
    cell(3, OutputCell)[3] = 6;
    put(4, OutputCell, Output::Compare, 1);
    cell(4, OutputCell)[3] = 0x22;
    Show();
    // A whole-cell copy, so any byte written by the refused Select shows.
    const PlcCell counter = cell(3, OutputCell);
    edit(3, [&](TPLCEDITFORM2 &dialog) {
        EXPECT_EQ(dialog.Countermode->currentIndex(), -1);
        EXPECT_TRUE(dialog.CounterModeLabel->text().isEmpty()) << "no other mode's description";
        dialog.F3OK->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(cell(3, OutputCell), counter);
        choose(dialog.Countermode, 1);
        dialog.F3OK->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    // Countermode index 1 is stored as mode 2.
    EXPECT_EQ(cell(3, OutputCell)[3], 2);

    const PlcCell compare = cell(4, OutputCell);
    edit(4, [&](TPLCEDITFORM2 &dialog) {
        EXPECT_EQ(dialog.Compare_A_mode->currentIndex(), -1);
        EXPECT_EQ(dialog.Compare_Preset->currentText(), QStringLiteral("Counter Value"));
        dialog.F3OK->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(cell(4, OutputCell), compare);
        choose(dialog.Compare_A_mode, 0);
        dialog.F3OK->click();
    });
    // Compare mode index 0 is stored as 1 in the low three bits of byte 2, while byte 3 keeps its
    // value.
    EXPECT_EQ(cell(4, OutputCell)[2] & 7, 1);
    EXPECT_EQ(cell(4, OutputCell)[3], 0x22);
    EXPECT_TRUE(answers.texts().isEmpty()) << "no message for a missing mode";
}

// An output coil whose number matches no CoilSelect entry opens with index -1. Select shows the
// coil-transfer error and changes nothing until a number is chosen; the coil's code and its byte 3
// survive the store.
TEST_F(PlcOutputDialog, AnOutputCoilWithoutANumberIsRefused)
{
    put(4, OutputCell, 0x40, 5);
    cell(4, OutputCell)[3] = 0x77;
    Show();
    const PlcCell before = cell(4, OutputCell);
    edit(4, [&](TPLCEDITFORM2 &dialog) {
        EXPECT_EQ(dialog.CoilSelect->currentIndex(), -1);
        EXPECT_TRUE(dialog.Coil_Output[1]->isChecked()) << "Set";
        dialog.F3OK->click();
        EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("ERROR #1 Coil transfer")});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(cell(4, OutputCell), before);
        choose(dialog.CoilSelect, 1);
        dialog.F3OK->click();
    });
    EXPECT_EQ(code(4, OutputCell), 0x40);
    EXPECT_EQ(cell(4, OutputCell).number(), 10);
    EXPECT_EQ(cell(4, OutputCell)[2], 0);
    EXPECT_EQ(cell(4, OutputCell)[3], 0x77) << "bytes 3-13 of a coil stay";
}

// Output Q1 is used in set mode on rung 1 and reset mode on rung 2, both with the symbol "Pump". A
// typed symbol goes into the symbol table at once, so Cancel must put the old one back. Select
// copies the new symbol into every cell of Q1.
TEST_F(PlcOutputDialog, CancelRestoresTheSymbolsAndSelectSpreadsThem)
{
    put(1, OutputCell, 0x00, 9, QStringLiteral("Pump"));
    put(2, OutputCell, 0x80, 9, QStringLiteral("Pump"));
    VarPlc.PlcOutputSymbols[OutputRowQ][1] = QStringLiteral("Pump");
    Show();
    // Cleared after Show, so a Cancel that left it set would be seen.
    VarPlc.PlcModified = false;
    edit(1, [](TPLCEDITFORM2 &dialog) {
        EXPECT_EQ(dialog.SymbolEdit[0]->text(), QStringLiteral("Pump"));
        dialog.SymbolEdit[0]->clear();
        type(dialog.SymbolEdit[0], QStringLiteral("Typed"));
        EXPECT_EQ(VarPlc.PlcOutputSymbols[OutputRowQ][1], QStringLiteral("Typed")) << "into the table at once";
        dialog.CancelButton->click();
    });
    EXPECT_EQ(VarPlc.PlcOutputSymbols[OutputRowQ][1], QStringLiteral("Pump"));
    EXPECT_EQ(CellSymbol(cell(1, OutputCell)), QStringLiteral("Pump"));
    // 0 means nothing was stored; after a Select of an output coil it is 1.
    EXPECT_EQ(VarPlc.PlcOutputKindStored, 0);
    EXPECT_FALSE(VarPlc.PlcModified);

    edit(1, [](TPLCEDITFORM2 &dialog) {
        dialog.SymbolEdit[0]->clear();
        type(dialog.SymbolEdit[0], QStringLiteral("Main pump"));
        dialog.F3OK->click();
    });
    EXPECT_EQ(CellSymbol(cell(1, OutputCell)), QStringLiteral("Main pump"));
    EXPECT_EQ(CellSymbol(cell(2, OutputCell)), QStringLiteral("Main pump")) << "Q1 in reset mode too";
    EXPECT_EQ(VarPlc.PlcOutputKindStored, 1);

    // Escape closes the dialog as Cancel does.
    edit(1, [](TPLCEDITFORM2 &dialog) {
        // Typed after the existing text. Escape must then drop it as Cancel does.
        type(dialog.SymbolEdit[0], QStringLiteral(" 2"));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(VarPlc.PlcOutputSymbols[OutputRowQ][1], QStringLiteral("Main pump"));
}

// Loading a cell can both change it and report faults in it. Select alone leaves byte 2 of rung 1
// as it was; opening the dialog clears it. The timer and the operation block each show one message
// when opened.
TEST_F(PlcOutputDialog, OpeningLoadsTheCellAndShowsItsMessages)
{
    // An internal coil's byte 2 is cleared when the dialog loads it, even when cancelled.
    put(1, OutputCell, 0xD0, 12);
    cell(1, OutputCell)[2] = 6;
    put(2, OutputCell, Output::Timer, 4);
    cell(2, OutputCell)[2] = 0x20;   // mode 0, ON base 1 s
    put(3, OutputCell, Output::Operation, 2);
    cell(3, OutputCell)[3] = 0x02;   // frequency 1 from a signal ...
    cell(3, OutputCell)[11] = 0x45;  // ... named by a selector of another kind
    Show();
    select(1, OutputCell);
    // Selecting only shows the cell's details, so the byte is still 6 until the dialog loads it.
    EXPECT_EQ(cell(1, OutputCell)[2], 6) << "showing the cell changes nothing";
    edit(1, [](TPLCEDITFORM2 &dialog) {
        EXPECT_EQ(dialog.OutputControl->currentIndex(), 1);
        EXPECT_EQ(dialog.FlagSelect->currentText(), QStringLiteral("12"));
        EXPECT_TRUE(dialog.Flag_Output[3]->isChecked()) << "Pulse";
    });
    EXPECT_EQ(cell(1, OutputCell)[2], 0);

    edit(2, [](TPLCEDITFORM2 &dialog) {
        EXPECT_EQ(dialog.TimerMode->currentText(), QStringLiteral("1"));
        EXPECT_EQ(dialog.TIMER_ON_TIMEBASE->currentText(), QStringLiteral("1 sec."));
        EXPECT_EQ(dialog.TIMER_ON_EXT2->text(), QStringLiteral("sec."));
    });
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Incorrect function block defined: ERROR 002 #T1")});
    // Cleared so the next check sees only the operation block's message.
    answers.clear();
    edit(3, [](TPLCEDITFORM2 &dialog) {
        EXPECT_EQ(dialog.OperationSelect->currentText(), QStringLiteral("2"));
        EXPECT_EQ(dialog.OPERATION_SET_FREQUENCY_VALUE->text(), QStringLiteral("0.00"));
    });
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Invalid selection")});
}

// One block of each of the eight kinds is stored with non-default settings, in page order on rungs
// 1 to 8. Rung r therefore opens on page r - 1. Select without changes must write back every byte
// from 0 to DataLast as they were, and report kind r as stored.
TEST_F(PlcOutputDialog, EveryKindStoresBackWhatItLoaded)
{
    TimerSettings timer;
    timer.number = 5;
    timer.mode = 7;
    timer.onBase = TimeBase::Minutes;
    timer.offBase = TimeBase::Seconds;
    timer.onPreset = ValueSetting::operand(ValueSource::Timer, 6, true);
    timer.offPreset = ValueSetting::preset(1234);
    timer.onCurrent = 17;
    timer.offCurrent = 4321;
    CounterSettings counter;
    counter.number = 2;
    counter.mode = 4;
    counter.preset = ValueSetting::operand(ValueSource::Signal, 6);
    counter.direction = {3, 12};
    counter.reset = {14, 8};
    counter.current = 777;
    CompareSettings compare;
    compare.number = 8;
    compare.mode = 3;
    compare.compared = ValueSetting::operand(ValueSource::Timer, 1, true);
    compare.upper = ValueSetting::operand(ValueSource::MultiplyDivide, 2);
    compare.lower = ValueSetting::preset(1250);
    OperationSettings operation;
    operation.number = 7;
    operation.ref1Source = FrequencySource::Keypad;
    operation.ref2 = 5000;
    operation.frequencySelect = {14, 7};
    operation.direction = {9, 3};
    operation.accel = 55;
    operation.decel = 60000;
    ArithmeticSettings arithmetic;
    arithmetic.number = 3;
    arithmetic.errorCoil = 15;
    arithmetic.values = {ValueSetting::preset(1000), ValueSetting::operand(ValueSource::Counter, 3),
                         ValueSetting::operand(ValueSource::Signal, 5)};
    // The symbol "Fan" is placed too, so the stored bytes include one.
    place(1, [](PlcCell &c) { return StoreOutputCoil({2, CoilMode::Reset}, c); }, QStringLiteral("Fan"));
    place(2, [](PlcCell &c) { return StoreInternalCoil({15, CoilMode::Set}, c); });
    place(3, [&](PlcCell &c) { return StoreTimer(timer, c); });
    place(4, [&](PlcCell &c) { return StoreCounter(counter, c); });
    place(5, [&](PlcCell &c) { return StoreCompare(compare, c); });
    place(6, [&](PlcCell &c) { return StoreOperation(operation, c); });
    place(7, [&](PlcCell &c) { return StoreAddSubtract(arithmetic, c); });
    place(8, [&](PlcCell &c) { return StoreMultiplyDivide(arithmetic, c); });
    // Byte 12 of a timer carries the other timers' OFF-operand bits too.
    cell(3, OutputCell)[12] |= 0x81;
    Show();
    for (int rung = 1; rung <= 8; ++rung) {
        SCOPED_TRACE(rung);
        const PlcCell before = cell(rung, OutputCell);
        edit(rung, [&](TPLCEDITFORM2 &dialog) {
            EXPECT_EQ(dialog.OutputControl->currentIndex(), rung - 1);
            dialog.F3OK->click();
            EXPECT_FALSE(dialog.isVisible());
        });
        // Compared as hex text, so a failure prints the bytes that differ.
        EXPECT_EQ(Hex(cell(rung, OutputCell), 0, DataLast), Hex(before, 0, DataLast));
        EXPECT_EQ(VarPlc.PlcOutputKindStored, rung);
    }
    EXPECT_EQ(cell(6, OutputCell)[4], 0xD6) << "F NC 7: code + number - 1, as every contact selector";
    EXPECT_TRUE(answers.texts().isEmpty());
}

TEST_F(PlcOutputDialog, ABlockStoredOverAnotherLeavesNoStaleBytes)
{
    // An add/subtract block whose data bytes are all 0xEE. Storing a timer over it must replace
    // every data byte that the timer does not keep.
    put(5, OutputCell, Output::AddSubtract, 3);
    for (int i = DataFirst; i <= DataLast; ++i)
        cell(5, OutputCell)[i] = 0xEE;
    Show();
    insert(5, 2, [](TPLCEDITFORM2 &dialog) {
        // Timer index 1 is timer 2; preset 2.5 at 0.1 s is 25, or 0x19.
        choose(dialog.TimerSelect, 1);
        choose(dialog.TimerMode, 0);
        dialog.TIMER_ON_PRESET_VALUE->setText(QStringLiteral("2.5"));
        dialog.F3OK->click();
    });
    // Mode 1, ON and OFF 0.1 s, ON 25, OFF 0; byte 12 keeps the other timers' bits.
    EXPECT_EQ(Hex(cell(5, OutputCell), 0, DataLast),
              QStringLiteral("20 02 51 00 00 19 00 00 00 00 00 00 EC 00"));
    // The replaced block's number is freed, and the new timer's is marked.
    EXPECT_FALSE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::AddSubtract, 3));
    EXPECT_TRUE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Timer, 2));
}

// The controls that depend on each other on the timer, compare, arithmetic and operation pages
// must follow each change at once, without Select.
TEST_F(PlcOutputDialog, PagesFollowTheirModesSourcesAndContacts)
{
    Show();
    insert(10, 2, [](TPLCEDITFORM2 &dialog) {
        // Index 6 shows the OFF time base and row and disables the reset selection; index 5 undoes
        // all three.
        choose(dialog.TimerMode, 6);
        EXPECT_EQ(dialog.TimeModeLabel->text(), QStringLiteral("Flash timer mode 3"));
        EXPECT_TRUE(dialog.TIMER_OFF_TIMEBASE->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.TimerOffRow->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.TimerReset.selection->isEnabled());
        choose(dialog.TimerMode, 5);
        EXPECT_FALSE(dialog.TIMER_OFF_TIMEBASE->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.TimerOffRow->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.TimerReset.selection->isEnabled());

        // Time base: the unit and the preset's limits follow at once.
        dialog.TIMER_ON_PRESET_VALUE->setText(QStringLiteral("5000"));
        // The preset is reformatted and re-limited on a base change. 5000 stays 5,000 in minutes,
        // and is cut to 999.9 once the base is back at 0.1 s.
        choose(dialog.TIMER_ON_TIMEBASE, 2);
        EXPECT_EQ(dialog.TIMER_ON_EXT2->text(), QStringLiteral("Min."));
        EXPECT_EQ(dialog.TIMER_ON_PRESET_VALUE->text(), QStringLiteral("5,000"));
        choose(dialog.TIMER_ON_TIMEBASE, 0);
        EXPECT_EQ(dialog.TIMER_ON_PRESET_VALUE->text(), QStringLiteral("999.9"));

        // A source with numbers disables the value; "Preset Value" again the other way round.
        choose(dialog.TimerOn.source, 3);
        EXPECT_EQ(dialog.TimerOn.number->count(), 7);
        EXPECT_TRUE(dialog.TimerOn.number->isEnabled());
        EXPECT_FALSE(dialog.TIMER_ON_PRESET_VALUE->isEnabled());
        EXPECT_FALSE(dialog.TimerOn.phaseOff->isEnabled());
        choose(dialog.TimerOn.source, 1);
        EXPECT_TRUE(dialog.TimerOn.phaseOff->isEnabled());
        // Index 7, number 8, is chosen under source 1; switching to source 3 keeps the last number
        // it lists.
        choose(dialog.TimerOn.number, 7);
        choose(dialog.TimerOn.source, 3);
        EXPECT_EQ(dialog.TimerOn.number->currentText(), QStringLiteral("7")) << "8 is beyond the signals";
        choose(dialog.TimerOn.source, 0);
        EXPECT_EQ(dialog.TimerOn.number->currentText(), QStringLiteral("-"));
        EXPECT_FALSE(dialog.TimerOn.number->isEnabled());
        EXPECT_TRUE(dialog.TIMER_ON_PRESET_VALUE->isEnabled());

        // A contact kind with fewer numbers keeps the last one.
        choose(dialog.TimerReset.selection, 3);
        choose(dialog.TimerReset.number, 11);
        choose(dialog.TimerReset.selection, 1);
        EXPECT_EQ(dialog.TimerReset.number->currentText(), QStringLiteral("6"));
        choose(dialog.TimerReset.selection, 0);
        EXPECT_FALSE(dialog.TimerReset.number->isEnabled());

        dialog.KindButtons[4]->click();
        // Mode 0 disables the upper limit's source and value but keeps the lower one; mode 1
        // enables the upper value and disables the lower source.
        choose(dialog.Compare_A_mode, 0);
        EXPECT_FALSE(dialog.CompareUpper.source->isEnabled());
        EXPECT_FALSE(dialog.COMPARE_A_UPPER_LIMIT->isEnabled());
        EXPECT_TRUE(dialog.COMPARE_A_LOWER_LIMIT->isEnabled());
        choose(dialog.Compare_A_mode, 1);
        EXPECT_TRUE(dialog.COMPARE_A_UPPER_LIMIT->isEnabled());
        EXPECT_FALSE(dialog.CompareLower.source->isEnabled());

        dialog.KindButtons[6]->click();
        // The error coil's signal list is only enabled while error coil index 1 is chosen.
        choose(dialog.AddSubtract.errorCoilSelect, 1);
        EXPECT_TRUE(dialog.AddSubtract.errorCoilSignal->isEnabled());
        choose(dialog.AddSubtract.errorCoilSelect, 0);
        EXPECT_FALSE(dialog.AddSubtract.errorCoilSignal->isEnabled());
        dialog.KindButtons[5]->click();
        choose(dialog.Operation_Set_Frequency_Selection, 2);
        EXPECT_FALSE(dialog.OPERATION_SET_FREQUENCY_VALUE->isEnabled());
    });
}

// The dialog reports the block shown, its number and its compared operand to the status display.
// It takes live values into its current value field and coil lamp, and PlcOutputDialogOpen is set
// only while it is open.
TEST_F(PlcOutputDialog, LiveValuesForTheStatusDisplay)
{
    put(2, OutputCell, Output::Compare, 3);
    cell(2, OutputCell)[2] = 1;
    cell(2, OutputCell)[3] = 0x34;
    put(3, OutputCell, Output::Timer, 1);
    cell(3, OutputCell)[2] = 0x11;
    Show();
    edit(2, [](TPLCEDITFORM2 &dialog) {
        EXPECT_TRUE(PlcOutputDialogOpen);
        EXPECT_EQ(dialog.shownKind(), OutputKind::Compare);
        EXPECT_EQ(dialog.selectedNumber(OutputKind::Compare), 3);
        const ValueSetting compared = dialog.comparedValue();
        EXPECT_EQ(compared.source, ValueSource::Signal);
        EXPECT_EQ(compared.number, 4);
        dialog.setLiveValue(TPLCEDITFORM2::LiveField::Compare, QStringLiteral("12.34"));
        EXPECT_EQ(dialog.COMPARE_A_CURRENT_VALUE->text(), QStringLiteral("12.34"));
        // The coil status lamp sits on the output coil page, so that page is shown first.
        dialog.KindButtons[0]->click();
        dialog.setCoilStatus(true);
        EXPECT_TRUE(dialog.COIL_STATUS->isOn());
    });
    EXPECT_FALSE(PlcOutputDialogOpen);

    // A live time carries its unit: the current value is stored as 0 then.
    edit(3, [](TPLCEDITFORM2 &dialog) {
        // liveValue returns the text unchanged, with its unit.
        dialog.setLiveValue(TPLCEDITFORM2::LiveField::TimerOn, QStringLiteral("12.3 sec"));
        EXPECT_EQ(dialog.liveValue(TPLCEDITFORM2::LiveField::TimerOn), QStringLiteral("12.3 sec"));
        dialog.F3OK->click();
    });
    EXPECT_EQ(Hex(cell(3, OutputCell), 8, 9), QStringLiteral("00 00"));
}

} // namespace
