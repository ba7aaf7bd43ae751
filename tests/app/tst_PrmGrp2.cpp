// The parameter edit dialog: edits stay in the edit column until Save; Default and Cancel
// leave the program settings alone; range and step corrections; the drive write outcomes.

#include "OverviewFixture.h"
#include "PrmGrp2.h"
#include "VarDriveTexts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Fixture for the edit dialog tests. Each test gets its own TGroupPrm2, and the helpers below
// reach the dialog's first edit row and the parameter table's edit column.
class PrmGrp2Test : public OverviewTest {
protected:
    void TearDown() override
    {
        // Clears the writer that DriveWriteOutcomes installs. That lambda captures the test's
        // locals by reference, so no later test may call it once those locals are gone.
        SetParameterDriveWriter({});
        OverviewTest::TearDown();
    }

    // Uses value(0) rather than indexing, so a dialog with no rows yields a default-constructed
    // row instead of an out-of-range access.
    QLineEdit *Edit() const { return dialog.PrmEdits.value(0).EditBox; }
    QComboBox *Combo() const { return dialog.PrmEdits.value(0).ComboBox; }
    // Reads the edit column, which holds the dialog's working value. The tests compare it with
    // Program(n) to show that typing changes this column only.
    static Currency EditValue(int n) { return ParameterValue(ParameterList, n, EditColumn, false); }
    // Types the text and leaves the box.
    void Type(const QString &text)
    {
        Edit()->setText(text);
        // QLineEdit::setText does not emit editingFinished, so the signal is raised by hand.
        // Without it the dialog never takes the typed text into the edit column.
        emit Edit()->editingFinished();
    }
    static QString Text(int n, Currency value) { return ParameterDisplayText(ParameterList, n, value); }

    TGroupPrm2 dialog;
};

// Returns the first writable parameter shown as a combo box whose value column offers at least
// three choices.
int ComboParameter()
{
    return OverviewTest::FindParameter([](int n, const PRM_REC &rec) {
        return !rec.MONITOR_ONLY && IsComboParameter(ParameterList, n)
               && ParameterOptionChoices(ParameterList, n, ValueColumn).items.size() >= 3;
    });
}

} // namespace

TEST_F(PrmGrp2Test, OnePageTitledWithTheGroupHoldsTheParameter)
{
    const int n = PlainNumberParameter();
    dialog.FillControls(n, 0);
    // One parameter gives a single tab. Its text is the group title built from Menu plus Menu_Sub,
    // padded with one space on each side.
    ASSERT_EQ(dialog.ParameterTabs->count(), 1);
    const PRM_REC &rec = *ParameterList[n];
    EXPECT_EQ(dialog.ParameterTabs->tabText(0),
              " " + ParameterGroupTitle(QString(rec.Menu) + rec.Menu_Sub) + " ");
    ASSERT_EQ(dialog.PrmEditCount(), 1);
    // The edit box is named "Edt_" plus the parameter number, so parameter 12 gives "Edt_12".
    EXPECT_EQ(Edit()->objectName(), "Edt_" + QString::number(n));
    EXPECT_EQ(Edit()->text(), Text(n, Program(n)));
    EXPECT_EQ(EditValue(n), Program(n));

    // A parameter the grid does not show gives an empty dialog.
    const int hidden = [] {
        // Finds the first parameter hidden at level 2 in the value column. If the table has none,
        // the lambda returns 0 and the empty-dialog check is skipped.
        for (int i = 1; i <= ParameterCount; ++i) {
            if (!IsParameterVisible(ParameterList, i, ValueColumn, 2))
                return i;
        }
        return 0;
    }();
    if (hidden) {
        dialog.FillControls(hidden, 0);
        EXPECT_EQ(dialog.ParameterTabs->count(), 0);
        EXPECT_EQ(dialog.PrmEditCount(), 0);
    }
}

TEST_F(PrmGrp2Test, DefaultThenCancelLeavesTheProgramSettingsAlone)
{
    const int number = PlainNumberParameter();
    const int option = ComboParameter();
    ASSERT_GT(option, 0);
    // Default plus one makes the program setting differ from what the Default button restores, so
    // a Default that leaks into the program would show.
    const Currency changed = Default(number) + Currency::fromInt(1);
    SetProgram(number, changed);
    const auto choices = ParameterOptionChoices(ParameterList, option, ValueColumn);
    // Picks whichever of the first two choices is not selected: selected 0 gives index 1, anything
    // else gives index 0.
    const int otherIndex = choices.selected == 0 ? 1 : 0;
    const Currency otherOption = Currency::fromInt(choices.items[otherIndex].value);
    SetProgram(option, otherOption);
    // Cleared here so the last check proves that neither Default nor Cancel marked the project
    // modified.
    ProjectModified = false;

    dialog.FillControls(number, 0);
    dialog.btnDefaultClick();
    EXPECT_EQ(Edit()->text(), Text(number, Default(number)));
    EXPECT_EQ(EditValue(number), Default(number));
    // Default rewrites only the edit column and its text, while the program setting keeps the
    // changed value.
    EXPECT_EQ(Program(number), changed);
    dialog.ESCCANCELClick();
    EXPECT_EQ(Program(number), changed);

    dialog.FillControls(option, 0);
    ASSERT_NE(Combo(), nullptr);
    dialog.btnDefaultClick();
    EXPECT_EQ(EditValue(option), Default(option));
    EXPECT_EQ(Program(option), otherOption);
    dialog.ESCCANCELClick();
    EXPECT_EQ(Program(option), otherOption);
    EXPECT_FALSE(ProjectModified);
}

TEST_F(PrmGrp2Test, SaveStoresTheWorkingValue)
{
    const int n = PlainNumberParameter();
    const Currency wanted = Default(n) + Currency::fromInt(1);
    dialog.FillControls(n, 0);
    // Types default plus one. The edit column takes it at once, but the program setting stays at
    // the default until Save.
    Type(Text(n, wanted));
    EXPECT_EQ(EditValue(n), wanted);
    EXPECT_EQ(Program(n), Default(n));
    dialog.SavePrmButtonClick();
    EXPECT_EQ(Program(n), wanted);
    // Save also closes the dialog as accepted.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    const int option = ComboParameter();
    dialog.FillControls(option, 0);
    // Moves to the next combo entry and wraps at the end: with 3 items and index 2 selected, next
    // is 0.
    const int next = (Combo()->currentIndex() + 1) % Combo()->count();
    Combo()->setCurrentIndex(next);
    EXPECT_EQ(Program(option), Default(option));
    dialog.SavePrmButtonClick();
    // The program stores the item's data converted to an integer, not its position in the combo.
    EXPECT_EQ(Program(option), Currency::fromInt(Combo()->itemData(next).toInt()));
}

TEST_F(PrmGrp2Test, ConfirmationCancelKeepsTheOldValue)
{
    // With confirmation on, Save asks before storing the value.
    OptionConfirmParameterChange = true;
    const int n = PlainNumberParameter();
    dialog.FillControls(n, 0);
    Type(Text(n, Default(n) + Currency::fromInt(1)));
    // The Cancel answer is queued before the click because the question is asked inside
    // SavePrmButtonClick.
    messages.answer(MessageButton::Cancel);
    dialog.SavePrmButtonClick();
    EXPECT_EQ(messages.texts(), QStringList{"Setting will now be changed, continue?"});
    EXPECT_EQ(Program(n), Default(n));
}

TEST_F(PrmGrp2Test, InputIsClampedToTheRangeAndRoundedToTheStep)
{
    const int n = PlainNumberParameter();
    dialog.FillControls(n, 0);
    const Currency maximum = ParameterMaximum(ParameterList, n, ValueColumn);
    // Maximum plus 1000 is clamped to the maximum. The text is rewritten to show that maximum, and
    // the tooltip carries the range hint.
    Type(Text(n, maximum + Currency::fromInt(1000)));
    EXPECT_EQ(EditValue(n), maximum);
    EXPECT_EQ(Edit()->text(), Text(n, maximum));
    EXPECT_TRUE(Edit()->toolTip().contains(ParameterRangeHint(ParameterList, n, ValueColumn)));
    Type("abc");  // not a number: the working value comes back
    EXPECT_EQ(EditValue(n), maximum);
    // No typing so far has touched the program setting.
    EXPECT_EQ(Program(n), Default(n));

    // A step larger than 1 is needed so that minimum + step + 1 lands between two steps.
    const int stepped = FindParameter([](int i, const PRM_REC &rec) {
        return !rec.MONITOR_ONLY && IsSteppedParameter(ParameterList, i) && rec.StepSize > Currency::fromInt(1);
    });
    if (stepped == 0)
        return;
    dialog.FillControls(stepped, 0);
    const Currency step = ParameterList[stepped]->StepSize;
    // For example, with minimum 0 and step 5 this types 6, which is off the step grid and raises
    // the increments message.
    Type(Text(stepped, ParameterMinimum(ParameterList, stepped, ValueColumn) + step + Currency::fromInt(1)));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith("Parameter has to be set in increments of "));
}

TEST_F(PrmGrp2Test, DriveWriteOutcomes)
{
    // The dialog writes through the drive writer only while online.
    DriveOnline = true;
    const int n = PlainNumberParameter();
    const Currency wanted = Default(n) + Currency::fromInt(1);

    // kept states whether the typed value ends up as the program setting after the write.
    struct Case {
        TDriveWriteResult outcome;
        bool kept;
    };
    for (const Case &c : {Case{TDriveWriteResult::Written, true}, Case{TDriveWriteResult::Refused, false},
                          Case{TDriveWriteResult::Failed, true}}) {
        // Resets the program each round so a value kept by the previous case cannot pass for the
        // next one.
        SetProgram(n, Default(n));
        Currency sent;
        // The writer reads the edit column when it is called, which proves the dialog put the
        // working value there before writing.
        SetParameterDriveWriter([&](int parameter) {
            EXPECT_EQ(parameter, n);
            sent = EditValue(parameter);
            return c.outcome;
        });
        dialog.FillControls(n, 0);
        Type(Text(n, wanted));
        dialog.WriteToDriveClick();
        EXPECT_EQ(sent, wanted);
        // Written and Failed leave the typed value as the program setting, while Refused leaves
        // the default. The outcome is printed with any failure.
        EXPECT_EQ(Program(n), c.kept ? wanted : Default(n)) << int(c.outcome);
    }
}

TEST_F(PrmGrp2Test, OnlineOffersOnlyTheWriteButton)
{
    // The button check only means something while the dialog is shown, so it runs inside the modal
    // callback. BusyCount is 1 during exec and 0 after it.
    for (bool online : {false, true}) {
        DriveOnline = online;
        dialog.FillControls(PlainNumberParameter(), 0);
        // WhenModal runs the callback once exec has shown the dialog, and Cancel ends exec so the
        // loop can go on.
        WhenModal<TGroupPrm2>([&](TGroupPrm2 *) {
            EXPECT_EQ(dialog.SavePrmButton->isVisible(), !online);
            EXPECT_EQ(dialog.WriteToDrive->isVisible(), online);
            EXPECT_EQ(BusyCount.load(), 1);
            dialog.ESCCANCELClick();
        });
        dialog.exec();
        EXPECT_EQ(BusyCount.load(), 0);
    }
}

TEST_F(PrmGrp2Test, CancelledPrintDialogPrintsNothing)
{
    dialog.FillControls(PlainNumberParameter(), 0);
    bool asked = false;
    // Closing the print dialog counts as cancelling it, so no message may follow.
    WhenModal<QDialog>([&](QDialog *printDialog) {
        asked = true;
        printDialog->close();
    });
    dialog.Print_ButtonClick();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(messages.texts().isEmpty());
}
