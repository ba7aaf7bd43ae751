// Modbus frames as bytes on the wire: requests built, responses checked, result texts.
#include "TestSupport.h"
#include "ZorModbus.h"
#include "ZorSerialPort.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Default options have no bits set, so every error check runs in its normal form.
constexpr TZorModbus_Options kNoOptions {};
// With zmoInvertErrorCheck the RTU checksum is written and expected with its two bytes swapped:
// the same read ends in "84 0A" normally and "0A 84" inverted. The Modbus TCP rows show the option
// has no effect there, since that frame carries no checksum.
constexpr TZorModbus_Options kInverted {zmoInvertErrorCheck};

// --- Request frames --------------------------------------------------------------------------------

struct RequestCase
{
    // Framing to build for. It decides whether the data is wrapped in an address and checksum, in
    // a TCP header, or sent as the bare function and data.
    TZorModbus_Medium medium;
    uint8_t address;
    uint8_t function;
    // Request data after the function code, as space-separated hex that HexBytes turns into bytes.
    const char *data;
    // Only Modbus TCP puts it in the frame, big-endian at the front, so 0x1234 appears as "12 34".
    // The RTU over TCP rows pass 7 and get the plain RTU frame.
    uint16_t transactionIdentifier;
    TZorModbus_Options options;
    // Expected frame as ToHex renders it. Comparing text lets a failing row print both frames
    // readably.
    const char *frame; // hex, or the ASCII text
};

// A Modbus TCP header is the transaction identifier, protocol identifier 0 and a length that
// counts the unit byte plus the PDU. One unit, one function and four data bytes give 6; seven data
// bytes give 9. Radio frames drop the address and checksum and keep only the function and data.
const RequestCase kRequests[] = {
    {zmmModbusRtu, 1, 3, "00 00 00 01", 0, kNoOptions, "01 03 00 00 00 01 84 0A"},
    {zmmModbusRtu, 1, 3, "0D 01 00 01", 0, kNoOptions, "01 03 0D 01 00 01 D7 66"},
    {zmmModbusRtu, 0x11, 3, "00 6B 00 03", 0, kNoOptions, "11 03 00 6B 00 03 76 87"},
    {zmmModbusRtu, 1, 3, "00 00 00 01", 0, kInverted, "01 03 00 00 00 01 0A 84"},
    {zmmModbusRtu, 1, 16, "25 01 00 01 02 00 01", 0, kNoOptions, "01 10 25 01 00 01 02 00 01 12 83"},
    {zmmModbusRtu, 1, 6, "25 01 00 01", 0, kNoOptions, "01 06 25 01 00 01 12 C6"},
    {zmmModbusRtu, 1, 5, "00 10 FF 00", 0, kNoOptions, "01 05 00 10 FF 00 8D FF"},
    {zmmModbusRtu, 1, 22, "00 04 00 F2 00 25", 0, kNoOptions, "01 16 00 04 00 F2 00 25 67 EE"},
    {zmmModbusRtu, 1, 8, "00 00 A5 37", 0, kNoOptions, "01 08 00 00 A5 37 DA 8D"},
    // RTU over TCP carries the same frame; the transaction identifier plays no part.
    {zmmTcpIp, 1, 3, "0D 01 00 01", 7, kNoOptions, "01 03 0D 01 00 01 D7 66"},
    {zmmTcpIp, 1, 3, "0D 01 00 01", 7, kInverted, "01 03 0D 01 00 01 66 D7"},
    {zmmModbusTcp, 1, 3, "00 00 00 01", 0, kNoOptions, "00 00 00 00 00 06 01 03 00 00 00 01"},
    {zmmModbusTcp, 1, 3, "00 00 00 01", 0x1234, kInverted, "12 34 00 00 00 06 01 03 00 00 00 01"},
    {zmmModbusTcp, 0xF7, 16, "25 01 00 01 02 00 01", 0xFFFF, kNoOptions,
     "FF FF 00 00 00 09 F7 10 25 01 00 01 02 00 01"},
    {zmmRadio, 1, 3, "00 00 00 01", 0, kNoOptions, "03 00 00 00 01"},
};

TEST(ZorModbusFrames, RequestFramesByteForByte)
{
    // Each row builds into a fresh buffer, so bytes from an earlier row cannot reach the
    // comparison.
    for (const RequestCase &c : kRequests) {
        TZorBuffer frame;
        // A false return stops the test, because comparing a frame that was never built would only
        // add noise.
        ASSERT_TRUE(ZorModbusBuildRequest(c.medium, c.address, c.function, HexBytes(c.data), c.transactionIdentifier,
                                          c.options, frame));
        EXPECT_EQ(ToHex(frame), c.frame) << "medium " << int(c.medium) << " function " << int(c.function);
    }
}

TEST(ZorModbusFrames, AsciiRequestIsColonHexLrcCrLf)
{
    TZorBuffer frame;
    // The ASCII form is a colon, each byte as two uppercase hex digits, the LRC as two more
    // digits, then CR LF. The read that RTU sends as "01 03 00 00 00 01" carries the LRC "FB"
    // here.
    ASSERT_TRUE(ZorModbusBuildRequest(zmmModbusAscii, 1, 3, HexBytes("00 00 00 01"), 0, kNoOptions, frame));
    EXPECT_EQ(frame, QByteArray(":010300000001FB\r\n"));
    // The frame buffer is reused. The exact match shows the second build replaces the first frame
    // rather than appending to it.
    ASSERT_TRUE(ZorModbusBuildRequest(zmmModbusAscii, 0x11, 3, HexBytes("00 6B 00 03"), 0, kNoOptions, frame));
    EXPECT_EQ(frame, QByteArray(":1103006B00037E\r\n"));
}

// --- Response lengths --------------------------------------------------------------------------------

TEST(ZorModbusFrames, ResponseLengthPerMedium)
{
    struct Case
    {
        TZorModbus_Medium medium;
        int dataLength;
        int length;
    };
    // Worked lengths for 27 data bytes: RTU adds address, function and two CRC bytes, giving 31.
    // Modbus TCP adds a six-byte header before unit and function, giving 35. ASCII doubles
    // address, function, data and LRC (30 bytes to 60) and adds the colon and CR LF, giving 63.
    // Radio adds only the function, giving 28. RTU at 251 data bytes reaches 255.
    const Case cases[] = {
        {zmmModbusRtu, 27, 31}, {zmmTcpIp, 27, 31}, {zmmModbusTcp, 27, 35},
        {zmmModbusAscii, 27, 63}, {zmmRadio, 27, 28}, {zmmModbusRtu, 4, 8},
        {zmmModbusRtu, 251, 255}, {zmmModbusTcp, 4, 12},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZorModbusResponseLength(c.medium, c.dataLength), c.length) << int(c.medium) << " " << c.dataLength;
}

// A read of 13 registers from 0x0D01 at address 1 (27 data bytes), or a write of one, as the
// frame the master sent; Modbus TCP with transaction identifier 1.
TZorBuffer Request(TZorModbus_Medium medium, uint8_t function = 3)
{
    TZorBuffer frame;
    // Thirteen registers answer with a byte count and 26 register bytes, 27 data bytes in all. The
    // one-register write with function 16 answers with address and quantity, which is why callers
    // pass 4 for it.
    EXPECT_TRUE(ZorModbusBuildRequest(medium, 1, function,
                                      HexBytes(function == 3 ? "0D 01 00 0D" : "0D 01 00 01 02 00 05"), 1,
                                      kNoOptions, frame));
    return frame;
}

TEST(ZorModbusFrames, ExpectedLengthFollowsTheRequestAndTheAnswersStart)
{
    struct Case
    {
        TZorModbus_Medium medium;
        uint8_t function;
        QByteArray received;
        int echoLength;
        int length;
    };
    // An RTU exception is address, function plus 0x80, code and two CRC bytes: 5 bytes. Code 5 is
    // followed by the normal data, so 3 header bytes, 27 data and 2 CRC make 32. For Modbus TCP
    // the length field decides: 3 gives 6 + 3 = 9, and 0x1D gives 6 + 29 = 35. Fewer than two
    // bytes received cannot show an exception, so the full answer length is expected.
    const Case cases[] = {
        {zmmModbusRtu, 3, QByteArray(), 0, 31},
        {zmmModbusRtu, 3, HexBytes("01"), 0, 31},
        {zmmModbusRtu, 3, HexBytes("01 03 1A"), 0, 31},
        // An exception answer is complete after 5 bytes; "acknowledge" carries the data too.
        {zmmModbusRtu, 3, HexBytes("01 83"), 0, 5},
        {zmmModbusRtu, 3, HexBytes("01 83 02"), 0, 5},
        {zmmModbusRtu, 3, HexBytes("01 83 05"), 0, 32},
        {zmmTcpIp, 16, HexBytes("01 90 02"), 0, 5},
        // Only the request's own address and function make an exception header.
        {zmmTcpIp, 3, HexBytes("01 90 02"), 0, 31},
        {zmmTcpIp, 3, HexBytes("02 83 02"), 0, 31},
        // A late exception frame with the answer behind it in the same read: the answer counts.
        {zmmTcpIp, 3, HexBytes("01 83 02 C0 F1 01 03 1A"), 0, 31},
        {zmmModbusTcp, 3, HexBytes("00 01 00 00 00 03 01 83"), 0, 9},
        {zmmModbusTcp, 3, HexBytes("00 01 00 00 00 1D 01 03"), 0, 35},
        // Frames of earlier requests (their transaction identifiers) are skipped by their length.
        {zmmModbusTcp, 3, HexBytes("00 00 00 00 00 03 01 83 02"), 0, 9 + 35},
        {zmmModbusTcp, 3, HexBytes("00 00 00 00 00 03 01 83 02 00 01 00 00 00 03 01 83"), 0, 9 + 9},
        {zmmModbusAscii, 3, QByteArray(":0183"), 0, 11},
        {zmmModbusAscii, 3, QByteArray(":0103"), 0, 63},
        // The echoed request comes first.
        {zmmModbusRtu, 3, HexBytes("01 03 0D 01 00 0D D7 63"), 8, 39},
        {zmmModbusRtu, 3, HexBytes("01 03 0D 01 00 0D D7 63 01 83"), 8, 13},
    };
    // For ASCII, ":0183" predicts an exception of colon, three bytes plus LRC as hex, and CR LF: 1
    // + 8 + 2 = 11. With an echo length of 8, the answer's start is read after the echo and the
    // result includes it: 8 + 31 = 39, or 8 + 5 = 13.
    for (const Case &c : cases)
        EXPECT_EQ(ZorModbusExpectedLength(c.medium, Request(c.medium, c.function), c.function == 3 ? 27 : 4,
                                          c.received, c.echoLength),
                  c.length)
            << int(c.medium) << " " << ToHex(c.received).toStdString();
}

TEST(ZorModbusFrames, TheAnswerIsTakenFromBehindLateFrames)
{
    struct Case
    {
        const char *name;
        TZorModbus_Medium medium;
        const char *received;
        const char *answer;
    };
    // A one-register read of 3328 at address 1 (Modbus TCP: transaction identifier 1).
    const Case cases[] = {
        {"late exception, then the answer", zmmTcpIp, "01 83 02 C0 F1 01 03 02 04 B5 7B 33", "01 03 02 04 B5 7B 33"},
        {"late answer, then an exception", zmmTcpIp, "01 03 02 04 B5 7B 33 01 83 02 C0 F1", "01 83 02 C0 F1"},
        {"echoed request, then the answer", zmmTcpIp, "01 03 0D 00 00 01 86 A6 01 03 02 04 B5 7B 33",
         "01 03 02 04 B5 7B 33"},
        {"late exception frame, then the answer", zmmModbusTcp,
         "00 00 00 00 00 03 01 83 02 00 01 00 00 00 05 01 03 02 04 B5", "00 01 00 00 00 05 01 03 02 04 B5"},
        {"the answer, then a late frame", zmmModbusTcp,
         "00 01 00 00 00 05 01 03 02 04 B5 00 00 00 00 00 03 01 83 02", "00 01 00 00 00 05 01 03 02 04 B5"},
    };
    // In the RTU over TCP rows, the frame that ends the received bytes is the one returned,
    // whether it is an answer or an exception. In the Modbus TCP rows, the frame carrying
    // transaction identifier 1 is returned wherever it lies, and the one with identifier 0 is
    // stepped over by its length field.
    for (const Case &c : cases) {
        TZorBuffer request;
        // Transaction identifier 1 is what makes the Modbus TCP answer frames match this request.
        ASSERT_TRUE(ZorModbusBuildRequest(c.medium, 1, 3, HexBytes("0D 00 00 01"), 1, kNoOptions, request));
        EXPECT_EQ(ToHex(ZorModbusTakeResponse(c.medium, request, 3, HexBytes(c.received), kNoOptions)), c.answer)
            << c.name;
    }
}

// --- Response checks --------------------------------------------------------------------------------

struct ResponseCase
{
    const char *name;
    TZorModbus_Medium medium;
    const char *response; // hex (ASCII cases are text)
    TZorModbus_Options options;
    TZorModbus_CheckResponseError result;
    const char *data; // hex of the response data on success
};

// Requests: read of one register at 0 from device 1; TCP with transaction identifier 1.
const char *const kRtuRequest = "01 03 00 00 00 01 84 0A";
const char *const kTcpRequest = "00 01 00 00 00 06 01 03 00 00 00 01";
const char *const kAsciiRequest = ":010300000001FB\r\n";

// Every failing row expects empty data. The RTU exception rows cover the codes: 1 to 4 are fatal,
// 6, 7, 8, 10 and 11 are transient, and 0, 9 and 255 give zmeExceptionCode_Fatal. Code 5 passes
// its following data on as a success. The Modbus TCP rows show the header checked field by field:
// one byte fails on the transaction identifier, while four bytes fail on the missing length.
const ResponseCase kResponses[] = {
    {"rtu ok", zmmModbusRtu, "01 03 02 12 34 B5 33", kNoOptions, zmeNone, "02 12 34"},
    {"rtu extra bytes after the data are ignored", zmmModbusRtu, "01 03 02 12 34 56 72 89", kNoOptions, zmeNone,
     "02 12 34"},
    {"rtu nothing", zmmModbusRtu, "", kNoOptions, zmeReceiveResponse_Transient, ""},
    {"rtu one byte", zmmModbusRtu, "01", kNoOptions, zmeRtu_Crc_Fatal, ""},
    {"rtu crc swapped", zmmModbusRtu, "01 03 02 12 34 33 B5", kNoOptions, zmeRtu_Crc_Fatal, ""},
    {"rtu crc swapped, inverted check", zmmModbusRtu, "01 03 02 12 34 33 B5", kInverted, zmeNone, "02 12 34"},
    {"rtu crc normal, inverted check", zmmModbusRtu, "01 03 02 12 34 B5 33", kInverted, zmeRtu_Crc_Fatal, ""},
    {"rtu wrong address", zmmModbusRtu, "02 03 02 12 34 F1 33", kNoOptions, zmeRtu_SlaveAddress_Fatal, ""},
    {"rtu wrong function", zmmModbusRtu, "01 04 02 12 34 B4 47", kNoOptions, zmeFunctionCode_Fatal, ""},
    {"rtu no function code", zmmModbusRtu, "01 7E 80", kNoOptions, zmeFunctionCode_Fatal, ""},
    {"rtu short data", zmmModbusRtu, "01 03 02 12 70 B5", kNoOptions, zmeData_Fatal, ""},
    {"rtu exception without code", zmmModbusRtu, "01 83 41 81", kNoOptions, zmeExceptionCode_Fatal, ""},
    {"exception 1", zmmModbusRtu, "01 83 01 80 F0", kNoOptions, zmeIllegalFunction_Fatal, ""},
    {"exception 2", zmmModbusRtu, "01 83 02 C0 F1", kNoOptions, zmeIllegalDataAddress_Fatal, ""},
    {"exception 3", zmmModbusRtu, "01 83 03 01 31", kNoOptions, zmeIllegalDataValue_Fatal, ""},
    {"exception 4", zmmModbusRtu, "01 83 04 40 F3", kNoOptions, zmeSlaveDeviceFailure_Fatal, ""},
    {"exception 5 with data", zmmModbusRtu, "01 83 05 02 12 34 E8 6F", kNoOptions, zmeNone, "02 12 34"},
    {"exception 5 short", zmmModbusRtu, "01 83 05 02 12 A1 28", kNoOptions, zmeData_Fatal, ""},
    {"exception 6", zmmModbusRtu, "01 83 06 C1 32", kNoOptions, zmeSlaveDeviceBusy_Transient, ""},
    {"exception 7", zmmModbusRtu, "01 83 07 00 F2", kNoOptions, zmeNegativeAcknowledge_Transient, ""},
    {"exception 8", zmmModbusRtu, "01 83 08 40 F6", kNoOptions, zmeMemoryParityError_Transient, ""},
    {"exception 9", zmmModbusRtu, "01 83 09 81 36", kNoOptions, zmeExceptionCode_Fatal, ""},
    {"exception 10", zmmModbusRtu, "01 83 0A C1 37", kNoOptions, zmeGatewayPathUnavailable_Transient, ""},
    {"exception 11", zmmModbusRtu, "01 83 0B 00 F7", kNoOptions, zmeGatewayTargetDeviceFailedToRespond_Transient,
     ""},
    {"exception 0", zmmModbusRtu, "01 83 00 41 30", kNoOptions, zmeExceptionCode_Fatal, ""},
    {"exception 255", zmmModbusRtu, "01 83 FF 01 70", kNoOptions, zmeExceptionCode_Fatal, ""},
    // RTU over TCP checks like RTU; nothing received is a time-out there too.
    {"rtu over tcp ok", zmmTcpIp, "01 03 02 12 34 B5 33", kNoOptions, zmeNone, "02 12 34"},
    {"rtu over tcp nothing", zmmTcpIp, "", kNoOptions, zmeReceiveResponse_Transient, ""},
    {"rtu over tcp bad crc", zmmTcpIp, "01 03 02 12 34 B5 34", kNoOptions, zmeRtu_Crc_Fatal, ""},
    {"tcp ok", zmmModbusTcp, "00 01 00 00 00 05 01 03 02 12 34", kNoOptions, zmeNone, "02 12 34"},
    {"tcp nothing", zmmModbusTcp, "", kNoOptions, zmeReceiveResponse_Transient, ""},
    {"tcp one byte", zmmModbusTcp, "00", kNoOptions, zmeTcp_TransactionIdentifier_Transient, ""},
    {"tcp transaction", zmmModbusTcp, "00 02 00 00 00 05 01 03 02 12 34", kNoOptions,
     zmeTcp_TransactionIdentifier_Transient, ""},
    {"tcp protocol", zmmModbusTcp, "00 01 00 01 00 05 01 03 02 12 34", kNoOptions, zmeTcp_ProtocolIdentifier_Fatal,
     ""},
    {"tcp length", zmmModbusTcp, "00 01 00 00 00 06 01 03 02 12 34", kNoOptions, zmeTcp_Length_Fatal, ""},
    {"tcp no length", zmmModbusTcp, "00 01 00 00", kNoOptions, zmeTcp_Length_Fatal, ""},
    {"tcp unit", zmmModbusTcp, "00 01 00 00 00 05 02 03 02 12 34", kNoOptions, zmeTcp_UnitIdentifier_Fatal, ""},
    {"tcp exception with length 3", zmmModbusTcp, "00 01 00 00 00 03 01 83 02", kNoOptions,
     zmeIllegalDataAddress_Fatal, ""},
    {"tcp short data", zmmModbusTcp, "00 01 00 00 00 05 01 03 02 12", kNoOptions, zmeData_Fatal, ""},
    {"ascii ok", zmmModbusAscii, ":0103021234B4\r\n", kNoOptions, zmeNone, "02 12 34"},
    {"ascii nothing", zmmModbusAscii, "", kNoOptions, zmeReceiveResponse_Transient, ""},
    {"ascii no colon", zmmModbusAscii, "0103021234B4\r\n", kNoOptions, zmeDecodeAsciiAdu_Fatal, ""},
    {"ascii no cr lf", zmmModbusAscii, ":0103021234B4", kNoOptions, zmeDecodeAsciiAdu_Fatal, ""},
    {"ascii bad lrc", zmmModbusAscii, ":0103021234B5\r\n", kNoOptions, zmeAscii_Lrc_Fatal, ""},
    {"ascii wrong address", zmmModbusAscii, ":0203021234B3\r\n", kNoOptions, zmeRtu_SlaveAddress_Fatal, ""},
    {"ascii exception", zmmModbusAscii, ":0183027A\r\n", kNoOptions, zmeIllegalDataAddress_Fatal, ""},
};

TEST(ZorModbusFrames, ResponseChecksInOrder)
{
    for (const ResponseCase &c : kResponses) {
        const bool ascii = c.medium == zmmModbusAscii;
        // ASCII uses the text request and Modbus TCP the one with transaction identifier 1. RTU
        // over TCP shares the RTU request, since its frames are the same.
        const TZorBuffer request = ascii                       ? TZorBuffer(kAsciiRequest)
            : c.medium == zmmModbusTcp                         ? HexBytes(kTcpRequest)
                                                               : HexBytes(kRtuRequest);
        // ASCII responses are used as written, including CR LF, so the colon and line-end rows can
        // be malformed on purpose.
        const TZorBuffer response = ascii ? TZorBuffer(c.response) : HexBytes(c.response);
        // Preloaded with "stale", so the empty data expected on failure shows the output buffer is
        // cleared, not left as it was.
        TZorBuffer data("stale");
        EXPECT_EQ(ZorModbusCheckResponse(c.medium, request, response, 3, c.options, data), c.result) << c.name;
        EXPECT_EQ(ToHex(data), c.data) << c.name;
    }
}

TEST(ZorModbusFrames, RadioResponseIsTheBarePdu)
{
    TZorBuffer data;
    // Radio request and response are bare PDUs with no address or checksum, so the data is
    // everything after the function byte.
    EXPECT_EQ(ZorModbusCheckResponse(zmmRadio, HexBytes("03 00 00 00 01"), HexBytes("03 02 12 34"), 3, kNoOptions,
                                     data),
              zmeNone);
    EXPECT_EQ(ToHex(data), "02 12 34");
}

TEST(ZorModbusFrames, ReadDataNeedsTheRightByteCount)
{
    struct Case
    {
        const char *data;
        int count;
        bool ok;
        std::vector<uint16_t> values;
    };
    // The byte count must be twice the register count, and the data must hold exactly that many
    // bytes after it. "04 12 34" fails on the count and "02 12 34 56" on the extra byte; failing
    // rows expect the vector to keep its zeros.
    const Case cases[] = {
        {"02 12 34", 1, true, {0x1234}},
        {"04 12 34 AB CD", 2, true, {0x1234, 0xABCD}},
        {"04 12 34", 1, false, {0}},       // byte count says two registers
        {"02 12 34 56", 1, false, {0}},    // one byte too many
        {"", 1, false, {0}},
    };
    for (const Case &c : cases) {
        // The vector's size is how the number of registers to decode is passed in, so it is sized
        // before the call.
        std::vector<uint16_t> values(size_t(c.count), 0);
        EXPECT_EQ(ZorModbusDecodeRegisters(HexBytes(c.data), values), c.ok) << c.data;
        EXPECT_EQ(values, c.values) << c.data;
    }
}

// --- Results --------------------------------------------------------------------------------------

TEST(ZorModbusFrames, EveryResultHasItsTextAndKind)
{
    struct Case
    {
        TZorModbus_CheckResponseError error;
        const char *text;
        bool exception; // the drive refused, as opposed to the line or the request failing
    };
    // The array is sized by the enum count, and each row is asserted to sit at its own enum value.
    // A reordered, added or missing result therefore fails here, not silently.
    const Case cases[ZorModbus_CheckResponseErrorCount] = {
        {zmeNone, "", false},
        {zmeAscii_Lrc_Fatal, "Invalid checksum in response.", false},
        {zmeData_Fatal, "Not enough data in response.", false},
        {zmeDecodeAsciiAdu_Fatal, "Improperly formatted response.", false},
        {zmeEncodeAsciiAdu_Fatal, "Unable to format request.", false},
        {zmeExceptionCode_Fatal, "Unknown error in response.", true},
        {zmeFunctionCode_Fatal, "Incorrect function code in response.", false},
        {zmeIllegalDataAddress_Fatal, "Illegal data address.", true},
        {zmeIllegalDataValue_Fatal, "Illegal data value.", true},
        {zmeIllegalFunction_Fatal, "Illegal function.", true},
        {zmeMedium_Fatal, "Invalid medium selected.", false},
        {zmeRtu_Crc_Fatal, "Invalid checksum in response.", false},
        {zmeRtu_SlaveAddress_Fatal, "Incorrect device address in response.", false},
        {zmeSendRequest_Fatal, "Unable to send request.", false},
        {zmeSlaveDeviceFailure_Fatal, "Device failure.", true},
        {zmeTcp_Length_Fatal, "Incorrect length in response.", false},
        {zmeTcp_ProtocolIdentifier_Fatal, "Incorrect protocol identifier in response.", false},
        {zmeTcp_UnitIdentifier_Fatal, "Incorrect unit identifier in response.", false},
        {zmeGatewayPathUnavailable_Transient, "Gateway path unavailable.", true},
        {zmeGatewayTargetDeviceFailedToRespond_Transient, "Gateway target device failed to respond.", true},
        {zmeMemoryParityError_Transient, "Memory parity error.", true},
        {zmeNegativeAcknowledge_Transient, "Negative acknowledge.", true},
        {zmeReceiveResponse_Transient, "No response received.", false},
        {zmeSlaveDeviceBusy_Transient, "Device busy.", true},
        {zmeTcp_TransactionIdentifier_Transient, "Incorrect transaction identifier in response.", false},
        {zmeLinkBusy, "Another request is running on the link.", false},
    };
    for (int value = 0; value < ZorModbus_CheckResponseErrorCount; ++value) {
        const Case &c = cases[value];
        ASSERT_EQ(int(c.error), value);
        EXPECT_EQ(ZorModbusErrorText(c.error), QString::fromLatin1(c.text)) << value;
        // The enum order groups the kinds: values 1 to 17 are fatal and 18 to 24 transient.
        // zmeNone at 0 and zmeLinkBusy at 25 are neither.
        EXPECT_EQ(ZorModbusIsFatal(c.error), value >= 1 && value <= 17) << value;
        EXPECT_EQ(ZorModbusIsTransient(c.error), value >= 18 && value <= 24) << value;
        // This kind is independent of fatal or transient. For example, zmeIllegalFunction_Fatal is
        // a fatal exception, while zmeReceiveResponse_Transient is transient but no exception.
        EXPECT_EQ(ZorModbusIsException(c.error), c.exception) << value;
    }
}

TEST(ZorModbusFrames, OptionsAreOneBitEach)
{
    const TZorModbus_Options link {zmoInvertErrorCheck};
    const TZorModbus_Options request {zmoAllowIgnoreError};
    // Adding options joins their bits, so "both" holds the link option and the request option
    // together.
    const TZorModbus_Options both = link + request;
    // fromByte maps 0x02 to zmoAutoIgnoreError, and the other two options together make 0x05, so
    // each option has a bit of its own with no overlap.
    EXPECT_EQ(both.toByte(), 0x05);
    EXPECT_TRUE(both.contains(zmoAllowIgnoreError));
    EXPECT_FALSE(both.contains(zmoAutoIgnoreError));
    EXPECT_TRUE(both.contains(zmoInvertErrorCheck));
    EXPECT_EQ(TZorModbus_Options::fromByte(0x02), TZorModbus_Options {zmoAutoIgnoreError});
}

TEST(ZorModbusSettings, ClearGivesTheDefaults)
{
    TZorModbus_Settings settings;
    settings.Medium = zmmModbusTcp;
    settings.TcpHost = "  10.0.0.7 ";
    // SerialEcho is set true while Medium is Modbus TCP, so the getter's false answer comes from
    // the medium, not the field.
    settings.SerialEcho = true;
    // GetTcpHost trims the surrounding spaces, while the raw TcpHost field keeps them.
    EXPECT_EQ(settings.GetTcpHost(), "10.0.0.7");
    EXPECT_FALSE(settings.GetSerialEcho()); // echo is a serial-line matter
    // Clear resets every field checked below, including Medium and TcpHost that were changed
    // above.
    settings.Clear();
    EXPECT_FALSE(settings.Debugging);
    EXPECT_EQ(settings.Delay.BetweenCommands, 50);
    EXPECT_EQ(settings.Delay.TransientError, 100);
    EXPECT_EQ(settings.MaxAttempts, 5);
    EXPECT_EQ(settings.Medium, zmmModbusRtu);
    EXPECT_TRUE(settings.Options.isEmpty());
    EXPECT_EQ(settings.SerialBaud, 9600u);
    EXPECT_FALSE(settings.SerialEcho);
    EXPECT_EQ(settings.SerialInterface, msiRs232);
    EXPECT_EQ(settings.SerialParity, mspNone);
    EXPECT_EQ(settings.SerialPort, 1);
    EXPECT_EQ(settings.SerialStopBits, msbOne);
    EXPECT_EQ(settings.TcpHost, "127.0.0.1");
    EXPECT_EQ(settings.TcpPort, 502);
    EXPECT_EQ(settings.Timeout.Connect, 5000);
    EXPECT_EQ(settings.Timeout.Response, 100);
}

TEST(ZorModbusSettings, SerialPortSettingsFollowTheMedium)
{
    TZorModbus_Settings settings;
    settings.SerialPort = 3;
    settings.SerialParity = mspEven;
    settings.SerialStopBits = msbTwo;
    settings.SerialInterface = msiRs485;
    settings.SerialBaud = 19200;
    // Port number 3 maps to "/dev/ttyS2", one less than the number. The RS485 interface sets the
    // rs485 flag, and the default RTU medium keeps 8 data bits.
    ZorSerialPortSettings port = settings.GetSerialPortSettings();
    EXPECT_EQ(port.device, "/dev/ttyS2");
    EXPECT_EQ(port.baud, 19200);
    EXPECT_EQ(port.parity, ZorSerialPortSettings::Parity::Even);
    EXPECT_EQ(port.stopBits, ZorSerialPortSettings::StopBits::Two);
    EXPECT_EQ(port.dataBits, 8);
    EXPECT_TRUE(port.rs485);
    using Parity = ZorSerialPortSettings::Parity;
    const std::pair<TZorModbus_SerialParity, Parity> parities[] = {
        {mspNone, Parity::None}, {mspEven, Parity::Even}, {mspMark, Parity::Mark},
        {mspOdd, Parity::Odd}, {mspSpace, Parity::Space}};
    // Each of the five parities, and below each of the three stop-bit settings, maps one to one
    // onto the serial port's enum.
    for (const auto &[ours, port] : parities) {
        settings.SerialParity = ours;
        EXPECT_EQ(settings.GetSerialParity(), port) << int(ours);
    }
    using StopBits = ZorSerialPortSettings::StopBits;
    const std::pair<TZorModbus_SerialStopBits, StopBits> stopBits[] = {
        {msbOne, StopBits::One}, {msbOneAndOneHalf, StopBits::OneAndHalf}, {msbTwo, StopBits::Two}};
    for (const auto &[ours, port] : stopBits) {
        settings.SerialStopBits = ours;
        EXPECT_EQ(settings.GetSerialStopBits(), port) << int(ours);
    }
    // Switching to the ASCII medium gives 7 data bits. The SerialDevice path set here is used
    // instead of the one formed from port number 3.
    settings.Medium = zmmModbusAscii;
    settings.SerialDevice = "/dev/ttyUSB0";
    port = settings.GetSerialPortSettings();
    EXPECT_EQ(port.dataBits, 7);
    EXPECT_EQ(port.device, "/dev/ttyUSB0");
}

} // namespace
