/*
 * Holds the drive's compiled parameter table and the option texts of its drop-down parameters, and
 * turns the table into registered entries. BuildParameterTable walks Parameters in order and
 * converts each row's numbers to Currency with Fx. Where a row asks for it, the function swaps in
 * per-model limits from ModelValues or a software-dependent default, registers the entry, then
 * marks the drive quantities the entry stands for. It reads DriveModelCode and FlashIndex, so both
 * must hold the target drive's values before a build. OptionListItems serves the drop-down texts
 * from a table built on first use. The model helpers at the end search DriveModelList by code or
 * by name.
 */
#include "Default.h"
#include "ZorShared.h"

#include "DriveSize.h"

#include <algorithm>

namespace {

// Converts a table number to Currency at four decimal places, rounding half away from zero.
// Fx(0.01): 0.01*10000 + 0.5 = 100.5, truncated to raw 100. Fx(-0.25): -2500 - 0.5 = -2500.5,
// truncated toward zero to raw -2500. Fx(650) is raw 6500000.
constexpr Currency Fx(double v)
{
    // Adding ±0.5 before the truncating cast matters when a binary fraction such as 1.7 times
    // 10000 lands a hair under the whole count. That case still gives 17000 instead of 16999.
    return Currency::fromRaw(int64_t(v * 10000.0 + (v >= 0 ? 0.5 : -0.5)));
}

// --- Values that depend on the drive model ---------------------------------------------

enum ModelValue : uint8_t {
    // Selects which model limit ModelLimits returns. Special::Model rows store these values in
    // their double alt field, and BuildParameterTable turns them back into this enum through int.
    // The enumerators must therefore keep the small whole values they have by position:
    // mvVfMaximumVoltage is 0, mvRatedPower is 4.
    mvVfMaximumVoltage,
    // The two currents and the power take their default from the model row and their range from
    // fixed numbers in ModelLimits.
    mvNoLoadCurrent,
    mvRatedCurrent,
    mvRatedVoltage,
    mvRatedPower,
    mvLowVoltageLevel,
    mvOverVoltageLevel,
    mvRegenerationVoltageLevel,
    // The two resistance gains do not depend on the model. ModelLimits returns the same fixed
    // triple for every model.
    mvStatorResistanceGain,
    mvRotorResistanceGain,
};

// A default with its allowed range, in that order. The brace lists below rely on it: {220, 0.1,
// 255} means default 220, minimum 0.1, maximum 255.
struct Limits {
    double dflt, minimum, maximum;
};

// The limits that depend only on the voltage class. Each model row points at one instance, so all
// models of a class share these five triples.
struct VoltageClassValues {
    Limits vfMaximumVoltage, ratedVoltage, lowVoltageLevel, overVoltageLevel,
        regenerationVoltageLevel;
};
//                                       01-01            02-04           07-13            08-04            11-14
const VoltageClassValues Class200V = {{220, 0.1, 255}, {220, 50, 240}, {190, 150, 210}, {380, 350, 390}, {380, 300, 400}};
// Each number here is twice its Class200V counterpart; for example, rated voltage is {440, 100,
// 480} against {220, 50, 240}.
const VoltageClassValues Class400V = {{440, 0.2, 510}, {440, 100, 480}, {380, 300, 420}, {760, 700, 780}, {760, 600, 800}};

// Per model, in the order of the drive-model list: 02-00 no-load current (A), 02-01 rated
// current (A), 02-05 rated power (kW).
struct ModelRow {
    // The row used for a build is chosen by its position in ModelValues, which comes from the
    // index DriveModelIndexFromCode returns.
    int code;
    // In amperes and kilowatts. ModelLimits uses them as the defaults of the no-load current,
    // rated current and rated power entries, each with a fixed range.
    double noLoadCurrent, ratedCurrent, ratedPower;
    // Every listed row sets this to &Class200V or &Class400V. ModelLimits reads through it for
    // each of the five voltage values.
    const VoltageClassValues *voltage;
};
// Row n-1 belongs to drive-model list index n. BuildParameterTable uses ModelValues[m - 1] for the
// index m found for DriveModelCode, and row 0 when m lies outside 1..MaxDriveModelCount. Eighteen
// rows are listed: the first nine use Class200V and the last nine Class400V.
const ModelRow ModelValues[MaxDriveModelCount] = {
    {1205, 1.0, 1.7, 0.4, &Class200V},  {201, 1.7, 3.4, 0.8, &Class200V},
    {202, 3.1, 6.1, 1.5, &Class200V},   {203, 4.4, 8.7, 2.2, &Class200V},
    {205, 6.8, 13.5, 3.7, &Class200V},  {208, 10, 20.1, 5.5, &Class200V},
    {210, 13, 25.1, 7.5, &Class200V},   {215, 18.5, 36.7, 11, &Class200V},
    {220, 25, 50.3, 15, &Class200V},    {401, 0.8, 1.7, 0.8, &Class400V},
    {402, 1.5, 3.1, 1.5, &Class400V},   {403, 2.2, 4.1, 2.2, &Class400V},
    {405, 3.4, 7.0, 3.7, &Class400V},   {408, 5, 10.1, 5.5, &Class400V},
    {410, 6.3, 12.6, 7.5, &Class400V},  {415, 9.2, 18.6, 11, &Class400V},
    {420, 12.5, 24.8, 15, &Class400V},  {425, 12.5, 31.1, 20, &Class400V},
};

// Gives the default and range of one model-dependent value. Example, the row of code 203:
// mvRatedCurrent gives {8.7, 0.2, 100}, mvRatedPower gives {2.2, 0.1, 37}, and mvLowVoltageLevel
// gives Class200V's {190, 150, 210}.
Limits ModelLimits(const ModelRow &model, ModelValue value)
{
    // Each case returns at once, and there is no fall-through between the cases.
    switch (value) {
    // Each voltage case hands back the class's triple unchanged, including its own minimum and
    // maximum.
    case mvVfMaximumVoltage: return model.voltage->vfMaximumVoltage;
    // The no-load current range is 0..600, wider than the rated current's 0.2..100.
    case mvNoLoadCurrent: return {model.noLoadCurrent, 0, 600};
    // A model's rated-current default has to stay inside 0.2..100 to be a valid default. The
    // listed values run from 1.7 to 50.3.
    case mvRatedCurrent: return {model.ratedCurrent, 0.2, 100};
    case mvRatedVoltage: return model.voltage->ratedVoltage;
    // The listed model powers run from 0.4 to 20, inside the fixed 0.1..37 range.
    case mvRatedPower: return {model.ratedPower, 0.1, 37};
    case mvLowVoltageLevel: return model.voltage->lowVoltageLevel;
    case mvOverVoltageLevel: return model.voltage->overVoltageLevel;
    case mvRegenerationVoltageLevel: return model.voltage->regenerationVoltageLevel;
    case mvStatorResistanceGain: return {380, 0, 65535};
    case mvRotorResistanceGain: return {300, 0, 65535};
    }
    // Reached only for a value outside the enumerators, such as a stray alt in a Special::Model
    // row. The result is all zero, so default, minimum and maximum all become 0.
    return {};
}

// --- The parameter table ---------------------------------------------------------------

enum class Special : uint8_t {
    // With None the row's columns are used exactly as written.
    None,
    Model,          // default and range from the per-model table (alt = ModelValue)
    Sw2Default,     // alt is the default from software index 2 on
    FromSoftware2,  // exists from software index 2 on
};

// One parameter: a list identifier other than pliNone makes it a drop-down parameter.
// Registers are group * 256 + number. Marks: the drive quantities the entry stands for.
struct ParameterRow {
    // The group letter runs from 'A' to 'P'. The register is (group - 'A') * 256 + number, so 'A'
    // covers 0..255 and 'P' covers 3840..4095.
    char group;
    // Numbers within a group may skip: C jumps from 7 to 15, M has no 10 and N has no 2. Only the
    // numbers listed are registered.
    uint8_t number;
    // Copied unchanged into the entry's Flags. The rows use 0, pfRunning, pfKvaTotal or
    // pfMonitorOnly, never two at once.
    uint8_t flags;
    // pliNone makes the entry's EditType 0, and any other list makes it 1. OptionListItems
    // supplies the texts for a list.
    TPrmListId list;
    // The column order is divisor, maximum, minimum, default, which differs from Limits' default,
    // minimum, maximum. All four go through Fx. Special::Model rows write 0 for the last three
    // because BuildParameterTable replaces them.
    double divisor, maximum, minimum, dflt;
    // Unit and title are UTF-8 literals, copied into UnitText and Title by QString::fromUtf8.
    const char *unit;
    const char *title;
    // With these member defaults a row may stop after the title; it then gets Special::None, alt 0
    // and a value-initialised marks array.
    Special special = Special::None;
    // Its meaning depends on special: a ModelValue for Model, or the default used from software
    // index 2 on for Sw2Default (1, 8 or 0.2 in the rows). None and FromSoftware2 rows leave it 0.
    double alt = 0;
    // Up to three dependency indexes. Only the V/F Maximum Voltage row in group B fills all three.
    // Each one that is not deiNone is marked after the row is registered.
    std::array<TDependencyIndex, 3> marks{};
};

// Registered in array order, one entry per row. Worked row: {'A', 12, 0, pliNone, 100, 650, 0.01,
// 650, ...} gives address 12, EditType 0, maximum and default Fx(650) = raw 6500000, minimum
// Fx(0.01) = raw 100 and divisor raw 1000000. Row {'C', 1, ...} gets address 2 * 256 + 1 = 513.
const ParameterRow Parameters[] = {
    // grp  no  flags        option list                          divisor  maximum minimum default unit  title
    // A
    {'A',  0, 0,            pliBasicCtrlMode,                         1,       1,     0,     0, "",     "Control Mode Selection", Special::None, 0, {deiControlMode}},
    {'A',  2, 0,            pliRunCmdSelection,                       1,       3,     0,     0, "",     "Main Run Command Command Source Selection", Special::None, 0, {deiRunSource}},
    {'A',  3, 0,            pliAltRunCmdSelection,                    1,       4,     0,     2, "",     "Alternative RUN Command Selection"},
    {'A',  4, 0,            pliOprTerminals,                          1,       2,     0,     0, "",     "Operation Modes for External Terminals"},
    {'A',  5, 0,            pliFreqSourceSelection,                   1,       7,     0,     0, "",     "Main Frequency Command Source Selection", Special::None, 0, {deiFrequencySource}},
    {'A',  6, 0,            pliAltFreqComSS,                          1,       7,     0,     0, "",     "Alternative Frequency Command Source Selection"},
    {'A',  7, 0,            pliMainAltFreqComModes,                   1,       1,     0,     0, "",     "Main and Alternative Frequency Command Modes"},
    {'A',  8, 0,            pliNone,                                100,     650,     0,    60, "Hz",   "Communication Freq. Command"},
    {'A',  9, 0,            pliInvalidValidSelection,                 1,       1,     0,     0, "",     "Frequency command memory mode"},
    {'A', 10, 0,            pliInitFreqSelection,                     1,       2,     0,     0, "",     "Initial Frequency Selection (Keypad Mode)"},
    {'A', 11, 0,            pliNone,                                100,     650,     0,    60, "Hz",   "Intial Frequency Setpoint"},
    {'A', 12, 0,            pliNone,                                100,     650,  0.01,   650, "Hz",   "Upper Frequency Limit", Special::None, 0, {deiFrequencyUpperLimit}},
    {'A', 13, 0,            pliNone,                                100,  649.99,     0,     0, "Hz",   "Lower Frequency Limit", Special::None, 0, {deiFrequencyLowerLimit}},
    {'A', 14, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Acceleration Time 1", Special::None, 0, {deiAccelerationTime1}},
    {'A', 15, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Deceleration Time 1", Special::None, 0, {deiDecelerationTime1}},
    {'A', 16, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Acceleration Time 2"},
    {'A', 17, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Deceleration Time 2"},
    {'A', 18, pfRunning,    pliNone,                                100,      25,     0,     6, "Hz",   "Jog Frequency", Special::None, 0, {deiJogFrequency}},
    {'A', 19, pfRunning,    pliNone,                                 10,    25.5,   0.1,   0.5, "sec.", "Jog Acceleration Time"},
    {'A', 20, pfRunning,    pliNone,                                 10,    25.5,   0.1,   0.5, "sec.", "Jog Deceleration Time"},
    // B
    {'B',  0, 0,            pliVfSelection,                           1,      18,     0,     9, "",     "V/F curve selection", Special::None, 0, {deiVfSelection}},
    {'B',  1, pfKvaTotal,   pliNone,                                 10,       0,     0,     0, "V",    "V/F Maximum Voltage", Special::Model, mvVfMaximumVoltage, {deiMaximumVoltage, deiMotorRatedVoltage, deiMotorBaseVoltage}},
    {'B',  2, 0,            pliNone,                                100,     650,   4.8,    60, "Hz",   "Maximum output Frequency", Special::None, 0, {deiMaximumFrequency}},
    {'B',  3, 0,            pliNone,                                 10,     100,     0,   100, "%",    "Maximum Frquency Voltage Ratio"},
    {'B',  4, 0,            pliNone,                                100,     650,     0,     3, "Hz",   "Middle output Frequency 2", Special::None, 0, {deiMiddleFrequency2}},
    {'B',  5, 0,            pliNone,                                 10,     100,     0,    10, "%",    "Middle Freqency Voltage Ratio 2", Special::None, 0, {deiMiddleVoltage2}},
    {'B',  6, 0,            pliNone,                                100,     650,     0,     3, "Hz",   "Middle output Frequency 1", Special::None, 0, {deiMiddleFrequency1}},
    {'B',  7, 0,            pliNone,                                 10,     100,     0,    10, "%",    "Middle Freqency Voltage Ratio 1", Special::None, 0, {deiMiddleVoltage1}},
    {'B',  8, 0,            pliNone,                                100,     650,     0,   1.5, "Hz",   "Minimum output Frequency", Special::None, 0, {deiMinimumFrequency}},
    {'B',  9, 0,            pliNone,                                 10,     100,     0,     8, "%",    "Minimum Freqency Voltage Ratio 1", Special::None, 0, {deiMinimumVoltage}},
    {'B', 10, pfRunning,    pliNone,                                 10,      10,     0,     0, "%",    "Volts/Hz Curve Modification"},
    {'B', 11, 0,            pliNone,                                100,      10,     0,     0, "Hz",   "V/F Start Frequency", Special::None, 0, {deiMotorRatedFrequency}},
    {'B', 12, pfRunning,    pliNone,                                100,       1,     0,     0, "",     "Slip Compensation Gain"},
    {'B', 13, 0,            pliVFModeSelect,                          1,       1,     0,     0, "",     "V/F Mode Select"},
    // C
    {'C',  0, pfKvaTotal,   pliNone,                                 10,       0,     0,     0, "A",    "Motor No Load Current", Special::Model, mvNoLoadCurrent},
    {'C',  1, pfKvaTotal,   pliNone,                                 10,       0,     0,     0, "A",    "Motor Rated Current (OL1)", Special::Model, mvRatedCurrent, {deiMotorFla}},
    {'C',  2, 0,            pliNone,                                100,      20,     0,     0, "Hz",   "Motor Rated Slip Compensation"},
    {'C',  3, 0,            pliNone,                                  1,   60000,     0,  1750, "rpm",  "Motor Rated rotation speed"},
    {'C',  4, pfKvaTotal,   pliNone,                                 10,       0,     0,     0, "V",    "Motor Rated Voltage of Motor 1", Special::Model, mvRatedVoltage},
    {'C',  5, pfKvaTotal,   pliNone,                                100,       0,     0,     0, "kW",   "Motor Rated Power", Special::Model, mvRatedPower},
    {'C',  6, 0,            pliNone,                                100,     650,     0,    60, "Hz",   "Motor Rated Frequency"},
    {'C',  7, 0,            pliPolesofMotor,                          1,      16,     2,     4, "",     "Motor Pole Number"},
    {'C', 15, pfKvaTotal,   pliNone,                                  1,       0,     0,     0, "",     "Stator Resistance Gain", Special::Model, mvStatorResistanceGain},
    {'C', 16, pfKvaTotal,   pliNone,                                  1,       0,     0,     0, "",     "Rotor Resistance Gain", Special::Model, mvRotorResistanceGain},
    // D
    {'D',  0, 0,            pliMultiFuncTermSetting,                  1,      28,     0,     0, "",     "Multi-function Input Terminal S1", Special::None, 0, {deiS1TerminalSelection}},
    {'D',  1, 0,            pliMultiFuncTermSetting,                  1,      28,     0,     1, "",     "Multi-function Input Terminal S2", Special::None, 0, {deiS2TerminalSelection}},
    {'D',  2, 0,            pliMultiFuncTermSettingS3,                1,      28,     0,     2, "",     "Multi-function Input Terminal S3", Special::None, 0, {deiS3TerminalSelection}},
    {'D',  3, 0,            pliMultiFuncTermSetting,                  1,      28,     0,     3, "",     "Multi-function Input Terminal S4", Special::None, 0, {deiS4TerminalSelection}},
    {'D',  4, 0,            pliMultiFuncTermSetting,                  1,      28,     0,    17, "",     "Multi-function Input Terminal S5", Special::None, 0, {deiS5TerminalSelection}},
    {'D',  5, 0,            pliMultiFuncTermSetting,                  1,      28,     0,     6, "",     "Multi-function Input Terminal S6", Special::None, 0, {deiS6TerminalSelection}},
    {'D',  6, pfRunning,    pliNone,                                100,       5,     0,     0, "Hz",   "Up/Down Frequency Step"},
    {'D',  7, 0,            pliUpDownStatus,                          1,       2,     0,     0, "",     "Up/Down Frequency Preset at Stop"},
    {'D',  8, 0,            pliNone,                                  1,     200,     1,    10, "x 2ms", "S1~S6 Scan Confirmation"},
    {'D',  9, 0,            pliMultiFuncTermType,                     1,      31,     0,     0, "",     "Multi-function terminal S1-S5 Type Select"},
    {'D', 10, 0,            pliMultiFuncTermType2,                    1,       1,     0,     0, "",     "Multi-function terminal S5-S6 Type Select"},
    {'D', 11, 0,            pliRelayOutput,                           1,      20,     0,     1, "",     "Output Relay RY1"},
    {'D', 12, 0,            pliRelayOutput,                           1,      20,     0,     0, "",     "Output Relay RY2"},
    {'D', 13, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Reached Level"},
    {'D', 14, pfRunning,    pliNone,                                100,      30,     0,     2, "Hz",   "Frequency Reached Detection Range"},
    {'D', 15, 0,            pliNone,                                 10,     100,   0.1,   0.1, "A",    "Preset Output Current Reached"},
    {'D', 16, 0,            pliNone,                                 10,      10,   0.1,   0.1, "sec.", "Preset Output Current Delay Time"},
    {'D', 17, 0,            pliNone,                                100,      20,     0,     0, "Hz",   "Brake Release Level"},
    {'D', 18, 0,            pliNone,                                100,      20,     0,     0, "Hz",   "Brake Engage Level"},
    {'D', 19, 0,            pliRelayType,                             1,       1,     0,     0, "",     "Relay Output function type"},
    {'D', 20, 0,            pliNone,                                  1,      63,     0,     0, "",     "Internal/External MFI terminal selection"},
    {'D', 21, 0,            pliNone,                                  1,      63,     0,     0, "",     "Action to set the Internal/External MFI terminals"},
    {'D', 22, 0,            pliNone,                                  1,    9999,     0,     0, "",     "Pre-set Count 1"},
    {'D', 23, 0,            pliNone,                                  1,    9999,     0,     0, "",     "Pre-set Count 2"},
    {'D', 24, 0,            pliUnderCurrentMode,                      1,       1,     0,     0, "",     "Output Under Current Detection"},
    {'D', 25, 0,            pliNone,                                 10,     100,     0,     0, "A",    "Output Under Current Detection Level"},
    {'D', 26, 0,            pliNone,                                 10,     600,     0,     0, "sec.", "Output Under Current Detection Level Delay Time"},
    {'D', 27, 0,            pliNone,                                100,     0.2,  0.01,   0.1, "kHz",  "Pulse Frequency", Special::FromSoftware2, 0},
    {'D', 28, 0,            pliNone,                                100,    9.99,  0.01,     1, "",     "Pulse Frequency Gain", Special::FromSoftware2, 0},
    // E
    {'E',  0, 0,            pliAIInputSignalType,                     1,       3,     0,     0, "",     "Analog Input Signal Type Select", Special::Sw2Default, 1},
    {'E',  1, 0,            pliNone,                                  1,    1000,     1,   100, "x 2ms", "AI1 Signal Verification Scan Rate"},
    {'E',  2, pfRunning,    pliNone,                                 10,    1000,     0,   100, "%",    "AI1 Gain"},
    {'E',  3, pfRunning,    pliNone,                                 10,     100,     0,     0, "%",    "AI1 Bias"},
    {'E',  4, 0,            pliAIBiasSlopeSetting,                    1,       1,     0,     0, "",     "AI1 Bias Selection"},
    {'E',  5, 0,            pliAIBiasSlopeSetting,                    1,       1,     0,     0, "",     "AI1 Slope"},
    {'E',  6, 0,            pliNone,                                  1,    1000,     1,   100, "x 2ms", "AI2 Signal Verification Scan Rate"},
    {'E',  7, pfRunning,    pliNone,                                 10,    1000,     0,   100, "%",    "AI2 Gain"},
    {'E',  8, pfRunning,    pliNone,                                 10,     100,     0,     0, "%",    "AI2 Bias"},
    {'E',  9, 0,            pliAIBiasSlopeSetting,                    1,       1,     0,     0, "",     "AI2 Bias Selection"},
    {'E', 10, 0,            pliAIBiasSlopeSetting,                    1,       1,     0,     0, "",     "AI2 Slope"},
    {'E', 11, 0,            pliAO1FunctionSetting,                    1,       4,     0,     0, "",     "Analog Output (AO) Mode"},
    {'E', 12, pfRunning,    pliNone,                                 10,    1000,     0,   100, "%",    "Analog Output (AO) Gain"},
    {'E', 13, pfRunning,    pliNone,                                 10,     100,     0,     0, "%",    "Analog Output (AO) Bias"},
    {'E', 14, 0,            pliAIBiasSlopeSetting,                    1,       1,     0,     0, "",     "AO Bias Selection"},
    {'E', 15, 0,            pliAIBiasSlopeSetting,                    1,       1,     0,     0, "",     "AO Slope"},
    {'E', 16, 0,            pliFGainSetting,                          1,       1,     0,     0, "",     "F-Gain Function"},
    // F
    {'F',  0, 0,            pliAccDecSelMS,                           1,       1,     0,     0, "",     "Preset Speed Control Mode Selection"},
    {'F',  1, pfRunning,    pliNone,                                100,     650,     0,     5, "Hz",   "Preset Speed 0 (Keypad Freq) 0", Special::None, 0, {deiFrequencyCommand0}},
    {'F',  2, pfRunning,    pliNone,                                100,     650,     0,     5, "Hz",   "Preset Speed 1", Special::None, 0, {deiFrequencyCommand1}},
    {'F',  3, pfRunning,    pliNone,                                100,     650,     0,    10, "Hz",   "Preset Speed 2", Special::None, 0, {deiFrequencyCommand2}},
    {'F',  4, pfRunning,    pliNone,                                100,     650,     0,    20, "Hz",   "Preset Speed 3", Special::None, 0, {deiFrequencyCommand3}},
    {'F',  5, pfRunning,    pliNone,                                100,     650,     0,    30, "Hz",   "Preset Speed 4", Special::None, 0, {deiFrequencyCommand4}},
    {'F',  6, pfRunning,    pliNone,                                100,     650,     0,    40, "Hz",   "Preset Speed 5", Special::None, 0, {deiFrequencyCommand5}},
    {'F',  7, pfRunning,    pliNone,                                100,     650,     0,    50, "Hz",   "Preset Speed 6", Special::None, 0, {deiFrequencyCommand6}},
    {'F',  8, pfRunning,    pliNone,                                100,     650,     0,    50, "Hz",   "Preset Speed 7", Special::None, 0, {deiFrequencyCommand7}},
    {'F',  9, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Preset Speed 8", Special::None, 0, {deiFrequencyCommand8}},
    {'F', 10, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Preset Speed 9", Special::None, 0, {deiFrequencyCommand9}},
    {'F', 11, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Preset Speed 10", Special::None, 0, {deiFrequencyCommand10}},
    {'F', 12, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Preset Speed 11", Special::None, 0, {deiFrequencyCommand11}},
    {'F', 13, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Preset Speed 12", Special::None, 0, {deiFrequencyCommand12}},
    {'F', 14, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Preset Speed 13", Special::None, 0, {deiFrequencyCommand13}},
    {'F', 15, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Preset Speed 14", Special::None, 0, {deiFrequencyCommand14}},
    {'F', 16, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Preset Speed 15", Special::None, 0, {deiFrequencyCommand15}},
    {'F', 17, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 0 - Acceleration Time"},
    {'F', 18, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 0 - Deceleration Time"},
    {'F', 19, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 1 - Acceleration Time"},
    {'F', 20, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 1 - Deceleration Time"},
    {'F', 21, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 2 - Acceleration Time"},
    {'F', 22, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 2 - Deceleration Time"},
    {'F', 23, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 3 - Acceleration Time"},
    {'F', 24, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 3 - Deceleration Time"},
    {'F', 25, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 4 - Acceleration Time"},
    {'F', 26, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 4 - Deceleration Time"},
    {'F', 27, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 5 - Acceleration Time"},
    {'F', 28, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 5 - Deceleration Time"},
    {'F', 29, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 6 - Acceleration Time"},
    {'F', 30, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 6 - Deceleration Time"},
    {'F', 31, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 7 - Acceleration Time"},
    {'F', 32, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 7 - Deceleration Time"},
    {'F', 33, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 8 - Acceleration Time"},
    {'F', 34, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 8 - Deceleration Time"},
    {'F', 35, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 9 - Acceleration Time"},
    {'F', 36, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 9 - Deceleration Time9"},
    {'F', 37, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 10 - Acceleration Time"},
    {'F', 38, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 10 - Deceleration Time"},
    {'F', 39, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 11 - Acceleration Time"},
    {'F', 40, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 11 - Deceleration Time1"},
    {'F', 41, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 12 - Acceleration Time"},
    {'F', 42, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 12 - Deceleration Time"},
    {'F', 43, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 13 - Acceleration Time"},
    {'F', 44, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 13 - Deceleration Time"},
    {'F', 45, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 14 - Acceleration Time"},
    {'F', 46, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 14 - Deceleration Time"},
    {'F', 47, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 15 - Acceleration Time"},
    {'F', 48, pfRunning,    pliNone,                                 10,    3600,   0.1,    10, "sec.", "Preset Speed 15 - Deceleration Time"},
    // G
    {'G',  0, 0,            pliAutoOpModeSel,                         1,       6,     0,     0, "",     "Auto Run Mode Selection (Sequencer)"},
    {'G',  1, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Setting of Operation-Stage 1"},
    {'G',  2, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Setting of Operation-Stage 2"},
    {'G',  3, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Setting of Operation-Stage 3"},
    {'G',  4, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Setting of Operation-Stage 4"},
    {'G',  5, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Setting of Operation-Stage 5"},
    {'G',  6, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Setting of Operation-Stage 6"},
    {'G',  7, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Setting of Operation-Stage 7"},
    {'G',  8, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Setting of Operation-Stage 8"},
    {'G',  9, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Setting of Operation-Stage 9"},
    {'G', 10, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Setting of Operation-Stage 10"},
    {'G', 11, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Setting of Operation-Stage 11"},
    {'G', 12, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Setting of Operation-Stage 12"},
    {'G', 13, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Setting of Operation-Stage 13"},
    {'G', 14, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Setting of Operation-Stage 14"},
    {'G', 15, pfRunning,    pliNone,                                100,     650,     0,     0, "Hz",   "Frequency Setting of Operation-Stage 15"},
    {'G', 16, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 0"},
    {'G', 17, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 1"},
    {'G', 18, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 2"},
    {'G', 19, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 3"},
    {'G', 20, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 4"},
    {'G', 21, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 5"},
    {'G', 22, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 6"},
    {'G', 23, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 7"},
    {'G', 24, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 8"},
    {'G', 25, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 9"},
    {'G', 26, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 10"},
    {'G', 27, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 11"},
    {'G', 28, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 12"},
    {'G', 29, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 13"},
    {'G', 30, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 14"},
    {'G', 31, 0,            pliNone,                                 10,    6000,     0,     0, "sec.", "Time Setting of Operation-Stage 15"},
    {'G', 32, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 0"},
    {'G', 33, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 1"},
    {'G', 34, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 2"},
    {'G', 35, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 3"},
    {'G', 36, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 4"},
    {'G', 37, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 5"},
    {'G', 38, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 6"},
    {'G', 39, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 7"},
    {'G', 40, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 8"},
    {'G', 41, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 9"},
    {'G', 42, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 10"},
    {'G', 43, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 11"},
    {'G', 44, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 12"},
    {'G', 45, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 13"},
    {'G', 46, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 14"},
    {'G', 47, 0,            pliDirOpStage,                            1,       2,     0,     0, "",     "Auto Run Mode Running Direction 15"},
    // H
    {'H',  0, 0,            pliInvalidValidSelection,                 1,       1,     0,     0, "",     "Momentary Power Loss and Restart"},
    {'H',  1, 0,            pliNone,                                 10,     800,     0,     0, "sec.", "Auto Restart Delay Time"},
    {'H',  2, 0,            pliNone,                                  1,      10,     0,     0, "",     "Number of Auto Restart Attempts"},
    {'H',  3, 0,            pliResetMode,                             1,       1,     0,     0, "",     "Reset Mode Setting"},
    {'H',  4, 0,            pliDirectRun,                             1,       1,     0,     1, "",     "Direct Running on Power Up"},
    {'H',  5, 0,            pliNone,                                 10,     300,     1,     1, "sec.", "Delay-ON Timer"},
    {'H',  6, 0,            pliNone,                                100,      10,   0.1,   0.5, "Hz",   "DC Injection Brake Start Frequency"},
    {'H',  7, 0,            pliNone,                                 10,     150,     0,    50, "%",    "DC Injection Brake Level (Current Mode)"},
    {'H',  8, 0,            pliNone,                                 10,    25.5,     0,   0.5, "sec.", "DC Injection Brake Time"},
    {'H',  9, 0,            pliSTPMD,                                 1,       3,     0,     0, "",     "Stopping Method"},
    {'H', 10, 0,            pliStartMethod,                           1,       1,     0,     0, "",     "Starting Methods"},
    {'H', 11, 0,            pliStartMethodAfterFault,                 1,       1,     0,     0, "",     "Starting method for auto restart after fault"},
    {'H', 12, 0,            pliNone,                                 10,       2,     0,   0.5, "sec.", "Power Loss Ride Through Time"},
    {'H', 13, pfKvaTotal,   pliNone,                                  1,       0,     0,     0, "V",    "Main Circuit Low Voltage Detection Level", Special::Model, mvLowVoltageLevel},
    {'H', 14, 0,            pliNone,                                 10,      25,     0,     0, "sec.", "Kinetic Energy Back-up Deceleration Time"},
    {'H', 15, 0,            pliDCInjMode,                             1,       1,     0,     1, "",     "DC Injection Brake Mode", Special::FromSoftware2, 0},
    {'H', 16, 0,            pliNone,                                 10,      10,     0,     4, "%",    "DC Injection Brake Level (Voltage Mode)", Special::FromSoftware2, 0},
    // I
    {'I',  0, 0,            pliStallPrev,                             1,      15,     0,     0, "",     "Trip Prevention Selection", Special::Sw2Default, 8},
    {'I',  1, 0,            pliNone,                                  1,     200,    50,   150, "%",    "Trip Prevention Level during Acceleration"},
    {'I',  2, 0,            pliNone,                                  1,     200,    50,   150, "%",    "Trip Prevention Level during Deceleration"},
    {'I',  3, 0,            pliNone,                                  1,     200,    50,   150, "%",    "Trip Prevention Level during Run Mode"},
    {'I',  4, pfKvaTotal,   pliNone,                                  1,       0,     0,     0, "VDC",  "Over voltage Prevention Level in Run Mode", Special::Model, mvOverVoltageLevel},
    {'I',  5, 0,            pliInvalidValidSelection,                 1,       1,     0,     0, "",     "Electronic Motor OL Protection Operation Mode", Special::Sw2Default, 1},
    {'I',  6, 0,            pliStartUpModeOverloadProtectionOpOL1,    1,       1,     0,     0, "",     "Operation after OL Protection is Activated"},
    {'I',  7, 0,            pliOvHtProt,                              1,       3,     0,     1, "",     "Over heat Protection (cooling fan control)"},
    {'I',  8, 0,            pliAVRSelection,                          1,       5,     0,     0, "",     "Automatic Voltage Regulation (AVR)"},
    {'I',  9, 0,            pliInvalidValidSelection,                 1,       1,     0,     0, "",     "Selection of Input Phase Loss Protection"},
    {'I', 10, 0,            pliInvalidValidSelection,                 1,       1,     0,     0, "",     "Selection of Output Phase Loss Protection"},
    {'I', 11, 0,            pliMtrOLSelection,                        1,       1,     0,     0, "",     "Motor Type Selection"},
    {'I', 12, 0,            pliMtrOLCurveSelection,                   1,       1,     0,     0, "",     "Motor Overload Protection Curve"},
    {'I', 13, 0,            pliOverTorqueDetection,                   1,       2,     0,     0, "",     "Selection of over-torque detection"},
    {'I', 14, 0,            pliOverTorqueOperation,                   1,       1,     0,     0, "",     "Selection of over-torque operation"},
    {'I', 15, 0,            pliNone,                                  1,     300,    30,   160, "%",    "Over Torque Detection Level"},
    {'I', 16, 0,            pliNone,                                 10,      25,     0,   0.1, "sec.", "Over Torque Detection Time"},
    {'I', 17, 0,            pliInvalidValidSelection,                 1,       1,     0,     0, "",     "Fire Mode"},
    {'I', 18, 0,            pliInvalidValidSelection,                 1,       1,     0,     0, "",     "Ground Fault Selection"},
    // J
    {'J',  0, 0,            pliNone,                                  1,      31,     1,     1, "",     "Communication Station Address"},
    {'J',  1, 0,            pliComModSel,                             1,       1,     0,     0, "",     "RTU/ASCII Code Selection"},
    {'J',  2, pfMonitorOnly, pliBaudRate,                              1,       3,     0,     2, "",     "Baud Rate Setting"},
    {'J',  3, pfMonitorOnly, pliStopBit,                               1,       1,     0,     0, "",     "Stop Bit Selection"},
    {'J',  4, pfMonitorOnly, pliParity,                                1,       2,     0,     0, "",     "Parity Selection"},
    {'J',  5, 0,            pliDataFormat,                            1,       1,     0,     0, "",     "Data Format Selection"},
    {'J',  6, 0,            pliNone,                                 10,    25.5,     0,     0, "sec.", "Communication Time-out Detection Time"},
    {'J',  7, 0,            pliFaultStop,                             1,       3,     0,     0, "",     "Stop Selection for Fault"},
    {'J',  8, 0,            pliNone,                                  1,      20,     1,     3, "",     "Communication Fault Tolerance Count"},
    {'J',  9, 0,            pliNone,                                  1,      65,     5,     5, "ms",   "Wait Time of Inverter Transmission"},
    // K
    {'K',  0, 0,            pliPIDTargetValue,                        1,       4,     0,     1, "",     "PID Target Value Selection"},
    {'K',  1, 0,            pliPIDFeedbackValue,                      1,       3,     0,     2, "",     "PID Feedback Value Selection"},
    {'K',  2, pfRunning,    pliNone,                                 10,     100,     0,     0, "%",    "PID Target (Keypad Input)"},
    {'K',  3, 0,            pliPIDControlMode,                        1,       4,     0,     0, "",     "PID Mode Selection"},
    {'K',  4, pfRunning,    pliNone,                                100,      10,     0,     1, "",     "Feedback Gain Coefficient"},
    {'K',  5, pfRunning,    pliNone,                                100,      10,     0,     1, "",     "Proportional Gain"},
    {'K',  6, pfRunning,    pliNone,                                 10,     100,     0,    10, "sec.", "Integration Time"},
    {'K',  7, pfRunning,    pliNone,                                 10,      10,     0,     0, "sec.", "Derivative Time"},
    {'K',  8, pfRunning,    pliPidOffset,                             1,       1,     0,     0, "",     "PID Offset"},
    {'K',  9, pfRunning,    pliNone,                                  1,     109,     0,     0, "%",    "PID Offset Adjust"},
    {'K', 10, pfRunning,    pliNone,                                 10,     2.5,     0,     0, "sec.", "PID Output Lag Filter Time"},
    {'K', 11, 0,            pliPIDFeedbackLossDetection,              1,       2,     0,     0, "",     "PID Feedback Loss Detection Mode"},
    {'K', 12, 0,            pliNone,                                  1,     100,     0,     0, "%",    "PID Feedback Loss Level"},
    {'K', 13, 0,            pliNone,                                 10,      10,     0,     1, "sec.", "PID Feedback Loss Time"},
    {'K', 14, pfRunning,    pliNone,                                  1,     109,     0,   100, "%",    "PID integral limit"},
    {'K', 15, 0,            pliNone,                                  1,      30,     0,     0, "sec.", "Integral Value Resets to Zero"},
    {'K', 16, 0,            pliNone,                                  1,     100,     0,     0, "%",    "Allowable Integral value Error Margin"},
    {'K', 17, 0,            pliNone,                                100,     650,     0,     0, "Hz",   "PID Sleep Frequency Level"},
    {'K', 18, 0,            pliNone,                                 10,   255.5,     0,     0, "sec.", "PID Sleep Function Delay Time"},
    {'K', 19, 0,            pliNone,                                100,     650,     0,     0, "Hz",   "PID Wake up frequency Level"},
    {'K', 20, 0,            pliNone,                                 10,   255.5,     0,     0, "sec.", "PID Wake up function Delay Time"},
    {'K', 21, pfRunning,    pliNone,                                  1,    9999,     0,   999, "",     "Maximum PID Feedback Setting Level"},
    {'K', 22, pfRunning,    pliNone,                                  1,    9999,     0,     0, "",     "Minimum PID Feedback Setting Level"},
    // L
    {'L',  0, 0,            pliInvalidValidSelection,                 1,       1,     0,     0, "",     "Reverse Operation Control"},
    {'L',  1, pfKvaTotal,   pliPIDCarrierFreq,                        1,      16,     1,     5, "kHz",  "Carrier Frequency"},
    {'L',  2, 0,            pliFcSelection,                           1,       2,     0,     0, "",     "Carrier Mode Selection"},
    {'L',  3, 0,            pliInvalidValidSelection,                 1,       1,     0,     0, "",     "Carrier Frequency Reduction by Temperature Rise"},
    {'L',  4, 0,            pliNone,                                 10,       4,     0,     0, "sec.", "S-Curve Acceleration Time 1", Special::Sw2Default, 0.2},
    {'L',  5, 0,            pliNone,                                 10,       4,     0,     0, "sec.", "S-Curve Acceleration Time 2", Special::Sw2Default, 0.2},
    {'L',  6, 0,            pliNone,                                 10,       4,     0,     0, "sec.", "S-Curve Deceleration Time 3", Special::Sw2Default, 0.2},
    {'L',  7, 0,            pliNone,                                 10,       4,     0,     0, "sec.", "S-Curve Deceleration Time 4", Special::Sw2Default, 0.2},
    {'L',  8, 0,            pliNone,                                100,     650,     0,     0, "Hz",   "Skip frequency 1"},
    {'L',  9, 0,            pliNone,                                100,     650,     0,     0, "Hz",   "Skip frequency 2"},
    {'L', 10, 0,            pliNone,                                100,     650,     0,     0, "Hz",   "Skip frequency 3"},
    {'L', 11, 0,            pliNone,                                100,      30,     0,     0, "Hz",   "Skip frequency Range Bandwidth"},
    {'L', 12, pfRunning,    pliNone,                                  1,     100,     0,    80, "%",    "Manual energy saving gain"},
    {'L', 13, 0,            pliRegenPrevSelection,                    1,       2,     0,     0, "",     "Regeneration Prevention Function"},
    {'L', 14, pfKvaTotal,   pliNone,                                  1,       0,     0,     0, "V",    "Regeneration Prevention Voltage Level", Special::Model, mvRegenerationVoltageLevel},
    {'L', 15, 0,            pliNone,                                100,      15,     0,     3, "Hz",   "Regeneration Prevention Frequency Limit"},
    {'L', 16, pfRunning,    pliNone,                                  1,     200,     0,   100, "%",    "Regeneration Prevention Voltage Gain"},
    {'L', 17, pfRunning,    pliNone,                                  1,     200,     0,   100, "%",    "Regeneration Prevention Frequency Gain"},
    // M
    {'M',  0, pfMonitorOnly, pliNone,                                  1,   65535,     0,     0, "",     "Extended Display Mode"},
    {'M',  1, pfRunning,    pliFeedbackDisplayMode,                   1,       2,     0,     0, "",     "PID Feedback Display Mode"},
    {'M',  2, pfRunning,    pliEngineeringUnit,                       1,      20,     0,     0, "",     "PID Feedback Display Unit Setting"},
    {'M',  3, pfRunning,    pliNone,                                  1,   60000,     0,  1800, "",     "Line Speed Display (LED)"},
    {'M',  4, pfRunning,    pliCustomUnitsLineSpeedDisplayMode,       1,       4,     0,     0, "",     "Line Speed Display Mode (LED)"},
    {'M',  5, pfMonitorOnly, pliNone,                                  1,   65535,     0,     0, "",     "Status display of digital output terminal"},
    {'M',  6, pfMonitorOnly, pliComponentsDisplayMode,                 1,       7,     0,     0, "",     "Alarm Selections Components Life Expectancy"},
    {'M',  7, pfMonitorOnly, pliNone,                                  1,     100,     0,     0, "%",    "Detect Main Circuit Capacitors"},
    {'M',  8, pfMonitorOnly, pliNone,                                  1,     100,     0,     0, "%",    "Display of Inrush Current Suppression Circuit"},
    {'M',  9, pfMonitorOnly, pliNone,                                  1,     100,     0,     0, "%",    "Display of Control Circuit Capacitors"},
    {'M', 11, pfMonitorOnly, pliNone,                                 10,  6553.5,     0,     0, "A",    "Output current of current fault"},
    {'M', 12, pfMonitorOnly, pliNone,                                 10,  6553.5,     0,     0, "V",    "Output voltage of current fault"},
    {'M', 13, pfMonitorOnly, pliNone,                                100,  655.35,     0,     0, "Hz",   "Output frequency of current fault"},
    {'M', 14, pfMonitorOnly, pliNone,                                 10,  6553.5,     0,     0, "VDC",  "DC Voltage of current fault"},
    {'M', 15, pfMonitorOnly, pliNone,                                100,  655.35,     0,     0, "Hz",   "Frequency command of current fault"},
    // N
    {'N',  0, pfMonitorOnly, pliNone,                                  1,    4001,     0,  4001, "",     "Inverter Capacity Selection"},
    {'N',  1, pfMonitorOnly, pliNone,                                  1,       0,     0,     0, "",     "Software Version"},
    {'N',  3, pfMonitorOnly, pliNone,                                  1,      23,     0,     0, "hr",   "Accumulated Inverter Operation Time 1"},
    {'N',  4, pfMonitorOnly, pliNone,                                  1,   65535,     0,     0, "day",  "Accumulated Inverter Operation Time 2"},
    {'N',  5, 0,            pliCumulativeOperationTime,               1,       1,     0,     0, "",     "Accumulated Inverter Operation Time Mode"},
    {'N',  6, 0,            pliParametersLocked,                      1,       3,     0,     0, "",     "Parameter lock"},
    {'N',  7, 0,            pliNone,                                  1,    9999,     0,     0, "",     "Parameter password function"},
    {'N',  8, pfMonitorOnly, pliRestoreFactorySetting,                 1,    1160,     0,     0, "",     "Restore factory setting"},
    // O
    {'O',  0, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T1 set value"},
    {'O',  1, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T1 set value (Mode 7)"},
    {'O',  2, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T2 set value"},
    {'O',  3, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T2 set value (Mode 7)"},
    {'O',  4, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T3 set value"},
    {'O',  5, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T3 set value (Mode 7)"},
    {'O',  6, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T4 set value"},
    {'O',  7, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T4 set value (Mode 7)"},
    {'O',  8, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T5 set value"},
    {'O',  9, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T5 set value (Mode 7)"},
    {'O', 10, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T6 set value"},
    {'O', 11, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T6 set value (Mode 7)"},
    {'O', 12, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T7 set value"},
    {'O', 13, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T7 set value (Mode 7)"},
    {'O', 14, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T8 set value"},
    {'O', 15, 0,            pliNone,                                  1,    9999,     0,     0, "",     "T8 set value (Mode 7)"},
    {'O', 16, 0,            pliNone,                                  1,    9999,     0,     0, "",     "C1 set value"},
    {'O', 17, 0,            pliNone,                                  1,    9999,     0,     0, "",     "C2 set value"},
    {'O', 18, 0,            pliNone,                                  1,    9999,     0,     0, "",     "C3 set value"},
    {'O', 19, 0,            pliNone,                                  1,    9999,     0,     0, "",     "C4 set value"},
    {'O', 20, 0,            pliNone,                                  1,    9999,     0,     0, "",     "C5 set value"},
    {'O', 21, 0,            pliNone,                                  1,    9999,     0,     0, "",     "C6 set value"},
    {'O', 22, 0,            pliNone,                                  1,    9999,     0,     0, "",     "C7 set value"},
    {'O', 23, 0,            pliNone,                                  1,    9999,     0,     0, "",     "C8 set value"},
    {'O', 24, 0,            pliNone,                                  1,   65535,     0,     0, "",     "AS1 set value 1"},
    {'O', 25, 0,            pliNone,                                  1,   65535,     0,     0, "",     "AS1 set value 2"},
    {'O', 26, 0,            pliNone,                                  1,   65535,     0,     0, "",     "AS1 set value 3"},
    {'O', 27, 0,            pliNone,                                  1,   65535,     0,     0, "",     "AS2 set value 1"},
    {'O', 28, 0,            pliNone,                                  1,   65535,     0,     0, "",     "AS2 set value 2"},
    {'O', 29, 0,            pliNone,                                  1,   65535,     0,     0, "",     "AS2 set value 3"},
    {'O', 30, 0,            pliNone,                                  1,   65535,     0,     0, "",     "AS3 set value 1"},
    {'O', 31, 0,            pliNone,                                  1,   65535,     0,     0, "",     "AS3 set value 2"},
    {'O', 32, 0,            pliNone,                                  1,   65535,     0,     0, "",     "AS3 set value 3"},
    {'O', 33, 0,            pliNone,                                  1,   65535,     0,     0, "",     "AS4 set value 1"},
    {'O', 34, 0,            pliNone,                                  1,   65535,     0,     0, "",     "AS4 set value 2"},
    {'O', 35, 0,            pliNone,                                  1,   65535,     0,     0, "",     "AS4 set value 3"},
    {'O', 36, 0,            pliNone,                                  1,   65535,     0,     0, "",     "MD1 set value 1"},
    {'O', 37, 0,            pliNone,                                  1,   65535,     0,     0, "",     "MD1 set value 2"},
    {'O', 38, 0,            pliNone,                                  1,   65535,     0,     0, "",     "MD1 set value 3"},
    {'O', 39, 0,            pliNone,                                  1,   65535,     0,     0, "",     "MD2 set value 1"},
    {'O', 40, 0,            pliNone,                                  1,   65535,     0,     0, "",     "MD2 set value 2"},
    {'O', 41, 0,            pliNone,                                  1,   65535,     0,     0, "",     "MD2 set value 3"},
    {'O', 42, 0,            pliNone,                                  1,   65535,     0,     0, "",     "MD3 set value 1"},
    {'O', 43, 0,            pliNone,                                  1,   65535,     0,     0, "",     "MD3 set value 2"},
    {'O', 44, 0,            pliNone,                                  1,   65535,     0,     0, "",     "MD3 set value 3"},
    {'O', 45, 0,            pliNone,                                  1,   65535,     0,     0, "",     "MD4 set value 1"},
    {'O', 46, 0,            pliNone,                                  1,   65535,     0,     0, "",     "MD4 set value 2"},
    {'O', 47, 0,            pliNone,                                  1,   65535,     0,     0, "",     "MD4 set value 3"},
    // P
    {'P',  0, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T1 Current Value"},
    {'P',  1, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T1 Current Value (Mode 7)"},
    {'P',  2, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T2 Current Value"},
    {'P',  3, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T2 Current Value (Mode 7)"},
    {'P',  4, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T3 Current Value"},
    {'P',  5, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T3 Current Value (Mode 7)"},
    {'P',  6, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T4 Current Value"},
    {'P',  7, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T4 Current Value (Mode 7)"},
    {'P',  8, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T5 Current Value"},
    {'P',  9, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T5 Current Value (Mode 7)"},
    {'P', 10, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T6 Current Value"},
    {'P', 11, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T6 Current Value (Mode 7)"},
    {'P', 12, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T7 Current Value"},
    {'P', 13, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T7 Current Value (Mode 7)"},
    {'P', 14, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T8 Current Value"},
    {'P', 15, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "T8 Current Value (Mode 7)"},
    {'P', 16, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "C1 Current Value"},
    {'P', 17, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "C2 Current Value"},
    {'P', 18, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "C3 Current Value"},
    {'P', 19, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "C4 Current Value"},
    {'P', 20, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "C5 Current Value"},
    {'P', 21, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "C6 Current Value"},
    {'P', 22, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "C7 Current Value"},
    {'P', 23, pfMonitorOnly, pliNone,                                  1,    9999,     0,     0, "",     "C8 Current Value"},
    {'P', 24, pfMonitorOnly, pliNone,                                  1,   65535,     0,     0, "",     "AS1 Current Value"},
    {'P', 25, pfMonitorOnly, pliNone,                                  1,   65535,     0,     0, "",     "AS2 Current Value"},
    {'P', 26, pfMonitorOnly, pliNone,                                  1,   65535,     0,     0, "",     "AS3 Current Value"},
    {'P', 27, pfMonitorOnly, pliNone,                                  1,   65535,     0,     0, "",     "AS4 Current Value"},
    {'P', 28, pfMonitorOnly, pliNone,                                  1,   65535,     0,     0, "",     "MD1 Current Value"},
    {'P', 29, pfMonitorOnly, pliNone,                                  1,   65535,     0,     0, "",     "MD2 Current Value"},
    {'P', 30, pfMonitorOnly, pliNone,                                  1,   65535,     0,     0, "",     "MD3 Current Value"},
    {'P', 31, pfMonitorOnly, pliNone,                                  1,   65535,     0,     0, "",     "MD4 Current Value"},
    {'P', 32, pfMonitorOnly, pliNone,                                  1,   65535,     0,     0, "",     "TD Current Value"},
};
// Adding or removing a row stops the build until CompiledParameterCount is changed to match, so
// the constant and the table cannot drift apart.
static_assert(std::size(Parameters) == CompiledParameterCount);

// --- Option lists ----------------------------------------------------------------------

QList<TOptionListItem> From(uint16_t first, std::initializer_list<const char *> texts)
{
    // Builds a list from texts alone: the first item carries the value first, and each later item
    // carries NextListValue. From(1, {...}) for the carrier frequencies gives 1, then
    // NextListValue for the other fifteen items. An empty text list gives an empty list.
    QList<TOptionListItem> items;
    // items is empty only on the first pass, because it is tested before each append.
    for (const char *text : texts)
        items.append({items.isEmpty() ? first : NextListValue, text});
    return items;
}

using OptionListTable = std::array<QList<TOptionListItem>, pliFDBUnit + 1>;

// Builds the table of option lists indexed by TPrmListId. Lists whose values are not what From
// assigns are written as explicit value/text pairs: the motor poles 2, 4, ... 16, the terminal
// settings that jump from 24 to 27, and restore factory setting's 0, 1150, 1160, 112.
OptionListTable BuildOptionListTable()
{
    // Texts are the drive's own, character for character (typos included).
    const std::pair<TPrmListId, QList<TOptionListItem>> lists[] = {
        {pliMfitRunMode, From(0, {"Disabled", "Enabled"})},
        {pliInitFreqSelection, From(0, {"Current Frequency Command", "0 Frequency Command", "Set by Parameter 00-11"})},
        {pliPidOffset, From(0, {"Positive", "Negative"})},
        {pliVfSelection, From(0, {"50Hz General Purpose", "50Hz High Starting Torque 1", "50Hz High Starting Torque 2", "50Hz High Starting Torque 3", "50Hz Variable Torque 1", "50Hz Variable Torque 2", "50Hz Variable Torque 3", "50Hz Variable Torque 4", "50Hz Variable Torque 5", "60Hz General Purpose", "60Hz High Starting Torque 1", "60Hz High Starting Torque 2", "60Hz High Starting Torque 3", "60Hz Variable Torque 1", "60Hz Variable Torque 2", "60Hz Variable Torque 3", "60Hz Variable Torque 4", "60Hz Variable Torque 5", "Custom V/f Pattern"})},
        {pliVFModeSelect, From(0, {"Mode 0", "Mode 1"})},
        {pliBasicCtrlMode, From(0, {"V/F Mode", "Vector Mode"})},
        {pliMotorRotateDirection, From(0, {"Forward direction", "Revers direction"})},
        {pliRunCmdSelection, From(0, {"Keypad control", "External control", "Communication control", "PLC"})},
        {pliFreqSourceSelection, From(0, {"Keypad", "Potentiometer on Keypad", "External AI1 Analog Signal Input", "External AI2 Analog Signal Input", "External Up/Down Frequency Control", "Communication setting Frequency", "PID output frequency", "Pulse Input"})},
        {pliAppAdjustment, From(0, {"Disable", "Water supply pump", "Conveyor", "Exhaust fan", "HVAC", "Compressor", "Hoist", "Crane"})},
        {pliPolesofMotor, {{2, "2"}, {4, "4"}, {6, "6"}, {8, "8"}, {10, "10"}, {12, "12"}, {14, "14"}, {16, "16"}}},
        {pliMultiFuncTermSetting, {{0, "Forward/Stop Command"}, {1, "Reverse/Stop Command"}, {2, "Speed Selection 1"}, {3, "Speed Selection 2"}, {4, "Speed Selection 3"}, {5, "Speed Selection 4"}, {6, "Jog Forward Command"}, {7, "Jog Reverse Command"}, {8, "Up Command"}, {9, "Down Command"}, {10, "Acc/Dec 2"}, {11, "Acc/Dec Disabled"}, {12, "Main/Alternative Run Source"}, {13, "Main/Alternative Frequency Command"}, {14, "Rapid Stop)"}, {15, "Pulsestop"}, {16, "Disable PID Function"}, {17, "Fault Reset"}, {18, "Auto Run Mode Enable"}, {19, "Speed Search"}, {20, "Energy Saving (V/F Only)"}, {21, "Reset PID Integral Value to Zero"}, {22, "Counter Input"}, {23, "Counter Reset"}, {24, "PLC input"}, {27, "Enable KEB Function"}, {28, "Fire Mode Function"}}},
        {pliMultiFuncTermSettingS3, From(0, {"Forward/Stop Command", "Reverse/Stop Command", "Speed Selection 1", "Speed Selection 2", "Speed Selection 3", "Speed Selection 4", "Jog Forward Command", "Jog Reverse Command", "Up Command", "Down Command", "Acc/Dec 2", "Acc/Dec Disabled", "Main/Alternative Run Source", "Main/Alternative Frequency Command", "Rapid Stop)", "Pulsestop", "Disable PID Function", "Fault Reset", "Auto Run Mode Enable", "Speed Search", "Energy Saving (V/F Only)", "Reset PID Integral Value to Zero", "Counter Input", "Counter Reset", "PLC input", "Pulse Input - Width Measurement", "Pulse Input - Frequency Measurement", "Enable KEB Function", "Fire Mode Function"})},
        {pliUpDownStatus, {{0, "Preset Frequency is retained at stop, Up/Down disabled"}, {1, "Preset Frequency set to 0Hz when Up/Down is enabled"},
          // Entered with the value 0 of the first item, which made the two settings
          // indistinguishable; the drive setting that follows 1 is 2.
          {2, "Preset Frequency is retained at stop, Up/Down enabled"}}},
        {pliScanTime, From(0, {"Scan time 4ms", "Scan time 8ms"})},
        {pliMultiFuncTermType, From(0, {"00000", "00001", "00010", "00011", "00100", "00101", "00110", "00111", "01000", "01001", "01010", "01011", "01100", "01101", "01110", "01111", "10000", "10001", "10010", "10011", "10100", "10101", "10110", "10111", "11000", "11001", "11010", "11011", "11100", "11101", "11110", "11111"})},
        {pliMultiFuncTermType2, From(0, {"00000", "00001"})},
        {pliRelayOutput, From(0, {"Run", "Fault", "Setting Frequency Reached", "Frequency Reached. Set by (03-13+/-03-14", "Output Frequency Detection 1 (>03-13)", "Output Frequency Detection 2 (<03-13)", "Auto Restart", "Momentary AC Power Loss", "Rapid Stop", "Pulsestop", "Motor Overload Protection (OL1)", "Drive Overload Protection (OL2)", "Over-torque Threshold Level (OL3)", "Preset Output Current Reached (03-15, 03-16)", "Brake Control (03-17, 03-18)", "PID Feedback Signal Loss", "Single Pre-set count (03-22)", "Dual Pre-set count (03-22, 03-23)", "PLC Status Indicator (00-02)", "PLC Control", "zero speed"})},
        {pliRelayType, From(0, {"Normally Open", "Normally Closed"})},
        {pliUnderCurrentMode, From(0, {"Disabled", "Enabled"})},
        {pliUpDownFreqSelection, From(0, {"Maintain Up/Down freq. when stopping", "Clear Up/Down freq. when stopping", "Allow Up/Down freq. when stopping", "Refresh frequency at acceleration"})},
        {pliAIInputSignalType, From(0, {"AI1:0~10V (0~20mA), AI2:0~10V (0~20mA)", "AI1:0~10V (0~20mA), AI2:2~10V (4~20mA)", "AI1:2~10V (4~20mA), AI2:0~10V (0~20mA)", "AI1:2~10V (4~20mA), AI2:2~10V (4~20mA)"})},
        {pliAIBiasSlopeSetting, From(0, {"Positive", "Negative"})},
        {pliFGainSetting, From(0, {"Invalid", "Effective"})},
        {pliAI2FunctionSetting, From(0, {"Auxiliary Freq.", "Freq. Reference Gain", "Freq. Reference Bias", "Output Voltage Bias", "Coefficient of accel. and decel. reduction", "DC braking current", "Over-torque detection level", "Stall prevention Level During Running", "Freq. lower limit", "Jump frequency 4", "Added to AI1", "Positive torque limit", "Negative torque limit", "Regenerative Torque Limit", "Positive / negative torque limit", "Torque Reference/Torque Limit (in speed control)", "Torque compensation", "No function"})},
        {pliAO1FunctionSetting, From(0, {"Output Frequency", "Frequency Command", "Output Voltage", "DC Bus Voltage", "Motor Current"})},
        {pliInvalidValidSelection, From(0, {"Disabled", "Enabled"})},
        {pliStartUpModeOverloadProtectionOpOL1, From(0, {"Coast-to-Stop After Overload Protection is Activated", "Drive Will Not Trip when Overload Protection is Activated (OL1)"})},
        {pliOvHtProt, From(0, {"Auto (Depends on temp.)", "Operate while in RUN Mode", "Always Run", "Disabled"})},
        {pliAVRSelection, From(0, {"AVR is enabled", "AVR is disabled", "AVR is disabled for Stop", "AVR is disabled for Deceleration", "AVR is disabled for Stop and Deceleration", "AVR is disabled for Stop and Deceleration (VDC>360V)"})},
        {pliMtrOLSelection, From(0, {"Overload protection (Standard Motor)", "Overload protection (Inverter Duty Motor)"})},
        {pliMtrOLCurveSelection, From(0, {"Constant Torque", "Variable Torque"})},
        {pliOverTorqueDetection, From(0, {"Over Torque Detection Disabled", "Detected after the Setting Frequency", "Detected when running"})},
        {pliOverTorqueOperation, From(0, {"Stop Output After Over Torque Detection (Coast to stop)", "Continue Running After Over Torque Detection (OL3 Alarm)"})},
        {pliLowTorqueDetection, From(0, {"Low-torque detection is invalid", "Start to detect when reaching the set freq.", "Start to detect when the operation is begun"})},
        {pliLowTorqueOperation, From(0, {"Decel. to stop when low torque is detected", "Display warning when low torque is detected. Continue operation", "Coast to stop when low torque is detected"})},
        {pliExternalFaultOperation, From(0, {"Deceleration to stop", "Coast to stop", "Continuous operation"})},
        {pliDetectionOfExternalFault, From(0, {"Immediately detect when power is turned on", "Start to detect when the operation is started"})},
        {pliBaudRate, From(0, {"4800 bps", "9600 bps", "19200 bps", "38400 bps"})},
        {pliStopBit, From(0, {"1 stop bit", "2 stop bit"})},
        {pliParity, From(0, {"No Parity", "even bit", "odd bit"})},
        {pliDataFormat, From(0, {"8-Bits Data ", "7-Bits Data"})},
        {pliFaultStop, From(0, {"Deceleration to Stop (00-15: Deceleration Time 1)", "Coast to stop", "Deceleration to stop (00-17: Deceleration Time 2)", "Continue Operating"})},
        {pliPIDTargetValue, From(0, {"Potentiometer on Keypad", "Analog Signal Input. (AI1)", "Analog Signal Input. (AI2)", "Frequency Set by Communication", "Keypad Frequency Parameter 10-02"})},
        {pliPIDFeedbackValue, From(0, {"Potentiometer on Keypad", "Analog Signal Input. (AI1)", "Analog Signal Input. (AI2)", "Frequency Set by Communication"})},
        {pliPIDControlMode, From(0, {"Disabled", "Deviation D Control.FWD Characteristic", "Feedback D Control FWD Characteristic", "Deviation D Control Reverse Characteristic", "Feedback D Control Reverse Characteristic"})},
        {pliPIDFeedbackLossDetection, From(0, {"Disabled", "Enable - Drive Continues to Operate After Feedback Loss", "Enable - Drive \"STOPS\" ater Feedback Loss"})},
        {pliPIDReversalOutput, From(0, {"No allowing reversal output", "Allow reversal output"})},
        {pliPIDSleep, From(0, {"Disable", "Enable", "set by DI"})},
        {pliPIDDirectionLock, From(0, {"Reverse Command is Enabled", "Reverse Command is Disabled"})},
        {pliRegenPrevSelection, From(0, {"Disabled", "Enabled", "Enabled (only during constant speed)"})},
        {pliFcSelection, From(0, {"Mode 0, 3Phase PWM modulation", "Mode 1, 2Phase PWM modulation", "Mode 2, 2Phase Random PWM Modulation"})},
        {pliPIDCarrierFreq, From(1, {"1 kHz", "2 kHz", "3 kHz", "4 kHz", "5 kHz", "6 kHz", "7 kHz", "8 kHz", "9 kHz", "10 kHz", "11 kHz", "12 kHz", "13 kHz", "14 kHz", "15 kHz", "16 kHz"})},
        {pliPIDAutoEnergySavingFunc, From(0, {"Automatic energy saving is disabled", "Automatic energy saving is enabled"})},
        {pliDetectingDisappearanceOfReferenceFreq, From(0, {"When referring to frequency disappears, the deceleration stops", "When referring to frequency disappears, operation will be based on the proportion of reference frequency x 11-42"})},
        {pliSTOPKey, From(0, {"Stop key is invalid when the operation command is not provided by operator", "Stop key is valid when the operation command is not provided by operator"})},
        {pliUpDown, From(0, {"When operator's UP/DOWN is invalid, it will be valid if press ENTER after frequency modification", "When operator's UP/DOWN is valid, it will be valid after frequency modification"})},
        {pliFeedbackDisplayMode, From(0, {"Integer(xxx)", "One Decimal Place (xx.x)", "Two Decimal Places (x.xx)"})},
        {pliComponentsDisplayMode, From(0, {"(0000b)", "(0001b)", "(0010b)", "(0011b)", "(0100b)", "(0101b)", "(0110b)", "(0111b)"})},
        {pliCustomUnitsLineSpeedDisplayMode, From(0, {"Drive Output Frequency is Displayed", "Line Speed.Integer.(xxxxx)", "Line Speed.One Decimal Place. (xxxx.x)", "Line Speed.Two Decimal Places (xxx.xx)", "Line Speed.Three Decimal Places (xx.xxx)"})},
        {pliMonitoringControlMode, From(0, {"V/F", "V/F +PG", "SLV, 3 : SV", "PM SV, 5: PM SLV"})},
        {pliCumulativeOperationTime, From(0, {"Power on Time", "Operation Time"})},
        {pliParametersLocked, From(0, {"Enable all Functions", "Preset Speeds 05-01 ~ 05-15 Can’t be Changed", "All Functions disabled except Preset speeds 05-01 ~ 05-15", "Disable all Functions except 13-06"})},
        {pliRestoreFactorySetting, {{0, "no initialization"}, {1150, "Reset to Factory Setting(50Hz System)"}, {1160, "Reset to Factory Setting(60Hz System)"}, {112, "Reset PLC"}}},
        {pliFaultHistoryClearanceFunction, From(0, {"No clearing fault history", "Clear fault history"})},
        {pliDisplayUnit, From(0, {"Frequency display unit is 0.01Hz", "Frequency display unit 0.01%"})},
        {pliEngineeringUnit, From(0, {"without using engineering unit", "FPM", "CFM", "PSI", "GPH", "GPM", "IN", "FT", "/s", "/m", "/h", "°F", "inW", "HP", "m/s", "MPM", "CMM", "W", "KW", "m", "°C"})},
        {pliCopyFuncSelection, From(0, {"Do not copy parameters", "Read inverter parameters and save to the operator", "Write the operator parameters to inverter", "Compare parameters of inverter and operator"})},
        {pliAllowingReadingSelection, From(0, {"Do not allow to read inverter parameters and save to the operator", "Allow to read inverter parameters and save to the operator"})},
        {pliOperatorRemovedLCD, From(0, {"Keep operating when LCD operator is removed", "Display fault when LCD operator is removed"})},
        {pliModeSelectionAutoTuning, From(0, {"Rotation auto-tune", "Static auto-tune", "Stator resistance measurement", "Reserved", "Loop Tuning"})},
        {pliErrorHistoryAutoTuning, From(0, {"No error", "Motor data error", "stator resistance tuning error", "leakage induction tuning error", "Rotor resistance tuning error", "mutual induction tuning error", "encoder error", "DT Error", "Motor's acceleration error", "Warning"})},
        {pliPoles8, {{2, "2"}, {4, "4"}, {6, "6"}, {8, "8"}}},
        {pliAccelDecelOfPPI, From(0, {"PI speed control will be valid only in constant speed. For the speed acceleration and deceleration, only use P control", "Speed control is valid either in acceleration or deceleration"})},
        {pliAltRunCmdSelection, From(0, {"Keypad control", "External control", "Communication control", "PLC", "RTC"})},
        {pliOprTerminals, From(0, {"Forward/Stop - Reverse/Stop", "Run/Stop - Reverse/Forward", "3 Wire Control Mode - Run/Stop"})},
        {pliAltFreqComSS, From(0, {"Keypad", "External control (Analog)", "Terminal Command UP/DOWN", "Communication control", "Reserved", "PID", "RTC", "AI2 Auxiliary Frequency"})},
        {pliMainAltFreqComModes, From(0, {"Main or Alternative Frequency", "Main Frequency + Alternative Frequency"})},
        {pliMainFreqComCharSelection, From(0, {"Positive Characteristic (0~10V/4~20mA is corresponding to 0~100%)", "Negative Characteristic (0~10V/4~20mA is corresponding to 100~0%)"})},
        {pliPulseInputSelection, From(0, {"Common Pulse Input", "PWM (Pulse Width Modulation)"})},
        {pliAccDecSelMS, From(0, {"Acceleration and deceleration time are set by 00-14 ~ 00-17", "Acceleration and Deceleration Time are set by 05-17 ~ 05-48"})},
        {pliAutoOpModeSel, From(0, {"Disabled", "Single Cycle, continues to run from the Unfinished step if restarted)", "Periodic Cycle, continues to run from the unfinished step if restarted)", "Single Cycle, then holds the speed of final step to run, continues from unfinished step", "Single Cycle, starts a new cycle if restarted", "Periodic Cycle, starts a new cycle if restarted)", "Single Cycle, then hold the speed of final step to run, start new cycle if restarted"})},
        {pliDirOpStage, From(0, {"Stop", "Forward", "Reverse"})},
        {pliDCInjBrk, From(0, {"DC injection braking is enabled at power up when external run command issues.", "DC injection braking is disabled at power up when external run command issues."})},
        {pliResetMode, From(0, {"Enable Reset Only when Run Command is Off", "Enable Reset when Run Command is On or Off"})},
        {pliDirectRun, From(0, {"Enable Direct run on power up", "Disable Direct run on power up"})},
        {pliSTPMD, From(0, {"Deceleration to Stop", "Coast to Stop", "DC Braking Stop", "Coast to Stop with Timer"})},
        {pliStartMethod, From(0, {"Normal Start", "Speed Search"})},
        {pliStartMethodAfterFault, From(0, {"Speed Search", "Normal Start"})},
        {pliDCInjMode, From(0, {"Current Mode", "Voltage Mode"})},
        {pliStartSelFal, From(0, {"Speed Search Start", "Normal Start"})},
        {pliStallPrev, From(0, {"(0000b)", "(0001b)", "(0010b)", "(0011b)", "(0100b)", "(0101b)", "(0110b)", "(0111b)", "(1000b)", "(1001b)", "(1010b)", "(1011b)", "(1100b)", "(1101b)", "(1110b)", "(1111b)"})},
        {pliMotOvPrev, From(0, {"Disabled, cold start, Standard Motor", "Enabled, cold start, Standard Motor", "Disabled, hot start, Standard Motor", "Enabled, hot start, Standard Motor", "Disabled, cold start, Inverter Motor", "Enabled, cold start, Inverter Motor", "Disabled, Hot start, Inverter Motor", "Enabled, Hot start, Inverter Motor", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved"})},
        {pliModOvPrev, From(0, {"Stop Output after Overload Protection", "Continuous Operation after Overload Protection."})},
        {pliSelRunPerm, From(0, {"Deceleration to stop", "Coast to stop"})},
        {pliFaulSelMotOv, From(0, {"Disable", "Deceleration to stop", "Coast to stop"})},
        {pliFanCont, From(0, {"Start at Operation", "Permanent Start", "Start at High Temperature*"})},
        {pliComModSel, From(0, {"RTU Code ", "ASCII Code"})},
        {pliPIDSwitchFunc, From(0, {"PID1", "PID2", "Set by DI", "Switch to PID2 when RTC Timer Enables"})},
        {pliPIDUnit, From(0, {"%", "FPM", "CFM", "PSI", "GPH", "GPM", "IN", "FT", "/s", "/m", "/h", "°F", "inW", "HP", "m/s", "MPM", "CMM", "W", "KW", "m", "°C", "RPM", "Bar", "Pa"})},
        {pliInitCumEne, From(0, {"Do not clear Cumulative Energy", "Clear Cumulative Energy"})},
        {pliPrevOscSel, From(0, {"Mode 1", "Mode 2"})},
        {pliLinSpeedDisp, From(0, {"Display Inverter Output Frequency", "Line Speed Display at integer(xxxxx)", "Display Line Speed with 1 decimal place.(xxxx.x)", "Display Line Speed with 2 decimal places.(xxx.xx)", "Display Line Speed with 3 decimal places.(xx.xxx)"})},
        {pliHideDisp, From(0, {"Hide", "Display"})},
        {pliTimeFunc, From(0, {"Disable", "Enable", "Set by DI"})},
        {pliStartStopDate, From(1, {"Mon", "Tues", "Wed", "Thurs", "Fri", "Sat", "Sun"})},
        {pliSrcTme, From(0, {"None,", "P1", "P2", "P1+P2", "P3", "P1+P3,", "P2+P3", "P1+P2+P3", "P4", "P1+P4", "P2+P4", "P1+P2+P4", "P3+P4", "P1+P3+P4", "P2+P3+P4", "P1+P2+P3+P4,", "Off", "Off+P1", "Off+P2", "Off+P1+P2", "Off+P3", "Off+P1+P3", "Off+P2+P3", "Off+P1+P2+P3", "Off+P4", "Off+P1+P4", "Off+P2+P4", "Off+P1+P2+P4", "Off+P3+P4", "Off+P3+P4", "Off+P2+P3+P4", "Off+P1+P2+P3+P4"})},
        {pliSelRTCSpd, From(0, {"Off", "By Timer 1", "By Timer 2", "By Timer 3", "By Timer 4", "By Timer 1+2"})},
        {pliSelRTCRotDir, From(0, {"(0000b)", "(0001b)", "(0010b)", "(0011b)", "(0100b)", "(0101b)", "(0110b)", "(0111b)", "(1000b)", "(1001b)", "(1010b)", "(1011b)", "(1100b)", "(1101b)", "(1110b)", "(1111b)"})},
        {pliFHSLV, From(0, {"No Error", "Reserved", "Reserved", "Reserved", "Reserved", "Circuit tuning time out.", "Reserved", "Other motor tuning errors", "Reserved", "Current Abnormity Occurs while Loop Adjustment.", "Reserved", "Stator Resistance Measurement Timeout", "Reserved"})},
        {pliFuncSelPmp, From(0, {"Disable", "Pump", "HVAC", "Compressor"})},
        {pliSetSinMulPmp, From(0, {"Single Pump", "Master", "Slave 1", "Slave 2", "Slave 3"})},
        {pliPmpPres, From(0, {"Set by 23-02", "Set by AI"})},
        {pliDispModeSelPmp, From(0, {"Display of Target and Pressure Feedback *", "Only Display Target Pressure", "Only Display Feedback Pressure"})},
        {pliPrePresLev, From(0, {"Pressure Unit Setting", "Pressure Percentage Setting"})},
        {pliDirWatPre, From(0, {"Upward Direction", "Downward Direction"})},
        {pliSyncSelMul, From(0, {"Disable", "Pressure Setting and Run/Stop", "Pressure Setting", "Run/Stop"})},
        {pliLocRemKey, From(0, {"Disable", "Enable"})},
        {pliEneryRecal, From(0, {"Disable (Energy Accumulating", "Enable"})},
        {pliSelAccumEle, From(0, {"Disable", "Unit for 0.1kWh", "Unit for 1kWh", "Unit for 10kWh", "Unit for 100kWh", "Unit for 1000kWh"})},
        {pliGivModFlow, From(0, {"Disable", "Analog Input", "Pulse Input"})},
        {pliDetFuncLowSuc, From(0, {"Disable", "Warning", "Fault", "Fault & Restart"})},
        {pliRecLowSuc, From(0, {"Set by 23-47", "Set by AI"})},
        {pliSelPmpConFunc, From(0, {"Function of 1 to 8 Pump Card is Disabled", "Fixed Modes of Inverter Pump: First on and Last off, then Stop All", "Fixed Modes of Inverter Pump: Only Stop Inverter Pump", "Fixed Modes of Inverter Pump: Frist on and First off, then Stop All", "Cycle Modes of Inverter Pump: First on and First off, then Stop All", "Cycle Modes of Inverter Pump: Only Stop Inverter Pump"})},
        {pliFDBUnit, From(0, {"xxxx (no unit)", "xxxpb (pressure)", "xxxfl(flow)"})},
    };
    // The table starts value-initialised, so an id that lists does not name stays an empty list,
    // and OptionListItems returns that empty list for it.
    OptionListTable table;
    // std::array's operator[] checks no bounds, so every id listed must be at most pliFDBUnit, the
    // table's last index. If an id were listed twice, the later list would replace the earlier
    // one.
    for (const auto &[id, items] : lists)
        table[id] = items;
    return table;
}

} // namespace

// Returns the drop-down texts for listId. The table is a function-local static: the language
// builds it on the first call and only once, even when first calls run at the same time. The
// returned reference stays valid for the rest of the program.
const QList<TOptionListItem> &OptionListItems(TPrmListId listId)
{
    // The build happens on the first call only, so a program that never asks for option texts
    // never builds the table.
    static const OptionListTable table = BuildOptionListTable();
    // Ids outside the table all get this one shared empty list, which outlives the call like the
    // table does.
    static const QList<TOptionListItem> none;
    // An id at or beyond the table size gets the empty list instead of a read past the array. A
    // negative id, if the type allows one, becomes a huge size_t and takes the same path.
    return size_t(listId) < table.size() ? table[size_t(listId)] : none;
}

// Registers every row of Parameters for mode. Limits come from the model in DriveModelCode and
// defaults from the software index in FlashIndex. Each entry's dependency marks follow right after
// the entry is registered.
void BuildParameterTable(uint8_t mode)
{
    // Must come before any RegisterParameterEntry call of this build.
    StartParameterRegistration();
    // A code found nowhere in the model list gives the default index 1, which selects the first
    // ModelValues row.
    const int m = DriveModelIndexFromCode(DriveModelCode, 1);
    // Any m outside 1..MaxDriveModelCount falls back to row 0. Otherwise row m-1 is used: m = 4
    // picks ModelValues[3], the row of code 203.
    const ModelRow &model = ModelValues[(m >= 1 && m <= MaxDriveModelCount) ? m - 1 : 0];
    // Each build resets every clock register slot to 0xFFFF before any row is registered, so no
    // slot keeps a value from an earlier build.
    ClockParameterRegisters.fill(0xFFFF);
    // Every dependency index in the range is reset to -1 before the rows are marked, so a
    // dependency that no row of this build marks is left at -1.
    for (int i = FirstParameterDependency; i <= LastParameterDependency; ++i)
        DependencyParameterMap[size_t(i)] = -1;

    // Every bit is set, so an entry that is not FromSoftware2 applies to every software index.
    FLASHSET allSoftware;
    allSoftware.set();
    FLASHSET fromSoftware2 = allSoftware;
    // Clearing bits 0 and 1 leaves software indexes 2 and up, the same boundary Sw2Default tests
    // with FlashIndex > 1.
    fromSoftware2.reset(0);
    fromSoftware2.reset(1);
    FLASHSET applications;
    // Bits 1 to 9 are set and bit 0 is left clear. Every entry gets this same set.
    for (int a = 1; a <= 9; ++a)
        applications.set(size_t(a));

    for (const ParameterRow &row : Parameters) {
        // Each row gets a new entry, so no field carries over from the previous row.
        TParameterEntry e;
        e.GroupLetter = QLatin1Char(row.group);
        e.Number = row.number;
        // Example: 'C', 1 gives 2 * 256 + 1 = 513, and 'P', 32 gives 15 * 256 + 32 = 3872.
        e.Address = uint16_t((row.group - 'A') * 256 + row.number);
        e.Title = QString::fromUtf8(row.title);
        e.UnitText = QString::fromUtf8(row.unit);
        // All four numbers are stored scaled by Fx: a default of 0.5 becomes raw 5000, and a
        // divisor of 100 becomes raw 1000000.
        e.Default = Fx(row.dflt);
        e.Minimum = Fx(row.minimum);
        e.Maximum = Fx(row.maximum);
        e.Divisor = Fx(row.divisor);
        e.EditType = row.list == pliNone ? 0 : 1;
        // Every software index at first; FromSoftware2 narrows the set further down.
        e.SoftwareSet = allSoftware;
        e.Flags = row.flags;
        e.ApplicationSet = applications;
        e.PrmListId = row.list;
        // Runs after the plain copy, so a special case replaces only the fields it sets.
        switch (row.special) {
        case Special::None:
            break;
        // Replaces the row's three zeros with the model's triple. With ModelValues row 0 (code
        // 1205) and row 'C', 1 (alt mvRatedCurrent), {1.7, 0.2, 100} becomes raw 17000, 2000 and
        // 1000000.
        case Special::Model: {
            // alt holds the enumerator as a double, and int() turns it back: 4.0 gives
            // mvRatedPower.
            const Limits limits = ModelLimits(model, ModelValue(int(row.alt)));
            e.Default = Fx(limits.dflt);
            e.Minimum = Fx(limits.minimum);
            e.Maximum = Fx(limits.maximum);
            break;
        }
        // Only the default changes, and only when FlashIndex is above 1; the range stays as
        // written. Row 'I', 0 keeps default 0 at FlashIndex 1 and gets Fx(8) = raw 80000 at
        // FlashIndex 2.
        case Special::Sw2Default:
            if (FlashIndex > 1)
                e.Default = Fx(row.alt);
            break;
        // Range and default stay as written; only the software set narrows, to indexes 2 and up.
        case Special::FromSoftware2:
            e.SoftwareSet = fromSoftware2;
            break;
        }
        // The entry is registered first, and MarkDependencyParameters runs only after it, once per
        // mark.
        RegisterParameterEntry(mode, e);
        // Only elements other than deiNone are passed on, each in a call of its own, so the loop
        // does not depend on which of the three slots a row fills.
        for (TDependencyIndex mark : row.marks) {
            if (mark != deiNone)
                MarkDependencyParameters({mark});
        }
    }
}

// Zeroes ValueSTR.TOTAL of every parameter record, but only in FirstBuildMode. Any other mode
// returns without touching the records.
void ClearOptionCounts(uint8_t mode)
{
    if (mode != FirstBuildMode)
        return;
    // Walks indexes 1 to ParameterCount inclusive, so index 0 is never read, and a null slot is
    // passed over.
    for (int n = 1; n <= ParameterCount; ++n) {
        if (PRM_REC *rec = ParameterList[n])
            rec->ValueSTR.TOTAL = 0;
    }
}

// --- Drive-model lookups ---------------------------------------------------------------

int DriveModelIndexFromCode(int code, int defaultIndex)
{
    // Searches DriveModelList in order over 1..DriveModelCount for the first record whose InvNum
    // range holds code, so an earlier record wins if ranges overlap. With no match defaultIndex
    // comes back unchanged. A caller passing 0 gets a not-found marker, and one passing 1 gets the
    // first model.
    for (int i = 1; i <= DriveModelCount; ++i) {
        // A null slot is skipped; it does not end the search.
        const INVERTER_REC *rec = DriveModelList[i];
        if (rec && ModelCodeInRange(rec->InvNum, code))
            return i;
    }
    return defaultIndex;
}

// Gives one part of a model's text, or "UNKNOWN" when the code matches no model, the slot is null,
// the split fails or the chosen part is empty. DriveModelText therefore never returns an empty
// string.
QString DriveModelText(int code, bool ratingPart)
{
    const QString unknown = QStringLiteral("UNKNOWN");
    // 0 cannot be mistaken for a real index, because the search starts at 1.
    const int i = DriveModelIndexFromCode(code, 0);
    if (i == 0 || !DriveModelList[i])
        return unknown;
    // "name: rating", split at the first ": " with both parts trimmed.
    QString rating = DriveModelList[i]->InvStr;
    QString name;
    // If SplitFirst returns false, the result is UNKNOWN and neither part is used.
    if (!SplitFirst(QStringLiteral(": "), rating, name, true))
        return unknown;
    // ratingPart = true picks the rating and false the name; DriveModelRatingText and
    // DriveModelNameText are these two calls.
    const QString &part = ratingPart ? rating : name;
    return part.isEmpty() ? unknown : part;
}

QString DriveModelNameText(int code)
{
    return DriveModelText(code, false);
}

QString DriveModelRatingText(int code)
{
    return DriveModelText(code, true);
}

// Reverse lookup: returns the InvNum.Maximum of the first model whose name equals name, ignoring
// case, or -1. Each candidate's name is rebuilt from its own Maximum code, so it passes through
// DriveModelIndexFromCode and the same UNKNOWN rules as DriveModelText.
int DriveModelCodeFromName(const QString &name)
{
    for (int i = 1; i <= MaxDriveModelCount; ++i) {
        const INVERTER_REC *rec = DriveModelList[i];
        // An empty name never matches here, because DriveModelNameText never returns an empty
        // string.
        if (rec && DriveModelNameText(rec->InvNum.Maximum).compare(name, Qt::CaseInsensitive) == 0)
            return rec->InvNum.Maximum;
    }
    // "UNKNOWN" is tried only after no real name matched. It maps to the first model's Maximum
    // code when slot 1 is filled, so the text DriveModelText gives for an unknown code turns back
    // into a usable code.
    if (name.compare(QStringLiteral("UNKNOWN"), Qt::CaseInsensitive) == 0 && DriveModelList[1])
        return DriveModelList[1]->InvNum.Maximum;
    // Reached when nothing matched and name is not UNKNOWN, or when it is UNKNOWN but slot 1 is
    // empty.
    return -1;
}
