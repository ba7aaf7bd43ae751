#pragma once
// Modbus master: RTU on a serial line, Modbus TCP, RTU frames over TCP (and ASCII on a serial
// line, which the program does not offer but the master speaks).
//
// Layers, after libmodbus: the protocol core knows PDUs (function code + data) and what a
// response must look like; each frame kind ("framing") adds only what differs on the wire —
// the header before the function code, the checksum, the encoding and the transaction
// identifier; the transports (ZorSerialPort, ZorTcpClient) move bytes. The request cycle in
// TZorModbus ties them together with delays, time-outs, retries, cancel and the error event.
//
// Everything runs in the UI thread. Waits pump events; a request started from inside such a
// wait (a timer, a button) while another runs on the link is refused without being sent
// (zmeLinkBusy, never a send failure).

#include "ZorSerialPort.h"
#include "ZorShared.h"

#include <QDeadlineTimer>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

class TBackgroundTask;
class ZorTcpClient;

// --- Settings ---------------------------------------------------------------------------------

enum TZorModbus_Medium : uint8_t {
    zmmModbusAscii = 0, // serial port, 7 data bits, ASCII frames
    zmmModbusRtu = 1,   // serial port, 8 data bits, RTU frames
    zmmModbusTcp = 2,   // TCP client, MBAP header, no checksum
    zmmRadio = 3,       // declared only: Open refuses it
    zmmTcpIp = 4,       // TCP client carrying RTU frames (address, CRC)
};

enum TZorModbus_Option : uint8_t {
    zmoAllowIgnoreError = 0, // the error event may offer "ignore"
    zmoAutoIgnoreError = 1,  // a final error is ignored without asking the error event
    zmoInvertErrorCheck = 2, // CRC sent and expected high byte first
    // A final error after a late answer (LateAnswerSeen) is not asked in the error event: the
    // caller tells the user why.
    zmoLateAnswerNotAsked = 3,
};

// A set of options, one bit per option (bit n = option n), as stored in one byte.
class TZorModbus_Options
{
public:
    constexpr TZorModbus_Options() = default;
    constexpr TZorModbus_Options(std::initializer_list<TZorModbus_Option> options)
    {
        for (TZorModbus_Option option : options)
            m_bits = uint8_t(m_bits | (1u << option));
    }
    static constexpr TZorModbus_Options fromByte(uint8_t bits)
    {
        TZorModbus_Options options;
        options.m_bits = bits;
        return options;
    }
    constexpr uint8_t toByte() const { return m_bits; }
    constexpr bool contains(TZorModbus_Option option) const { return (m_bits >> option) & 1u; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    // Set union.
    constexpr TZorModbus_Options operator+(TZorModbus_Options other) const
    {
        return fromByte(uint8_t(m_bits | other.m_bits));
    }
    constexpr bool operator==(const TZorModbus_Options &) const = default;

private:
    uint8_t m_bits = 0;
};

struct TZorModbus_Delay
{
    uint16_t BetweenCommands = 50; // ms waited before every transmission
    uint16_t TransientError = 100; // ms waited after every failed attempt
};

struct TZorModbus_Timeout
{
    uint16_t Connect = 5000; // ms, TCP connect
    uint16_t Response = 100; // ms, whole response
};

enum TZorModbus_SerialInterface : uint8_t { msiRs232, msiRs422, msiRs485 };
enum TZorModbus_SerialParity : uint8_t { mspNone, mspEven, mspMark, mspOdd, mspSpace };
enum TZorModbus_SerialStopBits : uint8_t { msbOne, msbOneAndOneHalf, msbTwo };

// The link configuration, copied into the master by Open. The constructor and Clear give the
// defaults.
struct TZorModbus_Settings
{
    bool Debugging;
    TZorModbus_Delay Delay;
    uint8_t MaxAttempts;       // attempts before a transient error is final
    TZorModbus_Medium Medium;
    TZorModbus_Options Options; // in force for every request
    uint32_t SerialBaud;
    bool SerialEcho;           // the line echoes every transmitted byte (RS-485 without echo cancel)
    TZorModbus_SerialInterface SerialInterface;
    TZorModbus_SerialParity SerialParity;
    uint8_t SerialPort;        // COM port number, 1-based; COM n is /dev/ttyS(n-1)
    QString SerialDevice;      // a device path ("/dev/ttyUSB0"); when set it replaces SerialPort
    TZorModbus_SerialStopBits SerialStopBits;
    QString TcpHost;
    uint16_t TcpPort;
    TZorModbus_Timeout Timeout;

    TZorModbus_Settings() { Clear(); }
    // Debugging off, delays 50/100 ms, 5 attempts, RTU, no options, 9600 baud, no echo, RS-232,
    // no parity, COM1, one stop bit, host 127.0.0.1, port 502, time-outs 5000/100 ms.
    void Clear();

    uint32_t GetSerialBaud() const { return SerialBaud; }
    // Echo suppression applies to the serial media only.
    bool GetSerialEcho() const;
    // True when the port is to be switched to RS-485 mode.
    bool GetSerialInterface() const { return SerialInterface == msiRs485; }
    // The device path of the port.
    QString GetSerialPort() const;
    ZorSerialPortSettings::Parity GetSerialParity() const;
    ZorSerialPortSettings::StopBits GetSerialStopBits() const;
    QString GetTcpHost() const { return TcpHost.trimmed(); }
    uint16_t GetTcpPort() const { return TcpPort; }
    // Parity, stop bits, data bits (7 for ASCII, 8 otherwise), RS-485 mode and device.
    ZorSerialPortSettings GetSerialPortSettings() const;
};

// --- Results ----------------------------------------------------------------------------------

// The result of a request. 1-17 are fatal (no further attempt), 18-24 transient (the request
// is repeated up to the attempt limit).
enum TZorModbus_CheckResponseError : uint8_t {
    zmeNone = 0,
    zmeAscii_Lrc_Fatal = 1,
    zmeData_Fatal = 2,
    zmeDecodeAsciiAdu_Fatal = 3,
    zmeEncodeAsciiAdu_Fatal = 4,
    zmeExceptionCode_Fatal = 5,
    zmeFunctionCode_Fatal = 6,
    zmeIllegalDataAddress_Fatal = 7,
    zmeIllegalDataValue_Fatal = 8,
    zmeIllegalFunction_Fatal = 9,
    zmeMedium_Fatal = 10,
    zmeRtu_Crc_Fatal = 11,
    zmeRtu_SlaveAddress_Fatal = 12,
    zmeSendRequest_Fatal = 13,
    zmeSlaveDeviceFailure_Fatal = 14,
    zmeTcp_Length_Fatal = 15,
    zmeTcp_ProtocolIdentifier_Fatal = 16,
    zmeTcp_UnitIdentifier_Fatal = 17,
    zmeGatewayPathUnavailable_Transient = 18,
    zmeGatewayTargetDeviceFailedToRespond_Transient = 19,
    zmeMemoryParityError_Transient = 20,
    zmeNegativeAcknowledge_Transient = 21,
    zmeReceiveResponse_Transient = 22,
    zmeSlaveDeviceBusy_Transient = 23,
    zmeTcp_TransactionIdentifier_Transient = 24,
    // Not sent: another request runs on the link (one started from an event handled inside
    // that request's wait). Neither fatal nor transient: the caller may try again later.
    zmeLinkBusy = 25,
};
constexpr int ZorModbus_CheckResponseErrorCount = 26;

// The message text of every result (value 0 has the empty text).
extern const std::array<const char *, ZorModbus_CheckResponseErrorCount> ZorModbus_CheckResponseErrorTexts;
QString ZorModbusErrorText(TZorModbus_CheckResponseError error);

constexpr bool ZorModbusIsFatal(TZorModbus_CheckResponseError error)
{
    return error >= zmeAscii_Lrc_Fatal && error <= zmeTcp_UnitIdentifier_Fatal;
}
constexpr bool ZorModbusIsTransient(TZorModbus_CheckResponseError error)
{
    return error >= zmeGatewayPathUnavailable_Transient && error <= zmeTcp_TransactionIdentifier_Transient;
}
// The drive (or a gateway in front of it) answered with a Modbus exception: it refused the
// request. Every other error means the line, the frame or the request itself failed.
bool ZorModbusIsException(TZorModbus_CheckResponseError error);
// The result of a Modbus exception code (5, acknowledge, is not an error: zmeNone).
TZorModbus_CheckResponseError ZorModbusExceptionResult(uint8_t exceptionCode);

enum TZorModbus_ErrorEventAction : uint8_t { meaAbort = 0, meaIgnore = 1, meaRetry = 2 };

// Per-request overrides and results; a request takes a pointer to one, which may be null.
struct TZorModbus_RequestSettings
{
    bool Debugging = false;                // diagnostics for this request
    const volatile bool *Cancel = nullptr; // polled during the waits; null = not cancellable
    bool ErrorWasIgnored = false;          // out: the final error was ignored
    uint8_t FunctionCode = 0;              // 1..127 replaces the request's function code
    uint8_t MaxAttempts = 0;               // 1..255 replaces Settings.MaxAttempts
    TZorModbus_Options Options;            // added to the link's options
    TZorModbus_CheckResponseError ResponseError = zmeNone; // out: result of the last attempt
    uint8_t UnansweredAttempts = 0;        // out: attempts that got nothing within the response time
    // out: on RTU, the whole answer to an attempt came after its response time, before the next
    // attempt or by the request's end: the drive answers late, it is not silent. When the bytes
    // came counts, not when the link looked: an answer on the wire in time is in time.
    bool LateAnswerSeen = false;
    // out: how long after its attempt's send the slowest answer that came after its response time
    // came, in ms: a late answer seen, or the answer an attempt took after one that got nothing
    // within its response time. A drive answers in turn: an answer is counted from the first
    // attempt that got nothing and has no answer yet. 0: none.
    uint32_t LateAnswerMs = 0;

    void Clear() { *this = TZorModbus_RequestSettings(); }
};
using PZorModbus_RequestSettings = TZorModbus_RequestSettings *;

// --- Frames (protocol core and framings; pure functions) --------------------------------------

// The request frame on the wire for device address, function code and request data; the
// transaction identifier is used by Modbus TCP only. False only when the ASCII encoding failed.
bool ZorModbusBuildRequest(TZorModbus_Medium medium, uint8_t deviceAddress, uint8_t functionCode,
                           const TZorBuffer &requestData, uint16_t transactionIdentifier,
                           TZorModbus_Options options, TZorBuffer &frame);
// The wire length of a response carrying dataLength bytes after the function code.
int ZorModbusResponseLength(TZorModbus_Medium medium, int dataLength);
// The length the response to the request frame will have, judged from what has arrived so
// far: the answer the request asks for, shorter for an exception answer whose header (the
// request's address and function with the exception bit) stands where the answer starts. That
// is the beginning on RTU and ASCII, unless more bytes than the exception answer arrived (then
// it was a late frame and the answer follows); on Modbus TCP the frame with the request's
// transaction identifier, after any frames of earlier requests. echoLength bytes of echoed
// request come first.
int ZorModbusExpectedLength(TZorModbus_Medium medium, const TZorBuffer &request, int dataLength,
                            const TZorBuffer &received, int echoLength = 0);
// The response to the request within more bytes than expected on a TCP link: on Modbus TCP the
// frame with the request's transaction identifier; on RTU over TCP a complete answer (or an
// exception answer) at the end; otherwise the last expected bytes.
TZorBuffer ZorModbusTakeResponse(TZorModbus_Medium medium, const TZorBuffer &request, int dataLength,
                                 const TZorBuffer &received, TZorModbus_Options options);
// Checks a response against its request frame in the fixed order: nothing received, ASCII
// decoding, checksum, header, function code and exception. On zmeNone, data holds the
// dataLength bytes after the function code (after the exception code for "acknowledge").
TZorModbus_CheckResponseError ZorModbusCheckResponse(TZorModbus_Medium medium, const TZorBuffer &request,
                                                     const TZorBuffer &response, int dataLength,
                                                     TZorModbus_Options options, TZorBuffer &data);
// The response data of a function-3 read into values: true when the byte count is
// 2 x values.size() and exactly that many bytes follow it.
bool ZorModbusDecodeRegisters(const TZorBuffer &data, std::span<uint16_t> values);

// --- The master -------------------------------------------------------------------------------

class TZorModbus
{
public:
    using TZorModbus_ErrorEvent = std::function<void(TZorModbus_CheckResponseError error, const QString &description,
                                                     bool allowIgnore, TZorModbus_ErrorEventAction &action)>;
    using TZorModbus_FrameEvent = std::function<void(const TZorBuffer &frame)>;

    TZorModbus();
    ~TZorModbus();
    TZorModbus(const TZorModbus &) = delete;
    TZorModbus &operator=(const TZorModbus &) = delete;

    // Closes the link, copies the settings and opens the transport. Refused (false, link
    // untouched) while a request runs. False when the transport could not be opened.
    bool Open(const TZorModbus_Settings &settings);
    // Closes now, or, while a request runs, when it ends (true either way).
    bool Close();
    // The serial port is open and its device still there, or the TCP connection is up.
    bool IsConnected() const;
    // The serial port closed itself because its device went away (an adapter pulled out, the
    // line hung up) while the link is open: no request can go out until the link is opened
    // again. A TCP connection the peer closed is not lost: the next request connects again.
    bool TransportLost() const;
    bool IsOpen() const { return m_blnOpen; }
    bool ClosePending() const { return m_blnClosePending; }
    // A request is on the wire (sent, waiting for its answer or trying again).
    int Busy() const { return m_intBusy; }
    // A request is on the wire or in the pause before it.
    bool InUse() const { return running(); }
    // The request on the wire is a background task's (a poll's), suspended in its wait: a
    // request of the program's own stack waits for its answer or time-out, and the poll gives up
    // its further tries. Not while a question the task opened in that request (its error
    // event) runs beneath the asker: the request goes on only when the asker returns.
    bool BusyInBackgroundTask() const;
    const TZorModbus_Settings &Settings() const { return m_zmsSettings; }
    uint16_t TransactionIdentifier() const { return m_wrdTransactionIdentifier; }
    // Why the last Open failed (for diagnostics).
    QString OpenErrorText() const { return m_strOpenError; }
    // True when the serial port runs in the driver's RS-485 mode.
    bool SerialRs485Active() const;

    // An unassigned error event counts as meaAbort; the frame events are skipped when unset.
    void SetErrorEvent(TZorModbus_ErrorEvent event) { m_evtError = std::move(event); }
    void SetReceiveEvent(TZorModbus_FrameEvent event) { m_evtReceive = std::move(event); }
    void SetSendEvent(TZorModbus_FrameEvent event) { m_evtSend = std::move(event); }
    const TZorModbus_FrameEvent &ReceiveEvent() const { return m_evtReceive; }
    const TZorModbus_FrameEvent &SendEvent() const { return m_evtSend; }

    // One request with its attempts. data receives the response data (dataLength bytes after
    // the function code) or stays empty. A request while another runs on the link is refused
    // with zmeLinkBusy, unsent and without the error event. A cancelled request
    // gives zmeNone with empty data.
    TZorModbus_CheckResponseError HandleRequest(uint8_t deviceAddress, uint8_t functionCode, const TZorBuffer &request,
                                                int dataLength, TZorBuffer &data,
                                                PZorModbus_RequestSettings requestSettings = nullptr);

    // Typed requests: true on success. Reads of 0 or more than 125 registers and writes of 0
    // or more than 123 fail without traffic; values are set only on success.
    bool ReadHoldingRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<uint16_t> values,
                              PZorModbus_RequestSettings requestSettings = nullptr);
    // value is 0 unless the read succeeds.
    bool ReadHoldingRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t &value,
                             PZorModbus_RequestSettings requestSettings = nullptr);
    bool WriteMultipleRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<const uint16_t> values,
                                PZorModbus_RequestSettings requestSettings = nullptr);
    bool WriteMultipleRegisters(uint8_t deviceAddress, uint16_t registerAddress, uint16_t value,
                                PZorModbus_RequestSettings requestSettings = nullptr);
    bool WriteSingleRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t value,
                             PZorModbus_RequestSettings requestSettings = nullptr);
    bool WriteSingleCoil(uint8_t deviceAddress, uint16_t coilAddress, bool value,
                         PZorModbus_RequestSettings requestSettings = nullptr);
    bool MaskWriteRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t andMask, uint16_t orMask,
                           PZorModbus_RequestSettings requestSettings = nullptr);
    // Serial media only.
    bool Diagnostics_ReturnQueryData(uint8_t deviceAddress, uint16_t data,
                                     PZorModbus_RequestSettings requestSettings = nullptr);

private:
    // GaveWay: a background task's request gives way (to the user's command, or its task is
    // abandoned) before it is sent.
    enum class Transmission { Sent, NotSent, Cancelled, GaveWay };
    // An attempt's answer as the request cycle saw it: the response time counted from its send,
    // and the bytes that came (echo and all).
    struct AttemptTime
    {
        QDeadlineTimer sent;
        QDeadlineTimer due;
    };
    struct AttemptAnswer
    {
        AttemptTime time;
        TZorBuffer frame;
        int dataLength = 0;
        int echoLength = 0;
        TZorModbus_Options options;
        TZorBuffer heard;
        qint64 heardFrom = 0; // where heard begins in the port's input (ZorStreamPort::arrivalOf)
        int lookedFrom = 0;   // where in heard the look for its answer goes on
    };

    ZorStreamPort *port() const;
    bool isTcp() const;
    bool running() const { return m_intBusy > 0 || m_intPausing > 0; }
    // A background task's request is on the wire or in the pause before it.
    bool pollHasTheLink() const { return BusyInBackgroundTask() || m_intPausingInTask > 0; }
    // A background task's request is to give way now: a request of the program's own stack
    // waits, or the task is abandoned.
    bool backgroundGivesWay() const;
    // Runs the event loop until a background task's request is answered or timed out (with
    // alsoItsPause, until it is past the pause before it too), or until cancel is set.
    void waitForPoll(bool alsoItsPause, const volatile bool *cancel);
    // Counts a request or open of the program's own stack for as long as it lives.
    class ForegroundWaiting
    {
    public:
        explicit ForegroundWaiting(int &count) : m_count(count) { ++m_count; }
        ~ForegroundWaiting() { --m_count; }
        ForegroundWaiting(const ForegroundWaiting &) = delete;
        ForegroundWaiting &operator=(const ForegroundWaiting &) = delete;

    private:
        int &m_count;
    };
    void pauseBetweenCommands(const volatile bool *cancel);
    // RTU answers name no request: after an attempt given up before its answer was whole (an
    // Abort or Cancel, its poll ended), or whose answer failed its checksum, that answer or its
    // rest may still come and would be taken for the next request's. The next attempt first
    // waits until that answer has come (whole, with its checksum: line noise is no answer), or
    // its response time has passed, and then until no byte has come for a few character times;
    // at most that quiet gap past the response time. What came meanwhile is dropped. The event
    // loop runs throughout (a poll's task is suspended); a cancel ends the wait, and a poll
    // gives way in it.
    Transmission letTheLineSettle(const volatile bool *cancel);
    int quietGapMs() const;
    bool answerMayStillCome(const TZorBuffer &response, bool givenUp, TZorModbus_Options options) const;
    // What came after an attempt of the request in hand that got no sound answer (see
    // m_overdue), looked at for whole answers, each late when its last byte came after the
    // response time of the attempt it belongs to (see m_silent); only bytes the link takes from
    // the line anyway.
    void lookForLateAnswer(const TZorBuffer &arrived);
    // An answer came this long after an attempt's send, past its response time (LateAnswerMs).
    void noteLateAnswer(qint64 ms);
    // Sends one attempt, after the pause between commands when pause is set.
    Transmission transmit(const TZorBuffer &frame, const volatile bool *cancel, bool pause);
    TZorBuffer receive(const TZorBuffer &frame, int dataLength, TZorModbus_Options options,
                       const volatile bool *cancel, AttemptAnswer &attempt);
    TZorModbus_ErrorEventAction errorAction(TZorModbus_CheckResponseError error, TZorModbus_Options options);
    // A request whose response must repeat its request data (functions 5, 6, 8, 22).
    bool echoRequest(uint8_t deviceAddress, uint8_t functionCode, const TZorBuffer &request, int dataLength,
                     PZorModbus_RequestSettings requestSettings);

    bool m_blnClosePending = false;
    bool m_blnOpen = false;
    TZorModbus_Settings m_zmsSettings;
    TZorModbus_ErrorEvent m_evtError;
    TZorModbus_FrameEvent m_evtReceive;
    TZorModbus_FrameEvent m_evtSend;
    int m_intBusy = 0;
    int m_intPausing = 0;
    int m_intPausingInTask = 0;
    // The background task whose request is on the wire; null for one of the program's own stack.
    const TBackgroundTask *m_busyTask = nullptr;
    // Requests of the program's own stack between their start and their sending, and an open
    // waiting for a poll's request: a background task's request gives way to them.
    int m_intForegroundWaiting = 0;
    std::unique_ptr<ZorTcpClient> m_itcTcp;
    std::unique_ptr<ZorSerialPort> m_nrcSerial;
    uint16_t m_wrdTransactionIdentifier = 0;
    QString m_strOpenError;
    // The answer that may still be on its way (see letTheLineSettle).
    std::optional<AttemptAnswer> m_unsettled;
    // An answer still on its way when the serial link closed, and the device it is on: the same
    // line opened again waits for it (letTheLineSettle); another line, or a TCP link, does not.
    struct LineAnswer
    {
        QString device;
        AttemptAnswer answer;
    };
    std::optional<LineAnswer> m_closedLine;
    // The request in hand's last attempt, when it got no sound answer (nothing, or one that
    // failed its checksum) and was not given up (RTU only), until the next attempt is sent or its
    // whole answer has come; and whether that came after the attempt's response time
    // (TZorModbus_RequestSettings::LateAnswerSeen, LateAnswerMs).
    std::optional<AttemptAnswer> m_overdue;
    // The request in hand's attempts that got nothing within their response time and have no
    // answer yet, in the order they were sent: a drive answers in turn, so an answer that comes
    // is the first one's.
    std::deque<AttemptTime> m_silent;
    bool m_lateAnswerSeen = false;
    qint64 m_lateAnswerMs = 0;
};
