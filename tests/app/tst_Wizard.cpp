// The start-up wizard on real widgets, offscreen: bindings, application choices, edits,
// Save and its absence, and the drive write after Save against the simulator.

#include "AppTestSupport.h"
#include "DriveSim.h"
#include "DriveSize.h"
#include "Serial.h"
#include "VarDrive.h"
#include "VarDriveTexts.h"
#include "Wizard.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <memory>

// Fixture around a freshly built start-up wizard with helpers that step, save, pick applications
// and type into bound edits.
class WizardTest : public AppTest {
protected:
    void SetUp() override
    {
        // Loads the drive model tables the wizard binds to, and fixes US English number formatting
        // so that "12.5" parses and values show as "650.00".
        InitializeDriveModel();
        InitNumberFormatFrom(QLocale(QLocale::English, QLocale::UnitedStates));
        ApplicationStarted = true;
        ProjectModified = false;
        // With both confirmations off, Save asks only the closing question.
        OptionConfirmParameterChange = false;
        OptionConfirmDriveChange = false;
        wizard = std::make_unique<TQuickSetup>();
    }
    void TearDown() override
    {
        // The wizard goes before the drive tables it was filled from.
        wizard.reset();
        FreeDriveTables();
        ApplicationStarted = false;
        OptionConfirmParameterChange = false;
        OptionConfirmDriveChange = false;
    }

    void Open()
    {
        wizard->show();
        // Drops the messages recorded so far, so that texts() later holds only the ones the test
        // itself caused.
        messages.clear();
    }
    // Goes to Step 6 and clicks Save; the closing question is answered with answer.
    void Save(MessageButton answer = MessageButton::No)
    {
        // NextPage is disabled on the last step, so this loop stops at Step 6; the answer is
        // queued before Transfer so that the closing question receives it.
        while (wizard->NextPage->isEnabled())
            wizard->NextPage->click();
        messages.answer(answer);
        wizard->Transfer->click();
    }
    void Choose(const QString &application, TApplicationChoice choice)
    {
        wizard->APP->setCurrentIndex(WizardApplications().indexOf(application));
        // setCurrentIndex does not emit activated, so the test emits it to run the wizard's
        // handler before clicking the choice button.
        emit wizard->APP->activated(wizard->APP->currentIndex());
        wizard->APPSELECT[choice]->click();
    }
    template <typename W>
    W *Control(TDependencyIndex index) const
    {
        return qobject_cast<W *>(wizard->boundControl(index));
    }
    // Row maps a dependency to its parameter row; Program reads the program setting (ValueColumn),
    // Edited the wizard's working value (EditColumn).
    static int Row(TDependencyIndex index) { return DependencyParameterMap[index]; }
    static Currency Program(TDependencyIndex index) { return ParameterList[Row(index)]->Value_Index[ValueColumn]; }
    static Currency Edited(TDependencyIndex index) { return ParameterList[Row(index)]->Value_Index[EditColumn]; }
    void Type(TDependencyIndex index, const QString &text)
    {
        QLineEdit *edit = Control<QLineEdit>(index);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        // setText alone does not emit editingFinished; emitting it is what makes the wizard take
        // the text into the edit column.
        emit edit->editingFinished();
    }
    static QList<int64_t> ProgramColumn()
    {
        QList<int64_t> values;
        // Raw values of rows 1 to ParameterCount, so two snapshots compare exactly.
        for (int n = 1; n <= ParameterCount; ++n)
            values.append(ParameterList[n]->Value_Index[ValueColumn].raw);
        return values;
    }

    std::unique_ptr<TQuickSetup> wizard;
};

TEST_F(WizardTest, EveryControlIsBoundToItsDependency)
{
    Open();
    EXPECT_EQ(wizard->windowTitle(), "Start-up Wizard");
    // With every dependency mapped to a row, the wizard counts one edit per binding.
    EXPECT_EQ(wizard->WizardEditCount, WizardBindings().size());
    for (const TWizardBinding &binding : WizardBindings()) {
        SCOPED_TRACE(binding.name);
        QWidget *control = wizard->findChild<QWidget *>(QString::fromLatin1(binding.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control, wizard->boundControl(binding.index));
        const int row = Row(binding.index);
        ASSERT_GT(row, 0);
        // The control's "tag" property holds its parameter row.
        EXPECT_EQ(control->property("tag").toInt(), row);
        const PRM_REC &rec = *ParameterList[row];
        auto *name = wizard->findChild<QLabel *>(QString::fromLatin1(binding.name) + "Label");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), rec.PARAMETER_ID + " " + rec.Title);
        // On show the working value of each bound parameter equals its program setting.
        EXPECT_EQ(Edited(binding.index), Program(binding.index));
        // Each control shows its program setting.
        if (binding.combo)
            EXPECT_EQ(qobject_cast<QComboBox *>(control)->currentData().toInt(),
                      int(RoundToInteger(Program(binding.index))));
        else
            EXPECT_EQ(qobject_cast<QLineEdit *>(control)->text(),
                      ParameterValueText(ParameterList, row, EditColumn, false));
    }
    // The source buttons show the options of their parameters.
    EXPECT_EQ(wizard->findChild<QLabel *>("B000_CommCtrl")->text(), "02:Communication control");
    EXPECT_EQ(wizard->findChild<QLabel *>("A00_05_PID")->text(), "06:PID output frequency");
    EXPECT_TRUE(wizard->RUNSTOP[0]->isChecked());
    EXPECT_TRUE(wizard->REFERENCE[0]->isChecked());
}

TEST_F(WizardTest, BindingsAreTheDocumentedDependencies)
{
    const struct {
        const char *name;
        TDependencyIndex index;
    } cases[] = {
        {"B009", deiVfSelection},         {"A129", deiMaximumFrequency},    {"A130", deiMaximumVoltage},
        {"A131", deiMiddleFrequency2},    {"A132", deiMiddleVoltage2},      {"A133", deiMiddleFrequency1},
        {"A134", deiMiddleVoltage1},      {"A135", deiMinimumFrequency},    {"A136", deiMinimumVoltage},
        {"B005", deiFrequencyUpperLimit}, {"B006", deiFrequencyLowerLimit}, {"B007", deiAccelerationTime1},
        {"B008", deiDecelerationTime1},   {"A050", deiS1TerminalSelection}, {"A055", deiS6TerminalSelection},
        {"A059", deiJogFrequency},        {"A061", deiFrequencyCommand1},   {"A067", deiFrequencyCommand7},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wizard->boundControl(c.index)->objectName(), c.name);
    EXPECT_EQ(int(deiVfSelection), 138);
    EXPECT_EQ(int(deiRunSource), 126);
    EXPECT_EQ(int(deiFrequencySource), 102);
}

TEST_F(WizardTest, ApplicationChoicesSetTheVfSelection)
{
    // An application-specific choice takes the application's pattern (13 or 9), while Variable or
    // Constant Torque override it: Conveyor with Variable Torque gives 13, Fans with Constant
    // Torque gives 9.
    ASSERT_EQ(WizardApplications().size(), 26);
    const struct {
        const char *application;
        TApplicationChoice choice;
        int vf;
    } cases[] = {
        {"Fans - Centrifugal", acApplicationSpecific, 13},
        {"Conveyor", acApplicationSpecific, 9},
        {"Blower - Centrifugal", acApplicationSpecific, 13},
        {"Fresh Water Pumps", acApplicationSpecific, 13},
        {"Pump - Centrifugal", acApplicationSpecific, 13},
        {"Pump - Positive Displacement", acApplicationSpecific, 9},
        {"Conveyor", acVariableTorque, 13},
        {"Fans - Centrifugal", acConstantTorque, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.application);
        Open();
        Choose(QString::fromLatin1(c.application), c.choice);
        // The V/f panel stays hidden for these choices; it shows only for Custom.
        EXPECT_FALSE(wizard->VFPanel->isVisible());
        Save();
        EXPECT_EQ(Program(deiVfSelection), Currency::fromInt(c.vf));
        wizard->close();
    }
}

TEST_F(WizardTest, ChoosingAnApplicationTicksApplicationSpecific)
{
    Open();
    // Constant Torque is ticked first, so the check proves that choosing an application moves the
    // tick to Application Specific.
    wizard->APPSELECT[acConstantTorque]->click();
    Choose("Mixer", acApplicationSpecific);
    EXPECT_TRUE(wizard->APPSELECT[acApplicationSpecific]->isChecked());
}

TEST_F(WizardTest, CustomTakesTheChosenPattern)
{
    Open();
    wizard->APPSELECT[acCustom]->click();
    EXPECT_TRUE(wizard->VFPanel->isVisible());
    auto *list = Control<QComboBox>(deiVfSelection);
    // "Custom" preselects the last pattern, the custom V/f pattern.
    EXPECT_EQ(list->currentIndex(), list->count() - 1);
    list->setCurrentIndex(2);  // "50Hz High Starting Torque 2"
    Save();
    EXPECT_EQ(Program(deiVfSelection), Currency::fromInt(2));
    Open();
    wizard->APPSELECT[acCustom]->click();
    Save();
    // Custom without a pick saves 18, not the 2 saved on the first run.
    EXPECT_EQ(Program(deiVfSelection), Currency::fromInt(18));  // within the list's range
}

TEST_F(WizardTest, SourcesAreStoredFromTheTickedButtons)
{
    Open();
    wizard->REFERENCE[6]->click();
    // A press on the B000_CommCtrl label ticks RUNSTOP[2], as a click on the caption of that
    // source would.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(wizard->findChild<QLabel *>("B000_CommCtrl"), &press);
    EXPECT_TRUE(wizard->RUNSTOP[2]->isChecked());
    Save();
    EXPECT_EQ(Program(deiFrequencySource), Currency::fromInt(6));
    EXPECT_EQ(Program(deiRunSource), Currency::fromInt(2));
    // The next show ticks the saved settings.
    wizard->close();
    Open();
    EXPECT_TRUE(wizard->REFERENCE[6]->isChecked());
    EXPECT_TRUE(wizard->RUNSTOP[2]->isChecked());
}

TEST_F(WizardTest, ASourceWithoutButtonIsKept)
{
    // A frequency source with no REFERENCE button: no button is ticked, and Save keeps 7 instead
    // of writing a button's value.
    SetParameterValue(ParameterList, Row(deiFrequencySource), ValueColumn, false, Currency::fromInt(7));
    Open();
    for (QRadioButton *button : wizard->REFERENCE)
        EXPECT_FALSE(button->isChecked());
    Save();
    EXPECT_EQ(Program(deiFrequencySource), Currency::fromInt(7));
}

TEST_F(WizardTest, OverRangeInputStoresTheMaximum)
{
    Open();
    const struct {
        TDependencyIndex index;
        const char *typed;
        Currency stored;
    } cases[] = {
        {deiMaximumFrequency, "700", Currency::fromInt(650)},
        {deiAccelerationTime1, "99999", Currency::fromInt(3600)},
        {deiFrequencyCommand3, "12.5", Currency::fromDouble(12.5)},
        {deiJogFrequency, "30", Currency::fromInt(25)},
    };
    for (const auto &c : cases) {
        Type(c.index, QString::fromLatin1(c.typed));
        EXPECT_EQ(Edited(c.index), c.stored) << c.typed;
    }
    // The box also shows the cut value in the two-decimal format.
    EXPECT_EQ(Control<QLineEdit>(deiMaximumFrequency)->text(), "650.00");
    Save();
    for (const auto &c : cases)
        EXPECT_EQ(Program(c.index), c.stored) << c.typed;
    EXPECT_TRUE(ProjectModified);
}

TEST_F(WizardTest, EditBoxesTakeOnlyNumberKeys)
{
    Open();
    QLineEdit *edit = Control<QLineEdit>(deiFrequencyUpperLimit);
    edit->clear();
    edit->setFocus();
    // Key events carrying only text: x and a are refused, so "4x5.a5" leaves "45.5".
    for (QChar c : QStringLiteral("4x5.a5")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &key);
    }
    EXPECT_EQ(edit->text(), "45.5");
}

TEST_F(WizardTest, SaveTakesEveryStepIntoTheProgramSettings)
{
    Open();
    Type(deiFrequencyUpperLimit, "55");
    Type(deiDecelerationTime1, "20");
    Type(deiMiddleVoltage1, "12.5");
    // Step 4: the terminal functions the user picks are kept.
    auto *s1 = Control<QComboBox>(deiS1TerminalSelection);
    auto *s6 = Control<QComboBox>(deiS6TerminalSelection);
    // findData picks the item by its function number, not by position.
    s1->setCurrentIndex(s1->findData(8));
    s6->setCurrentIndex(s6->findData(17));
    // Changing the combo touches only the working value; the program setting stays 0 until Save.
    EXPECT_EQ(Program(deiS1TerminalSelection), Currency::fromInt(0));
    // Yes answers the closing question, so the wizard closes after saving.
    Save(MessageButton::Yes);
    EXPECT_EQ(messages.texts(), QStringList{"Settings have been transfered to program memory!\n\n"
                                            "Would you like to exit the startup wizard?"});
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(wizard->SettingsSaved());
    EXPECT_EQ(Program(deiFrequencyUpperLimit), Currency::fromInt(55));
    EXPECT_EQ(Program(deiDecelerationTime1), Currency::fromInt(20));
    EXPECT_EQ(Program(deiMiddleVoltage1), Currency::fromDouble(12.5));
    EXPECT_EQ(Program(deiS1TerminalSelection), Currency::fromInt(8));
    EXPECT_EQ(Program(deiS6TerminalSelection), Currency::fromInt(17));
    EXPECT_TRUE(ProjectModified);
    // After the save the V/f selection row is flagged for refresh.
    EXPECT_TRUE(ParameterList[Row(deiVfSelection)]->Refresh_Prm);
}

TEST_F(WizardTest, WithoutSaveNothingChanges)
{
    const QList<int64_t> before = ProgramColumn();
    Open();
    Type(deiMaximumFrequency, "45");
    Control<QComboBox>(deiS2TerminalSelection)->setCurrentIndex(5);
    wizard->REFERENCE[3]->click();
    Choose("Fans - Centrifugal", acApplicationSpecific);
    // F3OK closes without saving: edits, a combo choice, a source and an application choice all
    // leave the program column and the modified flag as they were.
    wizard->F3OK->click();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_FALSE(wizard->SettingsSaved());
    EXPECT_EQ(ProgramColumn(), before);
    EXPECT_FALSE(ProjectModified);
}

TEST_F(WizardTest, ConfirmationCancelledSavesNothing)
{
    // With this option on, Save first asks for confirmation; Cancel there saves nothing, keeps the
    // wizard open and never reaches the closing question.
    OptionConfirmParameterChange = true;
    const QList<int64_t> before = ProgramColumn();
    Open();
    Type(deiMaximumFrequency, "45");
    Save(MessageButton::Cancel);
    EXPECT_EQ(messages.texts(), QStringList{"Settings will now be transfered to program memory!, Continue?"});
    EXPECT_EQ(ProgramColumn(), before);
    EXPECT_FALSE(wizard->SettingsSaved());
    EXPECT_TRUE(wizard->isVisible());
}

TEST_F(WizardTest, AMissingParameterStaysEmptyAndOutOfTheSave)
{
    const int jog = Row(deiJogFrequency);
    const Currency jogBefore = Program(deiJogFrequency);
    // -1 unmaps the jog frequency: its box is empty, disabled and not counted, and a working value
    // written straight into its row is not saved; the mapping is put back at the end.
    DependencyParameterMap[deiJogFrequency] = -1;
    Open();
    QLineEdit *edit = qobject_cast<QLineEdit *>(wizard->boundControl(deiJogFrequency));
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(wizard->WizardEditCount, WizardBindings().size() - 1);
    ParameterList[jog]->Value_Index[EditColumn] = Currency::fromInt(22);
    Save();
    EXPECT_EQ(ParameterList[jog]->Value_Index[ValueColumn], jogBefore);
    DependencyParameterMap[deiJogFrequency] = jog;
}

TEST_F(WizardTest, PagesStepWithoutWrapping)
{
    Open();
    EXPECT_EQ(wizard->WizardPages->currentIndex(), 0);
    EXPECT_FALSE(wizard->BackStepButton->isEnabled());
    for (int page = 1; page < WizardStepCount; ++page) {
        wizard->NextPage->click();
        EXPECT_EQ(wizard->WizardPages->currentIndex(), page);
    }
    EXPECT_FALSE(wizard->NextPage->isEnabled());
    EXPECT_TRUE(wizard->StepTitle->text().startsWith("Step 6"));
    // Called directly because the button is disabled; the page stays on the last step rather than
    // wrapping to the first.
    wizard->NextPageClick();
    EXPECT_EQ(wizard->WizardPages->currentIndex(), WizardStepCount - 1);
    wizard->BackStepButton->click();
    EXPECT_EQ(wizard->WizardPages->currentIndex(), WizardStepCount - 2);
    // A new show starts at Step 1 with the first application.
    wizard->APP->setCurrentIndex(4);
    wizard->close();
    Open();
    EXPECT_EQ(wizard->WizardPages->currentIndex(), 0);
    EXPECT_EQ(wizard->APP->currentIndex(), 0);
}

TEST_F(WizardTest, HoldsTheBusyCountWhileShown)
{
    const int before = BusyCount;
    Open();
    // Showing the wizard raises BusyCount by one, and closing it lowers the count again.
    EXPECT_EQ(BusyCount, before + 1);
    wizard->close();
    EXPECT_EQ(BusyCount, before);
}

TEST_F(WizardTest, ArrowKeysMoveTheApplicationChoice)
{
    Open();
    // Made the active window so that the key event is handled as it would be for the user; Down
    // moves the tick from Variable Torque to Custom, which also shows the V/f panel.
    QApplication::setActiveWindow(wizard.get());
    wizard->APPSELECT[acVariableTorque]->click();
    wizard->APPSELECT[acVariableTorque]->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(wizard->APPSELECT[acVariableTorque], &down);
    EXPECT_TRUE(wizard->APPSELECT[acCustom]->isChecked());
    EXPECT_TRUE(wizard->VFPanel->isVisible());
}
