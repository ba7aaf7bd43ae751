/*
 * Front panel of a simulated drive whose behaviour lives in m_model; the widgets only feed it and
 * show its output. Clicks call the model's key and button methods. Every 10 ms, tick10ms copies
 * the switches, radio buttons, knobs and sliders into the model's controls, runs the control, ramp
 * and display passes, and paints the resulting display state onto the seven-segment displays,
 * LEDs, switches and motor picture. A 500 ms timer runs the LED pass, and a fan timer whose
 * interval comes from the model turns the motor picture. The timers start on a programmatic show
 * and all stop in done. SimFormWindow keeps one window.
 */
#include "Sim.h"

#include "KeypadKey.h"
#include "SimPictures.h"

#include "Knob.h"
#include "Led.h"
#include "Menu2.h"
#include "PrmEdit.h"
#include "SevenSegmentDisplay.h"
#include "VarDriveTexts.h"
#include "ZorUiHelper.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A QPointer, so a deleted window is created again by the next SimFormWindow call.
QPointer<TSimForm> g_simForm;

TSevenSegmentDisplay *NumberDisplay(int digits, int decimals, QWidget *parent)
{
    auto *display = new TSevenSegmentDisplay(parent);
    display->setDigitCount(digits);
    display->setDecimals(decimals);
    // The minimum width grows 22 px per digit. A six-digit display is at least 132 x 38.
    display->setMinimumSize(digits * 22, 38);
    return display;
}

// A knob with its caption above and its range below.
QWidget *KnobWithCaption(TKnob *knob, const QString &caption, const QString &range, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *title = new QLabel(caption, box);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    knob->setMinimumSize(76, 76);
    column->addWidget(knob, 0, Qt::AlignHCenter);
    auto *ends = new QLabel(range, box);
    ends->setAlignment(Qt::AlignHCenter);
    column->addWidget(ends);
    return box;
}

} // namespace

// The window is owned by MainForm and created on first use.
TSimForm *SimFormWindow()
{
    if (!g_simForm)
        g_simForm = new TSimForm(MainForm);
    return g_simForm;
}

TSimForm::~TSimForm()
{
    // Hidden while still whole: the reference edit that loses the focus runs its handler on this
    // window, which QDialog's own destructor would run on a half-destroyed one.
    hide();
}

TSimForm::TSimForm(QWidget *parent, SimParameterSource parameters)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_model(std::move(parameters))
{
    setObjectName(QStringLiteral("SimForm"));
    buildForm();
}

void TSimForm::buildForm()
{
    setWindowTitle(QStringLiteral("K730 Keypad Run/Stop & Reference Demo"));
    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(10);
    outer->addWidget(buildKeypad());
    auto *middle = new QVBoxLayout;
    middle->addWidget(buildRunStop());
    middle->addWidget(buildReference());
    outer->addLayout(middle);
    outer->addWidget(buildMotor());

    // One 10 ms timer drives all three passes. FanTimer gets no interval here; showDisplays sets
    // it from the model.
    TickTimer = new QTimer(this);
    TickTimer->setInterval(10);
    OperatorLedTimer = new QTimer(this);
    OperatorLedTimer->setInterval(500);
    FanTimer = new QTimer(this);
    connect(TickTimer, &QTimer::timeout, this, &TSimForm::tick10ms);
    connect(OperatorLedTimer, &QTimer::timeout, this, &TSimForm::OperatorLedTimerTimer);
    connect(FanTimer, &QTimer::timeout, this, &TSimForm::FanTimerTimer);
}

QWidget *TSimForm::buildKeypad()
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    MainPower = new TRockerSwitch(QStringLiteral("Main Power"), column);
    MainPower->setLarge(true);
    MainPower->setToolTip(QStringLiteral("Press switch to turn main power ON or OFF"));
    layout->addWidget(MainPower, 0, Qt::AlignLeft);

    auto *face = new TKeypadFace(column);
    auto *grid = new QGridLayout(face);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setVerticalSpacing(10);

    // The keypad display, covered while the drive has no power.
    auto *screen = new QWidget(face);
    auto *stack = new QStackedLayout(screen);
    // StackAll keeps both pages in place, one over the other. DisplayOff is raised above the
    // digits, so setting its visibility in showDisplays covers or reveals them.
    stack->setStackingMode(QStackedLayout::StackAll);
    FOutSeg = NumberDisplay(5, 2, screen);
    FOutSeg->setMinimumSize(170, 56);
    DisplayOff = new QWidget(screen);
    DisplayOff->setAutoFillBackground(true);
    QPalette off = DisplayOff->palette();
    off.setColor(QPalette::Window, QColor(20, 22, 20));
    DisplayOff->setPalette(off);
    stack->addWidget(FOutSeg);
    stack->addWidget(DisplayOff);
    DisplayOff->raise();
    grid->addWidget(screen, 0, 0, 1, 3);

    RUNLED = new TLed(QColor(0, 230, 0), face);
    STOPLED = new TLed(QColor(240, 40, 30), face);
    FWDLED = new TLed(QColor(0, 230, 0), face);
    REVLED = new TLed(QColor(0, 230, 0), face);
    REFLED = new TLed(QColor(0, 230, 0), face);
    SEQLED = new TLed(QColor(0, 230, 0), face);
    const struct {
        TLed *led;
        const char *caption;
    } lamps[] = {{RUNLED, "RUN"}, {STOPLED, "STOP"}, {FWDLED, "FWD"}, {REVLED, "REV"}, {REFLED, "REF"}, {SEQLED, "SEQ"}};
    // Six lamps go in two rows of three. i / 3 picks row 1 or 2 and i % 3 the column, so REV
    // (index 3) lands in row 2, column 0.
    for (int i = 0; i < 6; ++i)
        grid->addWidget(LampWithCaption(lamps[i].led, QString::fromLatin1(lamps[i].caption), face, 14), 1 + i / 3, i % 3);

    RunKey = new TKeypadKey(QStringLiteral("RUN"), QColor(20, 150, 60), face);
    StopKey = new TKeypadKey(QStringLiteral("STOP"), QColor(200, 30, 30), face);
    FwdRev = new TKeypadKey(QStringLiteral("FWD/REV"), QColor(40, 90, 180), face);
    grid->addWidget(RunKey, 3, 0);
    grid->addWidget(StopKey, 3, 1);
    grid->addWidget(FwdRev, 3, 2);

    KPPOT = new TKnob(face);
    // The keypad potentiometer runs 0..10 in steps of 0.1, with a page step of 1.
    KPPOT->setRange(0, 10);
    KPPOT->setSingleStep(0.1);
    KPPOT->setPageStep(1);
    KPPOT->setToolTip(QStringLiteral("Keypad potentiometer"));
    grid->addWidget(KnobWithCaption(KPPOT, QStringLiteral("Potentiometer"), QStringLiteral("0 - 10 V"), face), 4, 0, 1, 3,
                    Qt::AlignHCenter | Qt::AlignTop);
    face->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(face);

    // Kept from the drive's own panel: the typed reference and two value texts, not shown.
    HiddenPanel = new QWidget(column);
    auto *hidden = new QHBoxLayout(HiddenPanel);
    teditRef = new QLineEdit(HiddenPanel);
    FoutText = new QLabel(HiddenPanel);
    IOutText = new QLabel(HiddenPanel);
    hidden->addWidget(teditRef);
    hidden->addWidget(FoutText);
    hidden->addWidget(IOutText);
    HiddenPanel->hide();
    layout->addStretch();

    connect(MainPower, &QAbstractButton::clicked, this, &TSimForm::MainPowerMouseUp);
    connect(RunKey, &QAbstractButton::clicked, this, &TSimForm::RunKeyClick);
    connect(StopKey, &QAbstractButton::clicked, this, &TSimForm::StopKeyClick);
    connect(FwdRev, &QAbstractButton::clicked, this, &TSimForm::FwdRevClick);
    InstallKeyPressHandler(teditRef, [this](QChar &key) {
        // Keys go to the shared parameter-edit handler, which calls teditRefExit when the entry is
        // confirmed.
        HandleParameterKeyPress(ParameterList, teditRef, key, [this](QLineEdit *) { teditRefExit(); });
    });
    connect(teditRef, &QLineEdit::editingFinished, this, &TSimForm::teditRefExit);
    return column;
}

QWidget *TSimForm::buildRunStop()
{
    auto *group = new QGroupBox(QStringLiteral("Run / Stop"), this);
    auto *layout = new QGridLayout(group);
    SelectionS01 = new QRadioButton(QStringLiteral(" Keypad Control (Run / Stop)"), group);
    SelectionS02 = new QRadioButton(QStringLiteral("2 - Wire Control (Forward / Rev / Stop)"), group);
    SelectionS03 = new QRadioButton(QStringLiteral("3 - Wire Control (Run / Stop)"), group);
    // Keypad control is the starting run mode, and the keypad potentiometer the starting
    // reference.
    SelectionS01->setChecked(true);
    layout->addWidget(SelectionS01, 0, 0, 1, 3);
    layout->addWidget(SelectionS02, 1, 0, 1, 3);
    layout->addWidget(SelectionS03, 2, 0, 1, 3);

    Wire2Active = new TLed(QColor(0, 230, 0), group);
    S1 = new TRockerSwitch(QStringLiteral("S1 - Forward"), group);
    S2 = new TRockerSwitch(QStringLiteral("S2 - Reverse"), group);
    layout->addWidget(LampWithCaption(Wire2Active, QStringLiteral("2-wire"), group, 14), 3, 0);
    layout->addWidget(S1, 3, 1);
    layout->addWidget(S2, 3, 2);

    Wire3Active = new TLed(QColor(0, 230, 0), group);
    S7 = new TRockerSwitch(QStringLiteral("S7 - FWD / REV"), group);
    StartButton = new QPushButton(QStringLiteral("START"), group);
    StopButton = new QPushButton(QStringLiteral("STOP"), group);
    auto *threeWire = new QHBoxLayout;
    threeWire->addWidget(S7);
    threeWire->addWidget(StartButton);
    threeWire->addWidget(StopButton);
    threeWire->addStretch();
    layout->addWidget(LampWithCaption(Wire3Active, QStringLiteral("3-wire"), group, 14), 4, 0);
    layout->addLayout(threeWire, 4, 1, 1, 2);
    layout->setColumnStretch(2, 1);

    connect(S7, &QAbstractButton::clicked, this, &TSimForm::S7Click);
    connect(StartButton, &QPushButton::clicked, this, &TSimForm::cxButton1Click);
    connect(StopButton, &QPushButton::clicked, this, &TSimForm::cxButton2Click);
    return group;
}

QWidget *TSimForm::buildReference()
{
    auto *group = new QGroupBox(QStringLiteral("Frequency Reference"), this);
    auto *layout = new QGridLayout(group);
    SelectionR01 = new QRadioButton(QStringLiteral("Keypad Potentiometer"), group);
    SelectionR02 = new QRadioButton(QStringLiteral("Frequency Reference 0 - 10V Signal"), group);
    SelectionR03 = new QRadioButton(QStringLiteral("Frequency Reference Potentiometer"), group);
    SelectionR04 = new QRadioButton(QStringLiteral("Frequency Reference 4 - 20mA Signal"), group);
    SelectionR05 = new QRadioButton(QStringLiteral("Pulse Input"), group);
    SelectionR01->setChecked(true);
    // Pulse input is hidden but still connected. readControls picks the pulse source only if it is
    // checked.
    SelectionR05->hide();
    int row = 0;
    for (QRadioButton *radio : {SelectionR01, SelectionR02, SelectionR03, SelectionR04}) {
        layout->addWidget(radio, row++, 0, 1, 3);
        // toggled fires for both the radio switched off and the one switched on. SelectionRClick
        // rereads SelectionR01 each time, so the result is the same whichever radio triggered it.
        connect(radio, &QRadioButton::toggled, this, &TSimForm::SelectionRClick);
    }
    connect(SelectionR05, &QRadioButton::toggled, this, &TSimForm::SelectionRClick);

    A1POT = new TKnob(group);
    A1POT->setRange(0, 10);
    A1POT->setSingleStep(0.1);
    A1POT->setPageStep(1);
    A1POT->setToolTip(QStringLiteral("Analog input AI1"));
    A2POT = new TKnob(group);
    A2POT->setRange(4, 20);
    A2POT->setSingleStep(0.1);
    A2POT->setPageStep(1);
    // AI2 starts at 4 mA, the bottom of its 4..20 range.
    A2POT->setValue(4);
    A2POT->setToolTip(QStringLiteral("Analog input AI2"));
    POTENTIOMETER_INPUT = new TKnob(group);
    POTENTIOMETER_INPUT->setRange(0, 100);
    POTENTIOMETER_INPUT->setToolTip(QStringLiteral("Potentiometer on AI1"));
    layout->addWidget(KnobWithCaption(A1POT, QStringLiteral("AI1"), QStringLiteral("0 - 10 V"), group), row, 0);
    layout->addWidget(KnobWithCaption(POTENTIOMETER_INPUT, QStringLiteral("Potentiometer"), QStringLiteral("0 - 100 %"),
                                      group),
                      row, 1);
    layout->addWidget(KnobWithCaption(A2POT, QStringLiteral("AI2"), QStringLiteral("4 - 20 mA"), group), row, 2);
    RPINPUT = new QSlider(Qt::Horizontal, group);
    RPINPUT->setRange(0, 100);
    // The pulse slider is hidden, but readControls still passes its value to the model as the
    // pulse input.
    RPINPUT->hide();
    return group;
}

QWidget *TSimForm::buildMotor()
{
    auto *group = new QGroupBox(QStringLiteral("Motor"), this);
    auto *layout = new QGridLayout(group);
    MOTOR = new TMotorPicture(group);
    layout->addWidget(MOTOR, 0, 0, 1, 3);

    MotorCurrent = new QSlider(Qt::Horizontal, group);
    MotorCurrent->setRange(0, 100);
    MotorCurrent->setValue(40);
    MotorCurrent->setToolTip(QStringLiteral("Motor load"));
    MotorCurrentText = new QLabel(group);
    layout->addWidget(new QLabel(QStringLiteral("Load:"), group), 1, 0);
    layout->addWidget(MotorCurrent, 1, 1);
    layout->addWidget(MotorCurrentText, 1, 2);
    const auto showLoad = [this](int value) { MotorCurrentText->setText(QStringLiteral("%1 %").arg(value)); };
    // The label is filled once now and again on each change of the load slider.
    showLoad(MotorCurrent->value());
    connect(MotorCurrent, &QSlider::valueChanged, this, showLoad);

    FOUTDisplay = NumberDisplay(6, 2, group);
    IOutDisplay = NumberDisplay(6, 2, group);
    VOutDisplay = NumberDisplay(6, 1, group);
    RPM = NumberDisplay(6, 0, group);
    const struct {
        TSevenSegmentDisplay *display;
        const char *caption, *unit;
    } values[] = {{FOUTDisplay, "Output frequency", "Hz"},
                  {IOutDisplay, "Output current", "A"},
                  {VOutDisplay, "Output voltage", "V"},
                  {RPM, "Speed", "RPM"}};
    int row = 2;
    for (const auto &value : values) {
        layout->addWidget(new QLabel(QString::fromLatin1(value.caption), group), row, 0);
        layout->addWidget(value.display, row, 1);
        layout->addWidget(new QLabel(QString::fromLatin1(value.unit), group), row, 2);
        ++row;
    }
    // The stretch after the last display row keeps the rows packed at the top.
    layout->setRowStretch(row, 1);
    return group;
}

// --- Showing and closing -----------------------------------------------------------------

void TSimForm::showEvent(QShowEvent *event)
{
    // Only shows raised by the program itself reset the form and start the timers. Window-system
    // shows, such as restoring from minimised, leave the state running as it is.
    if (!event->spontaneous()) {
        SetParameterTag(teditRef, DependencyParameterMap[deiFrequencyCommand1]);
        // The reference from the model's state is shown with two decimals.
        teditRef->setText(FormatSignedFixed(2, Currency::fromDouble(m_model.state().reference)));
        SelectionRClick();
        showSwitches();
        TickTimer->start();
        OperatorLedTimer->start();
    }
    QDialog::showEvent(event);
}

void TSimForm::done(int result)
{
    // All three timers stop on accept, reject or close, so the model is not ticked while the
    // window is closed.
    TickTimer->stop();
    OperatorLedTimer->stop();
    FanTimer->stop();
    QDialog::done(result);
}

// --- Keys and switches -------------------------------------------------------------------

void TSimForm::RunKeyClick()
{
    // The run and FWD/REV keys only tell the model. The next 10 ms pass shows the effect.
    m_model.runKey();
}

void TSimForm::StopKeyClick()
{
    m_model.stopKey();
    // The stop key can switch S1 and S2 off in the model, so the switches are redrawn at once.
    showSwitches();
}

void TSimForm::FwdRevClick()
{
    m_model.fwdRevKey();
}

void TSimForm::MainPowerMouseUp()
{
    m_model.setMainPower(MainPower->isChecked());
    // The displays are redrawn at once, so powering off blanks the keypad without waiting for the
    // next pass.
    showDisplays();
}

void TSimForm::S7Click()
{
    // S7's new state is written to the controls before the model reacts to the click.
    m_model.controls().s7 = S7->isChecked();
    m_model.s7Click();
}

void TSimForm::cxButton1Click()
{
    // The controls are read first, so the model sees the current run mode and switches when START
    // or STOP is pressed.
    readControls();
    m_model.startButton();
}

void TSimForm::cxButton2Click()
{
    readControls();
    m_model.stopButton();
}

void TSimForm::SelectionRClick()
{
    // The typed reference can be edited only when the keypad potentiometer is the reference
    // source.
    teditRef->setEnabled(SelectionR01->isChecked());
}

void TSimForm::teditRefExit()
{
    HandleParameterEditExit(ParameterList, EditColumn, teditRef, false);
    // The parameter exit handler runs first. The model then takes the number parsed from the
    // edit's text.
    m_model.setReference(ParseNumberText(teditRef->text()));
}

// Switches the model changed itself (STOP switches S1 and S2 off).
void TSimForm::showSwitches()
{
    const SimControls &c = m_model.controls();
    MainPower->setChecked(c.mainPower);
    S1->setChecked(c.s1);
    S2->setChecked(c.s2);
    S7->setChecked(c.s7);
}

// --- Timer passes ------------------------------------------------------------------------

void TSimForm::readControls()
{
    SimControls &c = m_model.controls();
    // Keypad mode is taken when neither 2-wire nor 3-wire is checked.
    c.runMode = SelectionS02->isChecked()   ? SimRunMode::TwoWire
                : SelectionS03->isChecked() ? SimRunMode::ThreeWire
                                            : SimRunMode::Keypad;
    c.reference = SelectionR01->isChecked()   ? SimReferenceSource::KeypadPotentiometer
                  : SelectionR02->isChecked() ? SimReferenceSource::Voltage
                  : SelectionR03->isChecked() ? SimReferenceSource::Potentiometer
                  : SelectionR04->isChecked() ? SimReferenceSource::Current
                  : SelectionR05->isChecked() ? SimReferenceSource::Pulse
                                              : SimReferenceSource::None;
    c.s1 = S1->isChecked();
    c.s2 = S2->isChecked();
    c.s7 = S7->isChecked();
    c.keypadPotentiometer = KPPOT->value();
    c.ai1 = A1POT->value();
    c.ai2 = A2POT->value();
    c.potentiometer = POTENTIOMETER_INPUT->value();
    c.pulse = RPINPUT->value();
    c.motorLoad = MotorCurrent->value();
}

void TSimForm::ControlLoopTimerTimer()
{
    readControls();
    m_model.controlTick();
}

void TSimForm::AccDecTimerTimer()
{
    m_model.rampTick();
}

void TSimForm::MainTimerTimer()
{
    m_model.displayTick();
    showDisplays();
}

// The three 10 ms passes run from one timer, so their order is always control, ramp, display.
void TSimForm::tick10ms()
{
    // The control pass reads the controls first, then the ramp pass updates the model, then the
    // display pass shows the new state.
    ControlLoopTimerTimer();
    AccDecTimerTimer();
    MainTimerTimer();
}

void TSimForm::OperatorLedTimerTimer()
{
    // The LED pass runs every 500 ms and refreshes only the LEDs.
    m_model.ledTick();
    // The other displays follow at the next 10 ms pass.
    showLeds();
}

void TSimForm::FanTimerTimer()
{
    MOTOR->advanceFan();
}

void TSimForm::showDisplays()
{
    const SimDisplay &d = m_model.display();
    // The keypad display is covered when the model asks for it or when the keypad has no power. It
    // is blanked as well when unpowered.
    DisplayOff->setVisible(d.displayCover || !d.keypadPowered);
    if (d.keypadPowered)
        FOutSeg->setValue(d.keypadValue);
    else
        FOutSeg->setBlank();
    // The reference text is not overwritten while the edit has the focus, so typing is not
    // replaced every 10 ms.
    if (!teditRef->hasFocus())
        teditRef->setText(d.referenceText);
    FoutText->setText(d.referenceText);
    IOutText->setText(FormatSignedFixed(2, Currency::fromDouble(d.current)));
    FOUTDisplay->setValue(d.frequency);
    IOutDisplay->setValue(d.current);
    VOutDisplay->setValue(d.voltage);
    RPM->setValue(d.rpm);
    MOTOR->setTurning(d.fanOn);
    if (d.fanOn && d.fanInterval > 0) {
        // The timer is restarted only when it is stopped or its interval changed. Restarting it on
        // every 10 ms pass would keep any longer interval, such as 50 ms, from ever elapsing.
        if (!FanTimer->isActive() || FanTimer->interval() != d.fanInterval)
            FanTimer->start(d.fanInterval);
    } else {
        // A stopped fan or a zero interval stops the fan timer.
        FanTimer->stop();
    }
    showLeds();
    // The switches follow any change the model made to them.
    showSwitches();
}

void TSimForm::showLeds()
{
    const SimDisplay &d = m_model.display();
    RUNLED->setOn(d.runLed);
    STOPLED->setOn(d.stopLed);
    FWDLED->setOn(d.fwdLed);
    REVLED->setOn(d.revLed);
    // REF and SEQ are always off. The model gives no state for them.
    REFLED->setOn(false);
    SEQLED->setOn(false);
    Wire2Active->setOn(d.twoWireLed);
    Wire3Active->setOn(d.threeWireLed);
}
