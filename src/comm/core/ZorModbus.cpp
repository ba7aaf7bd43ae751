#include "ZorModbus.h"

#include "BackgroundTask.h"
#include "LinkHold.h"
#include "WaitEvents.h"
#include "ZorSerialPort.h"
#include "ZorTcpClient.h"

#include <optional>
#include <utility>

// ================================================================================================
// Settings and results
// ================================================================================================

void TZorModbus_Settings::Clear()
{
    Debugging = false;
    Delay = TZorModbus_Delay();
    MaxAttempts = 5;
    Medium = zmmModbusRtu;
    Options = TZorModbus_Options();
    SerialBaud = 9600;
    SerialEcho = false;
    SerialInterface = msiRs232;
    SerialParity = mspNone;
    SerialPort = 1;
    SerialDevice.clear();
    SerialStopBits = msbOne;
    TcpHost = QStringLiteral("127.0.0.1");
    TcpPort = 502;
    Timeout = TZorModbus_Timeout();
}

bool TZorModbus_Settings::GetSerialEcho() const
{
    return (Medium == zmmModbusAscii || Medium == zmmModbusRtu) && SerialEcho;
}

QString TZorModbus_Settings::GetSerialPort() const
{
    if (!SerialDevice.trimmed().isEmpty())
        return SerialDevice.trimmed();
    return QStringLiteral("/dev/ttyS%1").arg(qMax(int(SerialPort), 1) - 1);
}

ZorSerialPortSettings::Parity TZorModbus_Settings::GetSerialParity() const
{
    switch (SerialParity) {
    case mspEven: return ZorSerialPortSettings::Parity::Even;
    case mspMark: return ZorSerialPortSettings::Parity::Mark;
    case mspOdd: return ZorSerialPortSettings::Parity::Odd;
    case mspSpace: return ZorSerialPortSettings::Parity::Space;
    case mspNone: break;
    }
    return ZorSerialPortSettings::Parity::None;
}

ZorSerialPortSettings::StopBits TZorModbus_Settings::GetSerialStopBits() const
{
    switch (SerialStopBits) {
    case msbOneAndOneHalf: return ZorSerialPortSettings::StopBits::OneAndHalf;
    case msbTwo: return ZorSerialPortSettings::StopBits::Two;
    case msbOne: break;
    }
    return ZorSerialPortSettings::StopBits::One;
}

ZorSerialPortSettings TZorModbus_Settings::GetSerialPortSettings() const
{
    ZorSerialPortSettings port;
    port.device = GetSerialPort();
    port.baud = qint32(qMin<uint32_t>(GetSerialBaud(), INT32_MAX));
    port.parity = GetSerialParity();
    port.stopBits = GetSerialStopBits();
    port.dataBits = Medium == zmmModbusAscii ? 7 : 8;
    port.rs485 = GetSerialInterface();
    return port;
}

const std::array<const char *, ZorModbus_CheckResponseErrorCount> ZorModbus_CheckResponseErrorTexts = {
    "",
    "Invalid checksum in response.",
    "Not enough data in response.",
    "Improperly formatted response.",
    "Unable to format request.",
    "Unknown error in response.",
    "Incorrect function code in response.",
    "Illegal data address.",
    "Illegal data value.",
    "Illegal function.",
    "Invalid medium selected.",
    "Invalid checksum in response.",
    "Incorrect device address in response.",
    "Unable to send request.",
    "Device failure.",
    "Incorrect length in response.",
    "Incorrect protocol identifier in response.",
    "Incorrect unit identifier in response.",
    "Gateway path unavailable.",
    "Gateway target device failed to respond.",
    "Memory parity error.",
    "Negative acknowledge.",
    "No response received.",
    "Device busy.",
    "Incorrect transaction identifier in response.",
    "Another request is running on the link.",
};

QString ZorModbusErrorText(TZorModbus_CheckResponseError error)
{
    if (error >= ZorModbus_CheckResponseErrorCount)
        return QString();
    return QString::fromLatin1(ZorModbus_CheckResponseErrorTexts[error]);
}

TZorModbus_CheckResponseError ZorModbusExceptionResult(uint8_t exceptionCode)
{
    switch (exceptionCode) {
    case 1: return zmeIllegalFunction_Fatal;
    case 2: return zmeIllegalDataAddress_Fatal;
    case 3: return zmeIllegalDataValue_Fatal;
    case 4: return zmeSlaveDeviceFailure_Fatal;
    case 5: return zmeNone; // acknowledge: accepted, the answer follows later
    case 6: return zmeSlaveDeviceBusy_Transient;
    case 7: return zmeNegativeAcknowledge_Transient;
    case 8: return zmeMemoryParityError_Transient;
    case 10: return zmeGatewayPathUnavailable_Transient;
    case 11: return zmeGatewayTargetDeviceFailedToRespond_Transient;
    default: return zmeExceptionCode_Fatal;
    }
}

bool ZorModbusIsException(TZorModbus_CheckResponseError error)
{
    switch (error) {
    case zmeExceptionCode_Fatal:
    case zmeIllegalDataAddress_Fatal:
    case zmeIllegalDataValue_Fatal:
    case zmeIllegalFunction_Fatal:
    case zmeSlaveDeviceFailure_Fatal:
    case zmeGatewayPathUnavailable_Transient:
    case zmeGatewayTargetDeviceFailedToRespond_Transient:
    case zmeMemoryParityError_Transient:
    case zmeNegativeAcknowledge_Transient:
    case zmeSlaveDeviceBusy_Transient:
        return true;
    default:
        return false;
    }
}

// ================================================================================================
// Framings: what each frame kind adds around a PDU. The core below never looks at headers or
// checksums itself.
// ================================================================================================

namespace {

constexpr uint8_t kExceptionBit = 0x80;
constexpr uint8_t kAcknowledge = 5;

struct Framing
{
    int headerLength;   // bytes of the binary frame before the function code
    int checksumLength; // bytes of the binary frame after the PDU
    // The binary frame (ADU) around a PDU.
    TZorBuffer (*wrap)(uint8_t deviceAddress, const TZorBuffer &pdu, uint16_t transactionIdentifier,
                       TZorModbus_Options options);
    // Wire bytes <-> binary frame (identity except for ASCII).
    bool (*encode)(const TZorBuffer &adu, TZorBuffer &wire);
    bool (*decode)(const TZorBuffer &wire, TZorBuffer &adu);
    int (*wireLength)(int aduLength);
    // Checksum of a received binary frame.
    TZorModbus_CheckResponseError (*checkChecksum)(const TZorBuffer &adu, TZorModbus_Options options);
    // Header of a received binary frame against the request's; dataLength is the expected
    // response data length (Modbus TCP checks its length field with it).
    TZorModbus_CheckResponseError (*checkHeader)(const TZorBuffer &adu, const TZorBuffer &request, int dataLength);
};

bool identity(const TZorBuffer &from, TZorBuffer &to)
{
    to = from;
    return true;
}

int sameLength(int aduLength)
{
    return aduLength;
}

TZorModbus_CheckResponseError noChecksum(const TZorBuffer &, TZorModbus_Options)
{
    return zmeNone;
}

TZorModbus_CheckResponseError noHeader(const TZorBuffer &, const TZorBuffer &, int)
{
    return zmeNone;
}

// Device address first: RTU and ASCII.
TZorModbus_CheckResponseError checkDeviceAddress(const TZorBuffer &adu, const TZorBuffer &request, int)
{
    int32_t position = 1;
    int32_t requestPosition = 1;
    return BuffersMatchByte(adu, request, position, requestPosition) ? zmeNone : zmeRtu_SlaveAddress_Fatal;
}

// --- RTU (serial line, and RTU over TCP) ---------------------------------------------------------

TZorBuffer wrapRtu(uint8_t deviceAddress, const TZorBuffer &pdu, uint16_t, TZorModbus_Options options)
{
    TZorBuffer adu;
    BufferAppendByte(adu, deviceAddress);
    adu += pdu;
    // The CRC travels low byte first unless the check is inverted.
    BufferAppendWord(adu, Crc16Modbus(adu), !options.contains(zmoInvertErrorCheck));
    return adu;
}

TZorModbus_CheckResponseError checkCrc(const TZorBuffer &adu, TZorModbus_Options options)
{
    if (adu.size() < 2)
        return zmeRtu_Crc_Fatal;
    uint16_t crc = Crc16Modbus(adu, 0, -2);
    if (!options.contains(zmoInvertErrorCheck))
        crc = SwapWordBytes(crc);
    int32_t position = int32_t(adu.size()) - 1;
    return BufferExpectWord(adu, position, crc) ? zmeNone : zmeRtu_Crc_Fatal;
}

// --- ASCII -----------------------------------------------------------------------------------------

TZorBuffer wrapAscii(uint8_t deviceAddress, const TZorBuffer &pdu, uint16_t, TZorModbus_Options)
{
    TZorBuffer adu;
    BufferAppendByte(adu, deviceAddress);
    adu += pdu;
    BufferAppendByte(adu, Lrc8(adu));
    return adu;
}

bool encodeAscii(const TZorBuffer &adu, TZorBuffer &wire)
{
    wire = ":";
    for (char byte : adu)
        BufferAppendHexByte(wire, uint8_t(byte));
    wire += "\r\n";
    return true;
}

bool decodeAscii(const TZorBuffer &wire, TZorBuffer &adu)
{
    adu.clear();
    if (!wire.startsWith(':') || !wire.endsWith("\r\n") || wire.size() < 3)
        return false;
    const TZorBuffer body = wire.mid(1, wire.size() - 3);
    int32_t position = 1;
    uint8_t byte = 0;
    while (BufferReadHexByte(body, position, byte))
        BufferAppendByte(adu, byte);
    return true;
}

int asciiWireLength(int aduLength)
{
    return 2 * aduLength + 3;
}

TZorModbus_CheckResponseError checkLrc(const TZorBuffer &adu, TZorModbus_Options)
{
    if (adu.isEmpty())
        return zmeAscii_Lrc_Fatal;
    return Lrc8(adu, 0, -1) == uint8_t(adu.back()) ? zmeNone : zmeAscii_Lrc_Fatal;
}

// --- Modbus TCP (MBAP header: transaction, protocol, length, unit) ------------------------------

TZorBuffer wrapTcp(uint8_t deviceAddress, const TZorBuffer &pdu, uint16_t transactionIdentifier, TZorModbus_Options)
{
    TZorBuffer adu;
    BufferAppendWord(adu, transactionIdentifier);
    BufferAppendWord(adu, 0x0000);
    BufferAppendWord(adu, uint16_t(pdu.size() + 1));
    BufferAppendByte(adu, deviceAddress);
    adu += pdu;
    return adu;
}

TZorModbus_CheckResponseError checkMbap(const TZorBuffer &adu, const TZorBuffer &request, int dataLength)
{
    int32_t position = 1;
    int32_t requestPosition = 1;
    if (!BuffersMatchWord(adu, request, position, requestPosition))
        return zmeTcp_TransactionIdentifier_Transient;
    if (!BuffersMatchWord(adu, request, position, requestPosition))
        return zmeTcp_ProtocolIdentifier_Fatal;
    uint16_t length = 0;
    // Unit, function and data; 3 for an exception response (unit, function, code).
    if (!BufferReadWord(adu, position, length) || (length != dataLength + 2 && length != 3))
        return zmeTcp_Length_Fatal;
    requestPosition += 2;
    if (!BuffersMatchByte(adu, request, position, requestPosition))
        return zmeTcp_UnitIdentifier_Fatal;
    return zmeNone;
}

// --- Radio (declared only) -------------------------------------------------------------------------

TZorBuffer wrapRadio(uint8_t, const TZorBuffer &pdu, uint16_t, TZorModbus_Options)
{
    return pdu;
}

const Framing kRtu {1, 2, wrapRtu, identity, identity, sameLength, checkCrc, checkDeviceAddress};
const Framing kAscii {1, 1, wrapAscii, encodeAscii, decodeAscii, asciiWireLength, checkLrc, checkDeviceAddress};
const Framing kTcp {7, 0, wrapTcp, identity, identity, sameLength, noChecksum, checkMbap};
const Framing kRadio {0, 0, wrapRadio, identity, identity, sameLength, noChecksum, noHeader};

const Framing &framing(TZorModbus_Medium medium)
{
    switch (medium) {
    case zmmModbusAscii: return kAscii;
    case zmmModbusTcp: return kTcp;
    case zmmRadio: return kRadio;
    case zmmModbusRtu:
    case zmmTcpIp: break;
    }
    return kRtu;
}

// ================================================================================================
// Protocol core: PDUs
// ================================================================================================

// Function code and exception of a response PDU; data = the dataLength bytes after the
// function code (after the exception code for "acknowledge").
TZorModbus_CheckResponseError checkPdu(const TZorBuffer &pdu, uint8_t functionCode, int dataLength, TZorBuffer &data)
{
    int32_t position = 1;
    uint8_t function = 0;
    if (!BufferReadByte(pdu, position, function))
        return zmeFunctionCode_Fatal;
    if (function == uint8_t(functionCode | kExceptionBit)) {
        uint8_t exceptionCode = 0;
        if (!BufferReadByte(pdu, position, exceptionCode))
            return zmeExceptionCode_Fatal;
        const TZorModbus_CheckResponseError result = ZorModbusExceptionResult(exceptionCode);
        if (result != zmeNone)
            return result;
    } else if (function != functionCode) {
        return zmeFunctionCode_Fatal;
    }
    if (pdu.size() - (position - 1) < dataLength)
        return zmeData_Fatal;
    data = pdu.mid(position - 1, dataLength);
    return zmeNone;
}

} // namespace

bool ZorModbusBuildRequest(TZorModbus_Medium medium, uint8_t deviceAddress, uint8_t functionCode,
                           const TZorBuffer &requestData, uint16_t transactionIdentifier,
                           TZorModbus_Options options, TZorBuffer &frame)
{
    const Framing &kind = framing(medium);
    TZorBuffer pdu;
    BufferAppendByte(pdu, functionCode);
    pdu += requestData;
    return kind.encode(kind.wrap(deviceAddress, pdu, transactionIdentifier, options), frame);
}

int ZorModbusResponseLength(TZorModbus_Medium medium, int dataLength)
{
    const Framing &kind = framing(medium);
    return kind.wireLength(kind.headerLength + 1 + dataLength + kind.checksumLength);
}

namespace {

// The request's device address, function code and (Modbus TCP) transaction identifier.
struct RequestHeader
{
    uint8_t address = 0;
    uint8_t function = 0;
    uint16_t transactionIdentifier = 0;
};

RequestHeader HeaderOf(TZorModbus_Medium medium, const TZorBuffer &request)
{
    const Framing &kind = framing(medium);
    RequestHeader header;
    TZorBuffer adu;
    if (!kind.decode(request, adu))
        return header;
    int32_t position = 1;
    if (medium == zmmModbusTcp)
        BufferReadWord(adu, position, header.transactionIdentifier);
    if (kind.headerLength > 0 && kind.headerLength <= adu.size())
        header.address = uint8_t(adu[kind.headerLength - 1]);
    if (kind.headerLength < adu.size())
        header.function = uint8_t(adu[kind.headerLength]);
    return header;
}

// Byte aduIndex of the binary frame that starts at wire offset start (ASCII: two hex digits
// each after the colon); false when it has not arrived.
bool FrameByte(TZorModbus_Medium medium, const TZorBuffer &received, int start, int aduIndex, uint8_t &value)
{
    if (medium == zmmModbusAscii) {
        int32_t position = start + 2 + 2 * aduIndex;
        return position + 1 <= received.size() && BufferReadHexByte(received, position, value);
    }
    const int index = start + aduIndex;
    if (index < 0 || index >= received.size())
        return false;
    value = uint8_t(received[index]);
    return true;
}

// Wire length of an answer to the request that begins at start: an exception answer when its
// header (the request's address and function with the exception bit) is there, else the
// answer the request asks for.
int AnswerLengthAt(TZorModbus_Medium medium, const RequestHeader &request, int dataLength,
                   const TZorBuffer &received, int start, bool *exception = nullptr)
{
    const Framing &kind = framing(medium);
    uint8_t function = 0;
    uint8_t address = request.address;
    const bool header = FrameByte(medium, received, start, kind.headerLength, function)
                        && (kind.headerLength == 0
                            || FrameByte(medium, received, start, kind.headerLength - 1, address));
    if (exception)
        *exception = false;
    if (!header || function != uint8_t(request.function | kExceptionBit) || address != request.address)
        return ZorModbusResponseLength(medium, dataLength);
    if (exception)
        *exception = true;
    uint8_t exceptionCode = 0;
    if (FrameByte(medium, received, start, kind.headerLength + 1, exceptionCode) && exceptionCode == kAcknowledge)
        return ZorModbusResponseLength(medium, 1 + dataLength);
    return ZorModbusResponseLength(medium, 1);
}

// Modbus TCP: where the answer with the request's transaction identifier starts, skipping the
// frames before it (answers to earlier requests, an echoed request) by their length fields;
// -1 while it has not begun to arrive. *searched is where the search ended.
int MbapAnswerStart(const RequestHeader &request, int dataLength, const TZorBuffer &received, int start,
                    int *searched)
{
    int position = start;
    constexpr int kMbapPrefix = 6; // transaction, protocol, length
    while (received.size() - position >= kMbapPrefix) {
        int32_t read = position + 1;
        uint16_t transaction = 0, protocol = 0, length = 0;
        BufferReadWord(received, read, transaction);
        BufferReadWord(received, read, protocol);
        BufferReadWord(received, read, length);
        // An answer's length field: unit, function and data; or an exception; or "acknowledge".
        const bool answerShaped = length == dataLength + 2 || length == 3 || length == dataLength + 3;
        if (transaction == request.transactionIdentifier && answerShaped)
            return position;
        // Not a frame: nothing further can be skipped reliably.
        if (length < 2 || length > 254)
            break;
        position += kMbapPrefix + length;
    }
    if (searched)
        *searched = position;
    return -1;
}

} // namespace

int ZorModbusExpectedLength(TZorModbus_Medium medium, const TZorBuffer &request, int dataLength,
                            const TZorBuffer &received, int echoLength)
{
    const RequestHeader header = HeaderOf(medium, request);
    if (medium == zmmModbusTcp) {
        int searched = echoLength;
        const int start = MbapAnswerStart(header, dataLength, received, echoLength, &searched);
        if (start < 0)
            return searched + ZorModbusResponseLength(medium, dataLength);
        return start + AnswerLengthAt(medium, header, dataLength, received, start);
    }
    bool exception = false;
    const int length = AnswerLengthAt(medium, header, dataLength, received, echoLength, &exception);
    // An exception header counts only where the answer starts: with more bytes than the
    // exception answer, that frame was a late one and the real answer follows it.
    if (exception && received.size() > echoLength + length)
        return echoLength + ZorModbusResponseLength(medium, dataLength);
    return echoLength + length;
}

TZorBuffer ZorModbusTakeResponse(TZorModbus_Medium medium, const TZorBuffer &request, int dataLength,
                                 const TZorBuffer &received, TZorModbus_Options options)
{
    const RequestHeader header = HeaderOf(medium, request);
    if (medium == zmmModbusTcp) {
        const int start = MbapAnswerStart(header, dataLength, received, 0, nullptr);
        if (start >= 0)
            return received.mid(start, AnswerLengthAt(medium, header, dataLength, received, start));
    } else if (received.size() > ZorModbusExpectedLength(medium, request, dataLength, received)) {
        // The answer is at the end: a full answer, or an exception answer behind a late frame.
        const Framing &kind = framing(medium);
        for (const int length : {ZorModbusResponseLength(medium, dataLength), ZorModbusResponseLength(medium, 1)}) {
            const TZorBuffer tail = received.right(length);
            bool exception = false;
            const int tailLength = AnswerLengthAt(medium, header, dataLength, tail, 0, &exception);
            uint8_t address = 0, function = 0;
            if (tailLength == length && kind.checkChecksum(tail, options) == zmeNone
                && FrameByte(medium, tail, 0, kind.headerLength - 1, address) && address == header.address
                && FrameByte(medium, tail, 0, kind.headerLength, function)
                && (function == header.function || exception))
                return tail;
        }
    }
    const int expected = ZorModbusExpectedLength(medium, request, dataLength, received);
    return received.size() > expected ? received.right(expected) : received;
}

TZorModbus_CheckResponseError ZorModbusCheckResponse(TZorModbus_Medium medium, const TZorBuffer &request,
                                                     const TZorBuffer &response, int dataLength,
                                                     TZorModbus_Options options, TZorBuffer &data)
{
    data.clear();
    if (response.isEmpty())
        return zmeReceiveResponse_Transient;
    const Framing &kind = framing(medium);
    TZorBuffer adu;
    if (!kind.decode(response, adu))
        return zmeDecodeAsciiAdu_Fatal;
    if (const auto result = kind.checkChecksum(adu, options); result != zmeNone)
        return result;
    TZorBuffer requestAdu;
    if (!kind.decode(request, requestAdu))
        return zmeDecodeAsciiAdu_Fatal;
    if (const auto result = kind.checkHeader(adu, requestAdu, dataLength); result != zmeNone)
        return result;
    const int pduLength = qMax(0, int(adu.size()) - kind.headerLength - kind.checksumLength);
    const uint8_t functionCode = kind.headerLength < requestAdu.size() ? uint8_t(requestAdu[kind.headerLength]) : 0;
    return checkPdu(adu.mid(kind.headerLength, pduLength), functionCode, dataLength, data);
}

bool ZorModbusDecodeRegisters(const TZorBuffer &data, std::span<uint16_t> values)
{
    int32_t position = 1;
    uint8_t byteCount = 0;
    if (!BufferReadByte(data, position, byteCount) || byteCount != 2 * values.size()
        || data.size() != byteCount + 1)
        return false;
    for (uint16_t &value : values)
        BufferReadWord(data, position, value);
    return true;
}

// ================================================================================================
// The master: transports and request cycle
// ================================================================================================

namespace {
// Serial receive buffer of 1,030 bytes, of which a response may fill 1,027.
constexpr int kSerialResponseLimit = 1027;
constexpr int kMaxReadRegisters = 125;
constexpr int kMaxWriteRegisters = 123;

// The request in hand was given up: cancelled by the caller, or its poll's task abandoned.
bool GivenUp(const volatile bool *cancel)
{
    const TBackgroundTask *task = TBackgroundTask::Current();
    return (cancel && *cancel) || (task && task->Abandoned());
}

// Whether the RTU answer to the request stands whole and sound in received (the request's
// address, its function or the exception bit, a valid CRC), at from or after it; from moves on
// past what cannot begin it, so that a later look goes on from there, and stops where the
// answer begins; length is the answer's.
bool WholeRtuAnswerIn(const TZorBuffer &request, int dataLength, const TZorBuffer &received,
                      TZorModbus_Options options, int &from, int *answerLength = nullptr)
{
    const RequestHeader header = HeaderOf(zmmModbusRtu, request);
    for (; from + 1 < received.size(); ++from) {
        const uint8_t function = uint8_t(received[from + 1]);
        if (uint8_t(received[from]) != header.address
            || (function != header.function && function != uint8_t(header.function | kExceptionBit)))
            continue;
        const int length = AnswerLengthAt(zmmModbusRtu, header, dataLength, received, from);
        if (from + length > received.size())
            return false; // it may be the answer: looked at again once more has come
        if (checkCrc(received.mid(from, length), options) == zmeNone) {
            if (answerLength)
                *answerLength = length;
            return true;
        }
    }
    return false;
}
// Whole milliseconds from one moment to a later one, rounded up.
qint64 MillisecondsBetween(const QDeadlineTimer &from, const QDeadlineTimer &to)
{
    return qMax<qint64>(0, (to.deadlineNSecs() - from.deadlineNSecs() + 999'999) / 1'000'000);
}
} // namespace

TZorModbus::TZorModbus() = default;

TZorModbus::~TZorModbus()
{
    m_intBusy = 0;
    m_intPausing = 0;
    Close();
}

bool TZorModbus::isTcp() const
{
    return m_zmsSettings.Medium == zmmModbusTcp || m_zmsSettings.Medium == zmmTcpIp;
}

ZorStreamPort *TZorModbus::port() const
{
    if (m_itcTcp)
        return m_itcTcp.get();
    return m_nrcSerial.get();
}

bool TZorModbus::Open(const TZorModbus_Settings &settings)
{
    // A poll's request is waited for, as a command's request waits for it, and the rest of the
    // poll gives way: a poll is never why the user's open fails.
    if (!TBackgroundTask::Current()) {
        const ForegroundWaiting waiting(m_intForegroundWaiting);
        waitForPoll(true, nullptr);
    }
    // A request is waiting further down the call stack: a new transport now would be shut by
    // that request's pending close.
    if (running()) {
        m_strOpenError = QStringLiteral("A request is running on the link.");
        return false;
    }
    if (!Close())
        return false;
    m_zmsSettings = settings;
    m_strOpenError.clear();
    switch (m_zmsSettings.Medium) {
    case zmmModbusAscii:
    case zmmModbusRtu: {
        auto serial = std::make_unique<ZorSerialPort>();
        if (!serial->open(m_zmsSettings.GetSerialPortSettings())) {
            m_strOpenError = serial->errorText();
            return false;
        }
        serial->clearInput();
        serial->clearOutput();
        m_nrcSerial = std::move(serial);
        m_blnOpen = true;
        // An answer still on its way on this line when it closed: the first request waits for it
        // (its input was cleared as the port opened, what comes now is after that).
        if (m_closedLine && m_closedLine->device == m_zmsSettings.GetSerialPort()) {
            m_unsettled = std::move(m_closedLine->answer);
            m_closedLine.reset();
        }
        break;
    }
    case zmmModbusTcp:
    case zmmTcpIp: {
        auto tcp = std::make_unique<ZorTcpClient>();
        if (!tcp->connectToHost(m_zmsSettings.GetTcpHost(), m_zmsSettings.GetTcpPort(),
                                m_zmsSettings.Timeout.Connect)) {
            m_strOpenError = tcp->errorText();
            return false;
        }
        m_itcTcp = std::move(tcp);
        m_blnOpen = true;
        break;
    }
    case zmmRadio:
        m_strOpenError = ZorModbusErrorText(zmeMedium_Fatal);
        break;
    }
    return m_blnOpen;
}

bool TZorModbus::Close()
{
    if (!m_blnOpen)
        return true;
    m_blnClosePending = false;
    if (running()) {
        m_blnClosePending = true;
        return true;
    }
    m_blnOpen = false;
    m_intBusy = 0;
    // An answer on its way is still on the serial line, for whatever opens it next; a TCP
    // connection takes its own with it.
    if (m_unsettled && m_nrcSerial) {
        AttemptAnswer &answer = *m_unsettled;
        answer.heard += m_nrcSerial->takeArrived();
        int from = answer.echoLength;
        if (!WholeRtuAnswerIn(answer.frame, answer.dataLength, answer.heard, answer.options, from))
            m_closedLine = LineAnswer{m_zmsSettings.GetSerialPort(), std::move(answer)};
    }
    m_unsettled.reset();
    if (m_nrcSerial) {
        m_nrcSerial->clearOutput();
        m_nrcSerial->clearInput();
        m_nrcSerial->close();
        m_nrcSerial.reset();
    }
    if (m_itcTcp) {
        m_itcTcp->disconnectFromHost();
        m_itcTcp.reset();
    }
    return true;
}

bool TZorModbus::IsConnected() const
{
    if (m_nrcSerial)
        return m_nrcSerial->connected();
    if (m_itcTcp)
        return m_itcTcp->isOpen();
    return false;
}

bool TZorModbus::TransportLost() const
{
    return m_blnOpen && m_nrcSerial && !m_nrcSerial->connected();
}

bool TZorModbus::SerialRs485Active() const
{
    return m_nrcSerial && m_nrcSerial->rs485Active();
}

void TZorModbus::pauseBetweenCommands(const volatile bool *cancel)
{
    if (m_zmsSettings.Delay.BetweenCommands > 0)
        WaitMilliseconds(m_zmsSettings.Delay.BetweenCommands, cancel);
}

TZorModbus::Transmission TZorModbus::transmit(const TZorBuffer &frame, const volatile bool *cancel, bool pause)
{
    if (!m_blnOpen || frame.isEmpty() || TransportLost())
        return Transmission::NotSent;
    if (pause)
        pauseBetweenCommands(cancel);
    if (cancel && *cancel)
        return Transmission::Cancelled;
    ZorStreamPort *stream = port();
    if (!stream)
        return Transmission::NotSent;
    if (m_unsettled) {
        if (const Transmission settled = letTheLineSettle(cancel); settled != Transmission::Sent)
            return settled;
    }
    if (m_overdue) {
        lookForLateAnswer(stream->takeArrived());
        m_overdue.reset();
    }
    // A late answer to an earlier request must not be taken for this one's.
    stream->clearInput();
    if (m_itcTcp && !m_itcTcp->isOpen() && !m_itcTcp->reconnect())
        return Transmission::NotSent; // closed by the peer and not reachable again
    if (!stream->write(frame)) {
        if (m_itcTcp)
            m_itcTcp->reconnect();
        return Transmission::NotSent;
    }
    if (m_evtSend)
        m_evtSend(frame);
    return Transmission::Sent;
}

int TZorModbus::quietGapMs() const
{
    // No fewer than 20 ms: a USB serial adapter hands bytes over in slices of up to 16 ms, and a
    // gateway's pieces of one answer come as far apart; on a slow serial line 3.5 characters of
    // 11 bits, the gap that ends an RTU frame.
    constexpr int kQuietFloorMs = 20;
    constexpr uint32_t kGapBitMs = 35 * 11 * 1000 / 10; // 3.5 characters x 11 bits, in ms at 1 baud
    if (!m_nrcSerial)
        return kQuietFloorMs;
    const uint32_t baud = qMax<uint32_t>(m_zmsSettings.SerialBaud, 1);
    return qMax<int>(kQuietFloorMs, int((kGapBitMs + baud - 1) / baud));
}

TZorModbus::Transmission TZorModbus::letTheLineSettle(const volatile bool *cancel)
{
    const AttemptAnswer &answer = *m_unsettled;
    const int gap = quietGapMs();
    const bool background = TBackgroundTask::Current() != nullptr;
    const auto stopped = [&] { return (cancel && *cancel) || (background && backgroundGivesWay()); };
    // It came whole but garbled (a checksum error): only the quiet is waited for.
    const bool cameWhole = answer.heard.size() >= ZorModbusExpectedLength(m_zmsSettings.Medium, answer.frame,
                                                                          answer.dataLength, answer.heard,
                                                                          answer.echoLength);
    int searched = answer.echoLength;
    const auto settled = [&](const QByteArray &input, qint64 quietMs) {
        if (stopped())
            return true;
        const TZorBuffer heard = answer.heard + input;
        const bool answered = cameWhole || answer.time.due.hasExpired()
                              || WholeRtuAnswerIn(answer.frame, answer.dataLength, heard, answer.options, searched);
        // Nothing came within its response time: nothing is on the way.
        return answered && (heard.isEmpty() || quietMs >= gap);
    };
    // Past that, what still comes is a late answer, which RTU cannot tell from the next one.
    const qint64 limit = (answer.time.due + gap).remainingTime();
    ZorStreamPort *stream = port();
    if (stream && stream->isOpen() && limit > 0)
        lookForLateAnswer(stream->collectUntil(settled, int(limit), cancel));
    // Stopped meanwhile: the next request waits for the line again.
    if (cancel && *cancel)
        return Transmission::Cancelled;
    if (background && backgroundGivesWay())
        return Transmission::GaveWay;
    m_unsettled.reset();
    return Transmission::Sent;
}

bool TZorModbus::answerMayStillCome(const TZorBuffer &response, bool givenUp, TZorModbus_Options options) const
{
    // Modbus TCP answers carry their request's transaction identifier; ASCII is not offered.
    if (m_zmsSettings.Medium != zmmModbusRtu && m_zmsSettings.Medium != zmmTcpIp)
        return false;
    // Nothing came: only a request given up may still be answered (a time-out is a silent drive).
    if (response.isEmpty())
        return givenUp;
    return checkCrc(response, options) != zmeNone;
}

void TZorModbus::lookForLateAnswer(const TZorBuffer &arrived)
{
    ZorStreamPort *stream = port();
    if (!m_overdue || arrived.isEmpty() || !stream)
        return;
    AttemptAnswer &attempt = *m_overdue;
    attempt.heard += arrived;
    int length = 0;
    while (WholeRtuAnswerIn(attempt.frame, attempt.dataLength, attempt.heard, attempt.options, attempt.lookedFrom,
                            &length)) {
        // Late by when its last byte came, not by when or where the link found it: noise in
        // front of an answer, or a question asked meanwhile, does not make it late.
        const QDeadlineTimer came = stream->arrivalOf(attempt.heardFrom + attempt.lookedFrom + length - 1);
        attempt.lookedFrom += length;
        // The first attempt still without its answer has it: an earlier one that got nothing, or
        // this one.
        const AttemptTime owner = m_silent.empty() ? attempt.time : m_silent.front();
        if (!m_silent.empty())
            m_silent.pop_front();
        if (owner.due < came) {
            m_lateAnswerSeen = true;
            noteLateAnswer(MillisecondsBetween(owner.sent, came));
        }
        if (owner.sent == attempt.time.sent) {
            m_overdue.reset();
            return;
        }
    }
}

void TZorModbus::noteLateAnswer(qint64 ms)
{
    m_lateAnswerMs = qMax(m_lateAnswerMs, ms);
}

TZorBuffer TZorModbus::receive(const TZorBuffer &frame, int dataLength, TZorModbus_Options options,
                               const volatile bool *cancel, AttemptAnswer &attempt)
{
    ZorStreamPort *stream = port();
    if (!m_blnOpen || !stream)
        return TZorBuffer();
    const TZorModbus_Medium medium = m_zmsSettings.Medium;
    const int echoLength = m_zmsSettings.GetSerialEcho() ? int(frame.size()) : 0;
    auto needed = [&](const TZorBuffer &received) {
        return ZorModbusExpectedLength(medium, frame, dataLength, received, echoLength);
    };
    attempt = {{QDeadlineTimer::current(Qt::PreciseTimer), QDeadlineTimer(m_zmsSettings.Timeout.Response)},
               frame, dataLength, echoLength, options, {}, stream->inputPosition(), echoLength};
    TZorBuffer response = stream->collect(needed, m_zmsSettings.Timeout.Response, cancel);
    attempt.heard = response;
    if (m_nrcSerial && response.size() > kSerialResponseLimit)
        response.truncate(kSerialResponseLimit);
    if (m_itcTcp) {
        // More than this request's answer arrived: keep the answer and start the stream afresh.
        const TZorBuffer answer = ZorModbusTakeResponse(medium, frame, dataLength, response, options);
        if (answer.size() != response.size()) {
            response = answer;
            m_itcTcp->reconnect();
        }
    }
    if (echoLength > 0)
        response.remove(0, echoLength);
    if (m_evtReceive)
        m_evtReceive(response);
    return response;
}

bool TZorModbus::BusyInBackgroundTask() const
{
    return m_intBusy > 0 && m_busyTask && !m_busyTask->OnStack();
}

void TZorModbus::waitForPoll(bool alsoItsPause, const volatile bool *cancel)
{
    while ((alsoItsPause ? pollHasTheLink() : BusyInBackgroundTask()) && !(cancel && *cancel))
        WaitForEvents();
}

bool TZorModbus::backgroundGivesWay() const
{
    const TBackgroundTask *task = TBackgroundTask::Current();
    return task && (m_intForegroundWaiting > 0 || task->Abandoned());
}

TZorModbus_ErrorEventAction TZorModbus::errorAction(TZorModbus_CheckResponseError error, TZorModbus_Options options)
{
    if (options.contains(zmoAutoIgnoreError))
        return meaIgnore;
    if (options.contains(zmoLateAnswerNotAsked) && m_lateAnswerSeen)
        return meaAbort;
    TZorModbus_ErrorEventAction action = meaAbort;
    if (m_evtError)
        m_evtError(error, ZorModbusErrorText(error), options.contains(zmoAllowIgnoreError), action);
    return action;
}

TZorModbus_CheckResponseError TZorModbus::HandleRequest(uint8_t deviceAddress, uint8_t functionCode,
                                                        const TZorBuffer &request, int dataLength, TZorBuffer &data,
                                                        PZorModbus_RequestSettings requestSettings)
{
    data.clear();
    TZorModbus_RequestSettings unused;
    TZorModbus_RequestSettings &rs = requestSettings ? *requestSettings : unused;
    const bool debugging = m_zmsSettings.Debugging || rs.Debugging;
    const bool background = TBackgroundTask::Current() != nullptr;
    // A poll's request that gives way counts as refused: the poll shows nothing of it.
    const auto refuse = [&] {
        if (background)
            TBackgroundWork::RequestRefused();
        rs.ResponseError = zmeLinkBusy;
        if (debugging)
            DebugOutput(QStringLiteral("+++ Error: ") + ZorModbusErrorText(zmeLinkBusy));
        return zmeLinkBusy;
    };
    if (background && backgroundGivesWay())
        return refuse();
    // Started from an event handler inside another request's wait: refuse, do not send. A
    // background task's request on the wire is waited for instead: its answer or time-out
    // comes first, then this request has the link.
    if (m_intBusy > 0 && (background || !BusyInBackgroundTask()))
        return refuse();
    // Counted until this request is done: a poll that comes to the link meanwhile gives way.
    std::optional<ForegroundWaiting> waiting;
    if (!background) {
        waiting.emplace(m_intForegroundWaiting);
        // Not the poll's pause: this request pauses beside it, and the poll gives way after it.
        waitForPoll(false, rs.Cancel);
    }
    // The pause between commands comes before the request is on the wire: the link is idle
    // in it, and the owner is asked after it whether the request still goes out.
    if (m_blnOpen && !(rs.Cancel && *rs.Cancel)) {
        ++m_intPausing;
        m_intPausingInTask += background ? 1 : 0;
        pauseBetweenCommands(rs.Cancel);
        m_intPausingInTask -= background ? 1 : 0;
        --m_intPausing;
    }
    if (rs.Cancel && *rs.Cancel) {
        rs.ResponseError = zmeNone;
        return zmeNone;
    }
    // Another request went out during the pause, or a poll's request gives way to the user's
    // command that came meanwhile.
    if (m_intBusy > 0 || (background && backgroundGivesWay()))
        return refuse();
    ++m_intBusy;
    m_busyTask = TBackgroundTask::Current();
    m_overdue.reset();
    m_silent.clear();
    m_lateAnswerSeen = false;
    m_lateAnswerMs = 0;

    if (rs.FunctionCode >= 1 && rs.FunctionCode <= 127)
        functionCode = rs.FunctionCode;
    const TZorModbus_Options options = m_zmsSettings.Options + rs.Options;
    const TZorModbus_Medium medium = m_zmsSettings.Medium;
    TZorModbus_CheckResponseError result = zmeNone;
    TZorBuffer responseData;
    TZorBuffer frame;
    if (!ZorModbusBuildRequest(medium, deviceAddress, functionCode, request, m_wrdTransactionIdentifier, options,
                               frame)) {
        result = zmeEncodeAsciiAdu_Fatal;
    } else {
        int attempt = 0;
        bool paused = true; // before the first attempt, above
        for (;;) {
            responseData.clear();
            const Transmission sent = transmit(frame, rs.Cancel, !std::exchange(paused, false));
            if (sent == Transmission::Cancelled) {
                result = rs.ResponseError = zmeNone;
                break;
            }
            if (sent == Transmission::GaveWay) {
                TBackgroundWork::RequestRefused();
                result = rs.ResponseError = zmeLinkBusy;
                break;
            }
            if (sent == Transmission::NotSent) {
                result = zmeSendRequest_Fatal;
            } else if (medium == zmmRadio) {
                result = zmeMedium_Fatal;
            } else {
                AttemptAnswer attempt;
                const TZorBuffer response = receive(frame, dataLength, options, rs.Cancel, attempt);
                const bool givenUp = GivenUp(rs.Cancel);
                const AttemptTime time = attempt.time; // the attempt itself may be kept as overdue
                // When the answer's last byte came: wanted only for an answer after an attempt
                // that got nothing.
                ZorStreamPort *stream = port();
                const QDeadlineTimer came = m_silent.empty() || attempt.heard.isEmpty() || !stream
                                                ? QDeadlineTimer::current(Qt::PreciseTimer)
                                                : stream->arrivalOf(attempt.heardFrom + attempt.heard.size() - 1);
                if (answerMayStillCome(response, givenUp, options))
                    m_unsettled = attempt;
                // Its answer may yet come, late: the drive is slow, not silent.
                if (!givenUp && answerMayStillCome(response, true, options))
                    m_overdue = std::move(attempt);
                if (rs.Cancel && *rs.Cancel) {
                    result = rs.ResponseError = zmeNone;
                    break;
                }
                if (response.isEmpty() && !givenUp) {
                    rs.UnansweredAttempts = uint8_t(qMin(rs.UnansweredAttempts + 1, int(UINT8_MAX)));
                    m_silent.push_back(time);
                }
                result = ZorModbusCheckResponse(medium, frame, response, dataLength, options, responseData);
                // Taken after an attempt that got nothing: the answer is that one's.
                if (result == zmeNone && !m_silent.empty())
                    noteLateAnswer(MillisecondsBetween(m_silent.front().sent, came));
            }

            // Decide whether to try again.
            rs.ResponseError = result;
            if (result == zmeNone || m_blnClosePending)
                break;
            // A poll's request that failed does not try again while a request of the user's
            // command waits for the link: the command goes first, the poll repeats its round.
            if (background && backgroundGivesWay()) {
                TBackgroundWork::RequestRefused();
                result = rs.ResponseError = zmeLinkBusy;
                break;
            }
            bool done = false;
            if (ZorModbusIsFatal(result)) {
                const TZorModbus_ErrorEventAction action = errorAction(result, options);
                if (action == meaIgnore)
                    rs.ErrorWasIgnored = true;
                if (action != meaRetry)
                    break;
                attempt = 0;
            }
            // A link and a request both without an attempt limit still try once.
            const int maximum = qMax<int>(1, rs.MaxAttempts != 0 ? rs.MaxAttempts : m_zmsSettings.MaxAttempts);
            ++attempt;
            if (debugging)
                DebugOutput(QStringLiteral("*** Retry attempt %1 of %2 for error: %3")
                                .arg(attempt)
                                .arg(maximum)
                                .arg(ZorModbusErrorText(result)));
            if (attempt >= maximum) {
                const TZorModbus_ErrorEventAction action = errorAction(result, options);
                if (action == meaIgnore)
                    rs.ErrorWasIgnored = true;
                if (action == meaRetry)
                    attempt = 0;
                else
                    done = true;
            }
            // A serial port whose device went away sends nothing more: the next attempt fails
            // at once, as on a lost link, without waiting out the pause first.
            if (!TransportLost())
                WaitMilliseconds(m_zmsSettings.Delay.TransientError, rs.Cancel);
            if (done || (rs.Cancel && *rs.Cancel))
                break;
            if (background && backgroundGivesWay()) {
                TBackgroundWork::RequestRefused();
                result = rs.ResponseError = zmeLinkBusy;
                break;
            }
        }
    }

    if (m_overdue) {
        // The last attempt's answer may have come in the wait after it: looked at, and kept for
        // the line's settling before the next request.
        if (ZorStreamPort *stream = port()) {
            const TZorBuffer arrived = stream->takeArrived();
            lookForLateAnswer(arrived);
            if (m_unsettled)
                m_unsettled->heard += arrived;
        }
        m_overdue.reset();
    }
    rs.LateAnswerSeen = rs.LateAnswerSeen || m_lateAnswerSeen;
    rs.LateAnswerMs = uint32_t(qMax<qint64>(rs.LateAnswerMs, m_lateAnswerMs));
    if (medium == zmmModbusTcp)
        ++m_wrdTransactionIdentifier; // every attempt of one request carries the same identifier
    if (result != zmeNone && debugging)
        DebugOutput((rs.ErrorWasIgnored ? QStringLiteral("+++ Error (Ignored): ") : QStringLiteral("+++ Error: "))
                    + ZorModbusErrorText(result));
    --m_intBusy;
    m_busyTask = nullptr;
    if (m_blnClosePending)
        Close();
    if (result == zmeNone)
        data = responseData;
    return result;
}

// --- Typed requests ---------------------------------------------------------------------------------

bool TZorModbus::ReadHoldingRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<uint16_t> values,
                                      PZorModbus_RequestSettings requestSettings)
{
    const int count = int(values.size());
    if (count == 0 || count > kMaxReadRegisters)
        return false;
    TZorBuffer request;
    BufferAppendWord(request, firstRegister);
    BufferAppendWord(request, uint16_t(count));
    TZorBuffer data;
    return HandleRequest(deviceAddress, 3, request, 2 * count + 1, data, requestSettings) == zmeNone
        && ZorModbusDecodeRegisters(data, values);
}

bool TZorModbus::ReadHoldingRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t &value,
                                     PZorModbus_RequestSettings requestSettings)
{
    value = 0;
    return ReadHoldingRegisters(deviceAddress, registerAddress, std::span<uint16_t>(&value, 1), requestSettings);
}

bool TZorModbus::WriteMultipleRegisters(uint8_t deviceAddress, uint16_t firstRegister,
                                        std::span<const uint16_t> values, PZorModbus_RequestSettings requestSettings)
{
    const int count = int(values.size());
    if (count == 0 || count > kMaxWriteRegisters)
        return false;
    TZorBuffer request;
    BufferAppendWord(request, firstRegister);
    BufferAppendWord(request, uint16_t(count));
    BufferAppendByte(request, uint8_t(2 * count));
    for (uint16_t value : values)
        BufferAppendWord(request, value);
    TZorBuffer data;
    if (HandleRequest(deviceAddress, 16, request, 4, data, requestSettings) != zmeNone)
        return false;
    int32_t position = 1;
    return BufferExpectWord(data, position, firstRegister) && BufferExpectWord(data, position, uint16_t(count));
}

bool TZorModbus::WriteMultipleRegisters(uint8_t deviceAddress, uint16_t registerAddress, uint16_t value,
                                        PZorModbus_RequestSettings requestSettings)
{
    return WriteMultipleRegisters(deviceAddress, registerAddress, std::span<const uint16_t>(&value, 1),
                                  requestSettings);
}

bool TZorModbus::echoRequest(uint8_t deviceAddress, uint8_t functionCode, const TZorBuffer &request, int dataLength,
                             PZorModbus_RequestSettings requestSettings)
{
    TZorBuffer data;
    return HandleRequest(deviceAddress, functionCode, request, dataLength, data, requestSettings) == zmeNone
        && data == request;
}

bool TZorModbus::WriteSingleRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t value,
                                     PZorModbus_RequestSettings requestSettings)
{
    TZorBuffer request;
    BufferAppendWord(request, registerAddress);
    BufferAppendWord(request, value);
    return echoRequest(deviceAddress, 6, request, 4, requestSettings);
}

bool TZorModbus::WriteSingleCoil(uint8_t deviceAddress, uint16_t coilAddress, bool value,
                                 PZorModbus_RequestSettings requestSettings)
{
    TZorBuffer request;
    BufferAppendWord(request, coilAddress);
    BufferAppendWord(request, value ? 0xFF00 : 0x0000);
    return echoRequest(deviceAddress, 5, request, 4, requestSettings);
}

bool TZorModbus::MaskWriteRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t andMask,
                                   uint16_t orMask, PZorModbus_RequestSettings requestSettings)
{
    TZorBuffer request;
    BufferAppendWord(request, registerAddress);
    BufferAppendWord(request, andMask);
    BufferAppendWord(request, orMask);
    return echoRequest(deviceAddress, 22, request, 6, requestSettings);
}

bool TZorModbus::Diagnostics_ReturnQueryData(uint8_t deviceAddress, uint16_t data,
                                             PZorModbus_RequestSettings requestSettings)
{
    if (m_zmsSettings.Medium != zmmModbusAscii && m_zmsSettings.Medium != zmmModbusRtu)
        return false;
    TZorBuffer request;
    BufferAppendWord(request, 0x0000); // sub-function "return query data"
    BufferAppendWord(request, data);
    return echoRequest(deviceAddress, 8, request, 4, requestSettings);
}
