#pragma once
// The transfer engine: reading all (or a range of) parameters in runs of consecutive
// registers, drive quantities read and written by dependency index, the monitor register
// blocks, the signal scale table, and the drive-level routines (running state, software
// version, model, reset command, node probe). Every request goes through the program's drive
// link (DriveLink()); the progress window is reached through TransferProgress.

#include "VarDrive.h"
#include "ZorModbus.h"
#include "ZorShared.h"

#include <QList>
#include <QString>
#include <span>
#include <vector>

// --- Receiving parameters ----------------------------------------------------------------

// The parameter indices of the running transfer.
extern QList<uint16_t> TransferIndexList;
// When set, a transfer that selects nothing says so.
extern bool ReportInactiveParameters;
// Parameters of the last range read whose drive value is not adopted: registers the drive
// refused and values that failed their check. They keep the program's own setting.
extern QList<int> ParametersNotAdopted;

// Show modes of a range read.
enum : uint8_t { rsmSilent = 0, rsmWindow = 1, rsmWindowAndMessages = 2 };
inline constexpr int MaxRunRegisters = 13;

// Reads the parameters First..Last visible in Column whose group characters are in the
// sets, in runs of at most 13 consecutive registers, into the transfer column.
bool ReceiveParameterRange(const TPrmList &list, const TZorCharSet &menuSet, const TZorCharSet &subMenuSet,
                           int first, int last, int column, uint8_t showMode);
// Read-all: every parameter visible in Column, with the window and its messages.
bool ReceiveAllParameters(const TPrmList &list, int column);
// Copies the transfer column into the program setting of every visible parameter, except
// the ones in ParametersNotAdopted.
void AdoptDriveSettings();

// A run of consecutive registers: the selection positions [start, start + count).
struct TParameterRun {
    int start = 0;
    int count = 0;
};
// Cuts the selection (parameter indices) into runs of at most 13 consecutive registers.
QList<TParameterRun> ParameterRuns(const TPrmList &list, const QList<uint16_t> &selection);

// --- Drive quantities by dependency index --------------------------------------------------

// Values are fixed point with four decimals (10000 = 1.0).
bool ReadSignalValue(uint8_t address, const TPrmList &signalList, const TPrmList &parameterList,
                     TDependencyIndex index, int64_t &value, TZorModbus_Options options, const volatile bool *cancel);
bool WriteSignalValue(uint8_t address, const TPrmList &signalList, const TPrmList &parameterList,
                      TDependencyIndex index, int64_t value, TZorModbus_Options options, const volatile bool *cancel);
bool ReadMonitorItem(uint8_t address, const TPrmList &signalList, int number, int64_t &value,
                     TZorModbus_Options options, const volatile bool *cancel);
bool WriteMonitorItem(uint8_t address, const TPrmList &signalList, TDependencyIndex index, int64_t value,
                      TZorModbus_Options options, const volatile bool *cancel);
bool ReadParameterItem(uint8_t address, const TPrmList &parameterList, TDependencyIndex index, int64_t &value,
                       TZorModbus_Options options, const volatile bool *cancel);
bool WriteParameterItem(uint8_t address, const TPrmList &parameterList, TDependencyIndex index, int64_t value,
                        TZorModbus_Options options, const volatile bool *cancel);
bool ModifySignalBits(uint8_t address, const TPrmList &signalList, const TPrmList &parameterList,
                      TDependencyIndex index, uint16_t bits, bool setBits, TZorModbus_Options options,
                      const volatile bool *cancel);
bool ReadPidSignals(uint8_t address, int64_t &feedback, int64_t &input, int64_t &output, const volatile bool *cancel);
bool WritePidSettings(uint8_t address, int64_t gain, int64_t integralTime, int64_t derivativeTime,
                      bool &gainChanged, bool &integralChanged, bool &derivativeChanged);
bool ReadMonitorBlocks(uint8_t address, uint16_t mask, const volatile bool *cancel);
bool ReadMonitorBlock(uint8_t address, const TMonitorBlockRange &range, const volatile bool *cancel);

struct TZorArrayToRegister {
    uint16_t ArrayIndex = 0;
    uint16_t RegisterIndex = 0;
};
bool ReadRegisterList(uint8_t address, std::span<const TZorArrayToRegister> pairs, const volatile bool *cancel,
                      std::span<uint16_t> values);

void ResetScaleSet();
void ResetScaleRow(int row);
bool ReadScaleParameters(uint8_t address, int row, bool copyToFollowingRows, const volatile bool *cancel);
bool ReadSignalDependencies(uint8_t address, const TPrmList &signalList, const TPrmList &parameterList,
                            const volatile bool *cancel);

// --- Drive-level routines (address DriveAddress unless one is passed) ---------------------

extern uint16_t ProbedSoftwareVersion;
extern QString ProbedModelText;
// What a probe keeps of the model and software version it read (signal values).
void TakeProbedNode(int64_t modelValue, int64_t versionValue);

bool ReadDriveRunning(bool &running);
// True when stopped; running: "Stop the K730 first." and false.
bool CheckDriveStopped();
// The version number, -1 on failure.
int ReadDriveSoftwareVersion();
// -1 on failure; 0 for a code in no model's range; else the model's highest code.
int ReadDriveModelNumber(uint8_t address, const volatile bool *cancel);
QString SoftwareVersionText(int version);
// False, after telling the user, when the drive did not take the reset code.
bool WriteResetCommand(uint16_t code);
// The address when the node answers its model and version, else -1.
int ProbeNetworkNode(uint8_t address, const volatile bool *cancel);
bool ReadNodeSoftwareVersion(uint8_t address, uint16_t &version);
// Reads the software version and the model (the highest code of its list entry, 0 for a
// code in no entry) of the drive at DriveAddress; both -1 when either read fails.
// Otherwise "Scan Results" gets them (it shows them while OptionShowScanInfo is set), unless
// a TQuietDriveScan lives.
void ShowDriveScanResults(int &softwareVersion, int &modelNumber);
// While one lives, drive scans pass nothing to "Scan Results": the PLC editor's scans say
// nothing when they succeed.
class TQuietDriveScan {
public:
    TQuietDriveScan();
    ~TQuietDriveScan();
    TQuietDriveScan(const TQuietDriveScan &) = delete;
    TQuietDriveScan &operator=(const TQuietDriveScan &) = delete;

private:
    bool m_previous;
};
bool CanWriteToDrive();
bool CommitChangesStub();
bool WriteRealTimeClock(int year, int month, int day, int hour, int minute, int second);

// --- Transmitting parameters -------------------------------------------------------------

// Write kinds of a write-all: everything, or without the parameters that depend on the
// drive's rating (KVA_TOTAL) or on its voltage class (KVA_VOLTAGE).
enum : uint8_t { wkAll = 0, wkSkipKvaTotal = 4, wkSkipKvaVoltage = 5 };

// Set when a single-parameter write was refused before anything was sent (not active,
// not changeable while running, size dependent); the editor then restores its value.
extern bool SingleTransmitRefused;
// Parameters of the last write that the drive refused: they were not written.
extern QList<int> ParametersNotWritten;
// Set by CheckDriveBeforeTransmit when the drive is another model and the user chose to
// transmit only parameters that do not depend on the drive's size; the single writes that
// follow leave KVA_TOTAL and KVA_VOLTAGE parameters alone.
extern bool TransmitKvaIndependentOnly;

// Writes the parameters First..Last of Column that are editable and visible, whose group
// characters are in the sets, only RUNNING ones while the motor runs, without the skipped
// size-dependent ones, in runs of at most 13 consecutive registers (function 16). False
// when cancelled, when nothing could be read or written, and when the drive refused any
// register (those are named in a warning and kept in ParametersNotWritten).
bool TransmitParameterRange(const TPrmList &list, const TZorCharSet &menuSet, const TZorCharSet &subMenuSet,
                            int first, int last, int column, bool skipKvaTotal, bool skipKvaVoltage,
                            bool noConfirm);
// Write-all: the five key parameters first, then every parameter, asking once for the
// confirmation and, while the motor runs, whether to go on. True only when every parameter
// selected was written.
bool TransmitAllParameters(const TPrmList &list, int column, uint8_t writeKind);
// The item (one parameter and its further registers) starting at index, in one request.
bool TransmitSingleParameter(const TPrmList &list, int index, int column);
// Before a write from the parameter editor: the link (opened with the stored settings when
// closed), the drive scan of the selection, and the drive's software version and model
// against the program's selection, with the questions of a mismatch. A drive that does not
// answer is told: "Unable to communicate with the K730.".
bool CheckDriveBeforeTransmit();
// One function-16 block with the register-by-register fallback; refused[i] tells which
// registers the drive refused. False when the drive stopped answering or when cancelled.
bool WriteParameterBlock(uint8_t address, uint16_t firstRegister, std::span<const uint16_t> words,
                         std::vector<bool> *refused = nullptr);
