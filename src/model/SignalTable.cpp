/*
 * Registers the compiled-in monitor signals from a fixed row table and builds their value lists.
 * BuildSignalTable first registers the unused placeholder, then walks Signals in order. Each row's
 * flags, conversion, range, demo values and served quantities become one RegisterAdvancedSignal
 * call. A monitor block opens wherever a row has a block start, closing the previous block.
 * Register addresses come from the shared registration state: a block start sets the next address,
 * and a row without Shares advances it. BuildSignalValueLists runs afterwards over the registered
 * SignalList and fills each signal's options from the static list table.
 */
#include "SignalTable.h"

#include "Default.h"
#include "DriveSize.h"

#include "Fatal.h"

#include <QList>

namespace {

// Scales a double to ten-thousandths and rounds half away from zero by adding ±0.5 before the
// truncating cast. For example, 13.5 gives raw 135000 and -13.5 gives raw -135000.
constexpr Currency Fx(double v)
{
    return Currency::fromRaw(int64_t(v * 10000.0 + (v >= 0 ? 0.5 : -0.5)));
}

// Rated output current (A) by 1-based model-list index: 200 V models 1..9, 400 V 10..18.
constexpr double RatedCurrent[MaxDriveModelCount] = {
    1.7, 3.4, 6.1, 8.7, 13.5, 20.1, 25.1, 36.7, 50.3,
    1.7, 3.1, 4.1, 7.0, 10.1, 12.6, 18.6, 24.8, 31.1,
};

// Sets how a row's register value becomes the signal value. Divide passes convValue and 1 as the
// two constants of aooDivideThenMultiply. Bit passes convValue as the shift of aooShiftThenMask
// with mask 1, so Terminal S3 uses shift 2.
enum class Conv : uint8_t { Divide, Bit };
// Sets where a row's bounds come from. Constant uses the row's minimum and maximum. MaxFreq and
// MaxVolt read the maximum from the Max_Freq or Max_Volt quantity, with a default Currency
// minimum. RatedCurrent runs from a default Currency up to the configured model's rated current.
enum class Range : uint8_t { Constant, MaxFreq, MaxVolt, RatedCurrent };
// Shares keeps the next row on the same register, because the address is not advanced after this
// row. Internal makes the signal monitor-only. BuildSignalTable turns these into bit 0 and bit 2
// of the flags that RegisterAdvancedSignal reads.
enum SignalFlag : uint8_t { Shares = 1, Internal = 2 };

// Rows are registered in table order, so a row's position fixes its signal number: row i becomes
// signal i + 2, after the placeholder.
struct SignalRow {
    // A non-zero blockStart also becomes this row's register address, because StartMonitorBlock
    // moves the next address to it.
    uint16_t blockStart;  // a monitor block starts here (0: none)
    const char *title;
    uint8_t flags;
    Conv conv;
    int convValue;  // divisor or bit number
    int decimals;
    const char *unit;
    Range range;
    double minimum, maximum;
    TOscListId list;
    // Holds up to two quantities this signal supplies; entries equal to deiNone are skipped when
    // the bits are built.
    std::array<TDependencyIndex, 2> serves;
    const char *legacyKey;  // nullptr: none
    int legacyIndex;
    // demoBase and demoRange become the demo-mode base and range of the registered signal.
    double demoBase;
    int demoRange;
};

// Signals 2..33 (signal 1 is the "NOT USED" placeholder).
const SignalRow Signals[] = {
    // block  title                   flags              conversion     dec unit    range                    list                  serves                                   legacy        demo
    {3328, "Drive Model",          Internal,          Conv::Divide, 1, 0, "",     Range::Constant, 0, 65535, oliNone,              {deiDriveModel},                        nullptr, 0,     1, 0},
    {0,    "Software Version",     Internal,          Conv::Divide, 1, 0, "",     Range::Constant, 0, 65535, oliNone,              {deiSoftwareVersion},                   nullptr, 0,     0, 0},
    {3336, "Reset Parameter",      Internal,          Conv::Divide, 1, 0, "",     Range::Constant, 0, 1160,  oliResetParameter,    {deiResetParameter},                    nullptr, 0,     0, 0},
    {9473, "Operation Signal",     Internal | Shares, Conv::Divide, 1, 0, "",     Range::Constant, 0, 16383, oliNone,              {deiOperationSignal},                   nullptr, 0,     0, 0},
    {0,    "Reverse Command",      Internal,          Conv::Bit,    1, 0, "",     Range::Constant, 0, 1,     oliReverseCommand,    {deiReverseCommand},                    nullptr, 0,     0, 0},
    {0,    "Frequency Command",    Internal,          Conv::Divide, 100, 2, "Hz", Range::MaxFreq,  0, 0,     oliNone,              {deiFrequencyCommand},                  nullptr, 0, 65535, 0},
    {9504, "Operation State",      Internal | Shares, Conv::Bit,    0, 0, "",     Range::Constant, 0, 1,     oliOperationState,    {deiOperationState},                    nullptr, 0,     1, 0},
    {0,    "Direction State",      Internal | Shares, Conv::Bit,    1, 0, "",     Range::Constant, 0, 1,     oliDirectionState,    {deiDirectionState},                    nullptr, 0,     0, 0},
    {0,    "Inverter Ready State", Internal | Shares, Conv::Bit,    2, 0, "",     Range::Constant, 0, 1,     oliReadyState,        {deiReadyState},                        nullptr, 0,     1, 0},
    {0,    "Fault State",          Internal,          Conv::Bit,    3, 0, "",     Range::Constant, 0, 1,     oliAbnormalState,     {deiAbnormalState},                     nullptr, 0,     0, 0},
    {0,    "Recent Fault Message", Internal,          Conv::Divide, 1, 0, "",     Range::Constant, 0, 45,    oliFaultLog,          {deiFaultDescription},                  nullptr, 0,     0, 0},
    {0,    "Terminal S1",          Shares,            Conv::Bit,    0, 0, "",     Range::Constant, 0, 1,     oliTerminal,          {deiTerminalS1},                        "TrmS1", 11,    1, 0},
    {0,    "Terminal S2",          Shares,            Conv::Bit,    1, 0, "",     Range::Constant, 0, 1,     oliTerminal,          {deiTerminalS2},                        "TrmS2", 12,    0, 0},
    {0,    "Terminal S3",          Shares,            Conv::Bit,    2, 0, "",     Range::Constant, 0, 1,     oliTerminal,          {deiTerminalS3},                        "TrmS3", 13,    0, 0},
    {0,    "Terminal S4",          Shares,            Conv::Bit,    3, 0, "",     Range::Constant, 0, 1,     oliTerminal,          {deiTerminalS4},                        "TrmS4", 14,    0, 0},
    {0,    "Terminal S5",          Shares,            Conv::Bit,    4, 0, "",     Range::Constant, 0, 1,     oliTerminal,          {deiTerminalS5},                        "TrmS5", 15,    0, 0},
    {0,    "Terminal S6",          Shares,            Conv::Bit,    5, 0, "",     Range::Constant, 0, 1,     oliTerminal,          {deiTerminalS6},                        "TrmS6", 16,    0, 0},
    {0,    "Relay 1",              Shares,            Conv::Bit,    6, 0, "",     Range::Constant, 0, 1,     oliTerminal,          {deiRelay1},                            "Rly1",  19,    0, 0},
    {0,    "Relay 2",              Shares,            Conv::Bit,    7, 0, "",     Range::Constant, 0, 1,     oliTerminal,          {deiRelay2},                            "Rly2",  20,    0, 0},
    {9507, "Frequency Reference",  0,                 Conv::Divide, 100, 2, "Hz", Range::MaxFreq,  0, 0,     oliNone,              {deiFrequencyReference},                "FrqRef", 1, 65535, 0},
    {0,    "Output Frequency",     0,                 Conv::Divide, 100, 2, "Hz", Range::MaxFreq,  0, 0,     oliNone,              {deiDemoMode1, PidOut_Addr},            "OtpFrq", 2, 65535, 5},
    {0,    "Output Voltage",       0,                 Conv::Divide, 10, 1, "V",   Range::MaxVolt,  0, 0,     oliNone,              {deiDemoMode2, deiOutputVoltage},       "OtpVlt", 4,   480, 5},
    {0,    "DC Bus Voltage",       0,                 Conv::Divide, 1, 0, "V DC", Range::Constant, 0, 800,   oliNone,              {deiDcBusVoltage},                      "DcBusVlt", 5, 743, 5},
    {0,    "Output Current",       0,                 Conv::Divide, 10, 1, "A",   Range::RatedCurrent, 0, 0, oliNone,              {deiDemoMode3, deiOutputCurrent},       "OtpCur", 3, 65535, 3},
    {9516, "Analog AI1",           Shares,            Conv::Divide, 10, 1, "%",   Range::Constant, 0, 100,   oliNone,              {deiAnalogAi1},                         "AnaAin1", 9, 65535, 0},
    {0,    "Analog AI1 (Percent)", Internal | Shares, Conv::Divide, 10, 1, "%",   Range::Constant, 0, 100,   oliNone,              {deiAnalogAi1_Percent},                 nullptr, 0, 65535, 0},
    {0,    "Analog AI1 (Volts)",   Internal | Shares, Conv::Divide, 100, 1, "V",  Range::Constant, 0, 10,    oliNone,              {deiAnalogAi1_Volts},                   nullptr, 0, 65535, 0},
    {0,    "Analog AI1 (Amps)",    Internal,          Conv::Divide, 50, 1, "mA",  Range::Constant, 0, 20,    oliNone,              {deiAnalogAi1_Amps},                    nullptr, 0, 65535, 0},
    {0,    "Analog AI2",           Shares,            Conv::Divide, 10, 1, "%",   Range::Constant, 0, 100,   oliNone,              {deiAnalogAi2},                         "AnaAi2", 10, 65535, 0},
    {0,    "Analog AI2 (Percent)", Internal | Shares, Conv::Divide, 10, 1, "%",   Range::Constant, 0, 100,   oliNone,              {deiAnalogAi2_Percent},                 nullptr, 0, 65535, 0},
    {0,    "Analog AI2 (Volts)",   Internal | Shares, Conv::Divide, 100, 1, "V",  Range::Constant, 0, 10,    oliNone,              {deiAnalogAi2_Volts},                   nullptr, 0, 65535, 0},
    {0,    "Analog AI2 (Amps)",    Internal,          Conv::Divide, 50, 1, "mA",  Range::Constant, 0, 20,    oliNone,              {deiAnalogAi2_Amps},                    nullptr, 0, 65535, 0},
};
// The table must hold one row per compiled signal except the placeholder, which gives 32 rows for
// 33 signals.
static_assert(std::size(Signals) == CompiledSignalCount - 1);

// One option of a value list. Explicit values allow gaps, as in the reset list's 0, 1160, 1150,
// while -1 continues counting from the previous option.
struct SignalListItem {
    int value;  // -1: previous value plus 1
    const char *text;
};

// Numbers the texts 0, 1, 2, … by giving the first an explicit 0 and every later one -1. In the
// fault description list this puts "---" at 0 and "OVSP - Inverter over speed" at 40.
QList<SignalListItem> InOrder(std::initializer_list<const char *> texts)
{
    QList<SignalListItem> items;
    for (const char *text : texts)
        items.append({items.isEmpty() ? 0 : -1, text});
    return items;
}

// Returns the options for a list id from a table built once, on the first call. An id with no
// assigned list gets an empty entry, and an id past oliTerminal gets the shared empty list instead
// of indexing outside the array.
const QList<SignalListItem> &SignalListItems(TOscListId id)
{
    static const QList<SignalListItem> none;
    static const std::array<QList<SignalListItem>, oliTerminal + 1> lists = [] {
        std::array<QList<SignalListItem>, oliTerminal + 1> l;
        l[oliAbnormalState] = InOrder({"Normal", "Abnormal"});
        l[oliWarningState] = InOrder({"No Warning", "Warning"});
        l[oliZeroSpeedState] = InOrder({"Running", "Zerospeed"});
        l[oli440VState] = InOrder({"220V", "440V"});
        l[oliFreqAgreeState] = InOrder({"No Freq. Agree", "Freq. Agree"});
        l[oliSetFreqAgreeState] = InOrder({"No Set Freq. Agree", "Set Freq. Agree"});
        l[oliFreqDet1State] = InOrder({"No Freq.Detection 1", "Frequency Detection 1"});
        l[oliFreqDet2State] = InOrder({"No Freq.Detection 2", "Frequency Detection 2"});
        l[oliUVState] = InOrder({"No Under Voltage", "Under Voltage"});
        l[oliPulsestopState] = InOrder({"No Pulsestop", "Pulsestop"});
        l[oliFrefCommState] = InOrder({"Freq.Ref. from Comm", "Freq.Ref. not from Comm"});
        l[oliSeqCommState] = InOrder({"Seq. from Comm", "Seq.Ref. not from Comm"});
        l[oliOverTorqueState] = InOrder({"No Overtorque", "Overtorque"});
        l[oliDirectionState] = InOrder({"Forward", "Reverse"});
        l[oliOperationState] = InOrder({"Stop", "Run"});
        l[oliReadyState] = InOrder({"Not Ready", "Ready"});
        // The reset list is the only one with explicit values, so its options carry the codes 0,
        // 1160 and 1150 rather than their positions.
        l[oliResetParameter] = {{0, "None"}, {1160, "Initialization (60Hz)"},
                                {1150, "Initialization (50Hz)"}};
        l[oliReverseCommand] = InOrder({"Forward", "Reverse"});
        l[oliTerminal] = InOrder({"Open", "01 Closed"});
        l[oliFaultDescription] = InOrder({
            "---", "OH - Inverter over heat", "OC - Inverter over current",
            "LV - Inverter under voltage", "OV - Inverter over voltage", "## - Reserved",
            "ZR - Pulsestop", "CTER - CPU interrupted", "PDER - PID feedback signal loss",
            "EPR - EEPROM error", "ATER - Auto tuning error", "OL3 - Over torque detected",
            "OL2 - Inverter over load", "OL1 - Motor over load", "EFO - Communication error",
            "ES - Emergency stop", "LOC - Parameter locked", "## - Reserved",
            "OC-C - Over current during constant speed",
            "OC-A - Over current during acceleration",
            "OC-D - Over current during deceleration", "OC-S - Over current during starting",
            "## - Reserved", "LV-C - Under voltage during running",
            "OV-C - Over voltage during constant speed",
            "OH-C - Inverter over heat during constant speed", "STP0 - Stop at 0 Hz",
            "STP1 - Direct start disable", "STP2 - Control panel emergency stop",
            "ERR1 - Keypad operation error", "ERR2 - Parameter setting error",
            "ERR4 - Analog conversion error",
            "ERR5 - Modifying parameter in communication error",
            "ERR6 - Communication failure", "ERR7 - Parameter setting error",
            "ERR8 - Factory setting error", "## - Reserved", "## - Reserved",
            "EPR1 - EEProm Error", "EPR1 - EEProm Error", "OVSP - Inverter over speed"});
        l[oliFaultLog] = InOrder({
            "---", "Under Voltage", "Over Current", "Over Voltage", "Over Heat 1",
            "Motor over load", "Inverter over load", "Over Heat 4", "Over Heat 5",
            "Short Circuit", "Ground Over Current", "Fuse blown", "Input Phase Loss",
            "Output Phase Loss", "PG Overspeed", "PG Open", "PG Speed Deviation",
            "EF1 - External Fault 01", "EF2 - External Fault 02", "EF3 - External Fault 03",
            "EF4 - External Fault 04", "EF5 - External Fault 05", "EF6 - External Fault 06",
            "EF7 - External Fault 07", "EF8 - External Fault 08", "External Fault 09",
            "OP Removed", "External Fault 11", "External Fault 12", "Overtorque", "Reserved",
            "Reserved", "Under Torque", "CF02", "CF03", "CF04", "CF05", "CF06", "CF07", "CF08",
            "CF09", "CF10", "CF11", "CF12", "CF13", "CF14", "CF15", "CF16", "CF17",
            "Feedback Fault", "Key Removed", "OH", "OH3", "Modbus External Fault",
            "Braking Transistor Fault", "Braking Resistor Overheat", "CE", "Reserved",
            "Reserved", "Reserved", "Reserved", "Reserved"});
        return l;
    }();
    return size_t(id) < lists.size() ? lists[size_t(id)] : none;
}

// Sets one bit per served quantity and skips deiNone. For example, Output Voltage sets the bits of
// deiDemoMode2 and deiOutputVoltage. RegisterSignal later maps each set bit in the
// signal-dependency range to the signal's number.
std::bitset<80> DependencyBits(const std::array<TDependencyIndex, 2> &serves)
{
    std::bitset<80> bits;
    for (TDependencyIndex index : serves) {
        if (index != deiNone)
            bits.set(index);
    }
    return bits;
}

} // namespace

// Picks the rated current for a 1-based model index, falling back to the first model's 1.7 A
// outside 1..MaxDriveModelCount. Index 5 gives 13.5 A, and index 10, the first 400 V model, gives
// 1.7 A.
Currency ModelRatedCurrent(int modelIndex)
{
    return Fx(RatedCurrent[size_t((modelIndex >= 1 && modelIndex <= MaxDriveModelCount) ? modelIndex - 1 : 0)]);
}

// Registration must start first, so numbering restarts at 1 and addresses at SignalBaseAddress.
// The placeholder then takes signal 1 and the rows take 2..33.
void BuildSignalTable(uint8_t mode)
{
    StartSignalRegistration();
    // The RatedCurrent bound is fixed at build time from the current DriveModelCode, so after a
    // model change it only updates through another table build.
    const double ratedCurrent = ModelRatedCurrent(DriveModelIndexFromCode(DriveModelCode, 1)).toDouble();
    // Every signal-served quantity starts unmapped at -1. RegisterSignal overwrites the entries of
    // the quantities each row serves, so a quantity that no row serves stays -1.
    DependencySignalMap[deiNone] = 0;
    for (int i = FirstSignalDependency; i <= LastSignalDependency; ++i)
        DependencySignalMap[size_t(i)] = -1;

    RegisterUnusedSignal(mode);
    // Applies to the placeholder just registered, giving it save id NotUsd with legacy index 0.
    SetSignalLegacyKey(QStringLiteral("NotUsd"), 0);

    bool blockOpen = false;
    for (const SignalRow &row : Signals) {
        // A block start closes the open block, so each block runs from its start row to the row
        // before the next start. The six starts here give blocks 1 to 6; block 1, for example, is
        // signals 2 and 3.
        if (row.blockStart != 0) {
            if (blockOpen)
                EndMonitorBlock();
            // StartMonitorBlock also moves the register address. Operation State starts at 9504,
            // and because it and its neighbours share, Direction, Ready and Fault State read bits
            // 0 to 3 of word 9504. Recent Fault Message follows at 9505, and the terminals S1
            // through Relay 2 read bits 0 to 7 of 9506.
            StartMonitorBlock(row.blockStart);
            blockOpen = true;
        }
        TAdvancedOscRange range;
        switch (row.range) {
        case Range::Constant: range = MakeConstantRange(Fx(row.minimum), Fx(row.maximum)); break;
        case Range::MaxFreq: range = MakeIndexedRange(Max_Freq, aitValue, Currency()); break;
        case Range::MaxVolt: range = MakeIndexedRange(Max_Volt, aitValue, Currency()); break;
        case Range::RatedCurrent: range = MakeConstantRange(Currency(), Fx(ratedCurrent)); break;
        }
        // Bit 0 (advance the address) is set unless the row shares its register, and bit 2 marks
        // Internal rows as monitor-only. Bit 1, continuation, is never set here. Operation Signal,
        // with Internal | Shares, gives 4.
        const uint8_t flags = uint8_t(((row.flags & Shares) ? 0 : 1) | ((row.flags & Internal) ? 4 : 0));
        const TAdvancedOscOperations operations =
            row.conv == Conv::Divide
                ? MakeConstantOperations(aooDivideThenMultiply, Currency::fromInt(row.convValue),
                                         Currency::fromInt(1))
                : MakeConstantOperations(aooShiftThenMask, Currency::fromInt(row.convValue),
                                         Currency::fromInt(1));
        // Titles and units are converted from UTF-8, and decimals become the constant precision.
        // The demo range record carries demoBase as its minimum and demoRange as its maximum,
        // which RegisterAdvancedSignal turns into the demo base and range.
        RegisterAdvancedSignal(mode, QString::fromUtf8(row.title),
                               MakeAdvancedUnits(QString::fromUtf8(row.unit)), range, flags,
                               row.list, DependencyBits(row.serves),
                               MakeConstantRange(Fx(row.demoBase), Currency::fromInt(row.demoRange)),
                               operations, MakeAdvancedConstant(Currency::fromInt(row.decimals)));
        // In this table only non-Internal rows carry a legacy key; the Internal rows keep an empty
        // save id.
        if (row.legacyKey)
            SetSignalLegacyKey(QString::fromLatin1(row.legacyKey), row.legacyIndex);
    }
    // Closes the last block, Analog AI1 through Analog AI2 (Amps), which is signals 26 to 33.
    EndMonitorBlock();
}

// Forwards to AppendOption with the four enable flags gathered into one list, one flag per column.
void AddSignalOption(DESC_REC &desc, const QString &text, uint8_t enabled1, uint8_t enabled2,
                     uint8_t enabled3, uint8_t enabled4, uint16_t value, const QString &ext,
                     int units)
{
    AppendOption(desc, text, {enabled1, enabled2, enabled3, enabled4}, value, ext, units);
}

// Clears desc, then appends each item of the list, resolving -1 values by counting on from the
// previous option. The value-list check runs per item, so a signal whose list is empty never
// reaches it.
void BuildSignalValueList(DESC_REC &desc, TOscListId listId, int signalNumber)
{
    desc.clear();
    int last = 0;
    for (const SignalListItem &item : SignalListItems(listId)) {
        // A list on a signal that IsValueListSignal rejects goes to FatalError with the signal's
        // register address, or with 0 when the record is missing.
        if (!IsValueListSignal(SignalList, signalNumber)) {
            const PRM_REC *rec = SignalList[signalNumber];
            FatalError(QStringLiteral("Error in list for Address: ")
                       + QString::number(rec ? rec->PRMADDR : 0));
        }
        // Values are resolved as follows: the reset list takes 0, 1160 and 1150 as written, and
        // the terminal list's 0 then -1 gives 0 and 1.
        const int value = item.value == -1 ? last + 1 : item.value;
        last = value;
        AddSignalOption(desc, QString::fromUtf8(item.text), 1, 1, 1, 1, uint16_t(value), QString(), 0);
    }
}

void BuildSignalValueLists(uint8_t mode)
{
    // Signal numbers are 1-based like SignalList, and missing records are skipped.
    for (int n = 1; n <= SignalCount; ++n) {
        PRM_REC *rec = SignalList[n];
        if (!rec)
            continue;
        // On a rebuild the old options of value-list signals are dropped here;
        // BuildSignalValueList clears desc again before appending.
        if (mode == RebuildMode && IsValueListSignal(SignalList, n))
            rec->ValueSTR.clear();
        BuildSignalValueList(rec->ValueSTR, rec->OscListId, n);
    }
}
