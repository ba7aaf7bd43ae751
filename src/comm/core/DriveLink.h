#pragma once
// The program's one drive link, a service no window owns: the Modbus master with the
// program's fixed request settings (at most two attempts, the caller's options and cancel
// flag), the register-by-register fallback of block transfers, the PLC request methods,
// the busy state, and the answer to the master's error event. The Communication Setup edits
// the settings and opens or closes the link through OpenLink and CloseLink; "Error Detected"
// is asked through LinkServices().askError. Every drive access of the program comes here.

#include "DriveRegisters.h"
#include "LinkSettings.h"
#include "ZorModbus.h"

#include <array>
#include <functional>
#include <span>
#include <vector>

// One ladder row as the PLC editor stores it; on the wire 10 registers, the even byte high.
using TLadderData = std::array<uint8_t, 20>;

// Values of the PLC's run state; PlcStatusUnknown when it cannot be read.
enum : uint16_t {
    PlcStop = PlcRegisters::RunControlStop,
    PlcRun = PlcRegisters::RunControlRun,
    PlcStatusUnknown = 9999
};

// Set by the last OpenLink.
extern bool CommunicationOpened;
// The answer of the last "Error Detected" question: set by its buttons, read by ModbusError.
extern bool ErrorRetry;
extern bool ErrorIgnore;

class TDriveLink {
public:
    // The first link made is the program's (DriveLink()) until it goes.
    TDriveLink();
    ~TDriveLink();
    TDriveLink(const TDriveLink &) = delete;
    TDriveLink &operator=(const TDriveLink &) = delete;

    // --- Link control ---
    // Opens the link the choice describes: CommunicationOpened and DriveOnline tell the
    // result, the online buttons and the status bar show it; a failure is also told in a
    // warning. False when the link did not open.
    bool OpenLink(const TLinkChoice &choice);
    // The warning of a failed OpenLink: for a TCP link whose network part could not be loaded,
    // that reason with the folders it was looked for in.
    static QString OpenFailureText(const TLinkChoice &choice);
    // The stored settings, as the Communication Setup shows them, opened without its window.
    bool OpenWithStoredSettings();
    // NetworkScanned cleared, the link closed, DriveOnline cleared, the offline state shown.
    void CloseLink();
    bool IsConnected() const { return m_modbus.IsConnected(); }
    // The serial port's device went away under the open link (TZorModbus::TransportLost).
    bool TransportLost() const { return m_modbus.TransportLost(); }
    bool IsOpen() const { return m_modbus.IsOpen(); }
    // A request runs on the link now (the caller sits inside its wait).
    bool Busy() const { return m_modbus.Busy() > 0; }
    // A request is on the wire or in the pause before it: a poll does not start now.
    bool InUse() const { return m_modbus.InUse(); }
    // The request on the wire is a poll's (a background task's): a user's command waits for
    // its answer or time-out, then has the link.
    bool BusyInBackgroundTask() const { return m_modbus.BusyInBackgroundTask(); }
    TZorModbus &Modbus() { return m_modbus; }

    // The result of the last request: zmeNone when it was done (or cancelled); zmeLinkBusy when it was
    // refused unsent because another request runs on the link, or because it is a poll's and
    // the user's input comes first ("busy", not "drive silent"); otherwise the error of its
    // last attempt.
    TZorModbus_CheckResponseError LastResult() const { return m_lastResult; }
    bool LastRequestRefused() const { return m_lastResult == zmeLinkBusy; }
    // The last request succeeded, but only after an attempt that got nothing within the response
    // time (the drive answers later than that, or missed the request); or, whatever its outcome,
    // on RTU the whole answer to one of its attempts came after that attempt's response time
    // (TZorModbus_RequestSettings::LateAnswerSeen).
    bool LastRequestAnsweredLate() const { return m_lastAnsweredLate; }
    // How long after its attempt's send the slowest answer past the response time came, as the
    // link measured it (TZorModbus_RequestSettings::LateAnswerMs); 0 when none was measured.
    uint32_t LastLateAnswerMs() const { return m_lastLateAnswerMs; }

    // --- Request methods ---
    // All make at most two attempts with the caller's options and cancel flag. ErrorWasIgnored
    // tells an ignored final error from an aborted or cancelled request. A request started
    // while another one runs on the link is refused unsent (false, not ignored, LastResult
    // zmeLinkBusy); one of the program's own stack (a user's command) that finds a poll's
    // request on the wire waits for its answer or time-out instead, and the poll's further
    // requests are refused while it waits.
    bool ReadHoldingRegister(uint8_t deviceAddress, uint16_t firstRegister, uint16_t &value,
                             bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel);
    bool ReadHoldingRegister(uint8_t deviceAddress, uint16_t firstRegister, uint16_t &value,
                             TZorModbus_Options options, const volatile bool *cancel);
    // Block transfers. With zmoAllowIgnoreError an ignored final error redoes the block one
    // register at a time. A register that the drive refuses (exception 2 or 3: no such
    // register or value) is skipped: its element keeps the caller's value and, when failed is
    // given, failed[i] is set. A register without a valid answer (or with another exception)
    // means the drive stopped serving: the transfer fails with errorWasIgnored false. A
    // cancelled single request ends it with false and errorWasIgnored true.
    bool ReadHoldingRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<uint16_t> values,
                              bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel,
                              std::vector<bool> *failed = nullptr);
    bool ReadHoldingRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<uint16_t> values,
                              TZorModbus_Options options, const volatile bool *cancel);
    bool WriteMultipleRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<const uint16_t> values,
                                bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel,
                                std::vector<bool> *failed = nullptr);
    bool WriteMultipleRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<const uint16_t> values,
                                TZorModbus_Options options, const volatile bool *cancel);
    // Sent as function 16 with one register.
    bool WriteSingleRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t value,
                             bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel);
    bool WriteSingleRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t value,
                             TZorModbus_Options options, const volatile bool *cancel);
    TZorModbus_CheckResponseError HandleRequest(uint8_t deviceAddress, uint8_t functionCode,
                                                const TZorBuffer &request, int dataLength, TZorBuffer &data,
                                                bool &errorWasIgnored, TZorModbus_Options options,
                                                const volatile bool *cancel);
    // The master's error event: rewords the error for the drive, logs it and, unless
    // ignoring is allowed or the option says so, asks the user in "Error Detected".
    void ModbusError(TZorModbus_CheckResponseError error, const QString &description, bool allowIgnore,
                     TZorModbus_ErrorEventAction &action);
    // The text the user sees for an error.
    static QString DriveErrorText(TZorModbus_CheckResponseError error, const QString &description);

    // --- PLC request methods (the PLC editor) ---
    // Status and live-value reads never ask in "Error Detected"; a failed one leaves 0 and
    // returns false. A number outside its range addresses number 1.
    // The PLC's run state; PlcStatusUnknown when it cannot be read.
    void PLC_STATUS(uint8_t ADD, uint16_t &T);
    bool PLC_I_STATUS(uint8_t ADD, uint16_t &T);
    // These five come with their bytes swapped.
    bool PLC_T_STATUS(uint8_t ADD, uint16_t &T);
    bool PLC_C_STATUS(uint8_t ADD, uint16_t &T);
    bool PLC_M_STATUS(uint8_t ADD, uint16_t &T);
    bool PLC_OPR_STATUS(uint8_t ADD, uint16_t &T);
    bool PLC_CMP_STATUS(uint8_t ADD, uint16_t &T);
    // Current and second value of a timer (1..8) and its mode (the high byte of its first
    // function-block register).
    bool PLC_TIMER_REGISTER(uint8_t ADD, int TIMER_NO, uint16_t &T, uint16_t &T1, uint16_t &MODE);
    bool PLC_COUNTER_REGISTER(uint8_t ADD, int COUNTER_NO, uint16_t &T);
    // T1 := the operand type of the comparator's mode word, T := the operand's live value;
    // T2 is not changed. False when the mode word cannot be read (nothing changed) or it
    // names no operand.
    bool PLC_COMPARE_A_REGISTER(uint8_t ADD, int COMPARE_A_NO, uint16_t &T, uint16_t &T1, uint16_t &T2);
    bool PLC_ADD_SUBTRACT_REGISTER(uint8_t ADD, int ADD_SUBTRACT_NO, uint16_t &T);
    bool PLC_MULT_DIVIDE_REGISTER(uint8_t ADD, int MULT_DIVIDE_NO, uint16_t &T);
    // Block and ladder transfers at PlcRegisterBase + Prm with the caller's cancel flag.
    // The reads ask in "Error Detected" on a final error and leave zeros when they fail. The
    // writes fall back to one register at a time after a final error and return false when
    // any register was not written.
    bool ReceivePlcBlock(uint8_t ADD, uint16_t Prm, std::span<uint16_t> T, const volatile bool *cancel);
    bool ReceivePlcLadder(uint8_t ADD, uint16_t Prm, TLadderData &T, const volatile bool *cancel);
    bool WritePlcBlock(uint8_t ADD, uint16_t Prm, std::span<const uint16_t> T, const volatile bool *cancel);
    bool WritePlcLadder(uint8_t ADD, uint16_t Prm, const TLadderData &T, const volatile bool *cancel);
    // Run control and clear are single-register writes of the PLC commands themselves.

private:
    // Refused unsent while another request runs (a poll's request on the wire excepted, which a
    // request of the user's command waits for), and a request of background work while another
    // request is in the pause before it (TBackgroundWork, LinkHold.h).
    bool RequestRefused(bool &errorWasIgnored);
    using TBlockRequest = std::function<bool(PZorModbus_RequestSettings)>;
    // One request with the program's settings; refused unsent while another runs.
    bool SingleRequest(bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel,
                       const TBlockRequest &request);
    using TSingleRequest = std::function<bool(size_t index, PZorModbus_RequestSettings)>;
    // A block request and, after an ignored final error, its registers one at a time.
    bool BlockWithFallback(size_t count, bool &errorWasIgnored, TZorModbus_Options options,
                           const volatile bool *cancel, std::vector<bool> *failed, const TBlockRequest &block,
                           const TSingleRequest &single);
    bool ReadSwapped(uint8_t address, uint16_t reg, uint16_t &value);

    TZorModbus m_modbus;
    // What a request left of its settings: result, answered late and how late.
    void noteRequest(const TZorModbus_RequestSettings &settings, bool done, bool alsoEarlier = false);

    TZorModbus_CheckResponseError m_lastResult = zmeNone;
    bool m_lastAnsweredLate = false;
    uint32_t m_lastLateAnswerMs = 0;
};

// What the user is told when a request was refused because another one runs on the link.
QString LinkBusyText();
// What the user is told when the drive does not answer.
QString UnableToCommunicateText();

// The program's link: the first TDriveLink made and still alive; null when there is none
// (requests through the transfer engine then fail).
TDriveLink *DriveLink();
