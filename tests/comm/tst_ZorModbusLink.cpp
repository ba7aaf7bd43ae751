// The Modbus master against the drive simulator on all three transports: the bytes each
// request puts on the wire (from the simulator's request log), time-outs, retries, cancel,
// faults of the line and of the drive, and the link's own state.
#include "ActInsideWait.h"
#include "BackgroundTask.h"
#include "DriveSim.h"
#include "TestSupport.h"
#include "WaitEvents.h"
#include "ZorModbus.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Transport = DriveSimOptions::Transport;

constexpr uint16_t kModelRegister = 3328;
constexpr uint16_t kParameterBlock = 0x0100; // group 1, parameter 0
constexpr uint16_t kDefaultModel = 1205;
constexpr uint16_t kDefaultSoftware = 1870;
// Generous for a loaded machine; tests that expect silence shorten it.
constexpr uint16_t kResponseMs = 1000;
constexpr uint16_t kSilenceMs = 150;
// A response time only the line's quiet, or an Abort, ends a wait on the line before.
constexpr uint16_t kSettleLimitMs = 10000;

// A request whose final error is ignored without the error event.
TZorModbus_RequestSettings ignoring(uint8_t maxAttempts)
{
    TZorModbus_RequestSettings rs;
    rs.MaxAttempts = maxAttempts;
    rs.Options = {zmoAutoIgnoreError};
    return rs;
}

struct ErrorCall
{
    TZorModbus_CheckResponseError error;
    QString description;
    bool allowIgnore;
};

class ModbusLink : public ::testing::TestWithParam<Transport>
{
protected:
    void SetUp() override
    {
        DriveSimOptions options;
        options.transport = GetParam();
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        link.SetErrorEvent([this](TZorModbus_CheckResponseError error, const QString &description, bool allowIgnore,
                                  TZorModbus_ErrorEventAction &action) {
            errors.push_back({error, description, allowIgnore});
            if (onError)
                onError(action);
            else
                action = meaAbort;
        });
        // What the program sent: a frame may still be on its way to the simulator.
        link.SetSendEvent([this](const TZorBuffer &) { ++sent; });
        open(kResponseMs);
    }

    void TearDown() override
    {
        link.Close();
        sim.stop();
    }

    bool tcp() const { return GetParam() == Transport::Tcp; }
    bool serial() const { return GetParam() == Transport::RtuSerial; }

    TZorModbus_Settings settings(uint16_t responseMs) const
    {
        TZorModbus_Settings s;
        s.Delay.BetweenCommands = 0;
        s.Delay.TransientError = 0;
        s.Timeout.Response = responseMs;
        s.Timeout.Connect = 2000;
        switch (GetParam()) {
        case Transport::Tcp:
            s.Medium = zmmModbusTcp;
            s.TcpPort = sim.port();
            break;
        case Transport::RtuOverTcp:
            s.Medium = zmmTcpIp;
            s.TcpPort = sim.port();
            break;
        case Transport::RtuSerial:
            s.Medium = zmmModbusRtu;
            s.SerialDevice = sim.serialPort();
            s.SerialBaud = 19200;
            break;
        }
        return s;
    }

    void open(uint16_t responseMs, bool echo = false)
    {
        TZorModbus_Settings s = settings(responseMs);
        s.SerialEcho = echo;
        ASSERT_TRUE(link.Open(s)) << link.OpenErrorText().toStdString();
        sim.clearRequestLog();
        sent = 0;
    }

    void fault(const QString &line)
    {
        const QString reply = sim.command(line);
        ASSERT_TRUE(reply.startsWith("OK")) << line.toStdString() << " -> " << reply.toStdString();
    }

    // The request as the log shows it on this transport (RTU over TCP carries RTU frames).
    QString frame(const char *rtu, const char *tcp) const { return QString::fromLatin1(this->tcp() ? tcp : rtu); }

    // Bytes of the answer to a read of count registers on this transport.
    int answerLength(int count) const { return (tcp() ? 9 : 5) + 2 * count; }

    // Lets go what the drive keeps ("fault gate", "fault hold-rest"): an answer, or the rest of
    // one, of this many bytes; on the serial line they are waited for until they have reached
    // the program's end of the line. No event is handled meanwhile, so the program has not read
    // them yet: they are there for whatever the program does next.
    void releaseKept(int bytes, int answers = 1)
    {
        ASSERT_EQ(sim.command("release"), QStringLiteral("OK %1").arg(answers)) << "answers kept";
        awaitAtTheProgramsEnd(bytes);
    }
    // On the serial line: until this many bytes have reached the program's end of the line (over
    // TCP they are there once the simulator has written them).
    void awaitAtTheProgramsEnd(int bytes)
    {
        if (!serial())
            return;
        QElapsedTimer clock;
        clock.start();
        while (sim.serialInputWaiting() < bytes && !clock.hasExpired(LoadedMachineWaitMs))
            QThread::msleep(1);
        ASSERT_GE(sim.serialInputWaiting(), bytes) << "the bytes did not reach the program's end of the line";
    }

    // A read of the model register given up as soon as it is sent, before anything of its answer
    // can have been taken: by a cancel (an Abort), or by the end of the poll it runs in. Once the
    // drive has the request, beforeItsClock readies the drive for what follows; all that before
    // the link starts counting the read's response time. sinceSend starts after it: it counts no
    // less than the link does.
    void giveUpARead(bool inAPoll, const std::function<void()> &beforeItsClock = {},
                     QElapsedTimer *sinceSend = nullptr)
    {
        uint16_t value = 0;
        TZorModbus_RequestSettings rs = ignoring(1);
        volatile bool abort = false;
        rs.Cancel = &abort;
        TPollTask poll;
        bool returned = false;
        link.SetSendEvent([&](const TZorBuffer &) {
            ++sent;
            EXPECT_TRUE(sim.waitForRequests(1));
            if (beforeItsClock)
                beforeItsClock();
            if (inAPoll)
                poll.End();
            else
                abort = true;
            if (sinceSend)
                sinceSend->start();
        });
        const auto read = [&] {
            link.ReadHoldingRegister(1, kModelRegister, value, &rs);
            returned = true;
        };
        if (inAPoll)
            poll.Start(read);
        else
            read();
        EXPECT_TRUE(WaitUntil([&] { return returned; }));
        link.SetSendEvent([this](const TZorBuffer &) { ++sent; });
    }

    // The link opened with this response time, and a read given up at its send (giveUpARead)
    // whose answer the drive keeps; the next answer comes a little after the drive lets that go,
    // so that the two come apart. The clock counts from the given-up read's send.
    QElapsedTimer giveUpAReadWhoseAnswerIsKept(uint16_t responseMs, bool inAPoll)
    {
        open(responseMs);
        fault("fault gate");
        QElapsedTimer sinceSend;
        giveUpARead(
            inAPoll,
            [this] {
                fault("fault none"); // the given-up answer stays kept
                fault("fault delay 30");
            },
            &sinceSend);
        EXPECT_EQ(sent, 1);
        return sinceSend;
    }

    struct NextRead
    {
        std::optional<bool> read;
        uint16_t value = 0;
        TZorModbus_CheckResponseError result = zmeNone;
        int turnsBeforeSend = 0; // of the event loop inside the read, before it was sent
        QString released;        // the simulator's answer to the release
        qint64 reachedMs = -1;   // when the given-up answer had reached the program, on sinceSend's clock
        QStringList taken;       // every answer the link took
    };
    // The next read, of the software version (the register after the given-up read's, of the same
    // length), while the drive lets the given-up answer go once this read is under way: sent, or
    // the event loop has turned twice inside it before that (a wait for the line).
    NextRead readAsTheGivenUpAnswerComes(const QElapsedTimer &sinceSend)
    {
        NextRead next;
        const int sentBefore = sent;
        const int loggedBefore = int(sim.requestLog().size());
        link.SetReceiveEvent([&](const TZorBuffer &answer) { next.taken << ToHex(answer); });
        QTimer drive;
        QObject::connect(&drive, &QTimer::timeout, [&] {
            if (next.reachedMs >= 0 || link.Busy() == 0 || (sent == sentBefore && ++next.turnsBeforeSend < 2))
                return;
            // Sent: its answer waits behind the given-up one, and follows it after its delay.
            if (sent > sentBefore) {
                ASSERT_TRUE(sim.waitForRequests(loggedBefore + 1));
            }
            next.released = sim.command("release");
            awaitAtTheProgramsEnd(answerLength(1));
            next.reachedMs = sinceSend.elapsed();
        });
        drive.start(1);
        TZorModbus_RequestSettings rs = ignoring(5);
        next.read = link.ReadHoldingRegister(1, kModelRegister + 1, next.value, &rs);
        next.result = rs.ResponseError;
        drive.stop();
        link.SetReceiveEvent(nullptr);
        return next;
    }
    // Whether the given-up answer reached the program within its response time (on a starved
    // machine it may come only later: a late answer, which RTU cannot tell from the next one);
    // then the next read waited for it and had its own answer.
    bool judgedAfterTheGivenUpAnswer(const NextRead &next, uint16_t responseMs)
    {
        if (next.reachedMs < 0 || next.reachedMs >= responseMs)
            return false;
        EXPECT_EQ(next.read, std::optional<bool>(true)) << ZorModbusErrorText(next.result).toStdString();
        EXPECT_EQ(next.value, kDefaultSoftware) << "the answers taken: " << next.taken.join(" / ").toStdString();
        EXPECT_GE(next.turnsBeforeSend, 2) << "the given-up answer came only once the next read was sent";
        return true;
    }

    // A fresh simulator and link, for a case made again.
    void restart()
    {
        link.Close();
        sim.stop();
        DriveSimOptions options;
        options.transport = GetParam();
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
    }

    DriveSim sim;
    TZorModbus link;
    std::vector<ErrorCall> errors;
    std::function<void(TZorModbus_ErrorEventAction &)> onError;
    int sent = 0; // frames the link sent since it was opened last
};

// Cases that belong to some transports only.
class ModbusLinkTcp : public ModbusLink {};     // Modbus TCP: transaction identifiers
class ModbusLinkOverTcp : public ModbusLink {}; // both TCP transports
class ModbusLinkRtu : public ModbusLink {};     // RTU frames with their CRC, serial or over TCP
class ModbusLinkSerial : public ModbusLink {};  // the serial line

std::string transportName(const ::testing::TestParamInfo<Transport> &info)
{
    switch (info.param) {
    case Transport::Tcp: return "ModbusTcp";
    case Transport::RtuOverTcp: return "RtuOverTcp";
    case Transport::RtuSerial: return "RtuSerial";
    }
    return "Unknown";
}

// --- Reads and writes -------------------------------------------------------------------------------

TEST_P(ModbusLink, ReadsTheDriveIdentity)
{
    uint16_t values[2] = {};
    ASSERT_TRUE(link.ReadHoldingRegisters(1, kModelRegister, values));
    EXPECT_EQ(values[0], kDefaultModel);
    EXPECT_EQ(values[1], kDefaultSoftware);
    EXPECT_EQ(sim.requestLog(),
              QStringList {frame("01 03 0D 00 00 02 C6 A7", "00 00 00 00 00 06 01 03 0D 00 00 02")});
    EXPECT_TRUE(errors.empty());
}

TEST_P(ModbusLink, WritesThenReadsBack)
{
    const uint16_t written[2] = {0x1234, 0xABCD};
    ASSERT_TRUE(link.WriteMultipleRegisters(1, kParameterBlock, written));
    uint16_t read[2] = {};
    ASSERT_TRUE(link.ReadHoldingRegisters(1, kParameterBlock, read));
    EXPECT_EQ(read[0], 0x1234);
    EXPECT_EQ(read[1], 0xABCD);
    EXPECT_EQ(sim.reg(1, kParameterBlock + 1), 0xABCD);
    EXPECT_EQ(sim.requestLog(),
              (QStringList {frame("01 10 01 00 00 02 04 12 34 AB CD 04 2C",
                                  "00 00 00 00 00 0B 01 10 01 00 00 02 04 12 34 AB CD"),
                            frame("01 03 01 00 00 02 C5 F7", "00 01 00 00 00 06 01 03 01 00 00 02")}));
}

TEST_P(ModbusLink, BlocksOfOneTo125Registers)
{
    for (int count : {1, 2, 13, 64, 123, 125}) {
        SCOPED_TRACE(count);
        std::vector<uint16_t> written(size_t(qMin(count, 123)));
        std::iota(written.begin(), written.end(), uint16_t(count * 100));
        ASSERT_TRUE(link.WriteMultipleRegisters(1, kParameterBlock, written));
        std::vector<uint16_t> read(size_t(count), 0xFFFF);
        ASSERT_TRUE(link.ReadHoldingRegisters(1, kParameterBlock, read));
        EXPECT_TRUE(std::equal(written.begin(), written.end(), read.begin()));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_P(ModbusLink, SingleRegisterWriteIsFunction16)
{
    ASSERT_TRUE(link.WriteMultipleRegisters(1, kParameterBlock, uint16_t(7)));
    uint16_t value = 0xFFFF;
    ASSERT_TRUE(link.ReadHoldingRegister(1, kParameterBlock, value));
    EXPECT_EQ(value, 7);
    ASSERT_EQ(sim.requestLog().size(), 2);
    EXPECT_TRUE(sim.requestLog()[0].contains("01 10 01 00 00 01 02 00 07")) << sim.requestLog()[0].toStdString();
}

TEST_P(ModbusLink, OversizedBlocksFailWithoutTraffic)
{
    std::vector<uint16_t> read(126);
    EXPECT_FALSE(link.ReadHoldingRegisters(1, kParameterBlock, read));
    const std::vector<uint16_t> written(124);
    EXPECT_FALSE(link.WriteMultipleRegisters(1, kParameterBlock, written));
    EXPECT_FALSE(link.ReadHoldingRegisters(1, kParameterBlock, std::span<uint16_t>()));
    EXPECT_TRUE(sim.requestLog().isEmpty());
    EXPECT_TRUE(errors.empty());
}

// --- Transaction identifiers --------------------------------------------------------------------------

TEST_P(ModbusLinkTcp, TransactionIdentifiersCountRequestsNotAttempts)
{
    // The answers are waited for patiently: a late one asked again would be one more frame.
    uint16_t value = 0;
    ASSERT_TRUE(link.ReadHoldingRegister(1, kModelRegister, value));
    fault("fault silent");
    TZorModbus_RequestSettings rs;
    rs.MaxAttempts = 2;
    EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
    fault("fault none");
    ASSERT_TRUE(link.ReadHoldingRegister(1, kModelRegister, value));
    EXPECT_EQ(sim.requestLog(), (QStringList {"00 00 00 00 00 06 01 03 0D 00 00 01", "00 01 00 00 00 06 01 03 0D 00 00 01",
                                              "00 01 00 00 00 06 01 03 0D 00 00 01",
                                              "00 02 00 00 00 06 01 03 0D 00 00 01"}));
    EXPECT_EQ(link.TransactionIdentifier(), 3);
}

// --- Time-out and retries -----------------------------------------------------------------------------

TEST_P(ModbusLink, MissingAnswerIsATimeOutRetriedThenReported)
{
    open(kSilenceMs);
    fault("fault silent");
    QStringList debugLines;
    static QStringList *sink = nullptr;
    sink = &debugLines;
    SetDebugSink([](const QString &line) { sink->append(line); });
    TZorModbus_RequestSettings rs;
    rs.MaxAttempts = 2;
    rs.Debugging = true;
    uint16_t value = 0xFFFF;
    EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
    SetDebugSink(nullptr);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(rs.ResponseError, zmeReceiveResponse_Transient);
    EXPECT_FALSE(rs.ErrorWasIgnored);
    EXPECT_EQ(sent, 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].error, zmeReceiveResponse_Transient);
    EXPECT_EQ(errors[0].description, "No response received.");
    EXPECT_FALSE(errors[0].allowIgnore);
    EXPECT_EQ(debugLines, (QStringList {"*** Retry attempt 1 of 2 for error: No response received.",
                                        "*** Retry attempt 2 of 2 for error: No response received.",
                                        "+++ Error: No response received."}));
}

TEST_P(ModbusLink, TransientErrorIsRetriedUntilTheDriveAnswers)
{
    struct Case
    {
        const char *fault;
        TZorModbus_CheckResponseError first;
    };
    const Case cases[] = {{"fault silent", zmeReceiveResponse_Transient},
                          {"fault exception 6", zmeSlaveDeviceBusy_Transient}};
    // The second attempt's answer is waited for patiently, so the silent first one waits as long.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        sim.clearRequestLog();
        fault(c.fault);
        // The drive recovers as soon as the first answer (or its absence) is in.
        int received = 0;
        link.SetReceiveEvent([&](const TZorBuffer &) {
            if (++received == 1)
                fault("fault none");
        });
        TZorModbus_RequestSettings rs;
        rs.MaxAttempts = 2;
        uint16_t values[2] = {};
        EXPECT_TRUE(link.ReadHoldingRegisters(1, kModelRegister, values, &rs));
        link.SetReceiveEvent(nullptr);
        EXPECT_EQ(values[0], kDefaultModel);
        EXPECT_EQ(rs.ResponseError, zmeNone);
        const QStringList log = sim.requestLog();
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(log[0], log[1]); // a retry repeats the frame, transaction identifier included
    }
    EXPECT_TRUE(errors.empty());
}

TEST_P(ModbusLink, AutoIgnoreNeverAsksAndReportsTheIgnoredError)
{
    open(kSilenceMs);
    fault("fault silent");
    TZorModbus_RequestSettings rs = ignoring(2);
    uint16_t value = 0;
    EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
    EXPECT_TRUE(rs.ErrorWasIgnored);
    EXPECT_TRUE(errors.empty());
}

TEST_P(ModbusLink, ErrorEventMayIgnoreOrRetry)
{
    fault("fault exception 4");
    TZorModbus_RequestSettings rs;
    rs.Options = {zmoAllowIgnoreError};
    onError = [](TZorModbus_ErrorEventAction &action) { action = meaIgnore; };
    uint16_t value = 0;
    EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
    EXPECT_TRUE(rs.ErrorWasIgnored);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].allowIgnore);
    EXPECT_EQ(errors[0].error, zmeSlaveDeviceFailure_Fatal);

    // Retry: the frame goes out again and, the fault gone, succeeds.
    errors.clear();
    sim.clearRequestLog();
    onError = [this](TZorModbus_ErrorEventAction &action) {
        fault("fault none");
        action = meaRetry;
    };
    rs.Clear();
    EXPECT_TRUE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
    EXPECT_EQ(value, kDefaultModel);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(sim.requestLog().size(), 2);
}

// --- Faults of the drive and the line -------------------------------------------------------------------

TEST_P(ModbusLink, FaultsGiveTheirResultsAfterOneAttempt)
{
    struct Case
    {
        const char *fault;
        TZorModbus_CheckResponseError rtu;
        TZorModbus_CheckResponseError tcp;
    };
    const Case cases[] = {
        {"fault exception 1", zmeIllegalFunction_Fatal, zmeIllegalFunction_Fatal},
        {"fault exception 2", zmeIllegalDataAddress_Fatal, zmeIllegalDataAddress_Fatal},
        {"fault exception 3", zmeIllegalDataValue_Fatal, zmeIllegalDataValue_Fatal},
        {"fault exception 9", zmeExceptionCode_Fatal, zmeExceptionCode_Fatal},
        {"fault wrong-address", zmeRtu_SlaveAddress_Fatal, zmeTcp_UnitIdentifier_Fatal},
        {"fault bad-crc", zmeRtu_Crc_Fatal, zmeNone}, // Modbus TCP has no checksum
        {"fault swapped-crc", zmeRtu_Crc_Fatal, zmeNone},
    };
    for (const Case &c : cases) {
        const TZorModbus_CheckResponseError expected = tcp() ? c.tcp : c.rtu;
        if (expected == zmeNone)
            continue;
        SCOPED_TRACE(c.fault);
        fault(c.fault);
        errors.clear();
        sim.clearRequestLog();
        TZorModbus_RequestSettings rs;
        rs.MaxAttempts = 2;
        uint16_t value = 0;
        EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
        EXPECT_EQ(rs.ResponseError, expected);
        EXPECT_EQ(sim.requestLog().size(), 1); // fatal: no second attempt
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].error, expected);
        EXPECT_EQ(errors[0].description, ZorModbusErrorText(expected));
    }
    fault("fault none");
    uint16_t value = 0;
    EXPECT_TRUE(link.ReadHoldingRegister(1, kModelRegister, value));
}

TEST_P(ModbusLink, MalformedAnswers)
{
    struct Case
    {
        const char *fault; // %1: the next transaction identifier, %2: another one
        bool tcpOnly;
        TZorModbus_CheckResponseError rtu;
        TZorModbus_CheckResponseError tcp;
        bool read; // the typed read succeeds where the frame checks pass
    };
    const Case cases[] = {
        // Frame checks pass, but the byte count does not fit the request.
        {"fault pdu 03 03 12 34", false, zmeNone, zmeNone, false},
        {"fault pdu 04 02 12 34", false, zmeFunctionCode_Fatal, zmeFunctionCode_Fatal, false},
        {"fault pdu 83", false, zmeExceptionCode_Fatal, zmeTcp_Length_Fatal, false},
        // "Acknowledge" carries the data after the exception code; on Modbus TCP its length
        // field cannot match.
        {"fault pdu 83 05 02 12 34", false, zmeNone, zmeTcp_Length_Fatal, true},
        {"fault raw %1 00 01 00 05 01 03 02 12 34", true, zmeNone, zmeTcp_ProtocolIdentifier_Fatal, false},
        {"fault raw %2 00 00 00 05 01 03 02 12 34", true, zmeNone, zmeTcp_TransactionIdentifier_Transient, false},
    };
    // Every answer comes whole: a short wait would only make a loaded machine's late answer
    // a time-out.
    open(kResponseMs);
    for (const Case &c : cases) {
        if (c.tcpOnly && !tcp())
            continue;
        SCOPED_TRACE(c.fault);
        const uint16_t next = link.TransactionIdentifier();
        TZorBuffer nextWord, otherWord;
        BufferAppendWord(nextWord, next);
        BufferAppendWord(otherWord, uint16_t(next + 7));
        fault(QString::fromLatin1(c.fault).replace("%1", ToHex(nextWord)).replace("%2", ToHex(otherWord)));
        const TZorModbus_CheckResponseError expected = tcp() ? c.tcp : c.rtu;
        TZorModbus_RequestSettings rs = ignoring(1);
        uint16_t value = 0;
        const bool read = c.read && expected == zmeNone;
        EXPECT_EQ(link.ReadHoldingRegister(1, kModelRegister, value, &rs), read);
        EXPECT_EQ(rs.ResponseError, expected);
        if (read) {
            EXPECT_EQ(value, 0x1234);
        }
    }
}

TEST_P(ModbusLink, DriveRefusesUnknownRegistersAndFunctions)
{
    uint16_t value = 0;
    TZorModbus_RequestSettings rs;
    EXPECT_FALSE(link.ReadHoldingRegister(1, 5000, value, &rs));
    EXPECT_EQ(rs.ResponseError, zmeIllegalDataAddress_Fatal);
    EXPECT_TRUE(ZorModbusIsException(rs.ResponseError));
    rs.Clear();
    rs.FunctionCode = 4;
    EXPECT_FALSE(link.ReadHoldingRegister(1, kParameterBlock, value, &rs));
    EXPECT_EQ(rs.ResponseError, zmeIllegalFunction_Fatal);
    EXPECT_EQ(sim.requestLog().at(1), frame("01 04 01 00 00 01 30 36", "00 01 00 00 00 06 01 04 01 00 00 01"));
}

TEST_P(ModbusLink, OtherDevicesStaySilent)
{
    open(kSilenceMs);
    TZorModbus_RequestSettings rs = ignoring(1);
    uint16_t value = 0;
    EXPECT_FALSE(link.ReadHoldingRegister(2, kModelRegister, value, &rs));
    // A Modbus TCP gateway answers for the missing drive.
    EXPECT_EQ(rs.ResponseError,
              tcp() ? zmeGatewayTargetDeviceFailedToRespond_Transient : zmeReceiveResponse_Transient);
}

TEST_P(ModbusLink, RepliesInPiecesAreCollected)
{
    fault("fault split 3 30");
    uint16_t values[2] = {};
    ASSERT_TRUE(link.ReadHoldingRegisters(1, kModelRegister, values));
    EXPECT_EQ(values[1], kDefaultSoftware);
    fault("fault split 1 30");
    const uint16_t written[1] = {42};
    EXPECT_TRUE(link.WriteMultipleRegisters(1, kParameterBlock, written));
    // An exception answer in pieces is complete at its own, shorter length.
    fault("fault exception 2");
    fault("fault split 2 30");
    TZorModbus_RequestSettings rs;
    EXPECT_FALSE(link.ReadHoldingRegisters(1, kModelRegister, values, &rs));
    EXPECT_EQ(rs.ResponseError, zmeIllegalDataAddress_Fatal);
}

// The program kept busy from inside the wait until well after the time-out (a long repaint, a
// starved processor) while the drive answered in time: the answer that is there is taken, not
// asked for again; on the program's own stack and in a poll's task alike. The drive keeps its
// answer until the program waits: it comes while the program is busy.
TEST_P(ModbusLink, AnAnswerThatCameWhileTheProgramWasBusyPastTheTimeOutIsTaken)
{
    open(kSilenceMs);
    fault("fault gate");
    for (const bool inAPoll : {false, true}) {
        SCOPED_TRACE(inAPoll ? "a poll's request" : "the program's own request");
        sim.clearRequestLog();
        sent = 0;
        // A starved program may wait out the time-out, and ask again, before its event loop first
        // runs inside the wait: that request is rightly asked again. The answers come from here
        // on, while the program is busy, and none may be asked for again.
        int asked = 0;
        const ActInsideWait busy([this] { return link.Busy() > 0; }, [this, &asked] {
            asked = sent;
            ASSERT_TRUE(sim.waitForRequests(asked));
            releaseKept(asked * answerLength(1), asked);
            QThread::msleep(kResponseMs);
        });
        TZorModbus_RequestSettings rs = ignoring(2);
        uint16_t value = 0;
        bool read = false;
        const auto request = [&] { read = link.ReadHoldingRegister(1, kModelRegister, value, &rs); };
        if (inAPoll) {
            TPollTask poll;
            poll.Start(request);
            ASSERT_TRUE(WaitUntil([&] { return !poll.Running(); }));
        } else {
            request();
        }
        EXPECT_TRUE(busy.acted());
        EXPECT_TRUE(read);
        EXPECT_EQ(value, kDefaultModel);
        EXPECT_EQ(sim.requestLog().size(), asked) << "asked again once the answers had come";
    }
}

// An answer in pieces: the event loop runs inside the program's wait for the rest, so an Abort
// or Cancel answers within the request. The drive keeps the rest until the event loop has run
// inside that wait, so the read ends only if it did.
TEST_P(ModbusLink, TheEventLoopRunsInsideAWaitWhoseAnswerComesInPieces)
{
    fault("fault hold-rest 3");
    const ActInsideWait inside([this] { return link.Busy() > 0; }, [this] {
        ASSERT_TRUE(sim.waitForRequests(1)); // the first piece is out, the rest kept
        EXPECT_EQ(sim.command("release"), "OK 1");
    });
    uint16_t values[2] = {};
    TZorModbus_RequestSettings rs;
    ASSERT_TRUE(link.ReadHoldingRegisters(1, kModelRegister, values, &rs))
        << ZorModbusErrorText(rs.ResponseError).toStdString() << (inside.acted() ? "" : " (the event loop never ran)");
    EXPECT_EQ(values[1], kDefaultSoftware);
    EXPECT_TRUE(inside.acted());
}

// The rest of an answer that came after the time-out, before the next request goes out, is not
// taken into the next answer.
TEST_P(ModbusLink, LateRestOfAReplyDoesNotSpoilTheNextRequest)
{
    open(kSilenceMs);
    fault("fault hold-rest 4");
    TZorModbus_RequestSettings rs = ignoring(1);
    uint16_t values[2] = {};
    EXPECT_FALSE(link.ReadHoldingRegisters(1, kModelRegister, values, &rs));
    EXPECT_NE(rs.ResponseError, zmeNone);
    fault("fault none");
    releaseKept(answerLength(2) - 4);
    rs.Clear();
    ASSERT_TRUE(link.ReadHoldingRegisters(1, kModelRegister, values, &rs)) << ZorModbusErrorText(rs.ResponseError).toStdString();
    EXPECT_EQ(values[0], kDefaultModel);
    EXPECT_EQ(values[1], kDefaultSoftware);
}

// A drive slower than the response time: an answer (or its rest) that comes after its attempt
// has timed out, before the next attempt is sent or by the request's end, tells the late drive
// from a silent one on RTU, whatever the request's outcome. With zmoLateAnswerNotAsked a final
// error after it is not asked in the error event (the caller tells it); an answer seen only after
// an error was asked cannot spare that question. Modbus TCP is as before. The drive answers the
// first attempt only, and keeps that answer (or its rest) until the attempt has ended; a request
// after it still has its own answer.
TEST_P(ModbusLink, AnAnswerAfterTheResponseTimeTellsALateDriveFromASilentOne)
{
    const int answer = answerLength(1);
    const struct {
        const char *name;
        const char *fault;
        int keptBytes; // of the first attempt's answer, let go once it has ended
        uint8_t maxAttempts;
        bool userRetries; // the first question is answered with a retry, the next with an abort
        bool notAsked;
        int sent;
        bool late;     // on RTU
        int questions; // on RTU; Modbus TCP asks at every final error
    } cases[] = {
        {"a silent drive", "fault silent", 0, 2, false, true, 2, false, 1},
        {"answered before the retry", "fault gate", answer, 2, false, false, 2, true, 1},
        {"answered before the retry, not asked", "fault gate", answer, 2, false, true, 2, true, 0},
        {"answered after the last attempt", "fault gate", answer, 1, false, true, 1, true, 1},
        // An answer in part is a checksum error, asked at once.
        {"the rest of an answer after the last attempt", "fault hold-rest 4", answer - 4, 2, false, true, 1, true, 1},
        {"the rest of an answer before the user's retry", "fault hold-rest 4", answer - 4, 2, true, true, 2, true, 1},
    };
    bool first = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!std::exchange(first, false))
            restart(); // nothing kept from the case before
        open(kSilenceMs);
        errors.clear();
        fault(c.fault);
        if (c.keptBytes > 0)
            fault("fault silent-after 1"); // the first attempt is answered, late; no other
        int received = 0;
        link.SetReceiveEvent([&](const TZorBuffer &) {
            if (++received > 1 || c.keptBytes == 0)
                return;
            ASSERT_TRUE(sim.waitForRequests(1));
            releaseKept(c.keptBytes);
        });
        onError = [&](TZorModbus_ErrorEventAction &action) {
            action = c.userRetries && errors.size() == 1 ? meaRetry : meaAbort;
        };
        TZorModbus_RequestSettings rs;
        rs.MaxAttempts = c.maxAttempts;
        if (c.notAsked)
            rs.Options = {zmoLateAnswerNotAsked};
        uint16_t value = 0;
        EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
        link.SetReceiveEvent(nullptr);
        onError = nullptr;
        EXPECT_NE(rs.ResponseError, zmeNone);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(rs.LateAnswerSeen, c.late && !tcp());
        // How late, from its attempt's send: past the response time.
        EXPECT_EQ(rs.LateAnswerMs > kSilenceMs, c.late && !tcp()) << rs.LateAnswerMs;
        EXPECT_EQ(int(errors.size()), tcp() ? (c.userRetries ? 2 : 1) : c.questions);

        fault("fault none");
        TZorModbus_RequestSettings next = ignoring(1);
        EXPECT_TRUE(link.ReadHoldingRegister(1, kModelRegister + 1, value, &next))
            << ZorModbusErrorText(next.ResponseError).toStdString();
        EXPECT_EQ(value, kDefaultSoftware);
        EXPECT_FALSE(next.LateAnswerSeen);
    }
}

// A drive answers in turn: an answer that comes once the retry has timed out too is the first
// attempt's, late, and how late it came is counted from that attempt's send, not the retry's. The
// drive keeps the first attempt's answer until the retry has timed out, and answers nothing more.
TEST_P(ModbusLinkRtu, HowLateAnAnswerCameCountsFromTheAttemptItBelongsTo)
{
    TZorModbus_Settings s = settings(kSilenceMs);
    s.Delay.TransientError = 2 * kSilenceMs;
    ASSERT_TRUE(link.Open(s)) << link.OpenErrorText().toStdString();
    sim.clearRequestLog();
    sent = 0;
    fault("fault gate");
    fault("fault silent-after 1");
    int received = 0;
    link.SetReceiveEvent([&](const TZorBuffer &) {
        if (++received != 2)
            return;
        ASSERT_TRUE(sim.waitForRequests(2));
        releaseKept(answerLength(1));
    });
    TZorModbus_RequestSettings rs;
    rs.MaxAttempts = 2;
    uint16_t value = 0;
    EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
    link.SetReceiveEvent(nullptr);
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(rs.UnansweredAttempts, 2);
    EXPECT_TRUE(rs.LateAnswerSeen);
    // Its attempt's response time, the wait after it, the retry's response time at least.
    EXPECT_GE(rs.LateAnswerMs, 4u * kSilenceMs);
}

// An Abort made while the answer arrives in pieces returns at once, before the rest, and takes
// nothing of it. An RTU answer names no request: the rest, which can come only afterwards, must
// not be taken into the next answer, so the next attempt lets the line go quiet first, with the
// event loop running (the program's own request) or its task suspended (a poll's). The drive
// sends the rest of each answer only when the test lets it go: the aborted one's at the first
// turn of the event loop inside the next read, once the program has reached that read.
TEST_P(ModbusLinkRtu, AnAbortWhileTheAnswerArrivesInPiecesLeavesTheNextReadWhole)
{
    for (const bool inAPoll : {false, true}) {
        SCOPED_TRACE(inAPoll ? "the next read a poll's" : "the next read the program's own");
        fault("fault hold-rest 3");
        sent = 0;
        QStringList taken;
        link.SetReceiveEvent([&](const TZorBuffer &answer) { taken << ToHex(answer); });
        sim.clearRequestLog();
        volatile bool abort = false;
        {
            const ActInsideWait click([this] { return link.Busy() > 0; }, [&] {
                EXPECT_TRUE(sim.waitForRequests(1)); // the first piece is out
                abort = true;
            });
            TZorModbus_RequestSettings rs;
            rs.Cancel = &abort;
            uint16_t values[2] = {};
            EXPECT_FALSE(link.ReadHoldingRegisters(1, kModelRegister, values, &rs));
            EXPECT_TRUE(click.acted());
            EXPECT_EQ(rs.ResponseError, zmeNone); // aborted, not failed
        }
        ASSERT_EQ(sent, 1);

        QStringList released;
        QTimer drive;
        QObject::connect(&drive, &QTimer::timeout, [&] {
            if (link.Busy() == 0)
                return;
            if (released.isEmpty()) {
                releaseKept(answerLength(2) - 3);
                released << "the aborted answer's rest";
            } else if (sim.command("release") == "OK 1") {
                released << "the next answer's rest";
            }
        });
        drive.start(1);
        TZorModbus_RequestSettings rs;
        uint16_t values[2] = {};
        std::optional<bool> read;
        const auto request = [&] { read = link.ReadHoldingRegisters(1, kModelRegister, values, &rs); };
        TPollTask poll;
        if (inAPoll) {
            poll.Start(request);
            // The poll's task waits for the quiet suspended, the request not yet sent.
            EXPECT_TRUE(poll.Running());
            EXPECT_EQ(sent, 1);
            ASSERT_TRUE(WaitUntil([&] { return !poll.Running(); }));
        } else {
            request();
        }
        drive.stop();
        link.SetReceiveEvent(nullptr);
        EXPECT_EQ(read, std::optional<bool>(true)) << ZorModbusErrorText(rs.ResponseError).toStdString()
                                                   << "; the answers taken: " << taken.join(" / ").toStdString();
        EXPECT_EQ(values[0], kDefaultModel);
        EXPECT_EQ(values[1], kDefaultSoftware);
        EXPECT_EQ(released.join(", ").toStdString(), "the aborted answer's rest, the next answer's rest");
        EXPECT_EQ(sent, 2);
        EXPECT_TRUE(errors.empty());
        fault("fault none");
    }
}

// An RTU answer names no request. A read given up before its answer began (an Abort or Cancel,
// its poll ended) leaves that answer on its way, inside its response time: the next request goes
// out only once it has come and the line is quiet (or its response time has passed with nothing
// on the way), so that a read of other registers of the same length gets its own answer; at the
// default response time too. The drive keeps the given-up answer until the read has been given up
// and the next one is under way. A case whose given-up answer reached the program only after its
// response time (a starved machine: a late answer, which RTU cannot tell from the next one) is
// not judged, and is made again.
TEST_P(ModbusLinkRtu, AnAnswerGivenUpBeforeItBeganIsNotTakenForTheNextReadsAnswer)
{
    const struct {
        uint16_t responseMs;
        bool inAPoll; // given up by its poll's end, else by a cancel
    } cases[] = {{kResponseMs, false}, {kResponseMs, true}, {100, false}, {100, true}};
    constexpr int kRuns = 20;
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("response time %1 ms, given up by %2")
                         .arg(c.responseMs)
                         .arg(c.inAPoll ? "its poll's end" : "a cancel")
                         .toStdString());
        bool judged = false;
        for (int run = 0; run < kRuns && !judged; ++run) {
            if (run > 0)
                restart();
            const QElapsedTimer sinceSend = giveUpAReadWhoseAnswerIsKept(c.responseMs, c.inAPoll);
            const NextRead next = readAsTheGivenUpAnswerComes(sinceSend);
            judged = judgedAfterTheGivenUpAnswer(next, c.responseMs);
            if (judged) {
                EXPECT_TRUE(next.released == "OK 1" || next.released == "OK 2") << next.released.toStdString();
            }
        }
        EXPECT_TRUE(judged) << "the given-up answer never reached the program within its response time";
        EXPECT_TRUE(errors.empty());
    }
}

// An answer on its way when the serial link closes (a read given up, then the Communication
// Setup's Accept or Test: close, open) is not taken after the link opens again on the same line:
// the first request waits for it as after any read given up, with the event loop running, so that
// a read of other registers of the same length gets its own answer. The drive keeps the given-up
// answer until the next read is under way. Over TCP the new connection never gets the old
// answer, and its first request goes out at once. A case whose given-up answer reached the
// program only after its response time is not judged, and is made again.
TEST_P(ModbusLinkRtu, AnAnswerOnItsWayWhenTheLinkClosesIsNotTakenAfterItOpensAgain)
{
    constexpr int kRuns = 20;
    for (const bool inAPoll : {false, true}) {
        SCOPED_TRACE(inAPoll ? "given up by its poll's end" : "given up by a cancel");
        bool judged = false;
        for (int run = 0; run < kRuns && !judged; ++run) {
            restart();
            const QElapsedTimer sinceSend = giveUpAReadWhoseAnswerIsKept(kResponseMs, inAPoll);
            ASSERT_TRUE(link.Close());
            ASSERT_TRUE(link.Open(settings(kResponseMs))) << link.OpenErrorText().toStdString();
            const NextRead next = readAsTheGivenUpAnswerComes(sinceSend);
            if (serial()) {
                judged = judgedAfterTheGivenUpAnswer(next, kResponseMs);
                continue;
            }
            judged = true;
            EXPECT_EQ(next.read, std::optional<bool>(true)) << ZorModbusErrorText(next.result).toStdString();
            EXPECT_EQ(next.value, kDefaultSoftware) << "the answers taken: " << next.taken.join(" / ").toStdString();
            EXPECT_EQ(next.turnsBeforeSend, 0) << "the new connection waited";
        }
        EXPECT_TRUE(judged) << "the given-up answer never reached the program within its response time";
        EXPECT_TRUE(errors.empty());
    }
}

// A read given up on one serial line, the link closed and opened on another: that line has
// nothing on its way, and its first request goes out at once. Opened again on the first line
// within the given-up answer's response time, the link waits for that answer as before.
TEST_P(ModbusLinkSerial, AnotherLineOpenedAfterAGivenUpReadHasNothingToWaitFor)
{
    DriveSim other;
    DriveSimOptions options;
    options.transport = Transport::RtuSerial;
    options.nodes = {"1:1207:1870"};
    ASSERT_TRUE(other.start(options)) << other.errorText().toStdString();
    const QElapsedTimer sinceSend = giveUpAReadWhoseAnswerIsKept(kSettleLimitMs, false);

    ASSERT_TRUE(link.Close());
    TZorModbus_Settings s = settings(kSettleLimitMs);
    s.SerialDevice = other.serialPort();
    ASSERT_TRUE(link.Open(s)) << link.OpenErrorText().toStdString();
    int turnsBeforeSend = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] { turnsBeforeSend += link.Busy() > 0 && sent == 1 ? 1 : 0; });
    turns.start(1);
    uint16_t model = 0;
    TZorModbus_RequestSettings rs = ignoring(1);
    EXPECT_TRUE(link.ReadHoldingRegister(1, kModelRegister, model, &rs)) << ZorModbusErrorText(rs.ResponseError).toStdString();
    turns.stop();
    EXPECT_EQ(model, 1207);
    EXPECT_EQ(turnsBeforeSend, 0) << "the other line waited";
    ASSERT_EQ(sent, 2);

    ASSERT_TRUE(link.Close());
    ASSERT_TRUE(link.Open(settings(kSettleLimitMs))) << link.OpenErrorText().toStdString();
    EXPECT_TRUE(judgedAfterTheGivenUpAnswer(readAsTheGivenUpAnswerComes(sinceSend), kSettleLimitMs))
        << "the given-up answer never reached the program within its response time";
    EXPECT_TRUE(errors.empty());
}

// A byte of line noise in front of every other answer, the answers' bytes coming one at a time as
// an adapter hands them over, every answer within the response time: the read whose answer fails
// its checksum for the noise is tried again (the user's Retry) and returns its own values, and no
// read counts as answered late, whether the question was answered at once or only after the
// response time had passed with the event loop running (as "Error Detected" runs it) while the
// rest of the noisy answer came.
TEST_P(ModbusLinkRtu, AnAnswerInTimeBehindANoiseByteIsNeverCalledLate)
{
    const struct {
        const char *name;
        int reads;
        int thinkMs; // the question open this long, the event loop running
    } cases[] = {{"retried at once", 20, 0}, {"retried after the response time", 3, kResponseMs + 100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        open(kResponseMs);
        fault("fault paced");
        fault("fault noise-before A5 2");
        errors.clear();
        onError = [&](TZorModbus_ErrorEventAction &action) {
            WaitMilliseconds(c.thinkMs);
            action = meaRetry;
        };
        int late = 0;
        for (int n = 0; n < c.reads; ++n) {
            const uint16_t first = n % 2 ? kModelRegister : kModelRegister + 1;
            TZorModbus_RequestSettings rs;
            rs.MaxAttempts = 2;
            uint16_t value = 0;
            EXPECT_TRUE(link.ReadHoldingRegister(1, first, value, &rs)) << ZorModbusErrorText(rs.ResponseError).toStdString();
            EXPECT_EQ(value, n % 2 ? kDefaultModel : kDefaultSoftware) << "read " << n;
            EXPECT_EQ(rs.UnansweredAttempts, 0) << "read " << n;
            late += rs.LateAnswerSeen ? 1 : 0;
        }
        onError = nullptr;
        EXPECT_EQ(late, 0) << "reads called answered late";
        // Over TCP a noisy answer the link reads whole at once is taken from behind the noise.
        if (serial())
            EXPECT_EQ(int(errors.size()), c.reads);
        else
            EXPECT_LE(int(errors.size()), c.reads);
        for (const ErrorCall &error : errors)
            EXPECT_EQ(error.error, zmeRtu_Crc_Fatal);
    }
}

// A line that keeps sending after a read was given up (noise, or the rest of an answer trickling
// through a gateway) holds nobody up while the link lets it settle: the event loop runs
// throughout, on the program's own stack and in a poll's task, so a timer due meanwhile fires
// before the next request goes out; an Abort made meanwhile (a poll ended) ends the wait with
// nothing sent. The response time is long: only the quiet, or the Abort, ends the wait. The
// timer lets the line go quiet and the given-up answer come.
TEST_P(ModbusLinkRtu, TheEventLoopRunsWhileTheLineSettlesAndAnAbortEndsTheWait)
{
    enum class Act { Timer, Abort };
    const struct {
        bool inAPoll;
        Act act;
        const char *name;
        const char *events; // what happened, in order, after the given-up read was sent
    } cases[] = {
        {false, Act::Timer, "a timer, the program's own read", "timer, sent, returned"},
        {true, Act::Timer, "a timer, a poll's read", "timer, sent, returned"},
        {false, Act::Abort, "an Abort of the program's own read", "abort, returned"},
        {true, Act::Abort, "the poll's end", "abort, returned"},
    };
    open(kSettleLimitMs);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim.clearRequestLog();
        sent = 0;
        fault("fault gate");
        giveUpARead(false);
        ASSERT_EQ(sent, 1);
        QStringList events;
        link.SetSendEvent([&](const TZorBuffer &) {
            ++sent;
            events << "sent";
        });
        fault("fault noise 2");

        volatile bool abort = false;
        TPollTask poll;
        // Acts once the event loop has turned a few times inside the wait.
        int turns = 0;
        const ActInsideWait during([&] { return link.Busy() > 0 && sent == 1 && ++turns >= 5; }, [&] {
            if (c.act == Act::Timer) {
                events << "timer";
                fault("fault none"); // the noise ends ...
                sim.command("release"); // ... and the given-up answer comes
            } else {
                events << "abort";
                if (c.inAPoll)
                    poll.End();
                else
                    abort = true;
            }
        });
        TZorModbus_RequestSettings rs = ignoring(1);
        rs.Cancel = &abort;
        uint16_t value = 0;
        std::optional<bool> read;
        const auto request = [&] {
            read = link.ReadHoldingRegister(1, kModelRegister + 1, value, &rs);
            events << "returned";
        };
        if (c.inAPoll) {
            poll.Start(request);
            ASSERT_TRUE(WaitUntil([&] { return !poll.Running(); }));
        } else {
            request();
        }
        link.SetSendEvent([this](const TZorBuffer &) { ++sent; });
        EXPECT_EQ(events.join(", ").toStdString(), c.events);
        if (c.act == Act::Timer) {
            EXPECT_EQ(read, std::optional<bool>(true)) << ZorModbusErrorText(rs.ResponseError).toStdString();
            EXPECT_EQ(value, kDefaultSoftware);
        } else {
            EXPECT_EQ(read, std::optional<bool>(false));
            // Cancelled, or refused as the poll's request that was given up.
            EXPECT_EQ(rs.ResponseError, c.inAPoll ? zmeLinkBusy : zmeNone);
        }

        // The line quiet again and the given-up answer let go: the next read has its own answer.
        fault("fault none");
        sim.command("release");
        rs = ignoring(1);
        value = 0;
        EXPECT_TRUE(link.ReadHoldingRegister(1, kModelRegister + 1, value, &rs))
            << ZorModbusErrorText(rs.ResponseError).toStdString();
        EXPECT_EQ(value, kDefaultSoftware);
    }
    EXPECT_TRUE(errors.empty());
}

// A poll's request that waits for the line to settle after a read given up gives way to the
// user's command that comes meanwhile, as it does in the pause before its request: the poll's
// request is refused unsent, and the command has the link at once and waits for the line itself
// until the given-up answer has come.
TEST_P(ModbusLinkRtu, APollWaitingForTheLineGivesWayToACommand)
{
    open(kSettleLimitMs);
    fault("fault gate");
    giveUpARead(false);
    ASSERT_EQ(sent, 1);
    TPollTask poll;
    std::optional<bool> polled;
    TZorModbus_RequestSettings pollSettings = ignoring(1);
    poll.Start([&] {
        uint16_t value = 0;
        polled = link.ReadHoldingRegister(1, kModelRegister + 1, value, &pollSettings);
    });
    ASSERT_TRUE(link.BusyInBackgroundTask()) << "the poll's request waits for the line";
    // The given-up answer comes once the command waits for the line.
    const ActInsideWait answer([this] { return link.Busy() > 0 && !link.BusyInBackgroundTask(); }, [this] {
        fault("fault none");
        EXPECT_EQ(sim.command("release"), "OK 1");
    });
    TZorModbus_RequestSettings rs = ignoring(1);
    uint16_t value = 0;
    EXPECT_TRUE(link.ReadHoldingRegister(1, kModelRegister + 1, value, &rs))
        << ZorModbusErrorText(rs.ResponseError).toStdString();
    EXPECT_EQ(value, kDefaultSoftware);
    EXPECT_TRUE(answer.acted());
    EXPECT_FALSE(poll.Running());
    EXPECT_EQ(polled, std::optional<bool>(false));
    EXPECT_EQ(pollSettings.ResponseError, zmeLinkBusy);
    EXPECT_EQ(sent, 2) << "the given-up read and the command's";
    EXPECT_TRUE(errors.empty());
}

TEST_P(ModbusLinkSerial, EchoOfTheRequestIsSkipped)
{
    fault("fault echo");
    open(kResponseMs, true);
    uint16_t values[2] = {};
    ASSERT_TRUE(link.ReadHoldingRegisters(1, kModelRegister, values));
    EXPECT_EQ(values[0], kDefaultModel);
    // Without echo suppression the echo is taken for the answer and the read fails.
    open(kSilenceMs, false);
    TZorModbus_RequestSettings rs;
    rs.Options = {zmoAutoIgnoreError};
    EXPECT_FALSE(link.ReadHoldingRegisters(1, kModelRegister, values, &rs));
}

TEST_P(ModbusLinkOverTcp, SurplusBytesOnTcpKeepTheNewestAnswer)
{
    // The echoed request arrives ahead of the answer: only the last, expected bytes count.
    fault("fault echo");
    uint16_t values[2] = {};
    ASSERT_TRUE(link.ReadHoldingRegisters(1, kModelRegister, values));
    EXPECT_EQ(values[0], kDefaultModel);
    fault("fault none");
    ASSERT_TRUE(link.ReadHoldingRegisters(1, kModelRegister, values));
    EXPECT_EQ(values[1], kDefaultSoftware);
}

TEST_P(ModbusLinkOverTcp, ALateFrameInFrontOfTheAnswerIsPassedOver)
{
    // An exception answer of an earlier request arrives in the same read as this answer.
    fault(tcp() ? "fault stale FF FF 00 00 00 03 01 83 02" : "fault stale 01 83 02 C0 F1");
    uint16_t values[2] = {};
    TZorModbus_RequestSettings rs;
    ASSERT_TRUE(link.ReadHoldingRegisters(1, kModelRegister, values, &rs)) << ZorModbusErrorText(rs.ResponseError).toStdString();
    EXPECT_EQ(values[0], kDefaultModel);
    EXPECT_EQ(values[1], kDefaultSoftware);
    EXPECT_TRUE(errors.empty());
    // The refusal of this request is still told, late frame or not.
    fault("fault exception 2");
    EXPECT_FALSE(link.ReadHoldingRegisters(1, kModelRegister, values, &rs));
    EXPECT_EQ(rs.ResponseError, zmeIllegalDataAddress_Fatal);
}

TEST_P(ModbusLink, FunctionsWithoutCallerStillBuildTheirRequests)
{
    // The drive knows functions 3 and 16 only; the request bytes are what matters here.
    struct Case
    {
        std::function<bool(TZorModbus &, TZorModbus_RequestSettings *)> request;
        const char *rtu;
        const char *tcp;
    };
    const Case cases[] = {
        {[](TZorModbus &m, TZorModbus_RequestSettings *rs) { return m.WriteSingleRegister(1, 0x2501, 1, rs); },
         "01 06 25 01 00 01 12 C6", "00 00 00 00 00 06 01 06 25 01 00 01"},
        {[](TZorModbus &m, TZorModbus_RequestSettings *rs) { return m.WriteSingleCoil(1, 0x0010, true, rs); },
         "01 05 00 10 FF 00 8D FF", "00 01 00 00 00 06 01 05 00 10 FF 00"},
        {[](TZorModbus &m, TZorModbus_RequestSettings *rs) { return m.MaskWriteRegister(1, 4, 0xF2, 0x25, rs); },
         "01 16 00 04 00 F2 00 25 67 EE", "00 02 00 00 00 08 01 16 00 04 00 F2 00 25"},
    };
    QStringList expected;
    for (const Case &c : cases) {
        TZorModbus_RequestSettings rs = ignoring(1);
        EXPECT_FALSE(c.request(link, &rs));
        EXPECT_EQ(rs.ResponseError, zmeIllegalFunction_Fatal);
        expected << frame(c.rtu, c.tcp);
    }
    // Diagnostics exist on a serial line only.
    TZorModbus_RequestSettings rs = ignoring(1);
    EXPECT_FALSE(link.Diagnostics_ReturnQueryData(1, 0xA537, &rs));
    if (serial())
        expected << "01 08 00 00 A5 37 DA 8D";
    EXPECT_EQ(sim.requestLog(), expected);
}

TEST_P(ModbusLinkRtu, InvertedCrcIsSentAndExpectedHighByteFirst)
{
    // The drive answers a swapped request in kind.
    TZorModbus_RequestSettings rs;
    rs.Options = {zmoInvertErrorCheck};
    uint16_t values[2] = {};
    ASSERT_TRUE(link.ReadHoldingRegisters(1, kModelRegister, values, &rs));
    EXPECT_EQ(values[1], kDefaultSoftware);
    EXPECT_EQ(sim.requestLog(), QStringList {"01 03 0D 00 00 02 A7 C6"});
    // A swapped answer to a normal request is a checksum error.
    fault("fault swapped-crc");
    rs.Clear();
    EXPECT_FALSE(link.ReadHoldingRegisters(1, kModelRegister, values, &rs));
    EXPECT_EQ(rs.ResponseError, zmeRtu_Crc_Fatal);
    // The option works for the whole link as well.
    fault("fault none");
    TZorModbus_Settings s = settings(kResponseMs);
    s.Options = {zmoInvertErrorCheck};
    ASSERT_TRUE(link.Open(s));
    EXPECT_TRUE(link.ReadHoldingRegisters(1, kModelRegister, values));
}

TEST_P(ModbusLinkSerial, Rs485ModeIsAskedForWhereThePortHasIt)
{
    TZorModbus_Settings s = settings(kResponseMs);
    s.SerialInterface = msiRs485;
    ASSERT_TRUE(link.Open(s));
    EXPECT_FALSE(link.SerialRs485Active()); // a pseudo-terminal has no transceiver
    uint16_t value = 0;
    EXPECT_TRUE(link.ReadHoldingRegister(1, kModelRegister, value));
}

// --- Cancel, close and re-entrance ----------------------------------------------------------------------

TEST_P(ModbusLink, CancelDuringTheResponseWaitEndsTheRequest)
{
    open(5000);
    fault("fault silent");
    volatile bool cancel = false;
    QTimer::singleShot(50, [&] { cancel = true; });
    TZorModbus_RequestSettings rs;
    rs.Cancel = &cancel;
    TZorBuffer data;
    TZorBuffer request = HexBytes("0D 00 00 01");
    EXPECT_EQ(link.HandleRequest(1, 3, request, 3, data, &rs), zmeNone);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(errors.empty());
}

TEST_P(ModbusLink, CancelDuringTheDelayEndsTheRequestUnsent)
{
    TZorModbus_Settings s = settings(kResponseMs);
    s.Delay.BetweenCommands = 5000;
    ASSERT_TRUE(link.Open(s));
    volatile bool cancel = false;
    QTimer::singleShot(50, [&] { cancel = true; });
    TZorModbus_RequestSettings rs;
    rs.Cancel = &cancel;
    uint16_t value = 0;
    EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
    EXPECT_EQ(rs.ResponseError, zmeNone);
    EXPECT_EQ(sent, 0);
}

TEST_P(ModbusLink, RequestInsideAnotherRequestsWaitIsRefused)
{
    // The whole answer time-out to act in, however late the wait's first turn comes.
    fault("fault silent");
    TZorModbus_CheckResponseError nested = zmeNone;
    bool openedInside = true;
    const ActInsideWait inside([this] { return link.Busy() > 0; }, [&] {
        uint16_t value = 0;
        TZorModbus_RequestSettings rs;
        link.ReadHoldingRegister(1, kModelRegister, value, &rs);
        nested = rs.ResponseError;
        openedInside = link.Open(settings(kResponseMs));
    });
    TZorModbus_RequestSettings rs = ignoring(1);
    uint16_t value = 0;
    EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
    EXPECT_EQ(nested, zmeLinkBusy); // "busy", not the send failure of a closed link
    EXPECT_FALSE(openedInside);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(link.Busy(), 0);
    EXPECT_TRUE(link.IsOpen()); // the refused open left the running link alone
    fault("fault none");
    EXPECT_TRUE(link.ReadHoldingRegister(1, kModelRegister, value));
}

TEST_P(ModbusLink, CloseDuringARequestWaitsForItsEnd)
{
    // The whole answer time-out to act in, however late the wait's first turn comes.
    fault("fault silent");
    bool closed = false;
    bool openWhileRunning = false;
    int sentAtClose = 0;
    const ActInsideWait inside([this] { return link.Busy() > 0; }, [&] {
        sentAtClose = sent;
        closed = link.Close();
        openWhileRunning = link.IsOpen();
    });
    TZorModbus_RequestSettings rs = ignoring(3);
    uint16_t value = 0;
    EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(openWhileRunning);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.IsConnected());
    // The pending close ended the attempts: none after the one it came in, or the one whose
    // pause it came in (a starved program may first run the event loop there).
    EXPECT_GE(sentAtClose, 1);
    EXPECT_LE(sent, sentAtClose + 1) << "attempts after the close";
    EXPECT_LT(sent, 3) << "every attempt the request allowed";
    rs.Clear();
    EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
    EXPECT_EQ(rs.ResponseError, zmeSendRequest_Fatal);
}

TEST_P(ModbusLinkOverTcp, LinkClosedByThePeer)
{
    ASSERT_TRUE(link.IsConnected());
    fault("close");
    EXPECT_FALSE(link.TransportLost());
    // The next request connects again on its own.
    uint16_t value = 0;
    ASSERT_TRUE(link.ReadHoldingRegister(1, kModelRegister, value));
    EXPECT_EQ(value, kDefaultModel);
    // With the drive gone, the request cannot be sent and the link reports itself closed.
    sim.stop();
    TZorModbus_RequestSettings rs;
    rs.Options = {zmoAutoIgnoreError};
    EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
    EXPECT_EQ(rs.ResponseError, zmeSendRequest_Fatal);
    EXPECT_FALSE(link.IsConnected());
}

// The pty pair ends while a request waits for its answer (to the program, a USB adapter pulled
// out): the port closes itself, the request fails as on a lost link, and nothing more is written.
TEST_P(ModbusLinkSerial, LineEndedDuringARequest)
{
    open(uint16_t(LoadedMachineWaitMs)); // only the hang-up ends the wait
    fault("fault silent");
    const ActInsideWait endLine([this] { return link.Busy() > 0 && !sim.requestLog().isEmpty(); },
                                [this] { EXPECT_TRUE(sim.endSerialLine()); });
    uint16_t value = 0;
    TZorModbus_RequestSettings rs = ignoring(2);
    EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
    EXPECT_TRUE(endLine.acted());
    // The second attempt found the port closed.
    EXPECT_EQ(rs.ResponseError, zmeSendRequest_Fatal);
    EXPECT_TRUE(link.IsOpen());
    EXPECT_FALSE(link.IsConnected());
    EXPECT_TRUE(link.TransportLost());

    const qint64 writes = SerialPortWriteAttempts();
    rs = ignoring(2);
    EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
    EXPECT_EQ(rs.ResponseError, zmeSendRequest_Fatal);
    EXPECT_EQ(SerialPortWriteAttempts(), writes);
    EXPECT_TRUE(link.Close());
    EXPECT_FALSE(link.TransportLost());
    EXPECT_EQ(sim.requestLog().size(), 1);
}

// The pty pair ends while the line settles after a read given up before its answer began: the
// wait ends at the hang-up, not once the given-up read's response time has passed, and the next
// read fails as on a lost link.
TEST_P(ModbusLinkSerial, LineEndedWhileTheLineSettlesAfterAGivenUpRead)
{
    open(uint16_t(LoadedMachineWaitMs)); // only the hang-up ends the settling
    fault("fault gate");                 // the given-up answer never comes
    QElapsedTimer clock;                 // started before the given-up read was sent
    clock.start();
    giveUpARead(false);
    ASSERT_EQ(sent, 1);
    const ActInsideWait endLine([this] { return link.Busy() > 0 && sent == 1; },
                                [this] { EXPECT_TRUE(sim.endSerialLine()); });
    uint16_t value = 0;
    TZorModbus_RequestSettings rs = ignoring(2);
    EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister + 1, value, &rs));
    EXPECT_TRUE(endLine.acted());
    EXPECT_LT(clock.elapsed(), LoadedMachineWaitMs) << "the settling waited out the given-up read's response time";
    EXPECT_EQ(rs.ResponseError, zmeSendRequest_Fatal);
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(link.TransportLost());
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Transports, ModbusLink,
                         ::testing::Values(Transport::Tcp, Transport::RtuOverTcp, Transport::RtuSerial),
                         transportName);
INSTANTIATE_TEST_SUITE_P(Transports, ModbusLinkTcp, ::testing::Values(Transport::Tcp), transportName);
INSTANTIATE_TEST_SUITE_P(Transports, ModbusLinkOverTcp, ::testing::Values(Transport::Tcp, Transport::RtuOverTcp),
                         transportName);
INSTANTIATE_TEST_SUITE_P(Transports, ModbusLinkRtu, ::testing::Values(Transport::RtuOverTcp, Transport::RtuSerial),
                         transportName);
INSTANTIATE_TEST_SUITE_P(Transports, ModbusLinkSerial, ::testing::Values(Transport::RtuSerial), transportName);

// --- Opening --------------------------------------------------------------------------------------------

TEST(ModbusLinkOpen, RefusesWhatItCannotOpen)
{
    TZorModbus link;
    TZorModbus_Settings s;
    s.Medium = zmmRadio;
    EXPECT_FALSE(link.Open(s));
    s.Medium = zmmModbusRtu;
    s.SerialDevice = "/dev/k730-no-such-port";
    EXPECT_FALSE(link.Open(s));
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.IsConnected());
    TZorModbus_RequestSettings rs;
    uint16_t value = 0;
    EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, value, &rs));
    EXPECT_EQ(rs.ResponseError, zmeSendRequest_Fatal);
    EXPECT_TRUE(link.Close());
}

} // namespace

namespace {

TEST(ModbusLinkSerial, SeveralDrivesOnOneLine)
{
    DriveSim sim;
    DriveSimOptions options;
    options.transport = Transport::RtuSerial;
    options.nodes = QStringList {"1:1205:1870", "5:1207:1870"};
    ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
    TZorModbus link;
    TZorModbus_Settings s;
    s.SerialDevice = sim.serialPort();
    s.SerialBaud = 19200;
    s.Delay.BetweenCommands = 0;
    // Patient: the answering drive's late answer asked again would be one more frame.
    s.Timeout.Response = kResponseMs;
    ASSERT_TRUE(link.Open(s)) << link.OpenErrorText().toStdString();
    ASSERT_TRUE(sim.command("fault silent node 1").startsWith("OK"));
    uint16_t model = 0;
    TZorModbus_RequestSettings rs = ignoring(1);
    EXPECT_FALSE(link.ReadHoldingRegister(1, kModelRegister, model, &rs));
    EXPECT_EQ(rs.ResponseError, zmeReceiveResponse_Transient);
    ASSERT_TRUE(link.ReadHoldingRegister(5, kModelRegister, model));
    EXPECT_EQ(model, 1207);
    EXPECT_EQ(sim.requestLog(), (QStringList {"01 03 0D 00 00 01 86 A6", "05 03 0D 00 00 01 87 22"}));
}

// (A pseudo-terminal refuses parity settings, so parity stays "none" here.)
TEST(ModbusLinkSerial, TwoStopBitsAt38400Baud)
{
    DriveSim sim;
    DriveSimOptions options;
    options.transport = Transport::RtuSerial;
    options.stopBits = 2;
    options.baud = 38400;
    ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
    TZorModbus link;
    TZorModbus_Settings s;
    s.SerialDevice = sim.serialPort();
    s.SerialBaud = 38400;
    s.SerialStopBits = msbTwo;
    s.Delay.BetweenCommands = 0;
    s.Timeout.Response = kResponseMs;
    ASSERT_TRUE(link.Open(s)) << link.OpenErrorText().toStdString();
    uint16_t values[2] = {};
    ASSERT_TRUE(link.ReadHoldingRegisters(1, kModelRegister, values));
    EXPECT_EQ(values[1], kDefaultSoftware);
}

} // namespace
