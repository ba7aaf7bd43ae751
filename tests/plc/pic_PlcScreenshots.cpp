// Pictures of the editor for a person to look at: scripts/screenshots.sh runs this program
// under xvfb-run with K730_SCREENSHOT_DIR set and the pictures are written there as PNG files.

#include "PlcBlockDialogFixture.h"

#include "CellData.h"
#include "CellInfoPanel.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "PLCEDIT2.h"
#include "Userinfo_PLC.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QTabWidget>

using namespace Plc;

namespace {

// Fixture that fills the ladder, opens the editor and saves pictures into the folder named by
// K730_SCREENSHOT_DIR.
class PlcScreenshots : public PlcBlockDialogTest {
protected:
    void SetUp() override
    {
        PlcBlockDialogTest::SetUp();
        m_folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
        // An assert in SetUp stops the test before anything is drawn when no folder is given.
        ASSERT_FALSE(m_folder.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
    }
    void save(QWidget &widget, const QString &name)
    {
        // Pending events are processed first, so the grab holds the latest repaint.
        QApplication::processEvents();
        EXPECT_TRUE(widget.grab().save(QDir(m_folder).filePath(name + QStringLiteral(".png"))));
    }
    static void contact(int rung, int column, uint8_t code, int number, const QString &symbol = {})
    {
        put(rung, column, code, number);
        // Byte 2 is set to code + number - 1; for example, code 0x10 with number 2 writes 0x11.
        cell(rung, column)[2] = uint8_t(code + number - 1);
        if (!symbol.isEmpty()) {
            const ContactElement *kind = ContactElementOf(code);
            // The symbol goes into the contact symbol table, in the kind's symbol row and at the
            // contact's number, and onto the cell, so table and grid show the same name.
            VarPlc.PlcContactSymbols[size_t(kind->symbolRow)][size_t(number)] = symbol;
            SetCellSymbol(cell(rung, column), symbol);
        }
    }
    static void output(int rung, uint8_t code, int number, const QString &symbol = {})
    {
        put(rung, OutputCell, code, number);
        // The symbol goes on the cell only. OutputBlockDialogPages fills PlcOutputSymbols itself
        // where it needs the table.
        if (!symbol.isEmpty())
            SetCellSymbol(cell(rung, OutputCell), symbol);
    }
    void draw(int rung, int column, LineCommand command)
    {
        // The cursor is moved first, because DrawLine works on the current cell, as a user's
        // command does.
        editor->grid().setCurrent(rung, column);
        editor->grid().DrawLine(command);
    }
    QString m_folder;
};

TEST_F(PlcScreenshots, EveryElementKind)
{
    // Every contact kind open and closed, every output kind, coils in all four modes.
    contact(1, 1, 0x10, 1, QStringLiteral("Start button"));
    contact(1, 3, 0x90, 2, QStringLiteral("Emergency stop chain OK"));
    contact(1, 5, 0x40, 1, QStringLiteral("Ready"));
    // Rungs 1 to 6 hold three contacts each and an output; rungs 7 to 14 hold only outputs.
    output(1, 0x00, 9, QStringLiteral("Main contactor"));
    contact(2, 1, 0x70, 1, QStringLiteral("Main contactor"));
    contact(2, 3, 0xF0, 2);
    contact(2, 5, 0xC0, 3, QStringLiteral("Fault latched"));
    output(2, 0x40, 10, QStringLiteral("Fan"));
    contact(3, 1, 0x20, 1, QStringLiteral("Delay done"));
    contact(3, 3, 0xA0, 2);
    contact(3, 5, 0x09, 1, QStringLiteral("Edge"));
    output(3, 0x80, 10);
    contact(4, 1, 0x30, 1, QStringLiteral("Batch count reached"));
    contact(4, 3, 0xB0, 2);
    contact(4, 5, 0x0A, 1);
    output(4, 0xC0, 9);
    contact(5, 1, 0x60, 1, QStringLiteral("Level high"));
    contact(5, 3, 0xE0, 2);
    output(5, 0x10, 1, QStringLiteral("Ready"));
    contact(6, 1, 0x50, 1, QStringLiteral("Speed above limit"));
    contact(6, 3, 0xD0, 2);
    output(6, 0x50, 2);
    output(7, 0x90, 3, QStringLiteral("Fault latched"));
    output(8, 0xD0, 4);
    output(9, 0x20, 1, QStringLiteral("Delay done"));
    output(10, 0x60, 1, QStringLiteral("Batch count reached"));
    output(11, 0xA0, 1, QStringLiteral("Level high"));
    output(12, 0x30, 1, QStringLiteral("Speed above limit"));
    output(13, 0x70, 1, QStringLiteral("Sum"));
    output(14, 0xB0, 1, QStringLiteral("Ratio"));
    // Empty cells in columns 1 to 6 of rungs 1 to 14 are filled with horizontal lines, so each
    // rung runs through to its output.
    for (int r = 1; r <= 14; ++r) {
        for (int c = 2; c <= 6; c += 2) {
            if (cell(r, c).isEmpty())
                put(r, c, Shape::Horizontal);
        }
        for (int c = 1; c <= 5; c += 2) {
            if (cell(r, c).isEmpty())
                put(r, c, Shape::Horizontal);
        }
    }
    // The pictures of the cells placed so far are drawn once before live states are painted over
    // them.
    TPLCForm1 &form = Show();
    form.grid().RedrawAll();
    // The live display: input 1 and the main contactor on.
    VarPlc.PlcLiveState.set(LiveKind::I, 1, true);
    VarPlc.PlcLiveState.set(LiveKind::Q, 1, true);
    VarPlc.PlcLiveCoilState.set(LiveKind::Q, 1, true);
    form.grid().PaintLiveStates(true);
    form.ShowFunctionUsage();
    // The model is refreshed so the view repaints the states set directly above.
    form.PLCGRID->gridModel()->refresh();
    select(1, 3);
    form.PLCGRID->scrollToTop();
    save(form, QStringLiteral("plc-elements"));
    // Scrolls down to the lower rungs before selecting the output at rung 11.
    form.PLCGRID->scrollTo(form.PLCGRID->model()->index(13, 7));
    select(11, 7);
    save(form, QStringLiteral("plc-elements-outputs"));
    form.PLC_OPTIONS->setCurrentIndex(PageOutputSymbols);
    // Shows the symbol page with its first selection.
    form.Contact_Output_Symbol_Selection->setCurrentIndex(0);
    save(form, QStringLiteral("plc-symbols"));
    form.PLC_OPTIONS->setCurrentIndex(PageUsage);
    save(form, QStringLiteral("plc-usage"));
    form.PLC_OPTIONS->setCurrentIndex(PageOptions);
    save(form, QStringLiteral("plc-options"));
}

TEST_F(PlcScreenshots, ParallelBranches)
{
    // An OR of three inputs into a timer contact and two coils in parallel, wired with the
    // connection commands as a user draws them.
    contact(1, 1, 0x10, 1, QStringLiteral("Start local"));
    contact(2, 1, 0x10, 2, QStringLiteral("Start remote"));
    contact(3, 1, 0x40, 1, QStringLiteral("Auto start"));
    contact(1, 3, 0x90, 3, QStringLiteral("Stop"));
    contact(1, 5, 0xA0, 1, QStringLiteral("Delay done"));
    output(1, 0x00, 9, QStringLiteral("Pump"));
    output(2, 0x10, 2, QStringLiteral("Pump running"));
    contact(5, 1, 0x70, 1, QStringLiteral("Pump"));
    contact(5, 3, 0x30, 1);
    contact(6, 3, 0x50, 1);
    output(5, 0x20, 1, QStringLiteral("Delay done"));
    TPLCForm1 &form = Show();
    form.grid().RedrawAll();
    // The Right and Up commands join the three inputs into column 2 and the two outputs at column
    // 6, in the order a user draws them.
    draw(1, 2, LineCommand::Right);
    draw(2, 2, LineCommand::Up);
    draw(3, 2, LineCommand::Up);
    draw(1, 4, LineCommand::Right);
    draw(1, 6, LineCommand::Right);
    draw(2, 6, LineCommand::Up);
    draw(2, 3, LineCommand::Right);
    draw(2, 4, LineCommand::Right);
    draw(2, 5, LineCommand::Right);
    // A branch around the counter contact.
    draw(5, 2, LineCommand::Right);
    draw(6, 2, LineCommand::Up);
    draw(5, 4, LineCommand::Right);
    draw(6, 4, LineCommand::Up);
    draw(5, 5, LineCommand::Right);
    draw(5, 6, LineCommand::Right);
    // The cursor is put on empty rung 8, so the picture shows it away from the drawn branches.
    form.grid().setCurrent(8, 1);
    form.PLCGRID->gridModel()->refresh();
    form.PLCGRID->showCursor();
    form.PLCGRID->scrollToTop();
    save(form, QStringLiteral("plc-branches"));

    // The two contact dialogs.
    WhenModal<TPLCEDITFORM>([&](TPLCEDITFORM *dialog) {
        save(*dialog, QStringLiteral("plc-contact-type"));
        dialog->CancelButton->click();
    });
    form.grid().setCurrent(1, 1);
    form.PLCGRIDDblClick();
    WhenModal<TPLCFORM3>([&](TPLCFORM3 *dialog) {
        save(*dialog, QStringLiteral("plc-input-selection"));
        dialog->BitBtn1->click();
    });
    form.grid().setCurrent(10, 3);
    // Inserting at rung 10, column 3 opens the dialog handled just above.
    form.InsertContact(0xA0);
}

TEST_F(PlcScreenshots, OutputBlockDialogPages)
{
    // One cell of every output kind with settings worth looking at.
    place(1, [](PlcCell &c) { return StoreOutputCoil({1, CoilMode::Set}, c); }, QStringLiteral("Main contactor"));
    // The output symbol table is filled next to the cell, as the symbol pages read it.
    VarPlc.PlcOutputSymbols[OutputRowQ][1] = QStringLiteral("Main contactor");
    place(2, [](PlcCell &c) { return StoreInternalCoil({7, CoilMode::Pulse}, c); }, QStringLiteral("Start pulse"));
    VarPlc.PlcOutputSymbols[OutputRowM][7] = QStringLiteral("Start pulse");
    TimerSettings timer;
    timer.number = 3;
    timer.mode = 7;
    timer.onBase = TimeBase::Seconds;
    timer.onPreset = ValueSetting::preset(1500);
    timer.offPreset = ValueSetting::operand(ValueSource::Counter, 3);
    place(3, [&](PlcCell &c) { return StoreTimer(timer, c); }, QStringLiteral("Pump cycle"));
    VarPlc.PlcOutputSymbols[OutputRowT][3] = QStringLiteral("Pump cycle");
    CounterSettings counter;
    counter.number = 4;
    counter.mode = 2;
    counter.preset = ValueSetting::operand(ValueSource::AddSubtract, 2);
    counter.direction = {1, 3};
    counter.reset = {11, 8};
    place(4, [&](PlcCell &c) { return StoreCounter(counter, c); }, QStringLiteral("Batch count"));
    CompareSettings compare;
    compare.mode = 3;
    compare.compared = ValueSetting::operand(ValueSource::Signal, 3);
    compare.upper = ValueSetting::operand(ValueSource::Timer, 3);
    compare.lower = ValueSetting::preset(1250);
    place(5, [&](PlcCell &c) { return StoreCompare(compare, c); }, QStringLiteral("Level window"));
    OperationSettings operation;
    operation.ref1Source = FrequencySource::AI2;
    operation.ref2 = 6000;
    operation.accel = 100;
    operation.decel = 50;
    operation.direction = {10, 12};
    operation.frequencySelect = {1, 2};
    place(6, [&](PlcCell &c) { return StoreOperation(operation, c); }, QStringLiteral("Conveyor speed"));
    ArithmeticSettings arithmetic;
    arithmetic.errorCoil = 15;
    arithmetic.values = {ValueSetting::preset(1000), ValueSetting::operand(ValueSource::Counter, 3),
                         ValueSetting::operand(ValueSource::Signal, 5)};
    place(7, [&](PlcCell &c) { return StoreAddSubtract(arithmetic, c); }, QStringLiteral("Sum"));
    arithmetic.values = {ValueSetting::preset(10), ValueSetting::preset(20), ValueSetting::preset(30)};
    // The settings are reused for multiply/divide, so the error coil is cleared back to 0.
    arithmetic.errorCoil = 0;
    place(8, [&](PlcCell &c) { return StoreMultiplyDivide(arithmetic, c); }, QStringLiteral("Ratio"));
    TPLCForm1 &form = Show();
    form.grid().RedrawAll();
    // The names follow the kind order of the rungs and of the dialog's pages.
    static const char *const names[OutputKindCount] = {"q", "m", "timer", "counter", "compare", "operation",
                                                       "add-subtract", "multiply-divide"};
    for (int k = 0; k < OutputKindCount; ++k) {
        // k is captured by value so each handler checks its own page.
        WhenModal<TPLCEDITFORM2>([&, k](TPLCEDITFORM2 *dialog) {
            // The dialog must open on the page of the kind that was double-clicked.
            EXPECT_EQ(dialog->OutputControl->currentIndex(), k);
            save(*dialog, QStringLiteral("plc-output-dialog-") + QLatin1String(names[k]));
            dialog->CancelButton->click();
        });
        form.grid().setCurrent(k + 1, OutputCell);
        form.PLCGRIDDblClick();
    }

    // The information panel beside a timer cell, and the cell data view on it.
    form.PLC_OPTIONS->setCurrentIndex(PageInformation);
    select(3, 7);
    form.PLCGRID->scrollToTop();
    save(form, QStringLiteral("plc-information-timer"));
    form.SpeedButton1->click();
    // SpeedButton1 must have created the cell data view before it is grabbed.
    ASSERT_TRUE(CellView);
    save(*CellView, QStringLiteral("plc-cell-data-view"));
    // The view is hidden so it does not stay on screen after the picture.
    CellView->hide();
}

// The project information dialog with its texts and the ribbon's file group with recent files.
TEST_F(PlcScreenshots, ProjectInformation)
{
    for (const char *name : {"Pump station 3.K730PLC", "Conveyor line with a long name.K730PLC"}) {
        // Empty files are created so the recent entries name files that exist.
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The two settings under "PHIS" give the recent list its entries P1 and P2.
    storeSetting("PHIS", "P1", m_dir.filePath("Pump station 3.K730PLC"));
    storeSetting("PHIS", "P2", m_dir.filePath("Conveyor line with a long name.K730PLC"));
    TPLCForm1 &form = Show();
    save(form, "plc-recent-files");

    VarPlc.PlcProjectName = QStringLiteral("Pump station 3");
    VarPlc.PlcUserName = QStringLiteral("A. Engineer");
    VarPlc.PlcInfoLines[0] = QStringLiteral("Ladder for the booster pumps of station 3.");
    // A line of 80 characters shows how a long line looks in the dialog.
    VarPlc.PlcInfoLines[1] = QString(80, u'x');
    WhenModal<TUserInformation_PLC>([&](TUserInformation_PLC *dialog) {
        save(*dialog, "plc-project-information");
        dialog->ESCCANCEL->click();
    });
    form.command(QStringLiteral("&Project information"))->trigger();

    // A pasted character that the file cannot hold is refused with a message.
    answers.answerWith([](const MessageRequest &request) { return ShowMessageBox(request); });
    WhenModal<TUserInformation_PLC>([&](TUserInformation_PLC *dialog) {
        // The inner handler is set up before the paste that brings up the box.
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            save(*box, "plc-project-information-refused");
            box->accept();
        });
        dialog->ProjectName->setFocus();
        // end(false) moves the cursor to the end of the name without selecting, so the paste is
        // appended.
        dialog->ProjectName->end(false);
        QGuiApplication::clipboard()->setText(QStringLiteral(" \u03A9 \u2713"));
        dialog->ProjectName->paste();
        // The events are run so the paste is handled and the refusal shown before the dialog is
        // closed.
        QApplication::processEvents();
        dialog->ESCCANCEL->click();
    });
    form.command(QStringLiteral("&Project information"))->trigger();
}

} // namespace
