// The simulator as a process and as a serial line: several drives on one RTU line
// (libmodbus's RTU client on the pty), framing, wire time, the request log, start and stop.

#include "DriveSim.h"
#include "RawLink.h"

#include <gtest/gtest.h>
#include <modbus.h>

#include <QElapsedTimer>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <functional>

namespace {

// Hex text of the bytes, so a failed comparison prints both frames readably in gtest's message.
std::string Hex(const QByteArray &bytes)
{
    return ToHex(bytes).toStdString();
}

// libmodbus RTU client on the simulator's pty at 19200 baud and 8 data bits. ctx stays null when
// the context cannot be made or opened, and each test checks for that before using it.
class RtuClient {
public:
    explicit RtuClient(const QString &port, char parity = 'N', int stopBits = 1)
    {
        ctx = modbus_new_rtu(port.toLocal8Bit().constData(), 19200, parity, 8, stopBits);
        if (ctx && modbus_connect(ctx) != 0) {
            modbus_free(ctx);
            ctx = nullptr;
        }
        if (ctx) {
            // Both timeouts take whole seconds here, so any part of PatientMs below a second is
            // dropped. model() sets the response timeout again on each call.
            modbus_set_response_timeout(ctx, PatientMs / 1000, 0);
            modbus_set_byte_timeout(ctx, PatientMs / 1000, 0);
        }
    }
    ~RtuClient()
    {
        if (ctx) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
    }
    // Model code of the drive at address, or -1 with errno. A drive that answers is waited for
    // patiently (an answer late on a loaded machine would be taken for the next request's); an
    // address nobody answers waits out silenceMs.
    int model(int address, int silenceMs = 0)
    {
        const int timeoutMs = silenceMs > 0 ? silenceMs : PatientMs;
        // libmodbus takes seconds and microseconds: SilenceMs 300 gives 300 / 1000 = 0 s and 300 %
        // 1000 * 1000 = 300000 us.
        modbus_set_response_timeout(ctx, uint32_t(timeoutMs / 1000), uint32_t(timeoutMs % 1000 * 1000));
        modbus_set_slave(ctx, address);
        uint16_t word = 0;
        // Register 3328 (0x0D00) holds the model code. modbus_read_registers returns the count
        // read, so anything but 1 is an exception or a timeout, and libmodbus sets errno for it.
        return modbus_read_registers(ctx, 3328, 1, &word) == 1 ? word : -1;
    }
    modbus_t *ctx = nullptr;
    // Only bounds a wait for an answer that will not come: a starved simulator may take seconds.
    static constexpr int PatientMs = LoadedMachineWaitMs;
    static constexpr int SilenceMs = 300;
};

// Only the transport and nodes are set and every other option keeps its default. An empty list
// leaves the simulator's default drive, which answers as address 1 with model 1205 in the tests
// below.
DriveSimOptions SerialLine(const QStringList &nodes)
{
    DriveSimOptions options;
    options.transport = DriveSimOptions::Transport::RtuSerial;
    options.nodes = nodes;
    return options;
}

TEST(DriveSimLine, SeveralDrivesShareOneRtuLine)
{
    DriveSim sim;
    // Each node is address:model:software, the two values the register tests read back from 3328
    // and 3329.
    ASSERT_TRUE(sim.start(SerialLine({"1:1205:1870", "2:401:1740", "5:220:1870"}))) << sim.errorText().toStdString();
    RtuClient client(sim.serialPort());
    ASSERT_NE(client.ctx, nullptr);

    // Addresses 3 and 247 have no drive, so they are expected to give -1. They are waited for only
    // SilenceMs rather than the patient timeout.
    struct Case { int address, model; } cases[] = {{1, 1205}, {2, 401}, {5, 220}, {3, -1}, {247, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(client.model(c.address, c.model < 0 ? RtuClient::SilenceMs : 0), c.model) << c.address;

    // After this command node 2 stops answering. The reads of 1 and 5 that follow show that the
    // silence does not spill onto the other drives.
    ASSERT_EQ(sim.command(QStringLiteral("fault silent node 2")), QStringLiteral("OK"));
    EXPECT_EQ(client.model(2, RtuClient::SilenceMs), -1);
    // ETIMEDOUT tells silence apart from an exception answer, which libmodbus reports with an EMBX
    // errno instead.
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_EQ(client.model(1), 1205);
    EXPECT_EQ(client.model(5), 220);
}

TEST(DriveSimLine, SerialSettingsAreTakenFromTheCommandLine)
{
    DriveSim sim;
    DriveSimOptions options = SerialLine({});
    options.parity = QStringLiteral("E");
    options.stopBits = 2;
    ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
    // The client opens the pty with the same parity and stop bits that the simulator was given.
    RtuClient client(sim.serialPort(), 'E', 2);
    ASSERT_NE(client.ctx, nullptr);
    EXPECT_EQ(client.model(1), 1205);
}

TEST(DriveSimLine, RequestLogHoldsTheClientsFrames)
{
    DriveSim sim;
    ASSERT_TRUE(sim.start(SerialLine({}))) << sim.errorText().toStdString();
    RtuClient client(sim.serialPort());
    ASSERT_NE(client.ctx, nullptr);
    modbus_set_slave(client.ctx, 1);
    uint16_t word = 0;
    // Function 3 for register 3329 (0x0D01) with count 1 is the frame the log must hold. It is
    // logged as uppercase spaced hex with its two CRC bytes.
    ASSERT_EQ(modbus_read_registers(client.ctx, 3329, 1, &word), 1);
    EXPECT_EQ(word, 1870);
    EXPECT_EQ(sim.requestLog(), QStringList{QStringLiteral("01 03 0D 01 00 01 D7 66")});
}

TEST(DriveSimLine, BroadcastWritesEveryDriveWithoutAnswer)
{
    DriveSim sim;
    ASSERT_TRUE(sim.start(SerialLine({"1:1205:1870", "2:401:1740"}))) << sim.errorText().toStdString();
    RawLink link;
    ASSERT_TRUE(link.openSerial(sim.serialPort()));
    // Address 0 is the broadcast. Function 16 writes 42 (0x002A) to register 5 of every drive, and
    // no drive answers.
    ASSERT_TRUE(link.send(RtuFrame("00 10 00 05 00 01 02 00 2A")));
    // The next request on the line is served after the broadcast.
    const QByteArray read = RtuFrame("02 03 00 05 00 01");
    ASSERT_TRUE(link.send(read));
    // receive(7) takes exactly the read's answer: address, function, byte count, two data bytes
    // and the CRC. Any answer to the broadcast would arrive first and make this comparison fail.
    EXPECT_EQ(Hex(link.receive(7)), Hex(RtuFrame("02 03 02 00 2A")));
    // Drive 1 holds 42 as well, so the broadcast reached both drives and not only the one read
    // back.
    EXPECT_EQ(sim.reg(1, 5), 42);
}

TEST(DriveSimLine, RtuFramesByCrcAndFunction)
{
    DriveSim sim;
    DriveSimOptions options;
    // RTU frames keep their CRC but travel over TCP, so raw frames can be sent without a serial
    // line.
    options.transport = DriveSimOptions::Transport::RtuOverTcp;
    ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
    RawLink link;
    ASSERT_TRUE(link.connectTcp(sim.port()));

    // RtuFrame appends the CRC to the six payload bytes, so indices 6 and 7 are the CRC. Swapping
    // them puts the high byte first. The expected answer is swapped the same way at its indices 5
    // and 6.
    QByteArray swapped = RtuFrame("01 03 0D 00 00 01");
    std::swap(swapped[6], swapped[7]);
    QByteArray swappedAnswer = RtuFrame("01 03 02 04 B5");
    std::swap(swappedAnswer[5], swappedAnswer[6]);
    QByteArray corrupt = RtuFrame("01 03 0D 00 00 01");
    // XOR with 0x55 changes the last CRC byte, so the frame fails its check and the simulator must
    // stay silent.
    corrupt[7] = char(corrupt[7] ^ 0x55);

    // Function 0x2B is answered with 0xAB, its code with the high bit set, and exception 01. The
    // three-byte truncated read is answered with 0x83 and exception 03. Both frames end at the
    // pause after them.
    struct Case { const char *what; QByteArray request, answer; } cases[] = {
        {"CRC high byte first is answered alike", swapped, swappedAnswer},
        {"bad CRC is not answered", corrupt, {}},
        {"unknown function ends at the pause", RtuFrame("01 2B 0E 01 00"), RtuFrame("01 AB 01")},
        {"truncated request ends at the pause", RtuFrame("01 03 0D"), RtuFrame("01 83 03")},
        {"write of one register", RtuFrame("01 10 00 07 00 01 02 12 34"), RtuFrame("01 10 00 07 00 01")},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(link.send(c.request));
        // An empty expected answer is checked by collecting whatever arrives within 300 ms, which
        // must be nothing. Otherwise exactly the expected number of bytes is read.
        const QByteArray answer = c.answer.isEmpty() ? link.receiveSome(300) : link.receive(int(c.answer.size()));
        EXPECT_EQ(Hex(answer), Hex(c.answer)) << c.what;
    }
    // Every request is logged in order as it was sent, including the one with the bad CRC that got
    // no answer.
    QStringList logged;
    for (const Case &c : cases)
        logged << ToHex(c.request);
    EXPECT_EQ(sim.requestLog(), logged);
}

TEST(DriveSimLine, WireTimeHoldsTheAnswerForRequestAndAnswerBytes)
{
    DriveSim sim;
    DriveSimOptions options;
    options.transport = DriveSimOptions::Transport::RtuOverTcp;
    // At 1200 baud, counting 11 bits a byte, the 8-byte request and the 9-byte answer take 17 × 11
    // = 187 bits. That is 187 × 1000 / 1200 = 155 ms in integer arithmetic.
    options.baud = 1200;
    options.wireTime = true;
    ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
    RawLink link;
    ASSERT_TRUE(link.connectTcp(sim.port()));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(link.send(RtuFrame("01 03 0D 00 00 02")));
    // Two registers read give a 9-byte answer: address, function, byte count, four data bytes and
    // the CRC.
    EXPECT_EQ(link.receive(9).size(), 9);
    // (8 + 9) bytes x 11 bits at 1200 baud
    EXPECT_GE(timer.elapsed(), 17 * 11 * 1000 / 1200);
}

TEST(DriveSimLine, ServesSeveralTcpClients)
{
    DriveSim sim;
    // Default options serve Modbus TCP on sim.port().
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    RawLink first, second;
    ASSERT_TRUE(first.connectTcp(sim.port()));
    ASSERT_TRUE(second.connectTcp(sim.port()));
    // The MBAP header carries transaction 7, protocol 0 and length 6, followed by unit 1, function
    // 3, register 0x0D01 and count 1. The answer 0x074E is 1870, the default drive's software.
    const QByteArray request = HexBytes("00 07 00 00 00 06 01 03 0D 01 00 01");
    // The second connection sends first, yet each connection gets its own answer with its
    // transaction id.
    ASSERT_TRUE(second.send(request));
    ASSERT_TRUE(first.send(request));
    EXPECT_EQ(Hex(first.receive(11)), "00 07 00 00 00 05 01 03 02 07 4E");
    EXPECT_EQ(Hex(second.receive(11)), "00 07 00 00 00 05 01 03 02 07 4E");
}

TEST(DriveSimLine, StopEndsTheProcessByPid)
{
    DriveSim sim;
    ASSERT_TRUE(sim.start(SerialLine({}))) << sim.errorText().toStdString();
    const qint64 pid = sim.pid();
    ASSERT_GT(pid, 0);
    sim.stop();
    EXPECT_EQ(sim.pid(), 0);
    // kill with signal 0 only checks whether the process exists. ESRCH means no such process is
    // left.
    EXPECT_EQ(::kill(pid_t(pid), 0), -1);
    EXPECT_EQ(errno, ESRCH);
    // With the process gone, the control channel replies with ERR instead of waiting for an
    // answer.
    EXPECT_TRUE(sim.command(QStringLiteral("ping")).startsWith(QLatin1String("ERR")));
}

// The process itself, without the helper: how it ends and how it refuses a bad command line.
// Its waits only bound a process that hangs: a starved machine may take seconds to start one.
class DriveSimProcess : public ::testing::Test {
protected:
    // Port 0 is passed on --tcp. The start counts as listening only when the first output line
    // begins with READY tcp=.
    bool startListening()
    {
        process.start(DriveSim::executablePath(), {QStringLiteral("--tcp"), QStringLiteral("0")});
        return process.waitForStarted(LoadedMachineWaitMs) && process.waitForReadyRead(LoadedMachineWaitMs)
            && process.readLine().startsWith("READY tcp=");
    }
    // A test that fails midway can leave the process running. It is killed and waited for here so
    // it ends with the test.
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    QProcess process;
};

TEST_F(DriveSimProcess, EndsCleanlyWhenStdinClosesOrOnSigterm)
{
    // Both endings are tried on the same QProcess, started afresh each time. Each must end the
    // process normally with exit code 0.
    const std::function<void(QProcess &)> endings[] = {[](QProcess &p) { p.closeWriteChannel(); },
                                                       [](QProcess &p) { p.terminate(); }};
    for (const auto &end : endings) {
        ASSERT_TRUE(startListening());
        end(process);
        ASSERT_TRUE(process.waitForFinished(LoadedMachineWaitMs));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
}

TEST_F(DriveSimProcess, HelpDescribesTheControlChannel)
{
    process.start(DriveSim::executablePath(), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(LoadedMachineWaitMs));
    EXPECT_EQ(process.exitCode(), 0);
    const QByteArray help = process.readAllStandardOutput();
    for (const char *text : {"--rtu-over-tcp PORT", "--wire-time", "fault silent-after N", "fault silent-register REG",
                             "fault split BYTES MS", "fault hold-rest BYTES", "fault pdu-at REG HEX", "fault gate",
                             "get NODE REGISTER", "trip NODE CODE"})
        EXPECT_TRUE(help.contains(text)) << text;
}

TEST_F(DriveSimProcess, RefusesABadCommandLine)
{
    // In order: no arguments, a non-numeric port, both a TCP port and a serial line, node address
    // 0, a node with two fields, a duplicate address 1, parity X, --baud with no value, an unknown
    // option, and a serial device that does not exist.
    const QStringList lines[] = {
        {},
        {"--tcp", "x"},
        {"--tcp", "0", "--rtu", "/dev/null"},
        {"--tcp", "0", "--node", "0:1205:1870"},
        {"--tcp", "0", "--node", "1:1205"},
        {"--tcp", "0", "--node", "1:1205:1870", "--node", "1:201:1870"},
        {"--tcp", "0", "--parity", "X"},
        {"--tcp", "0", "--baud"},
        {"--tcp", "0", "--fast"},
        {"--rtu", "/nonexistent/tty"},
    };
    // Each must exit non-zero with a message on stderr and nothing on stdout, so no READY line is
    // printed.
    for (const QStringList &args : lines) {
        process.start(DriveSim::executablePath(), args);
        ASSERT_TRUE(process.waitForFinished(LoadedMachineWaitMs)) << args.join(' ').toStdString();
        EXPECT_NE(process.exitCode(), 0) << args.join(' ').toStdString();
        EXPECT_FALSE(process.readAllStandardError().isEmpty()) << args.join(' ').toStdString();
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty()) << args.join(' ').toStdString();
    }
}

TEST(DriveSimHelper, ReportsWhyTheSimulatorDidNotStart)
{
    DriveSim sim;
    DriveSimOptions options;
    // Address 300 is refused. The helper passes on the simulator's message and leaves pid at 0.
    options.nodes = {QStringLiteral("300:1:1")};
    EXPECT_FALSE(sim.start(options));
    EXPECT_TRUE(sim.errorText().contains(QLatin1String("bad node 300:1:1"))) << sim.errorText().toStdString();
    EXPECT_EQ(sim.pid(), 0);
}

} // namespace
