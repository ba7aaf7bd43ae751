// The request methods of the drive link: two attempts, the register-by-register fallback of
// block transfers, the "Error Detected" question and its texts, and the refusal ("busy") of
// a request started while another one waits on the link.
#include "CommFixture.h"

#include "ActInsideWait.h"

#include <QCoreApplication>

namespace {

constexpr uint16_t kBlock = 0x0100;

class DriveLinkRequests : public CommTest {
protected:
    void SetUp() override
    {
        CommTest::SetUp();
        StartDrive(Transport::Tcp, {}, PatientResponseEntry);
        GoOnline();
    }

    // Counts the frames sent and runs hook with the count before each one waits.
    void OnSend(std::function<void(int)> hook)
    {
        link.Modbus().SetSendEvent([this, hook](const TZorBuffer &) { hook(++sent); });
    }

    int sent = 0;
};

TEST_F(DriveLinkRequests, ARequestMakesAtMostTwoAttempts)
{
    GoOnlineWithResponse(ShortResponseEntry);
    Command("fault silent");
    uint16_t value = 7;
    bool ignored = false;
    EXPECT_FALSE(link.ReadHoldingRegister(1, 3329, value, ignored, {zmoAutoIgnoreError}, nullptr));
    EXPECT_TRUE(ignored);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(sim.requestLog().size(), 2);
}

TEST_F(DriveLinkRequests, WriteSingleRegisterSendsFunction16)
{
    ASSERT_TRUE(link.WriteSingleRegister(1, kBlock, 0x1234, {}, nullptr));
    const QList<LoggedRequest> requests = DistinctRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].function, 16);
    EXPECT_EQ(requests[0].first, kBlock);
    EXPECT_EQ(requests[0].count, 1);
    EXPECT_EQ(requests[0].value, 0x1234);
    EXPECT_EQ(sim.reg(1, kBlock), 0x1234);
}

TEST_F(DriveLinkRequests, ABlockTheDriveRefusesIsReadRegisterByRegisterWithoutAQuestion)
{
    for (int i = 0; i < 10; ++i)
        sim.setReg(1, kBlock + i, uint16_t(100 + i));
    Command(QStringLiteral("unmap 1 %1").arg(kBlock + 3));
    sim.clearRequestLog();
    std::vector<uint16_t> values(10, 9999);
    std::vector<bool> failed;
    bool ignored = false;
    EXPECT_TRUE(link.ReadHoldingRegisters(1, kBlock, values, ignored, {zmoAllowIgnoreError}, nullptr, &failed));
    EXPECT_TRUE(ignored);
    EXPECT_EQ(DistinctRequests().size(), 11);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(failed[size_t(i)], i == 3) << i;
        EXPECT_EQ(values[size_t(i)], i == 3 ? 9999 : 100 + i) << i;
    }
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_TRUE(errorQuestions.isEmpty());
}

TEST_F(DriveLinkRequests, AnAnswerThatDoesNotDecodeFailsOnlyItsRegisterInTheFallback)
{
    // Whole answers of a single read's length with valid checksums, but a byte count that
    // does not fit: the register has no value, the rest of the block is still asked.
    const struct {
        const char *name;
        const char *pdu;
    } answersOfOneRegister[] = {{"byte count 0", "03 00 12 34"}, {"byte count 4", "03 04 12 34"},
                                {"byte count 255", "03 FF 12 34"}};
    for (int i = 0; i < 10; ++i)
        sim.setReg(1, kBlock + i, uint16_t(100 + i));
    Command(QStringLiteral("unmap 1 %1").arg(kBlock + 7)); // the block is refused
    for (const auto &c : answersOfOneRegister) {
        SCOPED_TRACE(c.name);
        Command(QStringLiteral("fault pdu-at %1 %2").arg(kBlock + 3).arg(QLatin1String(c.pdu)));
        sim.clearRequestLog();
        std::vector<uint16_t> values(10, 9999);
        std::vector<bool> failed;
        bool ignored = false;
        bool cancel = false;
        EXPECT_TRUE(link.ReadHoldingRegisters(1, kBlock, values, ignored, {zmoAllowIgnoreError}, &cancel, &failed));
        EXPECT_TRUE(ignored);
        EXPECT_EQ(DistinctRequests().size(), 11) << "the block, then every register";
        for (int i = 0; i < 10; ++i) {
            const bool unread = i == 3 || i == 7;
            EXPECT_EQ(failed[size_t(i)], unread) << i;
            EXPECT_EQ(values[size_t(i)], unread ? 9999 : 100 + i) << i;
        }
        EXPECT_TRUE(answers.texts().isEmpty());
        EXPECT_TRUE(errorQuestions.isEmpty());
    }
}

TEST_F(DriveLinkRequests, ABlockWriteTheDriveRefusesIsWrittenRegisterByRegister)
{
    Command(QStringLiteral("unmap 1 %1").arg(kBlock + 1));
    sim.clearRequestLog();
    const uint16_t values[] = {11, 22, 33};
    std::vector<bool> failed;
    bool ignored = false;
    EXPECT_TRUE(link.WriteMultipleRegisters(1, kBlock, values, ignored, {zmoAllowIgnoreError}, nullptr, &failed));
    EXPECT_EQ(failed, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(sim.reg(1, kBlock), 11);
    EXPECT_EQ(sim.reg(1, kBlock + 2), 33);
    const QList<LoggedRequest> requests = DistinctRequests();
    ASSERT_EQ(requests.size(), 4);
    for (const LoggedRequest &r : requests)
        EXPECT_EQ(r.function, 16);
}

TEST_F(DriveLinkRequests, ADriveThatStopsAnsweringFailsTheFallback)
{
    GoOnlineWithResponse(ShortResponseEntry);
    Command("fault silent");
    std::vector<uint16_t> values(10, 0);
    bool ignored = false;
    EXPECT_FALSE(link.ReadHoldingRegisters(1, kBlock, values, ignored, {zmoAllowIgnoreError}, nullptr));
    EXPECT_FALSE(ignored);
    // Two attempts of the block, two of the first register, then it stops.
    EXPECT_EQ(sim.requestLog().size(), 4);
}

TEST_F(DriveLinkRequests, ADriveThatFailsEveryRegisterFailsTheFallback)
{
    Command("fault exception 4");
    std::vector<uint16_t> values(5, 0);
    bool ignored = false;
    EXPECT_FALSE(link.ReadHoldingRegisters(1, kBlock, values, ignored, {zmoAllowIgnoreError}, nullptr));
    EXPECT_FALSE(ignored);
    EXPECT_EQ(DistinctRequests().size(), 2); // the block, then the first register
    EXPECT_TRUE(answers.texts().isEmpty());
}

TEST_F(DriveLinkRequests, CancellingDuringTheFallbackEndsIt)
{
    Command(QStringLiteral("unmap 1 %1").arg(kBlock));
    // The block and its first register are refused; the second register's answer never
    // comes, so the cancel finds its request waiting however late it is.
    Command("fault silent-after 2");
    bool cancel = false;
    OnSend([&](int count) {
        if (count == 3)
            QTimer::singleShot(10, [&] { cancel = true; });
    });
    std::vector<uint16_t> values(10, 0);
    bool ignored = false;
    EXPECT_FALSE(link.ReadHoldingRegisters(1, kBlock, values, ignored, {zmoAllowIgnoreError}, &cancel));
    EXPECT_TRUE(ignored);
    EXPECT_EQ(sent, 3);
}

TEST_F(DriveLinkRequests, ARequestStartedWhileAnotherWaitsIsRefusedUnsent)
{
    // The answer is kept until the second request has been made inside the first one's wait.
    Command("fault gate");
    std::optional<bool> second;
    bool secondIgnored = true;
    TZorModbus_CheckResponseError secondResult = zmeNone;
    const ActInsideWait whileWaiting([&] { return link.Busy(); }, [&] {
        uint16_t values[2] = {};
        second = link.ReadHoldingRegisters(1, 3328, values, secondIgnored, {zmoAllowIgnoreError}, nullptr);
        secondResult = link.LastResult();
        EXPECT_TRUE(sim.waitForRequests(1));
        EXPECT_EQ(sim.command("release"), "OK 1");
    });
    uint16_t value = 0;
    EXPECT_TRUE(link.ReadHoldingRegister(1, 3329, value, {}, nullptr));
    EXPECT_EQ(value, 1870);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(*second);
    EXPECT_FALSE(secondIgnored);
    // "Busy", not a send failure nor a silent drive.
    EXPECT_EQ(secondResult, zmeLinkBusy);
    EXPECT_EQ(link.LastResult(), zmeNone);
    EXPECT_TRUE(errorQuestions.isEmpty());
    EXPECT_EQ(DistinctRequests().size(), 1);
}

// The master's diagnostic lines while it lives; K730_DEBUG as it was, afterwards.
class LinkDebugCapture {
public:
    LinkDebugCapture() : m_before(qgetenv("K730_DEBUG")), m_wasSet(qEnvironmentVariableIsSet("K730_DEBUG"))
    {
        s_lines = &lines;
        SetDebugSink([](const QString &line) { s_lines->append(line); });
    }
    ~LinkDebugCapture()
    {
        SetDebugSink(nullptr);
        s_lines = nullptr;
        if (m_wasSet)
            qputenv("K730_DEBUG", m_before);
        else
            qunsetenv("K730_DEBUG");
    }
    LinkDebugCapture(const LinkDebugCapture &) = delete;
    LinkDebugCapture &operator=(const LinkDebugCapture &) = delete;

    QStringList lines;

private:
    static inline QStringList *s_lines = nullptr;
    QByteArray m_before;
    bool m_wasSet;
};

// K730_DEBUG, read as the link opens, shows the link's diagnostics of the program's own requests:
// a request refused because another one is on the wire, each retry, and the request that failed.
// Without it the link writes none.
TEST_F(DriveLinkRequests, TheDebugSwitchShowsTheLinksRetriesAndFailedAndRefusedRequests)
{
    LinkDebugCapture debug;
    Command("fault silent");
    for (const bool switchSet : {true, false}) {
        SCOPED_TRACE(switchSet ? "K730_DEBUG set" : "K730_DEBUG unset");
        if (switchSet)
            qputenv("K730_DEBUG", "1");
        else
            qunsetenv("K730_DEBUG");
        GoOnlineWithResponse(ShortResponseEntry);
        debug.lines.clear();
        const ActInsideWait whileWaiting([&] { return link.Busy(); }, [&] {
            uint16_t value = 0;
            EXPECT_FALSE(link.ReadHoldingRegister(1, 3328, value, {zmoAutoIgnoreError}, nullptr));
        });
        uint16_t value = 0;
        EXPECT_FALSE(link.ReadHoldingRegister(1, 3329, value, {zmoAutoIgnoreError}, nullptr));
        EXPECT_TRUE(whileWaiting.acted());
        // The refusal comes wherever the wait first runs the event loop: in the answer's wait or
        // in the pause after it.
        EXPECT_EQ(debug.lines.removeAll("+++ Error: Another request is running on the link."), switchSet ? 1 : 0);
        const QStringList expected = switchSet ? QStringList{"*** Retry attempt 1 of 2 for error: No response received.",
                                                             "*** Retry attempt 2 of 2 for error: No response received.",
                                                             "+++ Error (Ignored): No response received."}
                                               : QStringList{};
        EXPECT_EQ(debug.lines.join('\n').toStdString(), expected.join('\n').toStdString());
    }
}

// --- Error Detected ---------------------------------------------------------------------------

TEST_F(DriveLinkRequests, ErrorDetectedShowsTheDriveWordingOfTheError)
{
    const struct {
        const char *fault;
        QString text;
    } cases[] = {
        {"fault exception 4", "K730 failure."},
        {"fault exception 6", "K730 busy."},
        {"fault exception 11", "K730 failed to respond."},
        {"fault exception 2", ZorModbusErrorText(zmeIllegalDataAddress_Fatal)},
        {"fault wrong-address", ZorModbusErrorText(zmeTcp_UnitIdentifier_Fatal)},
    };
    for (const auto &c : cases) {
        Command("fault none");
        Command(c.fault);
        errorQuestions.clear();
        errorIgnoreAllowed.clear();
        uint16_t value = 5;
        EXPECT_FALSE(link.ReadHoldingRegister(1, 3329, value, {}, nullptr)) << c.fault;
        EXPECT_EQ(errorQuestions, QStringList{c.text}) << c.fault;
        EXPECT_EQ(errorIgnoreAllowed, std::vector<bool>{false});
        EXPECT_FALSE(ErrorRetry);
        EXPECT_TRUE(activity.contains("Communication Error: " + c.text)) << c.fault;
    }
}

class RtuRequests : public CommTest {};

TEST_F(RtuRequests, AnAnswerFromAnotherAddressIsReportedInTheDrivesWords)
{
    StartDrive(Transport::RtuOverTcp, {}, PatientResponseEntry);
    GoOnline();
    Command("fault wrong-address");
    uint16_t value = 0;
    EXPECT_FALSE(link.ReadHoldingRegister(1, 3329, value, {}, nullptr));
    EXPECT_EQ(errorQuestions, QStringList{"Incorrect K730 address in response."});
}

TEST_F(DriveLinkRequests, RetryRepeatsTheRequestUntilTheUserAborts)
{
    Command("fault exception 4");
    errorAnswers = {ErrorAnswer::Retry, ErrorAnswer::Abort};
    uint16_t value = 0;
    EXPECT_FALSE(link.ReadHoldingRegister(1, 3329, value, {}, nullptr));
    EXPECT_EQ(errorQuestions.size(), 2);
    EXPECT_EQ(sim.requestLog().size(), 2);
}

TEST_F(DriveLinkRequests, IgnoringCommunicationErrorsAsksNothing)
{
    OptionIgnoreCommErrors = true;
    Command("fault exception 4");
    bool ignored = false;
    uint16_t value = 0;
    EXPECT_FALSE(link.ReadHoldingRegister(1, 3329, value, ignored, {}, nullptr));
    EXPECT_TRUE(ignored);
    bool running = true;
    EXPECT_FALSE(ReadDriveRunning(running));
    EXPECT_FALSE(running);
    EXPECT_TRUE(errorQuestions.isEmpty());
    QCoreApplication::processEvents(); // lets the pending poll end
}

} // namespace
