#pragma once
// The drive and motor behind the offline keypad demonstration, without widgets. The window
// copies its switches and sliders into controls(), calls the key handlers, runs the tick
// routines from its timers (10 ms control, ramp and displays, 500 ms LEDs) and shows
// display(). Tests step the ticks directly.

#include <QChar>
#include <QString>

#include <functional>
#include <optional>

// Value of the first parameter with this group letter, sub digit and number, in its unit;
// nullopt when the table has no such parameter.
using SimParameterSource = std::function<std::optional<double>(QChar menu, QChar sub, int number)>;
// The program's parameter settings (ParameterList, column CurrentValueColumn()).
SimParameterSource ProgramParameterSource();

enum class SimRunMode { Keypad, TwoWire, ThreeWire };
enum class SimReferenceSource { None, KeypadPotentiometer, Voltage, Potentiometer, Current, Pulse };

// What the user sets on the demonstration window.
struct SimControls {
    bool mainPower = false;
    SimRunMode runMode = SimRunMode::Keypad;
    SimReferenceSource reference = SimReferenceSource::KeypadPotentiometer;
    bool s1 = false;               // "S1 - Forward" (2-wire)
    bool s2 = false;               // "S2 - Reverse" (2-wire)
    bool s7 = false;               // FWD / REV of 3-wire control
    double keypadPotentiometer = 0; // V, 0..10
    double ai1 = 0;                 // V, 0..10
    double ai2 = 4;                 // mA, 4..20
    double potentiometer = 0;       // %, 0..100
    double pulse = 0;               // 0..100
    double motorLoad = 40;          // %, 0..100
};

// What the window shows.
struct SimDisplay {
    QString referenceText = QStringLiteral("0.00"); // reference edit and its label
    double keypadValue = 0;      // seven-segment display
    double frequency = 0;        // output frequency (signed)
    double current = 0;          // A
    double voltage = 0;          // V
    double rpm = 0;
    bool runLed = false, stopLed = false, fwdLed = false, revLed = false;
    bool twoWireLed = false, threeWireLed = false;
    bool keypadPowered = false;  // the seven-segment display is lit
    bool displayCover = true;    // the cover over the keypad display (power off)
    bool referenceEditVisible = false;
    bool fanOn = false;
    int fanInterval = 0;         // ms per fan picture step, 0 = still
};

// The model's variables; they outlive the window (reset() gives the start values).
struct SimState {
    bool runForward = false, runReverse = false; // never both
    bool reverseSelected = false;
    bool keypadControl = false;
    bool blinking = false;
    double reference = 0;      // Hz
    double output = 0;         // Hz, negative is reverse
    double shown = 0;          // Hz
    double target = 0;         // Hz, signed, 2 decimals
    double roundedOutput = 0;  // Hz, 2 decimals
    double accelerationStep = 0, decelerationStep = 0; // Hz per ramp tick, 3 decimals
    double maximumFrequency = 0, minimumFrequency = 0;
    double ratedVoltage = 0, ratedCurrent = 0;
    int poleCount = 4;
    // Inputs after scaling (AI1, AI2 and potentiometer in 1/1000 of their full scale).
    double ai1 = 0, ai2 = 0, potentiometer = 0, keypadPotentiometer = 0, pulse = 0;
    double signalType = 0, ai2Mode = 0;
    double ai1Gain = 0, ai1Bias = 0, ai2Gain = 0, ai2Bias = 0;
    bool running() const { return runForward || runReverse; }
};

class SimModel {
public:
    explicit SimModel(SimParameterSource parameters = ProgramParameterSource());

    SimControls &controls() { return m_controls; }
    const SimControls &controls() const { return m_controls; }
    const SimState &state() const { return m_state; }
    const SimDisplay &display() const { return m_display; }
    // Start values of the model (the controls stay as they are).
    void reset();

    // Keys and switches.
    void runKey();        // keypad control only
    void stopKey();       // every mode; also switches S1 and S2 off
    void fwdRevKey();     // keypad control only
    void startButton();   // 3-wire only
    void stopButton();    // 3-wire only
    void s7Click();       // 3-wire only: toggles the direction
    void setMainPower(bool on);
    // The typed reference (Hz).
    void setReference(double hz);

    // Timer passes.
    void controlTick();
    void rampTick();
    void displayTick();
    void ledTick();
    // One 10 ms step of the three fast timers, in their order.
    void tick10ms();

private:
    std::optional<double> parameter(char menu, int number) const;
    double scaledInput(double value, double gain, double bias) const;
    void clearRunCommands();
    void readAnalogSettings();

    SimParameterSource m_parameters;
    SimControls m_controls;
    SimState m_state;
    SimDisplay m_display;
};
