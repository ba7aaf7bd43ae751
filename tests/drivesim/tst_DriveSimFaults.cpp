// Faults switched through the control channel, on every transport, seen byte for byte.

#include "DriveSim.h"
#include "RawLink.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>

namespace {

using Transport = DriveSimOptions::Transport;

std::string Hex(const QByteArray &bytes)
{
    return ToHex(bytes).toStdString();
}

// Long enough that a missing answer is not just a late one on a busy machine.
constexpr int SilenceMs = 300;

class DriveSimFaults : public ::testing::TestWithParam<Transport> {
public:
    void SetUp() override
    {
        DriveSimOptions options;
        options.transport = GetParam();
        options.nodes = {QStringLiteral("1:1205:1870"), QStringLiteral("2:401:1740")};
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        ASSERT_TRUE(connectLink());
    }

    bool connectLink()
    {
        return GetParam() == Transport::RtuSerial ? link.openSerial(sim.serialPort()) : link.connectTcp(sim.port());
    }

    bool tcp() const { return GetParam() == Transport::Tcp; }

    // A frame of this transport: RTU with CRC, or Modbus TCP with transaction identifier 1.
    QByteArray frame(int address, const char *pduHex) const
    {
        const QByteArray pdu = HexBytes(pduHex);
        if (!tcp())
            return RtuFrame((Hex(QByteArray(1, char(address))) + ' ' + Hex(pdu)).c_str());
        QByteArray bytes = HexBytes("00 01 00 00");
        bytes.append(char(0)).append(char(pdu.size() + 1)).append(char(address)).append(pdu);
        return bytes;
    }

    QByteArray request(int address = 1) const { return frame(address, "03 0D 00 00 02"); }
    QByteArray answer(int address = 1) const
    {
        return frame(address, address == 1 ? "03 04 04 B5 07 4E" : "03 04 01 91 06 CC");
    }

    // Sends the request and returns the answer bytes (empty when none comes).
    QByteArray exchange(const QByteArray &bytes, int expected)
    {
        EXPECT_TRUE(link.send(bytes));
        return expected ? link.receive(expected) : link.receiveSome(SilenceMs);
    }

    void command(const char *line) { ASSERT_EQ(sim.command(QString::fromLatin1(line)), QStringLiteral("OK")) << line; }

    DriveSim sim;
    RawLink link;
};

TEST_P(DriveSimFaults, AnswersWithoutFault)
{
    EXPECT_EQ(Hex(exchange(request(), int(answer().size()))), Hex(answer()));
    EXPECT_EQ(Hex(exchange(request(2), int(answer(2).size()))), Hex(answer(2)));
}

TEST_P(DriveSimFaults, AnswerIsChangedByTheFault)
{
    struct Case {
        const char *command;
        std::function<QByteArray(DriveSimFaults &)> expected;
        bool rtuOnly;
    };
    const Case cases[] = {
        {"fault exception 6 node 1", [](DriveSimFaults &t) { return t.frame(1, "83 06"); }, false},
        {"fault exception 4 node 1", [](DriveSimFaults &t) { return t.frame(1, "83 04"); }, false},
        {"fault wrong-address node 1", [](DriveSimFaults &t) { return t.frame(2, "03 04 04 B5 07 4E"); }, false},
        {"fault echo node 1", [](DriveSimFaults &t) { return t.request() + t.answer(); }, false},
        {"fault pdu 03 02 04B5 node 1", [](DriveSimFaults &t) { return t.frame(1, "03 02 04 B5"); }, false},
        {"fault raw 01 83 node 1", [](DriveSimFaults &) { return HexBytes("01 83"); }, false},
        {"fault stale 01 83 02 node 1", [](DriveSimFaults &t) { return HexBytes("01 83 02") + t.answer(); }, false},
        {"fault bad-crc node 1",
         [](DriveSimFaults &t) {
             QByteArray bytes = t.answer();
             bytes[bytes.size() - 2] = char(bytes[bytes.size() - 2] ^ 0xFF);
             bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0xFF);
             return bytes;
         },
         true},
        {"fault swapped-crc node 1",
         [](DriveSimFaults &t) {
             QByteArray bytes = t.answer();
             std::swap(bytes[bytes.size() - 2], bytes[bytes.size() - 1]);
             return bytes;
         },
         true},
    };
    for (const Case &c : cases) {
        if (c.rtuOnly && tcp())
            continue;
        command(c.command);
        const QByteArray expected = c.expected(*this);
        EXPECT_EQ(Hex(exchange(request(), int(expected.size()))), Hex(expected)) << c.command;
        // Only the fault's node is touched, and "fault none" ends it.
        EXPECT_EQ(Hex(exchange(request(2), int(answer(2).size()))), Hex(answer(2))) << c.command;
        command("fault none");
        EXPECT_EQ(Hex(exchange(request(), int(answer().size()))), Hex(answer())) << c.command;
    }
}

TEST_P(DriveSimFaults, SilentAnswersNothingUntilCleared)
{
    command("fault silent");
    EXPECT_TRUE(exchange(request(), 0).isEmpty());
    EXPECT_TRUE(exchange(request(2), 0).isEmpty());
    // A starved simulator may not have read a request when its silence has been waited out;
    // read after "fault none", it would be answered, and its answer taken for the next one's.
    ASSERT_TRUE(sim.waitForRequests(2));
    command("fault none");
    EXPECT_EQ(Hex(exchange(request(), int(answer().size()))), Hex(answer()));
}

TEST_P(DriveSimFaults, SilentAfterAnswersTheGivenNumberFirst)
{
    command("fault silent-after 2");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Hex(exchange(request(), int(answer().size()))), Hex(answer())) << i;
    EXPECT_TRUE(exchange(request(), 0).isEmpty());
    EXPECT_TRUE(exchange(request(), 0).isEmpty());
}

TEST_P(DriveSimFaults, SilentRegisterAnswersNoRequestThatCoversIt)
{
    command("fault silent-register 0x0D01");
    EXPECT_TRUE(exchange(request(), 0).isEmpty());              // 0x0D00..0x0D01
    EXPECT_TRUE(exchange(frame(1, "10 0D 01 00 01 02 00 05"), 0).isEmpty());
    const QByteArray before = frame(1, "03 0D 00 00 01");
    EXPECT_EQ(Hex(exchange(before, int(frame(1, "03 02 04 B5").size()))), Hex(frame(1, "03 02 04 B5")));
    command("fault none");
    EXPECT_EQ(Hex(exchange(request(), int(answer().size()))), Hex(answer()));
}

TEST_P(DriveSimFaults, PduAtAnswersOnlyARequestStartingAtItsRegister)
{
    command("fault pdu-at 0x0D01 03 00 12 34");
    EXPECT_EQ(Hex(exchange(frame(1, "03 0D 01 00 01"), int(frame(1, "03 00 12 34").size()))),
              Hex(frame(1, "03 00 12 34")));
    EXPECT_EQ(Hex(exchange(request(), int(answer().size()))), Hex(answer())); // 0x0D00..0x0D01
    EXPECT_EQ(sim.command(QStringLiteral("fault pdu-at 0x0D01")), "ERR fault pdu-at: needs a register and hex bytes");
}

TEST_P(DriveSimFaults, FaultLimitedToOneNode)
{
    command("fault silent node 2");
    EXPECT_TRUE(exchange(request(2), 0).isEmpty());
    EXPECT_EQ(Hex(exchange(request(), int(answer().size()))), Hex(answer()));
    command("fault exception 3 node 1");
    EXPECT_EQ(Hex(exchange(request(), int(frame(1, "83 03").size()))), Hex(frame(1, "83 03")));
    command("fault none node 2");
    EXPECT_EQ(Hex(exchange(request(2), int(answer(2).size()))), Hex(answer(2)));
}

// The time is judged as a least time: a starved test may read the answer later, and the parts
// of a split one at once, never earlier.
TEST_P(DriveSimFaults, DelayOrSplitHoldsTheAnswerOrItsRestBack)
{
    const struct {
        const char *fault;
        int leastMs;
    } cases[] = {{"fault delay 250", 250}, {"fault split 3 300", 300}};
    for (const auto &c : cases) {
        command(c.fault);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(Hex(exchange(request(), int(answer().size()))), Hex(answer())) << c.fault;
        EXPECT_GE(timer.elapsed(), c.leastMs) << c.fault;
        command("fault none");
    }
}

TEST_P(DriveSimFaults, GateKeepsEachAnswerUntilReleased)
{
    command("fault gate");
    EXPECT_EQ(sim.command(QStringLiteral("release")), QStringLiteral("OK 0"));
    EXPECT_TRUE(exchange(request(), 0).isEmpty());
    // Clearing the fault lets later answers go at once; the kept one waits for its release. The
    // request is in first: read after "fault none", it would be a later one.
    ASSERT_TRUE(sim.waitForRequests(1));
    command("fault none");
    EXPECT_TRUE(link.receiveSome(SilenceMs).isEmpty());
    EXPECT_EQ(sim.command(QStringLiteral("release")), QStringLiteral("OK 1"));
    EXPECT_EQ(Hex(link.receive(int(answer().size()))), Hex(answer()));
    EXPECT_EQ(Hex(exchange(request(), int(answer().size()))), Hex(answer()));
}

// An answer that queued behind a kept one leaves, once that is released, after its own delay
// (judged as a least time, counted from its request).
TEST_P(DriveSimFaults, AnAnswerQueuedBehindAKeptOneKeepsItsDelay)
{
    command("fault gate");
    ASSERT_TRUE(link.send(request()));
    ASSERT_TRUE(sim.waitForRequests(1));
    command("fault none");
    command("fault delay 300");
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(link.send(request(2)));
    ASSERT_TRUE(sim.waitForRequests(2));
    EXPECT_EQ(sim.command(QStringLiteral("release")), QStringLiteral("OK 2"));
    const QByteArray both = answer() + answer(2);
    EXPECT_EQ(Hex(link.receive(int(both.size()))), Hex(both));
    EXPECT_GE(timer.elapsed(), 300);
}

TEST_P(DriveSimFaults, HoldRestKeepsTheRestOfEachAnswerUntilReleased)
{
    command("fault hold-rest 3");
    const QByteArray whole = answer();
    EXPECT_EQ(Hex(exchange(request(), 3)), Hex(whole.left(3)));
    EXPECT_TRUE(link.receiveSome(SilenceMs).isEmpty());
    // The line is busy with the answer: a request that comes meanwhile is logged, and answered
    // (its own first part) only after the kept rest.
    ASSERT_TRUE(link.send(request(2)));
    ASSERT_TRUE(sim.waitForRequests(2));
    EXPECT_EQ(sim.requestLog(), QStringList({ToHex(request()), ToHex(request(2))}));
    EXPECT_TRUE(link.receiveSome(SilenceMs).isEmpty());
    // "fault none" lets later answers go whole; what is kept stays kept until its release.
    command("fault none");
    EXPECT_EQ(sim.command(QStringLiteral("release")), QStringLiteral("OK 1"));
    const QByteArray next = answer(2);
    EXPECT_EQ(Hex(link.receive(int(whole.size()) - 3 + int(next.size()))), Hex(whole.mid(3) + next));
    EXPECT_EQ(sim.command(QStringLiteral("release")), QStringLiteral("OK 0"));
    EXPECT_EQ(Hex(exchange(request(), int(whole.size()))), Hex(whole));
    EXPECT_EQ(sim.command(QStringLiteral("fault hold-rest 0")), QStringLiteral("ERR fault hold-rest: at least one byte goes first"));
}

// Line noise, a byte at a time between the frames, whether anything is asked or not, until
// "fault none". It is the line's: no drive has it, and Modbus TCP carries none.
TEST_P(DriveSimFaults, NoiseComesBetweenTheFramesUntilCleared)
{
    if (tcp()) {
        EXPECT_EQ(sim.command(QStringLiteral("fault noise 5")), QStringLiteral("ERR fault noise: RTU lines only"));
        return;
    }
    EXPECT_EQ(sim.command(QStringLiteral("fault noise 5 node 1")),
              QStringLiteral("ERR fault noise: on the line, not at one drive"));
    EXPECT_EQ(sim.command(QStringLiteral("fault noise 0")),
              QStringLiteral("ERR fault noise: at least 1 ms between the bytes"));
    const auto noiseOnly = [](const QByteArray &bytes) {
        return !bytes.isEmpty() && bytes.count(char(0xFF)) == bytes.size();
    };
    command("fault noise 5");
    const QByteArray idle = link.receive(3);
    EXPECT_TRUE(noiseOnly(idle)) << Hex(idle);
    // The answer comes whole, with noise around it.
    ASSERT_TRUE(link.send(request()));
    QByteArray line;
    while (!line.contains(answer())) {
        const QByteArray more = link.receiveSome();
        if (more.isEmpty())
            break;
        line += more;
    }
    ASSERT_TRUE(line.contains(answer())) << Hex(line);
    EXPECT_TRUE(noiseOnly(line.replace(answer(), QByteArray(1, char(0xFF))))) << Hex(line);
    // What was sent before "fault none" is read; then the line is quiet.
    command("fault none");
    while (!link.receiveSome(SilenceMs).isEmpty()) {
    }
    EXPECT_EQ(Hex(exchange(request(), int(answer().size()))), Hex(answer()));
    EXPECT_TRUE(link.receiveSome(SilenceMs).isEmpty());
}

// A byte of line noise just before every Nth answer of the fault's drive, from the next one;
// Modbus TCP carries none.
TEST_P(DriveSimFaults, NoiseBeforeComesJustBeforeEveryNthAnswer)
{
    if (tcp()) {
        EXPECT_EQ(sim.command(QStringLiteral("fault noise-before A5 2")),
                  QStringLiteral("ERR fault noise-before: RTU lines only"));
        return;
    }
    for (const char *bad : {"fault noise-before A5 0", "fault noise-before A5A5 2", "fault noise-before A5"})
        EXPECT_EQ(sim.command(QString::fromLatin1(bad)),
                  QStringLiteral("ERR fault noise-before: needs a hex byte and how often (1: every answer)"))
            << bad;
    command("fault noise-before A5 2 node 1");
    const QByteArray noisy = HexBytes("A5") + answer();
    for (const QByteArray &expected : {noisy, answer(), noisy, answer()})
        EXPECT_EQ(Hex(exchange(request(), int(expected.size()))), Hex(expected));
    EXPECT_EQ(Hex(exchange(request(2), int(answer(2).size()))), Hex(answer(2)));
    command("fault none");
    EXPECT_EQ(Hex(exchange(request(), int(answer().size()))), Hex(answer()));
    EXPECT_TRUE(link.receiveSome(SilenceMs).isEmpty());
}

// A paced answer leaves a byte at a time, a character (11 bits at the line's baud rate) after the
// one before it, also once let go by "release", noise in front included: its last byte comes no
// earlier than that many characters after the answer was made (judged as a least time, from the
// request's send or the release). At 1200 baud a character takes 9.2 ms.
TEST_P(DriveSimFaults, PacedAnswersLeaveAByteACharacterApart)
{
    sim.stop();
    DriveSimOptions options;
    options.transport = GetParam();
    options.baud = 1200;
    ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
    ASSERT_TRUE(connectLink());
    const auto leastMs = [](const QByteArray &bytes) { return (bytes.size() - 1) * 11 * 1000 / 1200; };
    command("fault paced");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Hex(exchange(request(), int(answer().size()))), Hex(answer()));
    EXPECT_GE(timer.elapsed(), leastMs(answer()));

    command("fault gate");
    ASSERT_TRUE(link.send(request()));
    ASSERT_TRUE(sim.waitForRequests(2));
    timer.start();
    EXPECT_EQ(sim.command(QStringLiteral("release")), QStringLiteral("OK 1"));
    EXPECT_EQ(Hex(link.receive(int(answer().size()))), Hex(answer()));
    EXPECT_GE(timer.elapsed(), leastMs(answer()));
    command("fault none");

    if (!tcp()) {
        command("fault paced");
        command("fault noise-before A5 1");
        const QByteArray noisy = HexBytes("A5") + answer();
        timer.start();
        EXPECT_EQ(Hex(exchange(request(), int(noisy.size()))), Hex(noisy));
        EXPECT_GE(timer.elapsed(), leastMs(noisy));
        command("fault none");
    }
    EXPECT_EQ(Hex(exchange(request(), int(answer().size()))), Hex(answer()));
}

TEST_P(DriveSimFaults, CloseDropsTheConnection)
{
    if (GetParam() == Transport::RtuSerial) {
        EXPECT_EQ(sim.command(QStringLiteral("close")), QStringLiteral("OK 0"));
        return;
    }
    EXPECT_EQ(Hex(exchange(request(), int(answer().size()))), Hex(answer()));
    EXPECT_EQ(sim.command(QStringLiteral("close")), QStringLiteral("OK 1"));
    EXPECT_TRUE(link.peerClosed());
    ASSERT_TRUE(connectLink());
    EXPECT_EQ(Hex(exchange(request(), int(answer().size()))), Hex(answer()));
}

TEST_P(DriveSimFaults, RequestLogHoldsTheFramesAsSent)
{
    command("fault silent node 2");
    const QByteArray write = frame(1, "10 00 05 00 01 02 00 2A");
    EXPECT_EQ(exchange(write, int(frame(1, "10 00 05 00 01").size())).size(), frame(1, "10 00 05 00 01").size());
    exchange(request(2), 0);
    // The unanswered request may still be on its way when the silence has been waited out.
    ASSERT_TRUE(sim.waitForRequests(2));
    EXPECT_EQ(sim.requestLog(), QStringList({ToHex(write), ToHex(request(2))}));
    sim.clearRequestLog();
    exchange(request(), int(answer().size()));
    EXPECT_EQ(sim.requestLog(), QStringList({ToHex(request())}));
}

INSTANTIATE_TEST_SUITE_P(Transports, DriveSimFaults,
                         ::testing::Values(Transport::Tcp, Transport::RtuOverTcp, Transport::RtuSerial),
                         [](const ::testing::TestParamInfo<Transport> &info) {
                             switch (info.param) {
                             case Transport::Tcp:
                                 return "Tcp";
                             case Transport::RtuOverTcp:
                                 return "RtuOverTcp";
                             default:
                                 return "RtuSerial";
                             }
                         });

} // namespace
