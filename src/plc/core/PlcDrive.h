#pragma once
// The PLC editor's work with the drive, without windows: reading and writing the program
// (with the I/O programming), run control, the backup's file name, the status lamp, the
// element states from the status words and the live values of the block under the cursor.
// Everything goes through TPlcRequests, the few requests these sequences need, so the
// editor hands in the program's link and the tests a link to the drive simulator. Questions
// and messages go through ShowMessageDialog.

#include "PlcImage.h"
#include "VarPlc.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace Plc {

// What a request does with a final error: ask in "Error Detected", or give up silently
// (allowed to ignore, or ignored at once).
enum class OnError { Ask, AllowIgnore, AutoIgnore };

// The requests of the PLC commands, each to the drive the editor works with.
class TPlcRequests {
public:
    virtual ~TPlcRequests() = default;
    virtual bool readRegister(uint16_t reg, uint16_t &value, OnError onError) = 0;
    virtual bool readRegisters(uint16_t first, std::span<uint16_t> values, OnError onError) = 0;
    virtual bool writeRegister(uint16_t reg, uint16_t value, OnError onError) = 0;
    // Program transfers with the caller's cancel flag. A receive asks on a final error; a
    // write falls back to one register at a time and succeeds only when every register
    // was written.
    virtual bool receiveBlock(uint16_t first, std::span<uint16_t> values, const volatile bool *cancel) = 0;
    virtual bool writeBlock(uint16_t first, std::span<const uint16_t> values, const volatile bool *cancel) = 0;
    // Whether the motor runs (the drive's operation state).
    virtual bool readMotorRunning(bool &running) = 0;
    // Live values of block n, never asking: timer values 1 and 2 with its mode byte, a
    // count, a comparator's watched value, an arithmetic result.
    virtual bool readTimer(int n, uint16_t &value1, uint16_t &value2, uint16_t &mode) = 0;
    virtual bool readCounter(int n, uint16_t &value) = 0;
    virtual bool readCompare(int n, uint16_t &value) = 0;
    virtual bool readAddSubtract(int n, uint16_t &value) = 0;
    virtual bool readMultiplyDivide(int n, uint16_t &value) = 0;
};

// Progress of a transfer: the number of requests done, the bar full from TransferBarMaximum on.
inline constexpr int TransferBarMaximum = 38;
struct TransferWatch {
    const volatile bool *aborted = nullptr;
    std::function<void(int position)> progress;
    std::function<void(const QString &text)> activity;   // the wait panel's text
};

// --- Program transfers ------------------------------------------------------------------

// The register read before every program read, then the 61 transfer requests; false as soon
// as one fails or the transfer is aborted (the rest is not sent).
bool ReadDriveImage(TPlcRequests &link, PlcDriveImage &image, const TransferWatch &watch);
bool WriteDriveImage(TPlcRequests &link, const PlcDriveImage &image, const TransferWatch &watch);

// A program read: the image, and only when all of it came, the ladder rebuilt from it.
// Elements the editor cannot hold are reported in one message.
struct ProgramRead {
    bool read = false;
    DecodedImage decoded;
};
ProgramRead ReadPlcProgram(TPlcRequests &link, PlcLadderCells &ladder, const TransferWatch &watch);

enum class WriteOutcome {
    ScaleUnread,     // register 0x0102: nothing written
    ModeUnread,      // register 2: nothing written
    StopFailed,      // the running PLC could not be stopped: nothing written
    TransferFailed,  // the image is incomplete in the drive (or the user aborted)
    RunningUnread,   // the image is written, nothing programmed
    MotorRunning,    // the image is written, nothing programmed
    TerminalFailed,  // a terminal function or the run mode was refused
    StartFailed,     // everything written, the PLC did not start
    Started,
};
// The write command after its checks: the compare divisor, the image, the PLC stopped
// first in PLC mode, the terminal functions of the inputs and relays the program uses,
// PLC mode and start. compareScale receives register 0x0102. Every failure is told.
WriteOutcome WritePlcProgram(TPlcRequests &link, const PlcLadderCells &ladder, uint16_t &compareScale,
                             const TransferWatch &watch);

// --- Run control --------------------------------------------------------------------------

enum class RunCommand { Start, Stop, Clear };
// The commands' offline message.
QString OfflineText(RunCommand command);
// Start or stop: in PLC mode at once, otherwise by way of PLC mode (start asks first; stop
// only with the motor stopped, and the old run mode goes back). False when something failed.
bool StartPlc(TPlcRequests &link);
bool StopPlc(TPlcRequests &link);
// Clear: refused while the lamp shows RUN; otherwise the PLC's state is read (the lamp may
// show another drive of the line) and a running PLC refuses too; then asks and clears.
bool ClearPlc(TPlcRequests &link, bool lampShowsRun);

// --- Backup -------------------------------------------------------------------------------

inline constexpr const char *BackupExtension = ".K730CPB";
// The backup file's name: a chosen name that does not end in exactly ".K730CPB" gets it
// appended.
QString BackupFileName(const QString &chosen);

// --- Status -------------------------------------------------------------------------------

struct LampLook {
    uint32_t colour = ColourYellow;
    QString text;
    uint32_t textColour = ColourBlack;
    QString hint;
    friend bool operator==(const LampLook &, const LampLook &) = default;
};
// The lamp for a PLC state read (0 stop, 1 run, anything else, 9999 unreadable: off); the
// offline lamp is the one of an unreadable state.
LampLook PlcLamp(uint16_t state);
inline constexpr uint16_t PlcStateUnknown = 9999;
uint16_t ReadPlcState(TPlcRequests &link);

// The element states of the status words W1..W9 into live; the coil states of the output
// column copied from them (AS and MD one pass late, as the drive's screen shows them).
void DecodeStatusWords(std::span<const uint16_t> words, LiveStates &live, LiveStates &coil);
// The status words, one request; nothing when it fails.
std::optional<std::array<uint16_t, Registers::StatusWordCount>> ReadStatusWords(TPlcRequests &link);

// --- Live values --------------------------------------------------------------------------

// "12.3 sec", "123 sec", "123 min", "0.0 sec" by the time base of a timer value.
QString TimerValueText(uint16_t raw, int timeBase);
// The compare block's texts: its internal value and the watched value in its units. The
// watched kind and signal come from the block's cell. The keypad potentiometer (signal 5)
// divides by register 0x0102, read here into state.PlcCompareScale.
struct CompareTexts {
    QString internal, actual;
};
CompareTexts CompareValueTexts(TPlcRequests &link, uint16_t raw, const PlcCell &compareCell, TVarPlc &state);

// The box beside the grid: two captions and values; nothing when the read failed (the old
// texts stay), for a coil when its state was not read.
struct LiveValueBox {
    QString caption1, value1, caption2, value2;
    friend bool operator==(const LiveValueBox &, const LiveValueBox &) = default;
};
std::optional<LiveValueBox> ReadLiveValueBox(TPlcRequests &link, int column, const PlcCell &cell, TVarPlc &state);

// The current-value fields of the coil and function-block dialog's page (its page index and
// the block selected there, 1-based); cell is the cell the dialog edits.
struct DialogLiveValues {
    std::optional<bool> coilOn;                     // output coil page, when its state was read
    std::optional<QString> timerOn, timerOff, counter, compare, addSubtract, multiplyDivide;
    // False when the page's values could not be read: its fields keep texts no longer current.
    bool current = true;
};
DialogLiveValues ReadDialogLiveValues(TPlcRequests &link, int page, int number, const PlcCell &cell,
                                      TVarPlc &state);

} // namespace Plc
