// The pages of the coil and function-block dialog at work: the handlers their controls run,
// the edited cell into a page (through the block codecs) and a page as the settings Select
// stores.

#include "PLCEDIT2.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

using namespace Plc;

namespace {

// Time base list position <-> code: the codes are the positions + 1, no selection is code 0.
TimeBase TimeBaseOf(const QComboBox *list)
{
    return TimeBase(list->currentIndex() + 1);
}

int TimeBasePosition(TimeBase base)
{
    // Code 0 gives position -1, which SelectListPosition turns into no selection.
    return int(base) - 1;
}

} // namespace

// --- Page handlers -------------------------------------------------------------------------

void TPLCEDITFORM2::TimerModeChange()
{
    const int mode = TimerMode->currentIndex() + 1;
    // Without a selection the mode is 0, and the labels and rows stay as they were.
    if (mode < 1)
        return;
    TimeModeLabel->setText(TimerModeDescription(mode));
    const bool off = TimerModeHasOffTime(mode);
    // Modes without an off time hide the whole off-time row and both phase labels.
    for (QWidget *widget : {static_cast<QWidget *>(TIMER_ON_LABEL), static_cast<QWidget *>(TIMER_OFF_LABEL),
                            static_cast<QWidget *>(TIMER_OFF_TIMEBASE), static_cast<QWidget *>(TIMER_OFF_CURRENT_VALUE),
                            static_cast<QWidget *>(TIMER_OFF_PRESET_VALUE), static_cast<QWidget *>(TIMER_OFF_EXT2),
                            TimerOffRow})
        widget->setVisible(off);
    const bool reset = TimerModeHasResetContact(mode);
    TimerReset.selection->setEnabled(reset);
    // The reset number list also needs a contact entry above 0, since entry 0 takes no number.
    TimerReset.number->setEnabled(reset && TimerReset.selection->currentIndex() > 0);
}

void TPLCEDITFORM2::TimeBaseChange(bool off)
{
    QComboBox *list = off ? TIMER_OFF_TIMEBASE : TIMER_ON_TIMEBASE;
    QLabel *unit = off ? TIMER_OFF_EXT2 : TIMER_ON_EXT2;
    // Returning here when nothing is selected avoids reading time base code 0 through TimeBaseOf.
    if (list->currentIndex() < 0)
        return;
    unit->setText(TimeBaseUnitText(TimeBaseOf(list)));
    // The preset is checked again because its limits depend on the new time base.
    TimerPresetCheck(off);
}

void TPLCEDITFORM2::TimerPresetCheck(bool off)
{
    CheckValueField(off ? TIMER_OFF_PRESET_VALUE : TIMER_ON_PRESET_VALUE,
                    TimerPresetLimits(TimeBaseOf(off ? TIMER_OFF_TIMEBASE : TIMER_ON_TIMEBASE)));
}

void TPLCEDITFORM2::CountermodeChange()
{
    // Mode codes are list positions + 1; without a selection the label stays as it was.
    if (Countermode->currentIndex() >= 0)
        CounterModeLabel->setText(CounterModeDescription(Countermode->currentIndex() + 1));
}

void TPLCEDITFORM2::Compare_A_modeChange()
{
    const int mode = Compare_A_mode->currentIndex() + 1;
    if (mode < 1)
        return;
    Compare_A_ModeLabel->setText(CompareModeDescription(mode));
    // A limit the mode does not use is not edited; one it uses follows its source.
    const auto apply = [](TValueSourceRow &row, bool used) {
        const ValueSource source = row.sourceOf();
        row.source->setEnabled(used);
        // The constant field needs the Preset source, the number list needs a source with numbers,
        // and the phase buttons need a timer. A limit the mode does not use has all of these
        // disabled.
        row.value->setEnabled(used && source == ValueSource::Preset);
        row.number->setEnabled(used && OperandNumbers(source) > 0);
        row.phaseOn->setEnabled(used && source == ValueSource::Timer);
        row.phaseOff->setEnabled(used && source == ValueSource::Timer);
    };
    apply(CompareUpper, CompareModeUsesUpper(mode));
    apply(CompareLower, CompareModeUsesLower(mode));
}

void TPLCEDITFORM2::OperationFrequencySourceChange(bool second)
{
    const QComboBox *list = second ? Operation_Step_Frequency_Selection : Operation_Set_Frequency_Selection;
    QLineEdit *value = second ? OPERATION_STEP_FREQUENCY_VALUE : OPERATION_SET_FREQUENCY_VALUE;
    // Here the list position is the FrequencySource code itself, with no + 1. Without a selection
    // the field keeps its enabled state.
    if (list->currentIndex() >= 0)
        value->setEnabled(list->currentIndex() == int(FrequencySource::Preset));
}

void TPLCEDITFORM2::ErrorCoilSelectChange(BlockKind kind)
{
    ArithmeticPage &page = arithmeticPage(kind);
    // Only position 1 uses an error coil, so only then is the coil's number list enabled.
    page.errorCoilSignal->setEnabled(page.errorCoilSelect->currentIndex() == 1);
}

// --- Coils ---------------------------------------------------------------------------------

void TPLCEDITFORM2::LoadOutputCoilCell()
{
    // The page is switched before the cell is decoded, so it shows even when the load fails and
    // the rest is skipped.
    m_choice.setPage(OutputKind::OutputCoil);
    const auto loaded = LoadOutputCoil(m_choice.editedCell());
    if (!showLoadMessages(loaded.ok, loaded.messages))
        return;
    // Block numbers are 1-based and list positions 0-based, so block 1 is position 0.
    m_choice.setPosition(OutputKind::OutputCoil, loaded.settings.output - 1);
    // The mode value shifted right by 6 picks the button: a value of 128 checks Coil_Output[2].
    Coil_Output[size_t(int(loaded.settings.mode) >> 6)]->setChecked(true);
}

void TPLCEDITFORM2::LoadInternalCoilCell()
{
    m_choice.setPage(OutputKind::InternalCoil);
    const auto loaded = LoadInternalCoil(m_choice.editedCell());
    if (!showLoadMessages(loaded.ok, loaded.messages))
        return;
    m_choice.setPosition(OutputKind::InternalCoil, loaded.settings.number - 1);
    // The same mapping applies here: a value of 64 checks Flag_Output[1].
    Flag_Output[size_t(int(loaded.settings.mode) >> 6)]->setChecked(true);
}

namespace {

CoilMode CheckedMode(const std::array<QRadioButton *, 4> &buttons)
{
    static constexpr CoilMode modes[4] = {CoilMode::Normal, CoilMode::Set, CoilMode::Reset, CoilMode::Pulse};
    // The first checked button wins; with none checked the mode is Normal.
    for (int i = 0; i < 4; ++i) {
        if (buttons[size_t(i)]->isChecked())
            return modes[i];
    }
    return CoilMode::Normal;
}

} // namespace

OutputCoilSettings TPLCEDITFORM2::outputCoilSettings() const
{
    return {m_choice.number(OutputKind::OutputCoil), CheckedMode(Coil_Output)};
}

InternalCoilSettings TPLCEDITFORM2::internalCoilSettings() const
{
    return {m_choice.number(OutputKind::InternalCoil), CheckedMode(Flag_Output)};
}

// --- Timer ---------------------------------------------------------------------------------

void TPLCEDITFORM2::LoadTimerCell()
{
    m_choice.setPage(OutputKind::Timer);
    const auto loaded = LoadTimer(m_choice.editedCell());
    if (!showLoadMessages(loaded.ok, loaded.messages))
        return;
    const TimerSettings &s = loaded.settings;
    m_choice.setPosition(OutputKind::Timer, s.number - 1);
    // Timer mode 1 is list position 0, and mode 0 selects nothing.
    SelectListPosition(TimerMode, s.mode - 1);
    SelectListPosition(TIMER_ON_TIMEBASE, TimeBasePosition(s.onBase));
    SelectListPosition(TIMER_OFF_TIMEBASE, TimeBasePosition(s.offBase));
    // The selections above ran no handler, so the unit labels are set here instead of through
    // TimeBaseChange.
    TIMER_ON_EXT2->setText(TimeBaseUnitText(s.onBase));
    TIMER_OFF_EXT2->setText(TimeBaseUnitText(s.offBase));
    TimerReset.load(s.reset);
    TIMER_ON_CURRENT_VALUE->setText(TimerUnitsText(s.onCurrent, s.onBase));
    TIMER_OFF_CURRENT_VALUE->setText(TimerUnitsText(s.offCurrent, s.offBase));
    // Both texts are formatted in that phase's time base: the constant is shown for a preset, and
    // zero in the field for an operand.
    TimerOn.load(s.onPreset, TimerUnitsText(s.onPreset.constant, s.onBase), TimerUnitsText(0, s.onBase));
    TimerOff.load(s.offPreset, TimerUnitsText(s.offPreset.constant, s.offBase), TimerUnitsText(0, s.offBase));
    // This runs last because TimerReset.load may enable the reset number list, and a mode without
    // a reset contact disables it again. It also shows or hides the off-time row for the loaded
    // mode.
    TimerModeChange();
}

TimerSettings TPLCEDITFORM2::timerSettings()
{
    // The page's fields are limited first, so every text converted below is in range.
    checkPageFields(OutputKind::Timer);
    TimerSettings s;
    s.number = m_choice.number(OutputKind::Timer);
    // With no mode selected the stored mode is 0.
    s.mode = TimerMode->currentIndex() + 1;
    s.onBase = TimeBaseOf(TIMER_ON_TIMEBASE);
    s.offBase = TimeBaseOf(TIMER_OFF_TIMEBASE);
    // The preset text is converted even when the source is an operand; setting uses it only for
    // the Preset source.
    s.onPreset = TimerOn.setting(TimerTextToUnits(TIMER_ON_PRESET_VALUE->text(), s.onBase));
    s.offPreset = TimerOff.setting(TimerTextToUnits(TIMER_OFF_PRESET_VALUE->text(), s.offBase));
    s.reset = TimerReset.setting();
    // A live value that carries its unit is no plain number and counts as 0.
    s.onCurrent = TimerTextToUnits(TIMER_ON_CURRENT_VALUE->text(), s.onBase);
    s.offCurrent = TimerTextToUnits(TIMER_OFF_CURRENT_VALUE->text(), s.offBase);
    return s;
}

// --- Counter -------------------------------------------------------------------------------

void TPLCEDITFORM2::LoadCounterCell()
{
    m_choice.setPage(OutputKind::Counter);
    const auto loaded = LoadCounter(m_choice.editedCell());
    if (!showLoadMessages(loaded.ok, loaded.messages))
        return;
    const CounterSettings &s = loaded.settings;
    m_choice.setPosition(OutputKind::Counter, s.number - 1);
    SelectListPosition(Countermode, s.mode - 1);
    // A mode the list does not offer (5 to 7) shows no description rather than another mode's.
    CounterModeLabel->setText(CounterModeDescription(s.mode));
    // Counter values are formatted without a time base.
    CounterPreset.load(s.preset, CounterUnitsText(s.preset.constant), CounterUnitsText(0));
    CounterDirection.load(s.direction);
    CounterReset.load(s.reset);
    COUNTER_CURRENT_VALUE->setText(CounterUnitsText(s.current));
}

CounterSettings TPLCEDITFORM2::counterSettings()
{
    checkPageFields(OutputKind::Counter);
    CounterSettings s;
    s.number = m_choice.number(OutputKind::Counter);
    s.mode = Countermode->currentIndex() + 1;
    s.preset = CounterPreset.setting(CounterTextToUnits(COUNTER_PRESET_VALUE->text()));
    s.direction = CounterDirection.setting();
    s.reset = CounterReset.setting();
    s.current = CounterTextToUnits(COUNTER_CURRENT_VALUE->text());
    return s;
}

// --- Analog compare ------------------------------------------------------------------------

void TPLCEDITFORM2::LoadCompareCell()
{
    m_choice.setPage(OutputKind::Compare);
    const auto loaded = LoadCompare(m_choice.editedCell());
    if (!showLoadMessages(loaded.ok, loaded.messages))
        return;
    const CompareSettings &s = loaded.settings;
    m_choice.setPosition(OutputKind::Compare, s.number - 1);
    SelectListPosition(Compare_A_mode, s.mode - 1);
    // The label is set from the cell's mode. If the list does not offer that mode, nothing is
    // selected, and Compare_A_modeChange then returns before it touches the label.
    Compare_A_ModeLabel->setText(CompareModeDescription(s.mode));
    // The compared value has no constant field, so no texts are passed.
    CompareValue.load(s.compared, {}, {});
    Compare_A_modeChange();
    CompareUpper.load(s.upper, CompareLimitText(s.upper.constant), CompareLimitText(0));
    CompareLower.load(s.lower, CompareLimitText(s.lower.constant), CompareLimitText(0));
    // This runs again because each limit's load enables its controls by source alone. This pass
    // disables the controls of any limit the mode does not use.
    Compare_A_modeChange();
}

CompareSettings TPLCEDITFORM2::compareSettings()
{
    checkPageFields(OutputKind::Compare);
    CompareSettings s;
    s.number = m_choice.number(OutputKind::Compare);
    s.mode = Compare_A_mode->currentIndex() + 1;
    // The compared value has no constant, so 0 is passed.
    s.compared = CompareValue.setting(0);
    s.upper = CompareUpper.setting(CompareLimitTextToUnits(COMPARE_A_UPPER_LIMIT->text()));
    s.lower = CompareLower.setting(CompareLimitTextToUnits(COMPARE_A_LOWER_LIMIT->text()));
    return s;
}

// --- Operation -----------------------------------------------------------------------------

void TPLCEDITFORM2::LoadOperationCell()
{
    m_choice.setPage(OutputKind::Operation);
    const auto loaded = LoadOperation(m_choice.editedCell());
    if (!showLoadMessages(loaded.ok, loaded.messages))
        return;
    const OperationSettings &s = loaded.settings;
    m_choice.setPosition(OutputKind::Operation, s.number - 1);
    // A signal selector of another kind leaves its list as it was.
    if (s.ref1Source != FrequencySource::Unknown)
        SelectListPosition(Operation_Set_Frequency_Selection, int(s.ref1Source));
    if (s.ref2Source != FrequencySource::Unknown)
        SelectListPosition(Operation_Step_Frequency_Selection, int(s.ref2Source));
    OPERATION_SET_FREQUENCY_VALUE->setText(FrequencyText(s.ref1));
    OPERATION_STEP_FREQUENCY_VALUE->setText(FrequencyText(s.ref2));
    // These run after the lists and texts are set, because the selections above ran no handler.
    OperationFrequencySourceChange(false);
    OperationFrequencySourceChange(true);
    OperationControl.load(s.frequencySelect);
    OperationDirection.load(s.direction);
    Operation_Accel_Time->setText(RampText(s.accel));
    Operation_Decel_Time->setText(RampText(s.decel));
}

OperationSettings TPLCEDITFORM2::operationSettings()
{
    checkPageFields(OutputKind::Operation);
    OperationSettings s;
    s.number = m_choice.number(OutputKind::Operation);
    s.ref1Source = FrequencySource(Operation_Set_Frequency_Selection->currentIndex());
    s.ref2Source = FrequencySource(Operation_Step_Frequency_Selection->currentIndex());
    s.ref1 = FrequencyTextToUnits(OPERATION_SET_FREQUENCY_VALUE->text());
    s.ref2 = FrequencyTextToUnits(OPERATION_STEP_FREQUENCY_VALUE->text());
    s.frequencySelect = OperationControl.setting();
    s.direction = OperationDirection.setting();
    s.accel = RampTextToUnits(Operation_Accel_Time->text());
    s.decel = RampTextToUnits(Operation_Decel_Time->text());
    return s;
}

// --- Add/subtract and multiply/divide ------------------------------------------------------

void TPLCEDITFORM2::LoadArithmeticCell(BlockKind kind)
{
    const OutputKind page = OutputKindOf(kind);
    m_choice.setPage(page);
    const auto loaded = kind == BlockKind::MultiplyDivide ? LoadMultiplyDivide(m_choice.editedCell())
                                                          : LoadAddSubtract(m_choice.editedCell());
    // The page takes the block number before it checks the kind.
    m_choice.setPosition(page, loaded.settings.number - 1);
    if (!showLoadMessages(loaded.ok, loaded.messages))
        return;
    const ArithmeticSettings &s = loaded.settings;
    ArithmeticPage &controls = arithmeticPage(kind);
    // Error coil 3 selects position 1 and signal position 2; error coil 0 selects position 0 in
    // both lists.
    SelectListPosition(controls.errorCoilSelect, s.errorCoil > 0 ? 1 : 0);
    SelectListPosition(controls.errorCoilSignal, s.errorCoil > 0 ? s.errorCoil - 1 : 0);
    // Called by name because the selections above ran no handler.
    ErrorCoilSelectChange(kind);
    for (int v = 0; v < 3; ++v) {
        const ValueSetting &value = s.values[size_t(v)];
        // Each of the three rows shows its constant in arithmetic units, or zero in the field when
        // the value is an operand.
        controls.values[size_t(v)].load(value, ArithmeticUnitsText(value.constant), ArithmeticUnitsText(0));
    }
}

ArithmeticSettings TPLCEDITFORM2::arithmeticSettings(BlockKind kind)
{
    const OutputKind page = OutputKindOf(kind);
    checkPageFields(page);
    ArithmeticPage &controls = arithmeticPage(kind);
    ArithmeticSettings s;
    s.number = m_choice.number(page);
    // An error coil chosen without its number cannot be stored.
    const int errorChoice = controls.errorCoilSelect->currentIndex();
    const int coil = controls.errorCoilSignal->currentIndex() + 1;
    // Position 0 gives 0, and position 1 with signal position 2 gives coil 3. Position 1 without a
    // signal, or any other choice including none, gives -1.
    s.errorCoil = errorChoice == 0 ? 0 : errorChoice == 1 && coil > 0 ? coil : -1;
    for (int v = 0; v < 3; ++v) {
        TValueSourceRow &row = controls.values[size_t(v)];
        // The constant text is converted for every row, but setting keeps it only for a Preset
        // source.
        s.values[size_t(v)] = row.setting(ArithmeticTextToUnits(row.value->text()));
    }
    return s;
}

// --- Select's checks -----------------------------------------------------------------------

void TPLCEDITFORM2::checkPageFields(OutputKind kind)
{
    // Each page's value fields are limited in place before its settings are read; the coil pages
    // have no such fields.
    switch (kind) {
    case OutputKind::Timer:
        TimerPresetCheck(false);
        TimerPresetCheck(true);
        break;
    case OutputKind::Counter:
        CheckValueField(COUNTER_PRESET_VALUE, CounterPresetLimits());
        break;
    case OutputKind::Compare:
        CheckValueField(COMPARE_A_UPPER_LIMIT, CompareUpperLimits());
        CheckValueField(COMPARE_A_LOWER_LIMIT, CompareLowerLimits());
        break;
    case OutputKind::Operation:
        CheckValueField(OPERATION_SET_FREQUENCY_VALUE, FrequencyLimits());
        CheckValueField(OPERATION_STEP_FREQUENCY_VALUE, FrequencyLimits());
        CheckValueField(Operation_Accel_Time, RampLimits());
        CheckValueField(Operation_Decel_Time, RampLimits());
        break;
    case OutputKind::AddSubtract:
    case OutputKind::MultiplyDivide:
        for (TValueSourceRow &row : arithmeticPage(*BlockKindOf(kind)).values)
            CheckValueField(row.value, ArithmeticConstantLimits());
        break;
    case OutputKind::OutputCoil:
    case OutputKind::InternalCoil:
        break;
    }
}
