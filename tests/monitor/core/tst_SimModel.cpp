// The offline demonstration's drive and motor, stepped tick by tick.

#include "SimModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <utility>

namespace {

// Parameters by group letter and number ('B', 2 is 01-02); absent keys are "not found".
using Parameters = std::map<std::pair<char, int>, double>;

// SimModel asks this lookup for each parameter. Only sub '1' answers, and the key is the menu
// letter's code with the number; anything else gives nullopt. The map is captured by copy, so the
// lambda stays valid after the argument is gone.
SimParameterSource SourceOf(Parameters parameters)
{
    return [parameters](QChar menu, QChar sub, int number) -> std::optional<double> {
        if (sub != QLatin1Char('1'))
            return std::nullopt;
        const auto it = parameters.find({char(menu.unicode()), number});
        if (it == parameters.end())
            return std::nullopt;
        return it->second;
    };
}

void Ticks(SimModel &model, int count)
{
    // Each call advances the model by one 10 ms tick. A count of 0 advances nothing, which
    // StateSurvivesAndResets relies on.
    for (int i = 0; i < count; ++i)
        model.tick10ms();
}

// Ticks until the output frequency equals hz; the number of ticks it took, -1 after limit.
int TicksUntil(SimModel &model, double hz, int limit = 500)
{
    // The count includes the tick on which the output lands. The 1e-9 tolerance absorbs the
    // rounding that repeated fractional steps pile up.
    for (int i = 1; i <= limit; ++i) {
        model.tick10ms();
        if (std::abs(model.state().output - hz) < 1e-9)
            return i;
    }
    return -1;
}

// Main power on in keypad control, two ticks so that the inputs have reached the reference.
void PowerOn(SimModel &model)
{
    model.setMainPower(true);
    Ticks(model, 2);
}

// A named script run against a fresh SimModel that is built from its own parameters.
struct SimCase {
    const char *name;
    Parameters parameters;
    std::function<void(SimModel &)> script;
};
// Lets gtest print a failing case by its name instead of by its raw bytes.
void PrintTo(const SimCase &c, std::ostream *os)
{
    *os << c.name;
}

// With the key scheme above, this sets 01-02 = 60 Hz and 01-08 = 0.
const Parameters Basic = {{{'B', 2}, 60}, {{'B', 8}, 0}};

const SimCase Cases[] = {
    {"DefaultsWithoutParameters", {},
     [](SimModel &m) {
         PowerOn(m);
         // Without any parameters the model falls back to 60 Hz, steps of 1 Hz per tick, 230 V and
         // 10 A.
         EXPECT_EQ(m.state().maximumFrequency, 60);
         EXPECT_EQ(m.state().accelerationStep, 1);
         EXPECT_EQ(m.state().decelerationStep, 1);
         EXPECT_EQ(m.state().ratedVoltage, 230);
         EXPECT_EQ(m.state().ratedCurrent, 10);
         // Without 01-02 no source gives a reference: RUN keeps the motor at 0 Hz.
         m.controls().keypadPotentiometer = 10;
         m.runKey();
         Ticks(m, 20);
         EXPECT_EQ(m.state().reference, 0);
         EXPECT_EQ(m.state().output, 0);
     }},
    {"VoltageAt60Hz", {{{'B', 2}, 60}},
     [](SimModel &m) {
         m.controls().keypadPotentiometer = 10;
         PowerOn(m);
         m.runKey();
         EXPECT_GT(TicksUntil(m, 60), 0);
         m.displayTick();
         // At the full 60 Hz reference the display shows the rated 230 V. With 4 poles, 120 × 60 /
         // 4 = 1800 rpm.
         EXPECT_DOUBLE_EQ(m.display().voltage, 230);
         EXPECT_DOUBLE_EQ(m.display().rpm, 1800);
     }},
    {"RampUpAndStopWithBlinkingLeds", Basic,
     [](SimModel &m) {
         m.controls().keypadPotentiometer = 5;
         PowerOn(m);
         // The potentiometer at 5 of 10 gives half of 60 Hz, shown as "30.00".
         EXPECT_EQ(m.display().referenceText, QStringLiteral("30.00"));
         m.ledTick();
         EXPECT_FALSE(m.display().runLed);
         EXPECT_TRUE(m.display().stopLed);
         m.runKey();
         // With steps of 1 Hz per tick, 29 ticks give 29 Hz and the 30th reaches 30.
         Ticks(m, 29);
         EXPECT_DOUBLE_EQ(m.state().output, 29);
         Ticks(m, 1);
         EXPECT_DOUBLE_EQ(m.state().output, 30);
         EXPECT_DOUBLE_EQ(m.display().keypadValue, 30);
         m.ledTick();
         EXPECT_TRUE(m.display().runLed);
         EXPECT_FALSE(m.display().stopLed);

         m.stopKey();
         Ticks(m, 1);
         EXPECT_TRUE(m.state().blinking);
         EXPECT_DOUBLE_EQ(m.state().output, 29);
         m.ledTick();
         const bool run = m.display().runLed, stop = m.display().stopLed;
         m.ledTick();
         EXPECT_NE(m.display().runLed, run);
         EXPECT_NE(m.display().stopLed, stop);
         // The first stop tick already brought the output down to 29, so 28 more steps of 1 Hz
         // reach 0.
         EXPECT_EQ(TicksUntil(m, 0), 28);  // the last step lands on 0
         Ticks(m, 1);
         EXPECT_FALSE(m.state().blinking);
         m.ledTick();
         EXPECT_FALSE(m.display().runLed);
         EXPECT_TRUE(m.display().stopLed);
         // While stopped the keypad shows the reference.
         EXPECT_DOUBLE_EQ(m.display().keypadValue, 30);
     }},
    {"StopAtOnceWith0709", {{{'B', 2}, 60}, {{'B', 8}, 0}, {{'H', 9}, 1}},
     [](SimModel &m) {
         m.controls().keypadPotentiometer = 5;
         PowerOn(m);
         m.runKey();
         // 07-09 = 1 makes STOP drop the output to 0 on the very next tick instead of ramping
         // down.
         EXPECT_GT(TicksUntil(m, 30), 0);
         m.stopKey();
         Ticks(m, 1);
         EXPECT_EQ(m.state().output, 0);
         EXPECT_EQ(m.display().frequency, 0);
     }},
    {"TwoWireBothSwitchesDoNotRun", Basic,
     [](SimModel &m) {
         m.controls().runMode = SimRunMode::TwoWire;
         m.controls().keypadPotentiometer = 5;
         m.controls().s1 = true;
         m.controls().s2 = true;
         PowerOn(m);
         // In two-wire mode, S1 and S2 both on is not a run command. Releasing S2 leaves S1 alone,
         // which runs forward.
         Ticks(m, 20);
         EXPECT_FALSE(m.state().running());
         EXPECT_EQ(m.state().output, 0);
         EXPECT_TRUE(m.display().twoWireLed);
         m.controls().s2 = false;
         Ticks(m, 1);
         EXPECT_TRUE(m.state().runForward);
         // STOP switches both terminals off.
         m.stopKey();
         EXPECT_FALSE(m.controls().s1);
         Ticks(m, 1);
         EXPECT_FALSE(m.state().running());
     }},
    {"TwoWireReverseLeavesZeroWithoutMinimum", Basic,
     [](SimModel &m) {
         m.controls().runMode = SimRunMode::TwoWire;
         m.controls().keypadPotentiometer = 5;
         m.controls().s2 = true;
         PowerOn(m);
         // S2 alone selects reverse as soon as the power comes on. With 01-08 = 0 the output ramps
         // from 0 to -30 Hz, and -30 Hz gives 900 rpm on 4 poles.
         EXPECT_TRUE(m.state().runReverse);
         EXPECT_GT(TicksUntil(m, -30), 0);
         m.displayTick();
         EXPECT_TRUE(m.display().revLed);
         EXPECT_FALSE(m.display().fwdLed);
         EXPECT_DOUBLE_EQ(m.display().rpm, 900);
     }},
    {"KeypadReverseLeavesZeroWithoutMinimum", Basic,
     [](SimModel &m) {
         m.controls().keypadPotentiometer = 2;
         PowerOn(m);
         m.fwdRevKey();
         m.runKey();
         EXPECT_TRUE(m.state().runReverse);
         // The potentiometer at 2 gives 12 Hz, so reverse takes 12 steps of 1 Hz to reach -12.
         EXPECT_EQ(TicksUntil(m, -12), 12);
         // Back to forward while running: the output crosses 0 and ramps up forward.
         m.fwdRevKey();
         EXPECT_TRUE(m.state().runForward);
         EXPECT_GT(TicksUntil(m, 12), 0);
     }},
    {"ReverseJumpsToMinimumFrequency", {{{'B', 2}, 60}, {{'B', 8}, 5}},
     [](SimModel &m) {
         m.controls().keypadPotentiometer = 5;
         PowerOn(m);
         m.fwdRevKey();
         m.runKey();
         Ticks(m, 1);
         // With the 5 Hz minimum of 01-08, the output is already at -6 after one tick instead of
         // -1. It blinks while it ramps on to -30.
         EXPECT_DOUBLE_EQ(m.state().output, -6);
         EXPECT_TRUE(m.state().blinking);
         EXPECT_GT(TicksUntil(m, -30), 0);
     }},
    {"ThreeWireStartsByS7", Basic,
     [](SimModel &m) {
         m.controls().runMode = SimRunMode::ThreeWire;
         m.controls().keypadPotentiometer = 5;
         m.controls().s7 = true;
         PowerOn(m);
         // In three-wire mode the keypad's RUN is ignored. With S7 on, the start button runs
         // reverse and the stop button ends the run.
         m.runKey();  // the keypad's RUN does nothing here
         EXPECT_FALSE(m.state().running());
         m.startButton();
         EXPECT_TRUE(m.state().runReverse);
         m.stopButton();
         EXPECT_FALSE(m.state().running());
     }},
    {"CurrentInputEnds", {{{'B', 2}, 60}, {{'E', 5}, 0}},
     [](SimModel &m) {
         m.controls().reference = SimReferenceSource::Current;
         m.controls().ai2 = 4;
         PowerOn(m);
         Ticks(m, 1);
         // With 04-05 = 0 the current input spans 4 to 20 mA: 4 gives 0 Hz, 12 gives 30 Hz and 20
         // gives 60 Hz. The two ticks after each change let the input settle.
         EXPECT_EQ(m.state().reference, 0);
         m.controls().ai2 = 20;
         Ticks(m, 2);
         EXPECT_DOUBLE_EQ(m.state().reference, 60);
         m.controls().ai2 = 12;
         Ticks(m, 2);
         EXPECT_DOUBLE_EQ(m.state().reference, 30);
     }},
    {"VoltageInputEnds", {{{'B', 2}, 60}, {{'E', 0}, 0}},
     [](SimModel &m) {
         m.controls().reference = SimReferenceSource::Voltage;
         m.controls().ai1 = 0;
         PowerOn(m);
         Ticks(m, 1);
         EXPECT_EQ(m.state().reference, 0);
         m.controls().ai1 = 10;
         Ticks(m, 2);
         EXPECT_DOUBLE_EQ(m.state().reference, 60);
     }},
    {"OverRangeInputCountsAsFullScale", {{{'B', 2}, 60}, {{'E', 0}, 0}, {{'E', 2}, 200}},
     [](SimModel &m) {
         m.controls().reference = SimReferenceSource::Voltage;
         // The gain of 04-02 = 200 % carries 7.5 V past full scale. The input is held at its full
         // count of 1000, so the reference stops at 60 Hz.
         m.controls().ai1 = 7.5;  // 15 V after a gain of 200 %
         PowerOn(m);
         Ticks(m, 2);
         EXPECT_DOUBLE_EQ(m.state().ai1, 1000);
         EXPECT_DOUBLE_EQ(m.state().reference, 60);
     }},
    {"GainAboveFullScaleStaysAtMaximum", {{{'B', 2}, 60}, {{'E', 5}, 0}, {{'E', 7}, 200}},
     [](SimModel &m) {
         m.controls().reference = SimReferenceSource::Current;
         m.controls().ai2 = 20;
         PowerOn(m);
         Ticks(m, 2);
         EXPECT_DOUBLE_EQ(m.state().reference, 60);
     }},
    {"Ai2BiasCountsLikeAi1Bias", {{{'B', 2}, 60}, {{'E', 5}, 0}, {{'E', 8}, 20}},
     [](SimModel &m) {
         m.controls().reference = SimReferenceSource::Current;
         m.controls().ai2 = 4;
         PowerOn(m);
         Ticks(m, 1);
         // A bias of 20 % (04-08) gives 12 Hz at 4 mA. At 12 mA, half of the remaining 48 Hz is
         // added: 12 + 24 = 36.
         EXPECT_DOUBLE_EQ(m.state().reference, 12);  // 20 % of the maximum
         m.controls().ai2 = 12;
         Ticks(m, 2);
         EXPECT_DOUBLE_EQ(m.state().reference, 36);
     }},
    {"Ai2BiasAddsItsShareToTheReference", {{{'B', 2}, 60}, {{'B', 1}, 1}, {{'E', 0}, 0}, {{'E', 5}, 0}, {{'E', 8}, 20}},
     [](SimModel &m) {
         m.controls().keypadPotentiometer = 3;
         m.controls().ai2 = 4;
         PowerOn(m);
         Ticks(m, 1);
         // With 01-01 = 1 the potentiometer at 3 gives 18 Hz, and the AI2 bias of 12 Hz at 4 mA is
         // added to it.
         EXPECT_DOUBLE_EQ(m.state().reference, 18 + 12);
     }},
    {"Ai2MultipliesTheReference", {{{'B', 2}, 60}, {{'B', 1}, 1}, {{'E', 0}, 0}, {{'E', 5}, 1}},
     [](SimModel &m) {
         m.controls().keypadPotentiometer = 10;
         m.controls().ai2 = 12; // half scale
         PowerOn(m);
         Ticks(m, 1);
         // With 04-05 = 1, AI2 scales the 60 Hz potentiometer reference: 12 mA, half of the 4 to
         // 20 mA span, gives 30 Hz.
         EXPECT_DOUBLE_EQ(m.state().reference, 30);
         m.controls().ai2 = 20;
         Ticks(m, 2);
         EXPECT_DOUBLE_EQ(m.state().reference, 60);
     }},
    {"Ai2AddsToTheReference", {{{'B', 2}, 60}, {{'B', 1}, 1}, {{'E', 0}, 0}, {{'E', 5}, 0}},
     [](SimModel &m) {
         m.controls().keypadPotentiometer = 3;
         m.controls().ai2 = 8; // a quarter of the scale
         PowerOn(m);
         Ticks(m, 1);
         // 8 mA is (8 − 4) / 16 = a quarter of the span, 15 Hz, added to the potentiometer's 18.
         // At 20 mA the sum of 78 stays at the 60 Hz of 01-02.
         EXPECT_DOUBLE_EQ(m.state().reference, 18 + 15);
         m.controls().ai2 = 20;
         Ticks(m, 2);
         EXPECT_DOUBLE_EQ(m.state().reference, 60);
     }},
    {"LoadCurrentRunningAndAtZero", Basic,
     [](SimModel &m) {
         m.controls().keypadPotentiometer = 5;
         PowerOn(m);
         EXPECT_EQ(m.display().current, 0);
         m.runKey();
         Ticks(m, 5);
         // After 5 ticks the motor runs at 5 Hz with no set load. A motorLoad of 100 then draws
         // the rated 10 A of the defaults.
         EXPECT_DOUBLE_EQ(m.display().current, 4.0);
         EXPECT_TRUE(m.display().fanOn);
         m.controls().motorLoad = 100;
         Ticks(m, 1);
         EXPECT_DOUBLE_EQ(m.display().current, 10.0);
         m.stopKey();
         EXPECT_GT(TicksUntil(m, 0), 0);
         Ticks(m, 1);
         EXPECT_EQ(m.display().current, 0);
         EXPECT_FALSE(m.display().fanOn);
     }},
    {"PowerOffClearsEverything", Basic,
     [](SimModel &m) {
         m.controls().keypadPotentiometer = 5;
         PowerOn(m);
         m.runKey();
         Ticks(m, 10);
         m.ledTick();
         EXPECT_TRUE(m.display().runLed);
         m.setMainPower(false);
         Ticks(m, 1);
         m.ledTick();
         EXPECT_FALSE(m.state().running());
         EXPECT_EQ(m.state().output, 0);
         EXPECT_EQ(m.display().frequency, 0);
         EXPECT_EQ(m.display().current, 0);
         EXPECT_EQ(m.display().voltage, 0);
         EXPECT_EQ(m.display().rpm, 0);
         EXPECT_FALSE(m.display().runLed);
         EXPECT_FALSE(m.display().stopLed);
         EXPECT_FALSE(m.display().fwdLed);
         EXPECT_FALSE(m.display().keypadPowered);
         // Main power off must clear every reading and lamp and show the display cover, not just
         // stop the motor.
         EXPECT_TRUE(m.display().displayCover);
         EXPECT_FALSE(m.display().referenceEditVisible);
         EXPECT_FALSE(m.display().fanOn);
         // Power back on: nothing runs until RUN.
         PowerOn(m);
         EXPECT_FALSE(m.state().running());
         EXPECT_FALSE(m.display().displayCover);
     }},
    {"ReverseRunsRampWithTheirOwnTimes", {{{'B', 2}, 60}, {{'B', 8}, 0}, {{'A', 14}, 10}, {{'A', 15}, 1}},
     [](SimModel &m) {
         // 00-14 = 10 s and 00-15 = 1 s: 0.12 Hz up and 1.2 Hz down per tick, in both directions.
         m.controls().keypadPotentiometer = 5;
         PowerOn(m);
         m.fwdRevKey();
         m.runKey();
         Ticks(m, 1);
         EXPECT_DOUBLE_EQ(m.state().output, -0.12);
         // The steps in these cases match 01-02 divided by 50 times the ramp time: 60 / (50 × 10)
         // = 0.12 and 60 / (50 × 1) = 1.2. Reaching -30 takes 250 steps, and one was taken before
         // this call, so 249 remain.
         EXPECT_EQ(TicksUntil(m, -30, 400), 249);
         m.stopKey();
         Ticks(m, 1);
         // The first tick after STOP moves -30 by 1.2 to -28.8. The remaining 28.8 / 1.2 = 24
         // ticks reach 0.
         EXPECT_NEAR(m.state().output, -28.8, 1e-9);
         EXPECT_EQ(TicksUntil(m, 0), 24);
     }},
    {"RampStepsFromTimes", {{{'B', 2}, 50}, {{'A', 14}, 10}, {{'A', 15}, 0}},
     [](SimModel &m) {
         PowerOn(m);
         // 50 / (50 × 10) = 0.1. A deceleration time of 0 gives a step of 100, more than the whole
         // range in one tick.
         EXPECT_DOUBLE_EQ(m.state().accelerationStep, 0.1);
         EXPECT_DOUBLE_EQ(m.state().decelerationStep, 100);
     }},
};

class SimModelCase : public ::testing::TestWithParam<SimCase> {};

TEST_P(SimModelCase, Runs)
{
    // Every case starts from a new model, so no state carries over from one script to the next.
    SimModel model(SourceOf(GetParam().parameters));
    GetParam().script(model);
}

// Test names are taken from the case names, so each name must be unique and usable as a gtest
// name.
INSTANTIATE_TEST_SUITE_P(Ticks, SimModelCase, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<SimCase> &info) { return std::string(info.param.name); });

} // namespace

TEST(SimModel, StateSurvivesAndResets)
{
    SimModel model(SourceOf(Basic));
    model.controls().keypadPotentiometer = 5;
    PowerOn(model);
    model.runKey();
    Ticks(model, 10);
    const double output = model.state().output;
    EXPECT_GT(output, 0);
    // Closing and reopening the window keeps the model: nothing ticks meanwhile.
    Ticks(model, 0);
    EXPECT_EQ(model.state().output, output);
    // reset() stops the motor, clears the output and restores the default pole count of 4.
    model.reset();
    EXPECT_EQ(model.state().output, 0);
    EXPECT_FALSE(model.state().running());
    EXPECT_EQ(model.state().poleCount, 4);
}
