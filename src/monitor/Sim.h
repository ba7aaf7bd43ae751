#pragma once
// "K730 Keypad Run/Stop & Reference Demo": a simulated keypad, terminal switches, analog
// inputs and a motor, driven by SimModel on the program's current parameter settings. It
// sends nothing to a drive and changes no program setting. The model outlives the window:
// closing and showing it again continues where it stopped.

#include "SimModel.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class TKeypadKey;
class TKnob;
class TLed;
class TMotorPicture;
class TRockerSwitch;
class TSevenSegmentDisplay;

class TSimForm : public QDialog {
    Q_OBJECT
public:
    explicit TSimForm(QWidget *parent = nullptr, SimParameterSource parameters = ProgramParameterSource());
    ~TSimForm() override;

    SimModel &model() { return m_model; }

    // --- Handlers ------------------------------------------------------------------------
    void RunKeyClick();
    void StopKeyClick();
    void FwdRevClick();
    void MainPowerMouseUp();
    void S7Click();
    void cxButton1Click(); // START (3-wire)
    void cxButton2Click(); // STOP (3-wire)
    void SelectionRClick();
    void teditRefExit();
    // The timers' passes (the three 10 ms passes run in this order at each tick).
    void ControlLoopTimerTimer();
    void AccDecTimerTimer();
    void MainTimerTimer();
    void OperatorLedTimerTimer();
    void FanTimerTimer();
    void tick10ms();

    // --- Controls --------------------------------------------------------------------------
    TRockerSwitch *MainPower = nullptr;
    TKeypadKey *RunKey = nullptr, *StopKey = nullptr, *FwdRev = nullptr;
    TSevenSegmentDisplay *FOutSeg = nullptr;
    QWidget *DisplayOff = nullptr;
    TLed *RUNLED = nullptr, *STOPLED = nullptr, *FWDLED = nullptr, *REVLED = nullptr;
    TLed *REFLED = nullptr, *SEQLED = nullptr;
    QWidget *HiddenPanel = nullptr;
    QLineEdit *teditRef = nullptr;
    QLabel *FoutText = nullptr, *IOutText = nullptr;
    QRadioButton *SelectionS01 = nullptr, *SelectionS02 = nullptr, *SelectionS03 = nullptr;
    TLed *Wire2Active = nullptr, *Wire3Active = nullptr;
    QRadioButton *SelectionR01 = nullptr, *SelectionR02 = nullptr, *SelectionR03 = nullptr;
    QRadioButton *SelectionR04 = nullptr, *SelectionR05 = nullptr;
    TRockerSwitch *S1 = nullptr, *S2 = nullptr, *S7 = nullptr;
    QPushButton *StartButton = nullptr, *StopButton = nullptr;
    TKnob *KPPOT = nullptr, *A1POT = nullptr, *A2POT = nullptr, *POTENTIOMETER_INPUT = nullptr;
    QSlider *RPINPUT = nullptr, *MotorCurrent = nullptr;
    QLabel *MotorCurrentText = nullptr;
    TSevenSegmentDisplay *FOUTDisplay = nullptr, *IOutDisplay = nullptr, *VOutDisplay = nullptr, *RPM = nullptr;
    TMotorPicture *MOTOR = nullptr;
    QTimer *TickTimer = nullptr;         // the control, ramp and display passes
    QTimer *OperatorLedTimer = nullptr;
    QTimer *FanTimer = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    QWidget *buildKeypad();
    QWidget *buildRunStop();
    QWidget *buildReference();
    QWidget *buildMotor();
    void readControls();
    void showSwitches();
    void showDisplays();
    void showLeds();

    SimModel m_model;
};

// The single demonstration window, created on first use with the main window as its parent.
TSimForm *SimFormWindow();
