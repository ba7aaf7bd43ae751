/*
 * Builds the "Add/Edit Contact or Coil" dialog: eight kind buttons on the left and a tab per
 * output kind on the right, with each page's number list, counter, arrows, symbol field and lamps
 * held in arrays indexed by OutputKind. User actions go to the TOutputBlockChoice member, and
 * RefreshOutputPage copies it back through showChoice. Showing runs FormShow, which sets the
 * choice's page from the current tab, refreshes each page's dependent controls, zeroes the value
 * fields, loads the cell into the kind the choice names and starts the lamp timer that done()
 * stops. Select stores the shown page's settings through that kind's Store function.
 */
#include "PLCEDIT2.h"

#include "Menu2.h"
#include "Messages.h"
#include "PLCEDIT3.h"
#include "PlcElements.h"
#include "ZorUiHelper.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Plc;

TPLCEDITFORM2 *PLCEDITFORM2 = nullptr;

namespace {

// Tabs with less padding, so that all eight page captions fit beside the kind buttons.
class CompactTabStyle : public QProxyStyle {
public:
    // Only the horizontal padding inside each tab is changed, to half the base style's value;
    // every other metric passes through unchanged.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return QProxyStyle::pixelMetric(metric, option, widget) / 2;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// The two step panels have bold titles; the groups inside them keep the normal weight.
QGroupBox *StepBox(const QString &name, const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(name);
    // The selector names this box alone, so group boxes nested in it keep the normal weight; a
    // font set on the box would pass to every child.
    box->setStyleSheet(QStringLiteral("QGroupBox#%1 { font-weight: bold; }").arg(name));
    return box;
}

// Select with the page's settings, stored by the kind's codec.
template <typename Settings>
SelectResult SelectStored(TOutputBlockChoice &choice, const Settings &settings,
                          bool (*store)(const Settings &, PlcCell &))
{
    // select is given a callback that writes the page's settings into the cell it passes; the
    // function pointer lets one template serve all eight kinds with their different settings
    // types.
    return choice.select([&](PlcCell &cell) { return store(settings, cell); });
}

} // namespace

TPLCEDITFORM2::~TPLCEDITFORM2()
{
    DropFieldChecks(this);
}

TPLCEDITFORM2::TPLCEDITFORM2(TPlcGrid &grid, QWidget *parent)
    : QDialog(parent), m_choice(grid)
{
    setObjectName(QStringLiteral("PLCEDITFORM2"));
    setWindowTitle(QStringLiteral("Add/Edit Contact or Coil"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *layout = new QHBoxLayout(this);

    // Step 1: the kind, one button per page.
    auto *step1 = StepBox(QStringLiteral("Step1"), QStringLiteral("Step 1: Select Type"), this);
    auto *kindLayout = new QVBoxLayout(step1);
    // Caption k belongs to the button whose click shows tab k, so the order must follow
    // OutputKind.
    static const char *const kindCaptions[OutputKindCount] = {
        "Output Coil",           "Internal/Aux. Coil",         "Timer", "Counter", "Compare (Analog)",
        "Operation Instruction", "Add / Subtract Instruction", "Multiply / Divide Instruction"};
    for (int k = 0; k < OutputKindCount; ++k) {
        auto *button = new QToolButton(step1);
        // Names are k + 1 padded to three digits: "C001" to "C008".
        button->setObjectName(QStringLiteral("C%1").arg(k + 1, 3, 10, QChar(u'0')));
        button->setText(QString::fromLatin1(kindCaptions[k]));
        button->setIcon(QIcon(PlcPicturePixmap(OutputElementOf(OutputKind(k)).inactive)));
        button->setIconSize(QSize(36, 30));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        // Auto-exclusive buttons in step1 keep one kind checked at a time, like radio buttons.
        button->setAutoExclusive(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(44);
        KindButtons[size_t(k)] = button;
        kindLayout->addWidget(button);
    }
    kindLayout->addStretch();
    step1->setFixedWidth(236);
    layout->addWidget(step1);

    // Step 2: the kind's page, the note and the buttons.
    auto *step2 = StepBox(QStringLiteral("Step2"), QStringLiteral("Step 2: Edit Function Block"), this);
    auto *pageLayout = new QVBoxLayout(step2);
    OutputControl = new QTabWidget(step2);
    OutputControl->setObjectName(QStringLiteral("OutputControl"));
    auto *tabStyle = new CompactTabStyle;
    // QWidget::setStyle does not take ownership of the style, so parenting it to the tab widget
    // deletes it along with the tabs.
    tabStyle->setParent(OutputControl);
    OutputControl->tabBar()->setStyle(tabStyle);
    // Every page's tab stays in view: the dialog grows rather than hide one behind an arrow.
    OutputControl->tabBar()->setUsesScrollButtons(false);
    static const char *const pageCaptions[OutputKindCount] = {
        "Output Coils",          "Internal/Aux. Coil", "Timer",           "Counter", "Compare (Analog)",
        "Operation Instruction", "Add / Subtract",     "Multiply / Divide"};
    // Tab k is built with OutputKind(k) and options[k], so this list must follow the order of
    // OutputKind.
    QWidget *options[OutputKindCount] = {buildCoilOptions(OutputKind::OutputCoil),
                                         buildCoilOptions(OutputKind::InternalCoil),
                                         buildTimerOptions(),
                                         buildCounterOptions(),
                                         buildCompareOptions(),
                                         buildOperationOptions(),
                                         buildArithmeticOptions(BlockKind::AddSubtract),
                                         buildArithmeticOptions(BlockKind::MultiplyDivide)};
    for (int k = 0; k < OutputKindCount; ++k)
        OutputControl->addTab(buildPage(OutputKind(k), options[k]), QString::fromLatin1(pageCaptions[k]));
    pageLayout->addWidget(OutputControl, 1);
    // The named pointers are copied from NumberSelect only after every page has been built.
    CoilSelect = NumberSelect[0];
    FlagSelect = NumberSelect[1];
    TimerSelect = NumberSelect[2];
    CounterSelect = NumberSelect[3];
    CompareASelect = NumberSelect[4];
    OperationSelect = NumberSelect[5];
    ASSelect = NumberSelect[6];
    MDSelect = NumberSelect[7];

    auto *bottom = new QHBoxLayout;
    auto *note = new QLabel(QStringLiteral("Click Select button after Step 2 has been completed."), step2);
    CellHelp = new QPushButton(QStringLiteral("&Help"), step2);
    CellHelp->setToolTip(QStringLiteral("Get information on function."));
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), step2);
    CancelButton->setToolTip(QStringLiteral("Select and close window"));
    F3OK = new QPushButton(QStringLiteral("&Select"), step2);
    F3OK->setToolTip(QStringLiteral("Select and close window"));
    F3OK->setDefault(true);
    SetEscapeButton(CancelButton);
    for (QPushButton *button : {CellHelp, CancelButton, F3OK})
        button->setMinimumWidth(90);
    bottom->addWidget(note, 1);
    bottom->addWidget(CellHelp);
    bottom->addWidget(CancelButton);
    bottom->addWidget(F3OK);
    pageLayout->addLayout(bottom);
    layout->addWidget(step2, 1);

    // The timer is only created here; showEvent starts it and done() stops it, so its lamps blink
    // only while the dialog is open. connectFrame needs it and every page's widgets to exist,
    // hence it runs last.
    Timer1 = new QTimer(this);
    Timer1->setInterval(250);
    connectFrame();

    // The contact lists start at "Not Used", the first page is shown.
    for (TContactRow *row : {&TimerReset, &CounterReset, &CounterDirection, &OperationDirection, &OperationControl}) {
        // Each contact list starts at position 0, then kindChanged brings the row's dependent
        // controls in line with it.
        SelectListPosition(row->selection, 0);
        row->kindChanged();
    }
    KindButtons[0]->setChecked(true);
    OutputControl->setCurrentIndex(0);
    // The dialog opens at its size hint, but never smaller than 816 by 630.
    resize(sizeHint().expandedTo(QSize(816, 630)));
}

void TPLCEDITFORM2::connectFrame()
{
    connect(F3OK, &QPushButton::clicked, this, &TPLCEDITFORM2::F3OKClick);
    connect(CancelButton, &QPushButton::clicked, this, &TPLCEDITFORM2::CancelButtonClick);
    connect(CellHelp, &QPushButton::clicked, this, &TPLCEDITFORM2::CellHelpClick);
    connect(Timer1, &QTimer::timeout, this, &TPLCEDITFORM2::Timer1Timer);
    connect(OutputControl, &QTabWidget::currentChanged, this, &TPLCEDITFORM2::OutputControlChange);
    for (int k = 0; k < OutputKindCount; ++k) {
        const OutputKind kind = OutputKind(k);
        // A kind button only switches the tab; the tab's currentChanged then runs
        // OutputControlChange, which moves the choice's page.
        connect(KindButtons[size_t(k)], &QToolButton::clicked, this, [this, k] { OutputControl->setCurrentIndex(k); });
        // activated fires only for the user's picks, so SelectListPosition in showChoice does not
        // loop back into setPosition.
        connect(NumberSelect[size_t(k)], &QComboBox::activated, this, [this, kind](int position) {
            m_choice.setPosition(kind, position);
            RefreshOutputPage();
        });
        // Only kinds that have arrow buttons get them connected; a kind with an up button is taken
        // to have a down button too.
        if (UpButton[size_t(k)]) {
            connect(UpButton[size_t(k)], &QToolButton::clicked, this, [this, kind] {
                m_choice.up(kind);
                RefreshOutputPage();
            });
            connect(DownButton[size_t(k)], &QToolButton::clicked, this, [this, kind] {
                m_choice.down(kind);
                RefreshOutputPage();
            });
        }
        connect(SymbolEdit[size_t(k)], &QLineEdit::textEdited, this,
                [this, kind](const QString &text) { m_choice.setSymbol(kind, text); });
    }

    // Timer page.
    connect(TimerMode, &QComboBox::activated, this, &TPLCEDITFORM2::TimerModeChange);
    // The argument selects the timer side: false for the on-delay fields, true for the off-delay
    // fields.
    connect(TIMER_ON_TIMEBASE, &QComboBox::activated, this, [this] { TimeBaseChange(false); });
    connect(TIMER_OFF_TIMEBASE, &QComboBox::activated, this, [this] { TimeBaseChange(true); });
    OnFieldLeft(TIMER_ON_PRESET_VALUE, [this] { TimerPresetCheck(false); });
    OnFieldLeft(TIMER_OFF_PRESET_VALUE, [this] { TimerPresetCheck(true); });
    connect(TimerReset.selection, &QComboBox::activated, this, [this] { TimerReset.kindChanged(); });

    // Counter page.
    connect(Countermode, &QComboBox::activated, this, &TPLCEDITFORM2::CountermodeChange);
    OnFieldLeft(COUNTER_PRESET_VALUE, [this] { CheckValueField(COUNTER_PRESET_VALUE, CounterPresetLimits()); });
    for (TContactRow *row : {&CounterDirection, &CounterReset})
        connect(row->selection, &QComboBox::activated, this, [row] { row->kindChanged(); });

    // Compare page.
    connect(Compare_A_mode, &QComboBox::activated, this, &TPLCEDITFORM2::Compare_A_modeChange);
    OnFieldLeft(COMPARE_A_UPPER_LIMIT, [this] { CheckValueField(COMPARE_A_UPPER_LIMIT, CompareUpperLimits()); });
    OnFieldLeft(COMPARE_A_LOWER_LIMIT, [this] { CheckValueField(COMPARE_A_LOWER_LIMIT, CompareLowerLimits()); });
    // The live value is the drive's: a left field shows 0 until the next poll writes it.
    OnFieldLeft(COMPARE_A_CURRENT_VALUE, [this] { COMPARE_A_CURRENT_VALUE->setText(QStringLiteral("0")); });

    // Operation page.
    connect(Operation_Set_Frequency_Selection, &QComboBox::activated, this,
            [this] { OperationFrequencySourceChange(false); });
    connect(Operation_Step_Frequency_Selection, &QComboBox::activated, this,
            [this] { OperationFrequencySourceChange(true); });
    for (QLineEdit *field : {OPERATION_SET_FREQUENCY_VALUE, OPERATION_STEP_FREQUENCY_VALUE})
        OnFieldLeft(field, [field] { CheckValueField(field, FrequencyLimits()); });
    for (QLineEdit *field : {Operation_Accel_Time, Operation_Decel_Time})
        OnFieldLeft(field, [field] { CheckValueField(field, RampLimits()); });
    for (TContactRow *row : {&OperationDirection, &OperationControl})
        connect(row->selection, &QComboBox::activated, this, [row] { row->kindChanged(); });

    // Value sources of every page.
    for (TValueSourceRow *row : {&TimerOn, &TimerOff, &CounterPreset, &CompareValue, &CompareUpper, &CompareLower})
        connect(row->source, &QComboBox::activated, this, [row] { row->sourceChanged(); });
    for (BlockKind kind : {BlockKind::AddSubtract, BlockKind::MultiplyDivide}) {
        ArithmeticPage &page = arithmeticPage(kind);
        connect(page.errorCoilSelect, &QComboBox::activated, this, [this, kind] { ErrorCoilSelectChange(kind); });
        for (TValueSourceRow &row : page.values) {
            // The pointer into page.values stays valid only while that container is not resized
            // after this.
            TValueSourceRow *r = &row;
            connect(row.source, &QComboBox::activated, this, [r] { r->sourceChanged(); });
            OnFieldLeft(row.value, [r] { CheckValueField(r->value, ArithmeticConstantLimits()); });
            FilterFieldKeys(row.value, KeyFilter::Digits);
        }
    }

    // Times, limits and frequencies accept decimal input; the counter preset and the arithmetic
    // constants accept digits only.
    for (QLineEdit *field : {TIMER_ON_PRESET_VALUE, TIMER_OFF_PRESET_VALUE, COMPARE_A_UPPER_LIMIT,
                             COMPARE_A_LOWER_LIMIT, Operation_Accel_Time, Operation_Decel_Time,
                             OPERATION_SET_FREQUENCY_VALUE, OPERATION_STEP_FREQUENCY_VALUE})
        FilterFieldKeys(field, KeyFilter::Decimal);
    FilterFieldKeys(COUNTER_PRESET_VALUE, KeyFilter::Digits);
}

TPLCEDITFORM2::ArithmeticPage &TPLCEDITFORM2::arithmeticPage(BlockKind kind)
{
    // Any kind other than MultiplyDivide maps to the add/subtract page.
    return kind == BlockKind::MultiplyDivide ? MultiplyDivide : AddSubtract;
}

// --- Showing and closing -------------------------------------------------------------------

void TPLCEDITFORM2::Execute(int page)
{
    // A page outside 0 to OutputKindCount - 1 leaves the current tab as it is; exec then runs the
    // dialog modally.
    if (page >= 0 && page < OutputKindCount)
        OutputControl->setCurrentIndex(page);
    exec();
}

void TPLCEDITFORM2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only the dialog's own showing reloads the cell and starts the timer.
    if (!event->spontaneous()) {
        FormShow();
        Timer1->start();
    }
}

void TPLCEDITFORM2::done(int result)
{
    // done() is reached by accept and reject alike, so closing is emitted, the open flag cleared
    // and the timer stopped on every way out.
    emit closing();
    PlcOutputDialogOpen = false;
    Timer1->stop();
    QDialog::done(result);
}

void TPLCEDITFORM2::FormShow()
{
    PlcOutputDialogOpen = true;
    // The choice's page comes from the tab current at the time of showing; show then returns the
    // kind whose loader must run, or nothing.
    m_choice.setPage(OutputKind(OutputControl->currentIndex()));
    const std::optional<OutputKind> loadKind = m_choice.show();
    // The first coil and flag output buttons are checked as defaults before loading, so a loaded
    // cell can override them.
    Coil_Output[0]->setChecked(true);
    Flag_Output[0]->setChecked(true);

    // The block pages keep their choices from the last use: their dependent controls follow.
    TimerModeChange();
    TimeBaseChange(false);
    TimeBaseChange(true);
    TimerOn.sourceChanged();
    TimerOff.sourceChanged();
    CountermodeChange();
    CounterPreset.sourceChanged();
    CompareValue.sourceChanged();
    CompareUpper.sourceChanged();
    CompareLower.sourceChanged();
    Compare_A_modeChange();
    OperationFrequencySourceChange(false);
    OperationFrequencySourceChange(true);
    for (BlockKind kind : {BlockKind::AddSubtract, BlockKind::MultiplyDivide}) {
        for (TValueSourceRow &row : arithmeticPage(kind).values)
            row.sourceChanged();
        ErrorCoilSelectChange(kind);
    }
    // The value fields are zeroed after the dependent controls are set and before loading, so a
    // loaded cell's values overwrite the zeros and the other pages show zero.
    resetValueFields();

    if (loadKind) {
        switch (*loadKind) {
        case OutputKind::OutputCoil: LoadOutputCoilCell(); break;
        case OutputKind::InternalCoil: LoadInternalCoilCell(); break;
        case OutputKind::Timer: LoadTimerCell(); break;
        case OutputKind::Counter: LoadCounterCell(); break;
        case OutputKind::Compare: LoadCompareCell(); break;
        case OutputKind::Operation: LoadOperationCell(); break;
        case OutputKind::AddSubtract: LoadArithmeticCell(BlockKind::AddSubtract); break;
        case OutputKind::MultiplyDivide: LoadArithmeticCell(BlockKind::MultiplyDivide); break;
        }
    }
    m_choice.takeLastNumbers();
    RefreshOutputPage();
    // findChild returns the page's first combo box, or null if it has none, in which case focus
    // stays where it is.
    if (QWidget *first = OutputControl->currentWidget()->findChild<QComboBox *>())
        first->setFocus();
}

void TPLCEDITFORM2::resetValueFields()
{
    // Each group of fields gets the text UnitsText gives for its scale: timer and ramp fields one,
    // compare and frequency fields another, counters and arithmetic fields a third; the upper
    // compare limit starts from UnitsText(1, 2) instead.
    const QString tenths = UnitsText(0, 1), hundredths = UnitsText(0, 2), whole = UnitsText(0, 0);
    for (QLineEdit *field : {TIMER_ON_CURRENT_VALUE, TIMER_OFF_CURRENT_VALUE, TIMER_ON_PRESET_VALUE,
                             TIMER_OFF_PRESET_VALUE, Operation_Accel_Time, Operation_Decel_Time})
        field->setText(tenths);
    for (QLineEdit *field : {COMPARE_A_CURRENT_VALUE, COMPARE_A_LOWER_LIMIT, OPERATION_SET_FREQUENCY_VALUE,
                             OPERATION_STEP_FREQUENCY_VALUE})
        field->setText(hundredths);
    COMPARE_A_UPPER_LIMIT->setText(UnitsText(1, 2));
    COUNTER_CURRENT_VALUE->setText(whole);
    for (ArithmeticPage *page : {&AddSubtract, &MultiplyDivide}) {
        page->current->setText(whole);
        for (TValueSourceRow &row : page->values)
            row.value->setText(whole);
    }
}

// --- The frame's state in the controls -----------------------------------------------------

void TPLCEDITFORM2::RefreshOutputPage()
{
    showChoice();
}

void TPLCEDITFORM2::showChoice()
{
    const int page = int(m_choice.page());
    // Setting the index emits currentChanged, which runs OutputControlChange and so this method
    // again; the check ends that second pass since the index then matches.
    if (OutputControl->currentIndex() != page)
        OutputControl->setCurrentIndex(page);
    KindButtons[size_t(page)]->setChecked(true);
    for (int k = 0; k < OutputKindCount; ++k) {
        const OutputKind kind = OutputKind(k);
        SelectListPosition(NumberSelect[size_t(k)], m_choice.position(kind));
        // Kinds without a counter display have a null entry and are skipped.
        if (QLCDNumber *count = NumberCount[size_t(k)])
            count->display(m_choice.number(kind));
        const QString symbol = m_choice.symbol(kind);
        // The symbol is replaced only when it differs, so a redraw does not move the cursor while
        // the user types.
        if (SymbolEdit[size_t(k)]->text() != symbol)
            SymbolEdit[size_t(k)]->setText(symbol);
        // Lamp numbers run from 1, so lamp n sits at index n - 1; e.g. the third lamp asks
        // lampLit(kind, 3).
        for (int n = 1; n <= Lamps[size_t(k)].size(); ++n)
            Lamps[size_t(k)][n - 1]->setOn(m_choice.lampLit(kind, n));
    }
    for (int b = 0; b < BlockKindCount; ++b)
        AllUsedLamps[size_t(b)]->setOn(m_choice.allUsedLampOn(BlockKind(b)));
}

void TPLCEDITFORM2::OutputControlChange()
{
    m_choice.setPage(OutputKind(OutputControl->currentIndex()));
    RefreshOutputPage();
}

void TPLCEDITFORM2::Timer1Timer()
{
    // Each tick advances the choice's blink state and repaints only the all-used lamps, not the
    // whole page.
    m_choice.blink();
    for (int b = 0; b < BlockKindCount; ++b)
        AllUsedLamps[size_t(b)]->setOn(m_choice.allUsedLampOn(BlockKind(b)));
}

// --- Select, Cancel, Help ------------------------------------------------------------------

void TPLCEDITFORM2::F3OKClick()
{
    SelectResult result;
    switch (m_choice.page()) {
    // The page decides which settings are gathered and which Store function writes them into the
    // cell.
    case OutputKind::OutputCoil: result = SelectStored(m_choice, outputCoilSettings(), &StoreOutputCoil); break;
    case OutputKind::InternalCoil: result = SelectStored(m_choice, internalCoilSettings(), &StoreInternalCoil); break;
    case OutputKind::Timer: result = SelectStored(m_choice, timerSettings(), &StoreTimer); break;
    case OutputKind::Counter: result = SelectStored(m_choice, counterSettings(), &StoreCounter); break;
    case OutputKind::Compare: result = SelectStored(m_choice, compareSettings(), &StoreCompare); break;
    case OutputKind::Operation: result = SelectStored(m_choice, operationSettings(), &StoreOperation); break;
    case OutputKind::AddSubtract:
        result = SelectStored(m_choice, arithmeticSettings(BlockKind::AddSubtract), &StoreAddSubtract);
        break;
    case OutputKind::MultiplyDivide:
        result = SelectStored(m_choice, arithmeticSettings(BlockKind::MultiplyDivide), &StoreMultiplyDivide);
        break;
    }
    switch (result.outcome) {
    // Only a stored cell refreshes the controls and closes the dialog.
    case SelectOutcome::Stored:
        RefreshOutputPage();
        accept();
        return;
    case SelectOutcome::Refused:
        // A refused selection shows its message and leaves the dialog open for a change.
        ShowMessage(result.message);
        return;
    case SelectOutcome::Incomplete:
        // No message: the first list of the page without a selection takes the focus.
        for (QComboBox *list : OutputControl->currentWidget()->findChildren<QComboBox *>()) {
            // Lists are tried in child order; a disabled or hidden list is skipped, so focus goes
            // to one the user can act on.
            if (list->currentIndex() < 0 && list->isEnabled() && list->isVisibleTo(this)) {
                list->setFocus();
                break;
            }
        }
        return;
    }
}

void TPLCEDITFORM2::CancelButtonClick()
{
    // The choice is cancelled before the dialog reports rejection.
    m_choice.cancel();
    reject();
}

void TPLCEDITFORM2::CellHelpClick()
{
    // The help topic is the one the shown kind's element names.
    if (MainForm)
        MainForm->GetHelp(QString::fromLatin1(OutputElementOf(m_choice.page()).helpTopic));
}

// Every message is shown, in order, and ok comes back unchanged, so a loader can return the result
// of this call directly.
bool TPLCEDITFORM2::showLoadMessages(bool ok, const QStringList &messages)
{
    for (const QString &message : messages)
        ShowMessage(message);
    return ok;
}

// --- Live values ---------------------------------------------------------------------------

OutputKind TPLCEDITFORM2::shownKind() const
{
    return OutputKind(OutputControl->currentIndex());
}

int TPLCEDITFORM2::selectedNumber(OutputKind kind) const
{
    // Numbers are one-based: list position 0 is number 1, and a list with no selection gives 0.
    return NumberSelect[size_t(kind)]->currentIndex() + 1;
}

ValueSetting TPLCEDITFORM2::comparedValue() const
{
    // The compared value is the first setting of the CompareValue row.
    return CompareValue.setting(0);
}

void TPLCEDITFORM2::setCoilStatus(bool on)
{
    COIL_STATUS->setOn(on);
}

// Each live field maps to the page field that shows the drive's current value; a value outside the
// enum gives null.
QLineEdit *TPLCEDITFORM2::liveField(LiveField field) const
{
    switch (field) {
    case LiveField::TimerOn: return TIMER_ON_CURRENT_VALUE;
    case LiveField::TimerOff: return TIMER_OFF_CURRENT_VALUE;
    case LiveField::Counter: return COUNTER_CURRENT_VALUE;
    case LiveField::Compare: return COMPARE_A_CURRENT_VALUE;
    case LiveField::AddSubtract: return ADD_SUBTRACT_CURRENT_VALUE;
    case LiveField::MultiplyDivide: return MULT_DIVIDE_CURRENT_VALUE;
    }
    return nullptr;
}

void TPLCEDITFORM2::setLiveValue(LiveField field, const QString &text)
{
    if (QLineEdit *edit = liveField(field))
        edit->setText(text);
}

void TPLCEDITFORM2::setLiveValuesCurrent(bool current)
{
    // The coil lamp and all six live fields are enabled or disabled together, marking whether
    // their values are current.
    COIL_STATUS->setEnabled(current);
    for (LiveField field : {LiveField::TimerOn, LiveField::TimerOff, LiveField::Counter, LiveField::Compare,
                            LiveField::AddSubtract, LiveField::MultiplyDivide}) {
        if (QLineEdit *edit = liveField(field))
            edit->setEnabled(current);
    }
}

QString TPLCEDITFORM2::liveValue(LiveField field) const
{
    const QLineEdit *edit = liveField(field);
    // A field without a widget reads as an empty string.
    return edit ? edit->text() : QString();
}
