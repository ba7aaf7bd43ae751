/*
 * Simulates one drive's Modbus holding registers and answers function 3 and 16 request PDUs
 * against them. MakeDriveNode marks which registers exist and fills the parameter, monitor and PLC
 * defaults. HandleRequestPdu routes a request to the read or write handler, and each handler
 * checks count, address and value before reading or storing any word. Each stored word goes
 * through WriteRegister, which reacts to the clear, reset, command and source registers, and
 * FollowCommands keeps status, reference and output frequency in step with the command word.
 * Parameter defaults come from the drive model's own routines, once per model and version, through
 * a static cache.
 */
#include "DriveNode.h"

#include "DriveSize.h"
#include "VarDrive.h"

#include <map>
#include <utility>

namespace drivesim {

namespace {

// Largest read count: the answer's byte count, 2 * 125 = 250, must fit in its one byte.
constexpr size_t MaxReadCount = 125;
// Largest write count: its byte count, 2 * 123 = 246, also fits the request's single byte-count
// byte.
constexpr size_t MaxWriteCount = 123;

// Models 400 through 499, e.g. 450 is one and 1205 is not.
bool Is400VoltModel(uint16_t model)
{
    return model >= 400 && model < 500;
}

// Both ends are inclusive; the caller keeps them within 0..65535, the size of mapped.
void MapRange(DriveNode &node, int first, int last)
{
    for (int reg = first; reg <= last; ++reg)
        node.mapped[size_t(reg)] = true;
}

bool IsPlcClear(uint16_t reg, uint16_t value)
{
    return reg == PlcRegisters::Clear && value == PlcRegisters::ClearCommand;
}

// Run control takes stop and run only, the clear register its command only.
bool RefusedValue(uint16_t reg, uint16_t value)
{
    if (reg == PlcRegisters::RunControl)
        return value != PlcRegisters::RunControlStop && value != PlcRegisters::RunControlRun;
    // Every other register accepts any value here.
    return reg == PlcRegisters::Clear && !IsPlcClear(reg, value);
}

// The drive under its command sources. With 00-02 on the serial link the command word runs
// it and sets its direction; with 00-05 on the serial link the frequency command is its
// reference. Other sources are the drive's own keypad and terminals, which only the control
// channel plays: their status bits and reference are left as they are. A rising fault-reset
// bit clears a trip; the bit itself stays as written.
void FollowCommands(DriveNode &node, uint16_t previousCommand)
{
    using namespace DriveRegisters;
    const uint16_t command = node.words[CommandWord];
    // Only a 0-to-1 change of the fault-reset bit clears the trip: writing 0x0008 over 0x0000
    // clears it, while writing 0x0008 again over 0x0008 does not.
    if ((command & CommandFaultReset) && !(previousCommand & CommandFaultReset))
        SetDriveFault(node, 0);
    uint16_t &status = node.words[Status];
    // Status takes the command word's run and reverse bits as they stand, replacing only its own
    // running and reverse bits; other status bits are kept.
    if (node.words[RunSource] == SerialRunSource)
        status = uint16_t((status & ~(StatusRunning | StatusReverse)) | (command & (CommandRun | CommandReverse)));
    // A tripped drive never reads as running, even when the command word asks it to run, whatever
    // the run source.
    if (status & StatusFault)
        status = uint16_t(status & ~StatusRunning);
    if (node.words[FrequencySource] == SerialFrequencySource)
        node.words[FrequencyReference] = node.words[FrequencyCommand];
    // Computed last so it sees both the fault override and a reference just copied; e.g. running
    // with reference 5000 gives 5000, and stopped gives 0.
    node.words[OutputFrequency] = (status & StatusRunning) ? node.words[FrequencyReference] : 0;
}

// Function 3: the PDU must be exactly function, start and count (5 bytes). Every register of the
// range is checked before any is read, so one unmapped register anywhere gives exception 2 and no
// data.
Bytes ReadHoldingRegisters(DriveNode &node, const Bytes &pdu)
{
    if (pdu.size() != 5)
        return ExceptionPdu(pdu[0], IllegalDataValue);
    const uint16_t first = WordAt(&pdu[1]);
    const size_t count = WordAt(&pdu[3]);
    if (count < 1 || count > MaxReadCount)
        return ExceptionPdu(pdu[0], IllegalDataValue);
    for (size_t i = 0; i < count; ++i) {
        // first + i is computed in size_t, so a range running past 65535 (start 0xFFFF, count 2
        // reaches 65536) fails isMapped and answers exception 2 instead of wrapping.
        if (!node.isMapped(int(first + i)))
            return ExceptionPdu(pdu[0], IllegalDataAddress);
    }
    // Function code, byte count, then the words high byte first; e.g. two registers give 2 + 4 = 6
    // bytes.
    Bytes response{pdu[0], uint8_t(2 * count)};
    for (size_t i = 0; i < count; ++i)
        AppendWord(response, node.words[first + i]);
    return response;
}

// Function 16: all addresses, then all values, are checked before the first store, so a refused
// request leaves every register as it was.
Bytes WriteMultipleRegisters(DriveNode &node, const Bytes &pdu)
{
    // Six bytes are needed before pdu[5], the byte count, can be read.
    if (pdu.size() < 6)
        return ExceptionPdu(pdu[0], IllegalDataValue);
    const uint16_t first = WordAt(&pdu[1]);
    const size_t count = WordAt(&pdu[3]);
    // The byte count and the real data length must both match count; e.g. count 2 needs byte count
    // 4 and a PDU of 6 + 4 = 10 bytes.
    if (count < 1 || count > MaxWriteCount || pdu[5] != 2 * count || pdu.size() != 6 + 2 * count)
        return ExceptionPdu(pdu[0], IllegalDataValue);
    for (size_t i = 0; i < count; ++i) {
        if (!node.isMapped(int(first + i)))
            return ExceptionPdu(pdu[0], IllegalDataAddress);
    }
    for (size_t i = 0; i < count; ++i) {
        if (RefusedValue(uint16_t(first + i), WordAt(&pdu[6 + 2 * i])))
            return ExceptionPdu(pdu[0], IllegalDataValue);
    }
    // Stored in address order through WriteRegister, so a command word and a frequency command
    // written together each trigger FollowCommands on the words stored so far.
    for (size_t i = 0; i < count; ++i)
        WriteRegister(node, uint16_t(first + i), WordAt(&pdu[6 + 2 * i]));
    // The answer echoes function, start and count.
    return Bytes(pdu.begin(), pdu.begin() + 5);
}

} // namespace

// Maps every register the node answers, then fills the words; the fill functions write their words
// whether or not they are mapped.
DriveNode MakeDriveNode(int address, uint16_t model, uint16_t version)
{
    DriveNode node;
    node.address = address;
    node.model = model;
    node.version = version;
    MapRange(node, 0, DriveRegisters::ParameterGroups * DriveRegisters::ParametersPerGroup - 1);
    MapRange(node, DriveRegisters::CommandWord, DriveRegisters::FrequencyCommand);
    MapRange(node, DriveRegisters::FirstMonitor, DriveRegisters::LastMonitor);
    MapRange(node, PlcRegisters::LiveValues, PlcRegisters::LiveValuesLast);
    MapRange(node, PlcRegisters::LadderImage, PlcRegisters::LadderImageLast);
    MapRange(node, PlcRegisters::BlockAreaFirst, PlcRegisters::BlockAreaLast);
    MapRange(node, PlcRegisters::StatusWords, PlcRegisters::StatusWordsLast);
    MapRange(node, PlcRegisters::RunControl, PlcRegisters::Clear);
    MapRange(node, PlcRegisters::ReadProbe, PlcRegisters::ReadProbe);
    FillParameterDefaults(node);
    FillMonitorDefaults(node);
    FillPlcDefaults(node);
    return node;
}

namespace {

using RegisterWords = std::vector<std::pair<uint16_t, uint16_t>>;

// The parameter registers of a model and software with the program's compiled-in defaults
// (control mode 1), converted to register words by the model's own routines.
RegisterWords CompiledDefaults(uint16_t model, uint16_t version)
{
    // Keyed by (model, version) and never emptied, so the model routines run once per pair; later
    // calls return a copy of the stored list.
    static std::map<std::pair<uint16_t, uint16_t>, RegisterWords> cache;
    const auto key = std::make_pair(model, version);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    // InitializeDriveModel runs on the first uncached call only, through the initialisation of a
    // function-local static.
    static const bool initialized = (InitializeDriveModel(), true);
    (void)initialized;
    int flashIndex = 0;
    // Index 0 is kept when no entry from 1 up matches the version; when several entries match, the
    // last one wins.
    for (int i = 1; i < FlashCount; ++i) {
        if (FlashList[size_t(i)] && FlashList[size_t(i)]->FlashNum == version)
            flashIndex = i;
    }
    // The shared model code and flash index are set before the tables are rebuilt, and they keep
    // this model's values after the function returns.
    DriveModelCode = model;
    FlashIndex = flashIndex;
    BuildDriveTables(RebuildMode);
    RegisterWords words;
    // Parameters are numbered 1 to ParameterCount inclusive; only the visible ones give a
    // (register, word) pair.
    for (int n = 1; n <= ParameterCount; ++n) {
        if (IsParameterVisible(ParameterList, n, 0, 0))
            words.emplace_back(ParameterList[n]->PRMADDR, ParameterRegisterWord(ParameterList, n, 0));
    }
    return cache[key] = words;
}

} // namespace

void FillParameterDefaults(DriveNode &node)
{
    for (int group = 0; group < DriveRegisters::ParameterGroups; ++group) {
        for (int number = 0; number < DriveRegisters::ParametersPerGroup; ++number)
            node.words[size_t(group * DriveRegisters::ParametersPerGroup + number)] = 0;
    }
    // Defaults whose register lies outside the parameter area are dropped.
    for (const auto &[reg, word] : CompiledDefaults(node.model, node.version)) {
        if (reg < DriveRegisters::ParameterGroups * DriveRegisters::ParametersPerGroup)
            node.words[reg] = word;
    }
    // Written after the defaults, so these two registers always hold the node's own model and
    // version.
    node.words[DriveRegisters::ModelCode] = node.model;
    node.words[DriveRegisters::SoftwareVersion] = node.version;
}

void FillMonitorDefaults(DriveNode &node)
{
    for (int reg = DriveRegisters::FirstMonitor; reg <= DriveRegisters::LastMonitor; ++reg)
        node.words[size_t(reg)] = 0;
    node.words[DriveRegisters::CommandWord] = 0;
    node.words[DriveRegisters::FrequencyCommand] = 0;
    // Only the ready bit: not running and no fault.
    node.words[DriveRegisters::Status] = DriveRegisters::StatusReady;
    // Rectified mains of the model's voltage class.
    node.words[DriveRegisters::DcBusVoltage] = Is400VoltModel(node.model) ? 622 : 311;
}

void FillPlcDefaults(DriveNode &node)
{
    for (auto [first, last] : {std::pair{PlcRegisters::LiveValues, PlcRegisters::LiveValuesLast},
                               std::pair{PlcRegisters::LadderImage, PlcRegisters::LadderImageLast},
                               std::pair{PlcRegisters::BlockAreaFirst, PlcRegisters::BlockAreaLast},
                               std::pair{PlcRegisters::StatusWords, PlcRegisters::StatusWordsLast}}) {
        for (int reg = first; reg <= last; ++reg)
            node.words[size_t(reg)] = 0;
    }
    node.words[PlcRegisters::RunControl] = PlcRegisters::RunControlStop;
    node.words[PlcRegisters::Clear] = 0;
    node.words[PlcRegisters::ReadProbe] = 0;
}

// Does no value check itself; WriteMultipleRegisters turns away bad run-control and clear values
// before calling it.
void WriteRegister(DriveNode &node, uint16_t reg, uint16_t value)
{
    // A clear command restores the PLC defaults and is not itself stored, so the clear register
    // reads 0 afterwards.
    if (IsPlcClear(reg, value)) {
        FillPlcDefaults(node);
        return;
    }
    // A reset with either restore value reloads the parameters and is not stored; any other reset
    // value is stored as a plain word.
    if (reg == DriveRegisters::Reset && (value == DriveRegisters::ResetTo50Hz || value == DriveRegisters::ResetTo60Hz)) {
        FillParameterDefaults(node);
        return;
    }
    // Taken before the store so that FollowCommands can see a rising edge of the fault-reset bit.
    const uint16_t previousCommand = node.words[DriveRegisters::CommandWord];
    node.words[reg] = value;
    // A change of the run or frequency source also re-evaluates status and reference at once.
    if (reg == DriveRegisters::CommandWord || reg == DriveRegisters::FrequencyCommand
        || reg == DriveRegisters::RunSource || reg == DriveRegisters::FrequencySource)
        FollowCommands(node, previousCommand);
}

void SetDriveFault(DriveNode &node, uint16_t code)
{
    uint16_t &status = node.words[DriveRegisters::Status];
    node.words[DriveRegisters::FaultCode] = code;
    // Code 0 clears only the fault bit; running is not restored here.
    if (code == 0) {
        status = uint16_t(status & ~DriveRegisters::StatusFault);
        return;
    }
    // A trip sets the fault bit, drops running and zeroes the output frequency; the reverse bit
    // and the reference stay as they are.
    status = uint16_t((status | DriveRegisters::StatusFault) & ~DriveRegisters::StatusRunning);
    node.words[DriveRegisters::OutputFrequency] = 0;
}

Bytes HandleRequestPdu(DriveNode &node, const Bytes &pdu)
{
    // An empty PDU gets an empty answer rather than an exception.
    if (pdu.empty())
        return {};
    switch (pdu[0]) {
    case 3:
        return ReadHoldingRegisters(node, pdu);
    case 16:
        return WriteMultipleRegisters(node, pdu);
    default:
        return ExceptionPdu(pdu[0], IllegalFunction);
    }
}

Bytes ExceptionPdu(uint8_t function, uint8_t code)
{
    // Sets the high bit of the function code; e.g. function 3 with code 2 gives 83 02.
    return Bytes{uint8_t(function | 0x80), code};
}

} // namespace drivesim
