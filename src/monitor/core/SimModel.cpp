/*
 * Simulates a drive for the keypad demonstration. Key handlers set run commands in SimState.
 * controlTick derives limits, ramp steps, reference and target from the parameters and controls.
 * rampTick moves the output toward the target, and displayTick and ledTick turn the state into
 * SimDisplay. The fast ticks must run in tick10ms's order, since each reads what the previous one
 * wrote. With main power off every tick clears its part and returns early.
 */
#include "SimModel.h"

#include "VarDrive.h"
#include "VarDriveTexts.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds half away from zero at the given decimals: 0.83333 with 3 decimals gives 0.833.
double RoundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

SimParameterSource ProgramParameterSource()
{
    // Searches ParameterList from 1 on every call, so later edits to the table are seen. The first
    // match wins.
    return [](QChar menu, QChar sub, int number) -> std::optional<double> {
        for (int n = 1; n <= ParameterCount; ++n) {
            const PRM_REC *rec = ParameterList[n];
            if (rec && rec->Menu == menu && rec->Menu_Sub == sub && rec->PRMNUM == number)
                return ParameterColumnValue(ParameterList, n, CurrentValueColumn(), false).toDouble();
        }
        return std::nullopt;
    };
}

SimModel::SimModel(SimParameterSource parameters) : m_parameters(std::move(parameters)) {}

void SimModel::reset()
{
    m_state = SimState();
    m_display = SimDisplay();
}

std::optional<double> SimModel::parameter(char menu, int number) const
{
    // Without a source every lookup is empty, so each setting falls back to its default. The sub
    // digit is always '1'.
    if (!m_parameters)
        return std::nullopt;
    return m_parameters(QLatin1Char(menu), QLatin1Char('1'), number);
}

void SimModel::clearRunCommands()
{
    m_state.runForward = false;
    m_state.runReverse = false;
}

// --- Keys ------------------------------------------------------------------------------

void SimModel::runKey()
{
    // keypadControl is set from the run mode in controlTick, so after reset these keys do nothing
    // until the first control tick.
    if (!m_state.keypadControl)
        return;
    m_state.runReverse = m_state.reverseSelected;
    m_state.runForward = !m_state.reverseSelected;
}

void SimModel::stopKey()
{
    clearRunCommands();
    m_controls.s1 = false;
    m_controls.s2 = false;
}

void SimModel::fwdRevKey()
{
    if (!m_state.keypadControl)
        return;
    // While running, the command follows the new direction at once, and the ramp then carries the
    // output through zero.
    m_state.reverseSelected = !m_state.reverseSelected;
    if (m_state.running()) {
        m_state.runReverse = m_state.reverseSelected;
        m_state.runForward = !m_state.reverseSelected;
    }
}

void SimModel::startButton()
{
    if (m_controls.runMode != SimRunMode::ThreeWire)
        return;
    m_state.runReverse = m_controls.s7;
    m_state.runForward = !m_controls.s7;
}

void SimModel::stopButton()
{
    if (m_controls.runMode == SimRunMode::ThreeWire)
        clearRunCommands();
}

void SimModel::s7Click()
{
    if (m_controls.runMode == SimRunMode::ThreeWire)
        m_state.reverseSelected = !m_state.reverseSelected;
}

void SimModel::setMainPower(bool on)
{
    m_controls.mainPower = on;
    m_display.keypadPowered = on;
}

void SimModel::setReference(double hz)
{
    m_state.reference = hz;
}

// --- Control loop ----------------------------------------------------------------------

// One analog input after gain and bias, in 1/100 of full scale (0..1000). An input driven
// beyond full scale counts as full scale.
double SimModel::scaledInput(double value, double gain, double bias) const
{
    // Example: gain 100, bias 20 and value 5 V give 5 × 80 / 100 + 2 = 6, so 600. Gain 0 with bias
    // 100 inverts instead, so 3 V gives 700.
    constexpr double FullScale = 10;
    if (gain == 0 && bias == 100)
        return (FullScale - value) * 100;
    const double v = value * (gain - bias) / 100 + bias / 10;
    return std::clamp(v, 0.0, FullScale) * 100;
}

void SimModel::readAnalogSettings()
{
    // 04-00 and 04-05 each lead a group: when present they reset the input's gain to 100 and
    // its bias to 0, which the next two parameters may then set.
    const auto readGroup = [this](int first, double &kind, double &gain, double &bias) {
        // Without its lead parameter a group keeps its previous gain and bias. Because this runs
        // at the end of controlTick, new settings apply from the next tick.
        if (const auto value = parameter('E', first)) {
            kind = *value;
            gain = 100;
            bias = 0;
        }
        gain = parameter('E', first + 2).value_or(gain);
        bias = parameter('E', first + 3).value_or(bias);
    };
    SimState &s = m_state;
    readGroup(0, s.signalType, s.ai1Gain, s.ai1Bias);
    readGroup(5, s.ai2Mode, s.ai2Gain, s.ai2Bias);
}

void SimModel::controlTick()
{
    SimState &s = m_state;
    const SimControls &c = m_controls;
    if (!c.mainPower) {
        s.blinking = false;
        clearRunCommands();
        m_display.fanOn = false;
        return;
    }
    const std::optional<double> maximum = parameter('B', 2);
    // The maximum is taken only at standstill, so a parameter change during a run does not rescale
    // the reference. It is 60 Hz when the parameter is missing.
    if (!s.running() && std::abs(s.output) < 0.01)
        s.maximumFrequency = maximum.value_or(60);
    s.ratedVoltage = parameter('C', 4).value_or(230);
    s.ratedCurrent = parameter('C', 1).value_or(10);
    const auto rampStep = [&](std::optional<double> seconds) {
        // The step per tick is maximum / seconds / 50, so 60 Hz over 10 s gives 0.12. A time of 0
        // s gives 2 × maximum, and no parameter gives 1.0.
        if (!seconds)
            return 1.0;
        const double step = *seconds > 0 ? s.maximumFrequency / *seconds : s.maximumFrequency * 100;
        return RoundTo(step / 50, 3);
    };
    s.accelerationStep = rampStep(parameter('A', 14));
    s.decelerationStep = rampStep(parameter('A', 15));
    s.keypadControl = c.runMode == SimRunMode::Keypad;

    const double max = s.maximumFrequency;
    // The reference is recomputed from the chosen source on every tick. Example with maximum 60:
    // AI1 at 500 gives 30 Hz, and the keypad potentiometer at 5 V also gives 30 Hz.
    if (maximum) {
        switch (c.reference) {
        case SimReferenceSource::KeypadPotentiometer: s.reference = s.keypadPotentiometer * max / 10; break;
        case SimReferenceSource::Voltage: s.reference = s.ai1 * max / 1000; break;
        case SimReferenceSource::Potentiometer: s.reference = s.potentiometer * max / 1000; break;
        case SimReferenceSource::Current: s.reference = s.ai2 * max / 1000; break;
        case SimReferenceSource::Pulse: s.reference = s.pulse * max / 100; break;
        case SimReferenceSource::None: s.reference = 0; break;
        }
        // A gain above 100 % must not drive the motor beyond the maximum frequency.
        s.reference = std::clamp(s.reference, -max, max);
    } else {
        s.reference = 0;
    }

    m_display.twoWireLed = c.runMode == SimRunMode::TwoWire;
    m_display.threeWireLed = c.runMode == SimRunMode::ThreeWire;
    if (c.runMode == SimRunMode::TwoWire && maximum) {
        s.runForward = c.s1 && !c.s2;
        s.runReverse = c.s2 && !c.s1;
    }

    // AI2 reaches 1000 at 20 mA like the other inputs: 20 mA multiplies the reference by 1, or
    // adds the maximum frequency.
    const bool combination = std::lround(parameter('B', 1).value_or(0)) == 1;
    // Example with maximum 60, reference 30 and AI2 at 500: mode 1 gives 15 Hz and mode 0 gives 30
    // + 30 = 60 Hz. Signal type 1 zeroes the reference first.
    if (combination) {
        if (std::lround(s.signalType) == 1)
            s.reference = 0;
        else if (std::lround(s.ai2Mode) == 1)
            s.reference = std::clamp(s.reference * s.ai2 / 1000, -max, max);
        if (std::lround(s.ai2Mode) == 0)
            s.reference = std::clamp(s.reference + max * s.ai2 / 1000, -max, max);
    }

    // roundedOutput is the output before this tick's ramp step, and rampTick compares it with the
    // target.
    s.target = RoundTo(s.reference, 2);
    s.roundedOutput = RoundTo(s.output, 2);
    if (s.runReverse)
        s.target = -s.target;
    if (!s.running())
        s.target = 0;

    const std::optional<double> minimum = parameter('B', 8);
    s.minimumFrequency = minimum.value_or(0);
    // Blinking needs a minimum-frequency parameter. It shows while the motor still turns after a
    // stop, or while it runs below the minimum.
    s.blinking = minimum && ((!s.running() && std::abs(s.output) > 0.01)
                             || (s.running() && std::abs(s.output) < s.minimumFrequency));

    // A reverse start with a reference above the minimum jumps straight to minus the minimum. A
    // reference below the minimum holds the output at 0. A forward run ramps up from where it is.
    if (s.running() && std::abs(s.output) < s.minimumFrequency) {
        if (s.reference > s.minimumFrequency && s.target < 0)
            s.output = -s.minimumFrequency;
        else if (s.reference < s.minimumFrequency)
            s.output = 0;
    }
    // With parameter H 9 at 1, a stop cuts the output at once instead of ramping down.
    if (!s.running() && std::lround(parameter('H', 9).value_or(0)) == 1) {
        s.output = 0;
        s.shown = 0;
    }

    // The inputs are scaled after the reference used them, so the reference follows the previous
    // tick's inputs.
    s.ai1 = scaledInput(std::clamp(c.ai1, 0.0, 10.0), s.ai1Gain, s.ai1Bias);
    // 4..20 mA onto 0..10 like the voltage inputs, so that the bias counts the same on both.
    s.ai2 = scaledInput(std::clamp((c.ai2 - 4) * 10 / 16, 0.0, 10.0), s.ai2Gain, s.ai2Bias);
    s.potentiometer = scaledInput(std::clamp(c.potentiometer / 10, 0.0, 10.0), s.ai1Gain, s.ai1Bias);
    s.keypadPotentiometer = c.keypadPotentiometer;
    s.pulse = c.pulse;

    // The fan turns with the motor: not at standstill, even with no minimum frequency.
    m_display.fanOn = s.shown != 0 && std::abs(s.shown) >= s.minimumFrequency;
    m_display.fanInterval = s.maximumFrequency > 0 ? 50 : 0;

    readAnalogSettings();
}

// --- Ramp ------------------------------------------------------------------------------

void SimModel::rampTick()
{
    SimState &s = m_state;
    if (!m_controls.mainPower) {
        s.output = 0;
        s.roundedOutput = 0;
        return;
    }
    // f is the rounded output taken before controlTick's minimum-frequency and stop corrections,
    // while the steps act on s.output.
    const double t = s.target, f = s.roundedOutput;
    const double a = s.accelerationStep, d = s.decelerationStep;
    if (std::abs(t - f) < d && std::abs(t - f) < a && std::abs(t) < 0.001 && std::abs(f) < 0.001) {
        s.output = 0;
    } else if (t < f && (s.running() || s.blinking)) {
        // Down: a forward run slows down, a reverse run speeds up.
        const double step = f > 0 ? d : a;
        // Example: f 30, t 0 and d 0.12 give 29.88. Within one step of the target, the output
        // lands on it.
        s.output = t >= f - step ? t : s.output - step;
        // Landing on 0 belongs to slowing down; a reverse run has to get away from it.
        if (t >= 0 && std::abs(s.output) <= step)
            s.output = 0;
    } else if (t > f && s.running()) {
        // Up: a forward run speeds up, a reverse run slows down.
        const double step = f < 0 ? d : a;
        s.output = t <= f + step ? t : s.output + step;
    } else if (!s.running() && !s.blinking) {
        s.output = 0;
    } else if (s.blinking && !s.running()) {
        // A positive output above the target goes through the down branch, so this serves a
        // negative one, moving it by d toward 0 each tick.
        s.output += s.output < 0 ? d : -d;
        if (std::abs(s.output) <= d)
            s.output = 0;
    }
}

// --- Displays --------------------------------------------------------------------------

void SimModel::displayTick()
{
    SimState &s = m_state;
    SimDisplay &out = m_display;
    if (!m_controls.mainPower) {
        clearRunCommands();
        out.rpm = 0;
        out.revLed = false;
        out.displayCover = true;
        out.referenceEditVisible = false;
        out.current = 0;
        return;
    }
    out.referenceText = FormatSignedFixed(2, Currency::fromDouble(s.reference));
    out.keypadValue = s.output == 0 ? std::abs(s.reference) : std::abs(s.output);
    s.shown = s.output;
    out.frequency = s.shown;
    // Example: load 40 % with rated 10 A gives 4 A, capped at twice the rated current. At 30 Hz
    // the voltage is 115 V with 230 V rated, and the speed is 900 rpm with 4 poles.
    out.current = s.shown == 0 ? 0 : std::min(m_controls.motorLoad * s.ratedCurrent / 100, 2 * s.ratedCurrent);
    out.voltage = std::abs(s.shown) / 60 * s.ratedVoltage;
    out.rpm = s.poleCount > 0 ? std::abs(s.shown) * 120 / s.poleCount : 0;
    // Outside keypad control, FWD is lit whenever no reverse run is commanded, stopped included.
    if (s.keypadControl) {
        out.revLed = s.reverseSelected;
        out.fwdLed = !s.reverseSelected;
    } else {
        out.revLed = s.runReverse;
        out.fwdLed = s.runForward || !s.runReverse;
    }
    out.displayCover = false;
    out.referenceEditVisible = true;
}

void SimModel::ledTick()
{
    SimDisplay &out = m_display;
    if (!m_controls.mainPower) {
        out.runLed = out.stopLed = out.fwdLed = out.revLed = false;
        out.twoWireLed = out.threeWireLed = false;
        out.keypadPowered = false;
        clearRunCommands();
        out.frequency = out.current = out.voltage = out.rpm = 0;
        out.keypadValue = 0;
        return;
    }
    if (m_state.blinking) {
        out.runLed = !out.runLed;
        out.stopLed = !out.stopLed;
    } else if (m_state.running()) {
        // A lit STOP beside RUN would tell a running motor is stopped.
        out.runLed = true;
        out.stopLed = false;
    } else {
        out.runLed = false;
        out.stopLed = true;
    }
}

void SimModel::tick10ms()
{
    controlTick();
    rampTick();
    displayTick();
}
