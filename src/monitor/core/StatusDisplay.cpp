/*
 * Holds the fixed tables behind the status screen and turns the current signal and parameter lists
 * into lamp and label states. Each lamp rule names a drive item and a whole-number value.
 * ReadStatusDisplay fetches each item's value through DependencyValue and lets StatusLedLit decide
 * whether the lamp is lit, while each text rule's item is turned into text by DependencyValueText.
 * Both results are keyed by the rule's control name, so the window looks them up by the names in
 * these tables. The remaining functions choose fixed caption and status strings from the online,
 * demo and loop flags.
 */
#include "StatusDisplay.h"

#include "VarDriveTexts.h"

// Shown when diagnostics are switched on while offline; the carriage return separates its two
// sentences.
const char *const StatusOfflineText =
    "You are currently OFFLINE, in order to view status real-time you must first establish communication with the unit.\r"
    "Select the \"Go Online\" option from the main window to establish communication.";
const char *const StatusScanFirstText = "Please scan network first !";
const char *const StatusScanQuestionText = "Network has not been scanned !, would you like to scan it now ?";
const char *const StatusLinkLostText = "Communication has been lost.";
const char *const StatusHelpTopic = "Diagnostics_Panel";

// Built on the first call as a function-local static and returned by reference, so every caller
// shares one table. STOP and RUN read one item at values 0 and 1, as do FWD and REV, so for a
// value of 0 or 1 exactly one lamp of each pair is lit. R1A and R1B both compare relay 1 with 1,
// but R1B lights on inequality, so the two are lit alternately. ERRLED is lit whenever the fault
// description item differs from 0.
const std::vector<StatusLedRule> &StatusLedRules()
{
    // One hint string shared by the input terminal lamps S1 to S6; every other lamp has an empty
    // hint except ERRLED.
    static const char *const activeWhenLit = "Active when lit";
    static const std::vector<StatusLedRule> rules = {
        {"READY", deiReadyState, 1, true, true, ""},
        {"FAULT", deiAbnormalState, 1, true, true, ""},
        {"STOP", deiOperationState, 0, true, true, ""},
        {"RUN", deiOperationState, 1, true, true, ""},
        {"FWD", deiDirectionState, 0, true, true, ""},
        {"REV", deiDirectionState, 1, true, true, ""},
        {"WARNING", deiWarningState, 1, true, false, ""},
        {"ZEROSPEED", deiZeroSpeedState, 1, true, false, ""},
        {"FREQAGREE", deiFreqAgreeState, 1, true, false, ""},
        {"SETFREQAGREE", deiSetFreqAgreeState, 1, true, false, ""},
        {"FREQDET1", deiFreqDet1State, 1, true, false, ""},
        {"FREQDET2", deiFreqDet2State, 1, true, false, ""},
        {"UV", deiUVState, 1, true, false, ""},
        {"BB", deiPulsestopState, 1, true, false, ""},
        {"FREQNCOMM", deiFrefCommState, 0, true, false, ""},
        {"SEQNCOMM", deiSeqCommState, 0, true, false, ""},
        {"OT", deiOverTorqueState, 1, true, false, ""},
        {"S1", deiTerminalS1, 1, true, true, activeWhenLit},
        {"S2", deiTerminalS2, 1, true, true, activeWhenLit},
        {"S3", deiTerminalS3, 1, true, true, activeWhenLit},
        {"S4", deiTerminalS4, 1, true, true, activeWhenLit},
        {"S5", deiTerminalS5, 1, true, true, activeWhenLit},
        {"S6", deiTerminalS6, 1, true, true, activeWhenLit},
        {"R1A", deiRelay1, 1, true, true, ""},
        {"R1B", deiRelay1, 1, false, true, ""},
        {"R2A", deiRelay2, 1, true, true, ""},
        {"ERRLED", deiFaultDescription, 0, false, true, "Active fault"},
    };
    return rules;
}

// Also built once and shared. The analog inputs AI1 and AI2 each have a percent, a volts and a
// milliamp entry with its own unit label control, and the fault code and fault log entries carry
// no unit label and no unit.
const std::vector<StatusTextRule> &StatusTextRules()
{
    static const std::vector<StatusTextRule> rules = {
        {"U01", "Frequency Reference", deiFrequencyReference, "EXT1", "Hz", true},
        {"U02", "Output Frequency", PidOut_Addr, "EXT2", "Hz", true},
        {"U03", "Output Current", deiOutputCurrent, "EXT3", "A", true},
        {"U04", "Output Voltage", deiOutputVoltage, "EXT4", "V", true},
        {"U05", "DC Bus Voltage", deiDcBusVoltage, "EXT5", "Vdc", true},
        {"U06", "Output Power", deiOutputPower, "EXT6", "kW", false},
        {"U07", "Motor Speed", deiMotorSpeed, "Ext7", "rpm", false},
        {"FLTCODE", "Active Fault", deiFaultDescription, "", "", true},
        {"FLT1", "Fault Log 1", deiFaultLog1, "", "", false},
        {"FLT2", "Fault Log 2", deiFaultLog2, "", "", false},
        {"FLT3", "Fault Log 3", deiFaultLog3, "", "", false},
        {"FLT4", "Fault Log 4", deiFaultLog4, "", "", false},
        {"AI1_PCT", "", deiAnalogAi1, "L1", "%", true},
        {"AI1_V", "", deiAnalogAi1_Volts, "L5", "V", true},
        {"AI1_MA", "", deiAnalogAi1_Amps, "L3", "mA", true},
        {"AI2_PCT", "", deiAnalogAi2_Percent, "L2", "%", true},
        {"AI2_V", "", deiAnalogAi2_Volts, "L6", "V", true},
        {"AI2_MA", "", deiAnalogAi2_Amps, "L7", "mA", true},
        {"PI", "", deiPulseInputFreq, "L8", "Hz", false},
    };
    return rules;
}

// None of these names appears in StatusLedRules, so ReadStatusDisplay never puts a key for them
// into the leds map.
const std::vector<const char *> &UnusedStatusLeds()
{
    static const std::vector<const char *> leds = {"S7", "S8", "R3A", "DO1", "DO2"};
    return leds;
}

bool StatusLedLit(const StatusLedRule &rule, Currency value)
{
    // The comparison uses the whole-unit value: rule value 1 becomes a Currency of 1, so an item
    // reading 1.5 is not equal and an equal-type lamp stays dark.
    const bool equal = value == Currency::fromInt(rule.value);
    return rule.litWhenEqual ? equal : !equal;
}

// Walks both tables once, filling an entry for every rule whether it is shown or not, so each map
// ends with one key per rule; control names are unique within each table, so no insert replaces
// another. Lamps and texts are read with the same lists, demo flag and TransferColumn.
StatusDisplay ReadStatusDisplay(const TPrmList &signalList, const TPrmList &parameterList, bool demo)
{
    StatusDisplay display;
    for (const StatusLedRule &rule : StatusLedRules()) {
        const Currency value = DependencyValue(signalList, parameterList, rule.item, false, demo, TransferColumn);
        display.leds.insert(QString::fromLatin1(rule.control), StatusLedLit(rule, value));
    }
    for (const StatusTextRule &rule : StatusTextRules())
        display.texts.insert(QString::fromLatin1(rule.control),
                             DependencyValueText(signalList, parameterList, rule.item, false, demo, TransferColumn));
    return display;
}

QString StatusCaption(bool online)
{
    return online ? QStringLiteral("K730 Status : ONLINE") : QStringLiteral("K730 Status : OFFLINE");
}

// Checked in order: demo wins over everything, and active counts only while online, so active
// while offline falls through to plain OFF.
QString StatusStateText(bool demoRunning, bool active, bool online)
{
    if (demoRunning)
        return QStringLiteral(" STATUS: DEMO RUNNING");
    if (active && online)
        return QStringLiteral(" STATUS: ACTIVE");
    if (online)
        return QStringLiteral(" STATUS: OFF (Click start button to activate real-time status and diagnostics)");
    return QStringLiteral(" STATUS: OFF");
}

QString StatusReportOnlineText(bool online, bool demoRunning)
{
    // Offline with the demo running reports DEMO MODE, but online with the demo running still
    // reports ONLINE.
    if (!online && demoRunning)
        return QStringLiteral("DEMO MODE");
    return online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE");
}
