// Writing parameters into the simulated drive: write-all, a range and one item, the
// confirmation, the running-motor rule, the size-dependent write kinds, refused registers,
// the checks of the drive's version and model before an editor write, and the reset command.
#include "ActInsideWait.h"
#include "CommFixture.h"
#include "TestSupport.h"
#include "VarDriveTexts.h"

#include <functional>
#include <set>

namespace {

// Fixture for the writes; SetUp and TearDown both put back the global options a test may change.
class TransmitTest : public CommTest {
protected:
    void SetUp() override
    {
        CommTest::SetUp();
        OptionConfirmDriveChange = false;
        OptionStandardSoftware = false;
        TransmitKvaIndependentOnly = false;
        // Set so that empty selections are reported; write-all is expected to leave it set.
        ReportInactiveParameters = true;
    }
    void TearDown() override
    {
        OptionConfirmDriveChange = false;
        OptionStandardSoftware = false;
        TransmitKvaIndependentOnly = false;
        CommTest::TearDown();
    }

    // Patient by default: a late answer on a busy machine would be asked for again, and the
    // tests count the requests.
    void Online(const QStringList &extraArgs = {}, Transport link = Transport::Tcp,
                int responseEntry = PatientResponseEntry)
    {
        StartDrive(link, extraArgs, responseEntry);
        GoOnline();
    }

    // Parameter index looked up by its title.
    static int ByTitle(const QString &title) { return ParameterTitled(title); }

    // Editable and visible in the program column: the parameters write-all is expected to send.
    static bool Selectable(int n)
    {
        return IsParameterEditable(ParameterList, n, ValueColumn, 2)
               && IsParameterVisible(ParameterList, n, ValueColumn, 2);
    }

    // The registers written with function 16 so far; fails on any other function but the
    // running-state read.
    std::set<int> WrittenRegisters()
    {
        std::set<int> written;
        // Retries are folded away, so each logged request counts once.
        for (const LoggedRequest &request : DistinctRequests()) {
            // The only read allowed is the single running-state read of register 9504.
            if (request.function == 3) {
                EXPECT_EQ(request.first, 9504);
                EXPECT_EQ(request.count, 1);
                continue;
            }
            EXPECT_EQ(request.function, 16);
            // No write may span more than MaxRunRegisters registers.
            EXPECT_LE(request.count, MaxRunRegisters);
            for (int k = 0; k < request.count; ++k)
                written.insert(request.first + k);
        }
        return written;
    }

    // Gives a few edit-box parameters of each kind program values that differ from the
    // drive's defaults.
    QList<int> ChangeProgramValues()
    {
        // Takes up to 12 selectable edit-box parameters and sets each to its maximum where that is
        // positive and differs from the current value, so the writes carry values the drive does
        // not hold already.
        QList<int> changed;
        for (int n = 1; n <= ParameterCount && changed.size() < 12; ++n) {
            if (!Selectable(n) || !IsEditBoxParameter(ParameterList, n))
                continue;
            const Currency maximum = ParameterMaximum(ParameterList, n, ValueColumn);
            if (maximum == ParameterList[n]->Value_Index[ValueColumn] || maximum.raw <= 0)
                continue;
            SetParameterValue(ParameterList, n, ValueColumn, false, maximum);
            changed.append(n);
        }
        return changed;
    }

    // The drive's status word: 0x0005 reads as running, 0x0004 as stopped.
    void SetRunning(bool running) { sim.setReg(1, 9504, running ? 0x0005 : 0x0004); }

    static const TZorCharSet &Letters()
    {
        // Built once and kept; the range tests pass letters and digits as the two character sets.
        static const TZorCharSet letters = CharSetRange(u'A', u'Z') | CharSetRange(u'a', u'z');
        return letters;
    }
    static const TZorCharSet &Digits()
    {
        static const TZorCharSet digits = CharSetRange(u'0', u'9');
        return digits;
    }
};

TEST_F(TransmitTest, WriteAllLeavesTheDriveHoldingTheProgramSettings)
{
    Online();
    const QList<int> changed = ChangeProgramValues();
    ASSERT_FALSE(changed.isEmpty());

    ASSERT_TRUE(TransmitAllParameters(ParameterList, ValueColumn, wkAll));

    // Every selectable parameter's register is written and holds the word the program derives from
    // its value; equal sizes mean nothing else was written.
    const std::set<int> written = WrittenRegisters();
    int selected = 0;
    for (int n = 1; n <= ParameterCount; ++n) {
        if (!Selectable(n))
            continue;
        ++selected;
        const int address = ParameterList[n]->PRMADDR;
        EXPECT_TRUE(written.count(address)) << ParameterList[n]->PARAMETER_ID.toStdString();
        EXPECT_EQ(sim.reg(1, address), ParameterRegisterWord(ParameterList, n, ValueColumn))
            << ParameterList[n]->PARAMETER_ID.toStdString();
    }
    EXPECT_EQ(int(written.size()), selected);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    EXPECT_TRUE(activity.contains("Transmitted parameters to K730"));
    EXPECT_TRUE(ParametersNotWritten.isEmpty());
    EXPECT_TRUE(ReportInactiveParameters);
}

TEST_F(TransmitTest, TheConfirmationIsAskedOnceAndCancelWritesNothing)
{
    Online();
    // Enabled only here; TearDown turns it off again.
    OptionConfirmDriveChange = true;
    const struct {
        MessageButton answer;
        bool result;
    } cases[] = {{MessageButton::Cancel, false}, {MessageButton::Yes, true}};
    // Cancel makes the call return false with no write, Yes returns true after writing; either way
    // the question is asked once, with Yes and Cancel.
    for (const auto &c : cases) {
        sim.clearRequestLog();
        answers.clear();
        answers.answer(c.answer);
        EXPECT_EQ(TransmitAllParameters(ParameterList, ValueColumn, wkAll), c.result);
        EXPECT_EQ(answers.texts(), QStringList{"Change K730 parameter values?"});
        ASSERT_FALSE(answers.requests().isEmpty());
        EXPECT_EQ(answers.requests().first().buttons, MessageButton::Yes | MessageButton::Cancel);
        EXPECT_EQ(WrittenRegisters().empty(), !c.result);
    }
}

TEST_F(TransmitTest, ARangeWritesItsParametersInRunsOfThirteen)
{
    Online();
    // 17 consecutive editable parameters, the last after the run of 13.
    int first = 0;
    int count = 0;
    // Grows a chain of selectable parameters whose addresses each follow the previous one,
    // restarting at any break, so 17 is reached only with 17 adjacent parameters on 17 adjacent
    // registers.
    for (int n = 1; n <= ParameterCount && count < 17; ++n) {
        const bool joins = count > 0 && Selectable(n) && ParameterList[n]->PRMADDR == ParameterList[n - 1]->PRMADDR + 1;
        if (joins) {
            ++count;
        } else if (Selectable(n)) {
            first = n;
            count = 1;
        } else {
            count = 0;
        }
    }
    ASSERT_EQ(count, 17);
    // Writing that range must give two function 16 writes: 13 registers from the first address,
    // then 4 from the fourteenth.
    ASSERT_TRUE(TransmitParameterRange(ParameterList, Letters(), Digits(), first, first + 16, ValueColumn, false,
                                       false, false));
    QList<LoggedRequest> writes;
    for (const LoggedRequest &request : DistinctRequests()) {
        if (request.function == 16)
            writes.append(request);
    }
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes[0].first, ParameterList[first]->PRMADDR);
    EXPECT_EQ(writes[0].count, 13);
    EXPECT_EQ(writes[1].first, ParameterList[first + 13]->PRMADDR);
    EXPECT_EQ(writes[1].count, 4);
}

TEST_F(TransmitTest, ASingleParameterIsOneFunction16Frame)
{
    const int accel = ByTitle("Acceleration Time 1");
    const struct {
        Transport link;
        const char *frame; // without the transaction identifier of Modbus TCP
    } cases[] = {
        {Transport::Tcp, "00 00 00 09 01 10 00 0E 00 01 02 00 7D"},
        {Transport::RtuOverTcp, "01 10 00 0E 00 01 02 00 7D 67 5F"},
    };
    // Each transport gets a freshly started drive; the link is closed and the simulator stopped at
    // the end so that the next case starts anew.
    for (const auto &c : cases) {
        Online({}, c.link);
        SetParameterValue(ParameterList, accel, ValueColumn, false, Currency::fromDouble(12.5));
        ASSERT_TRUE(TransmitSingleParameter(ParameterList, accel, ValueColumn));
        const QStringList log = sim.requestLog();
        // Two frames: the running-state read, then the write.
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(ParseLogged(log[0], c.link).function, 3);
        // A Modbus TCP log line starts with the two-byte transaction identifier, six characters as
        // text, which changes with each request, so it is cut off.
        const QString frame = c.link == Transport::Tcp ? log[1].mid(6) : log[1];
        EXPECT_EQ(frame, c.frame);
        // 12.5 s is sent as 125, a divisor of 10.
        EXPECT_EQ(sim.reg(1, ParameterList[accel]->PRMADDR), 125);
        EXPECT_TRUE(activity.contains(QStringLiteral("Transmitted single parameter no: %1; Acceleration Time 1")
                                          .arg(FormatParameterNumber(ParameterList, accel))));
        link.CloseLink();
        sim.stop();
    }
}

TEST_F(TransmitTest, AnItemOfTwoRegistersGoesInOneRequest)
{
    Online();
    const int accel = ByTitle("Acceleration Time 1");
    // The next parameter must sit on the following register.
    ASSERT_EQ(ParameterList[accel + 1]->PRMADDR, ParameterList[accel]->PRMADDR + 1);
    // Marked as continuation it forms one item with its predecessor, so both registers go in one
    // request of 2; the flag is cleared at the end because the table is shared by all tests.
    ParameterList[accel + 1]->IsContinuation = true;
    ASSERT_TRUE(TransmitSingleParameter(ParameterList, accel, ValueColumn));
    const QList<LoggedRequest> requests = DistinctRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].function, 16);
    EXPECT_EQ(requests[1].first, ParameterList[accel]->PRMADDR);
    EXPECT_EQ(requests[1].count, 2);
    ParameterList[accel + 1]->IsContinuation = false;
}

TEST_F(TransmitTest, ASingleWriteAsksForItsOwnConfirmation)
{
    Online();
    OptionConfirmDriveChange = true;
    // The single write asks its own question in the singular; Cancel stops it before any request,
    // even the running-state read.
    answers.answer(MessageButton::Cancel);
    EXPECT_FALSE(TransmitSingleParameter(ParameterList, ByTitle("Acceleration Time 1"), ValueColumn));
    EXPECT_EQ(answers.texts(), QStringList{"Change K730 parameter value?"});
    EXPECT_TRUE(sim.requestLog().isEmpty());
}

TEST_F(TransmitTest, WhileTheMotorRunsOnlyRunningParametersAreWritten)
{
    Online();
    // While running, the question appears; Yes writes exactly those selectable parameters flagged
    // RUNNING.
    SetRunning(true);
    answers.answer(MessageButton::Yes);
    ASSERT_TRUE(TransmitAllParameters(ParameterList, ValueColumn, wkAll));
    EXPECT_EQ(answers.texts(), QStringList{"Motor is running, proceed transmitting only enabled parameters?"});
    const std::set<int> written = WrittenRegisters();
    ASSERT_FALSE(written.empty());
    for (int n = 1; n <= ParameterCount; ++n) {
        if (Selectable(n)) {
            EXPECT_EQ(written.count(ParameterList[n]->PRMADDR) == 1, ParameterList[n]->RUNNING)
                << ParameterList[n]->PARAMETER_ID.toStdString();
        }
    }

    sim.clearRequestLog();
    answers.clear();
    // No refuses the whole write: false, and nothing written.
    answers.answer(MessageButton::No);
    EXPECT_FALSE(TransmitAllParameters(ParameterList, ValueColumn, wkAll));
    EXPECT_TRUE(WrittenRegisters().empty());
}

TEST_F(TransmitTest, ASingleWriteWhileRunningIsRefusedForAParameterNotChangeableThen)
{
    Online();
    SetRunning(true);
    const struct {
        const char *title;
        bool result;
        const char *message;
    } cases[] = {
        {"Carrier Frequency", false, "This parameter cannot be changed during running."},
        {"Acceleration Time 1", true, nullptr},
    };
    // Carrier Frequency cannot change while running and is refused with a message and
    // SingleTransmitRefused; Acceleration Time 1 can and is written.
    for (const auto &c : cases) {
        sim.clearRequestLog();
        answers.clear();
        const int n = ByTitle(c.title);
        EXPECT_EQ(TransmitSingleParameter(ParameterList, n, ValueColumn), c.result) << c.title;
        EXPECT_EQ(SingleTransmitRefused, !c.result);
        EXPECT_EQ(answers.texts(), c.message ? QStringList{c.message} : QStringList{});
        EXPECT_EQ(WrittenRegisters().empty(), !c.result);
    }
}

TEST_F(TransmitTest, WriteKindsLeaveSizeDependentParametersUntouched)
{
    Online();
    const struct {
        uint8_t kind;
        bool kvaTotalWritten;
    } cases[] = {{wkSkipKvaTotal, false}, {wkSkipKvaVoltage, true}, {wkAll, true}};
    // wkSkipKvaTotal leaves every KVA_TOTAL parameter unwritten while the other two kinds write
    // them; kvaTotal above 0 shows each case had such parameters to check.
    for (const auto &c : cases) {
        sim.clearRequestLog();
        ASSERT_TRUE(TransmitAllParameters(ParameterList, ValueColumn, c.kind));
        const std::set<int> written = WrittenRegisters();
        int kvaTotal = 0;
        for (int n = 1; n <= ParameterCount; ++n) {
            if (!Selectable(n) || !ParameterList[n]->KVA_TOTAL)
                continue;
            ++kvaTotal;
            EXPECT_EQ(written.count(ParameterList[n]->PRMADDR) == 1, c.kvaTotalWritten) << int(c.kind);
        }
        EXPECT_GT(kvaTotal, 0);
    }
}

TEST_F(TransmitTest, RegistersTheDriveRefusesAreNamedAndNothingClaimsSuccess)
{
    Online();
    const int accel = ByTitle("Acceleration Time 1");
    const int decel = ByTitle("Deceleration Time 1");
    ChangeProgramValues();
    // Only that parameter's register is refused by the drive.
    Command(QStringLiteral("unmap 1 %1").arg(ParameterList[accel]->PRMADDR));

    // One refused register fails the whole write: no success entry is logged, and
    // ParametersNotWritten and the message name only that parameter.
    EXPECT_FALSE(TransmitAllParameters(ParameterList, ValueColumn, wkAll));
    EXPECT_EQ(ParametersNotWritten, QList<int>{accel});
    EXPECT_EQ(answers.texts(), QStringList{"These parameters could not be written to the K730:" + QString(QChar(13))
                                           + ParameterList[accel]->PARAMETER_ID + " Acceleration Time 1"});
    EXPECT_FALSE(activity.contains("Transmitted parameters to K730"));
    // The neighbours of the refused register were written one by one.
    EXPECT_EQ(sim.reg(1, ParameterList[decel]->PRMADDR), ParameterRegisterWord(ParameterList, decel, ValueColumn));

    answers.clear();
    activity.clear();
    // Writing the refused parameter alone fails as well, with one message and no transmitted
    // entry.
    EXPECT_FALSE(TransmitSingleParameter(ParameterList, accel, ValueColumn));
    EXPECT_EQ(ParametersNotWritten, QList<int>{accel});
    EXPECT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(activity.filter("Transmitted").isEmpty());
}

TEST_F(TransmitTest, ADriveThatStopsAnsweringFailsTheWrite)
{
    Online({}, Transport::Tcp, 10);
    Command("fault silent-after 2"); // the two running-state reads
    // The drive falls silent after those reads, so the write fails with the communication message
    // and no success is logged.
    EXPECT_FALSE(TransmitAllParameters(ParameterList, ValueColumn, wkAll));
    EXPECT_EQ(answers.texts(), QStringList{"Unable to communicate with the K730."});
    EXPECT_FALSE(activity.contains("Transmitted parameters to K730"));
}

TEST_F(TransmitTest, ADriveRefusingEveryRequestWritesNothing)
{
    Online();
    OptionIgnoreCommErrors = true; // the running-state read would ask in "Error Detected"
    // Every request to node 1 gets exception 2; with errors ignored both calls just return false,
    // having written nothing.
    Command("fault exception 2 node 1");
    EXPECT_FALSE(TransmitAllParameters(ParameterList, ValueColumn, wkAll));
    EXPECT_FALSE(TransmitSingleParameter(ParameterList, ByTitle("Acceleration Time 1"), ValueColumn));
    EXPECT_TRUE(WrittenRegisters().empty());
    EXPECT_FALSE(activity.contains("Transmitted parameters to K730"));
}

TEST_F(TransmitTest, NothingToWriteIsReported)
{
    Online();
    const int accel = ByTitle("Acceleration Time 1");
    // Monitor-only makes it inactive: a range of just this parameter returns true but reports an
    // empty page, and the single write returns false with SingleTransmitRefused, neither sending a
    // write.
    ParameterList[accel]->MONITOR_ONLY = true;
    EXPECT_TRUE(TransmitParameterRange(ParameterList, Letters(), Digits(), accel, accel, ValueColumn, false, false,
                                       false));
    EXPECT_FALSE(TransmitSingleParameter(ParameterList, accel, ValueColumn));
    EXPECT_TRUE(SingleTransmitRefused);
    EXPECT_EQ(answers.texts(),
              (QStringList{"This page contains no active parameters.", "This parameter is currently not active."}));
    EXPECT_TRUE(WrittenRegisters().empty());
}

// --- Checks before an editor write --------------------------------------------------------

struct CheckCase {
    const char *name;
    const char *node;            // ADDRESS:MODEL:VERSION of the drive
    // The version the program holds, set as SelectedSoftwareVersion.
    uint16_t selectedVersion;
    bool standardSoftware;
    // Buttons used in order for the questions the check asks.
    std::vector<MessageButton> answers;
    bool result;
    QStringList texts;
    // Expected value of TransmitKvaIndependentOnly after the check.
    bool kvaIndependentOnly;
};

// Texts the check may show; QChar(13) separates their lines.
const QString VersionRefused = "Software Version does not match Software Version selected in Program. Use K730 "
                               "setup to change Software Version.";
const QString ModelQuestion = "The K730 model connected does not match the model selected in program."
                              + QString(QChar(13)) + "Transmit non-KVA dependent parameters only?";
const QString ModelWarning = "Please take into account that certain parameters (e.g. motor related parameters are "
                             "K730 dependent."
                             + QString(QChar(13))
                             + "Once the K730 has been programmed, download and save the parameters to a file."
                             + QString(QChar(13)) + QString(QChar(13)) + "Continue?";

class CheckBeforeTransmit : public TransmitTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckBeforeTransmit, AsksAboutTheDriveItFinds)
{
    const CheckCase &c = GetParam();
    // --node sets the simulated drive's address, model and version.
    Online({"--node", c.node});
    SelectedSoftwareVersion = c.selectedVersion;
    OptionStandardSoftware = c.standardSoftware;
    for (MessageButton answer : c.answers)
        answers.answer(answer);
    EXPECT_EQ(CheckDriveBeforeTransmit(), c.result);
    EXPECT_EQ(answers.texts(), c.texts);
    EXPECT_EQ(TransmitKvaIndependentOnly, c.kvaIndependentOnly);
}

// A version mismatch either way is refused, an unknown drive version has its own text, and
// standard software skips the version check; another model asks first, and only Yes to both
// questions goes on with TransmitKvaIndependentOnly set.
INSTANTIATE_TEST_SUITE_P(
    Drives, CheckBeforeTransmit,
    ::testing::Values(
        CheckCase{"Same", "1:1205:1870", 1870, false, {}, true, {}, false},
        CheckCase{"OlderVersion", "1:1205:1860", 1870, false, {}, false, {VersionRefused}, false},
        CheckCase{"NewerVersionBeyond130", "1:1205:1870", 1860, false, {}, false, {VersionRefused}, false},
        CheckCase{"VersionNotInTheList", "1:1205:1880", 1870, false, {}, false,
                  {"Software Version not supported by program."}, false},
        CheckCase{"StandardSoftwareSkipsTheVersion", "1:1205:1860", 1870, true, {}, true, {}, false},
        CheckCase{"OtherModelAbort", "1:401:1870", 1870, false, {MessageButton::Abort}, false, {ModelQuestion}, false},
        CheckCase{"OtherModelYesAbort", "1:401:1870", 1870, false, {MessageButton::Yes, MessageButton::Abort}, false,
                  {ModelQuestion, ModelWarning}, false},
        CheckCase{"OtherModelYesYes", "1:401:1870", 1870, false, {MessageButton::Yes, MessageButton::Yes}, true,
                  {ModelQuestion, ModelWarning}, true}),
    [](const ::testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

TEST_F(TransmitTest, AfterChoosingModelIndependentParametersASizeDependentOneIsNotWritten)
{
    // Agreeing to model-independent parameters only leaves TransmitKvaIndependentOnly set for the
    // writes that follow.
    Online({"--node", "1:401:1870"});
    SelectedSoftwareVersion = 1870;
    answers.answer(MessageButton::Yes);
    answers.answer(MessageButton::Yes);
    ASSERT_TRUE(CheckDriveBeforeTransmit());
    sim.clearRequestLog();
    answers.clear();

    const int carrier = ByTitle("Carrier Frequency");
    // Carrier Frequency must be KVA_TOTAL, so it is refused with a message and no write.
    ASSERT_TRUE(ParameterList[carrier]->KVA_TOTAL);
    EXPECT_FALSE(TransmitSingleParameter(ParameterList, carrier, ValueColumn));
    EXPECT_TRUE(SingleTransmitRefused);
    EXPECT_EQ(answers.texts(), QStringList{"This parameter depends on the K730 model and is not transmitted."});
    EXPECT_TRUE(WrittenRegisters().empty());

    // A parameter that does not depend on the model is still written, as one register.
    EXPECT_TRUE(TransmitSingleParameter(ParameterList, ByTitle("Acceleration Time 1"), ValueColumn));
    EXPECT_EQ(WrittenRegisters().size(), 1u);
}

TEST_F(TransmitTest, TheCheckOpensAClosedLinkWithTheStoredSettings)
{
    // Started but not online; StoreTcpLink saves the settings the check uses to open the link
    // itself.
    StartDrive(Transport::Tcp);
    StoreTcpLink(0, 30);
    SelectedSoftwareVersion = 1870;
    ASSERT_FALSE(DriveOnline);
    EXPECT_TRUE(CheckDriveBeforeTransmit());
    EXPECT_TRUE(DriveOnline);
}

// --- Reset command --------------------------------------------------------------------------

TEST_F(TransmitTest, TheResetCommandRestoresTheDefaultsAndAFailedOneIsReported)
{
    Online();
    const int accel = ByTitle("Acceleration Time 1");
    const int address = ParameterList[accel]->PRMADDR;
    const quint16 original = sim.reg(1, address);
    // The register is moved off its default so the reset can be seen to restore it.
    sim.setReg(1, address, uint16_t(original + 1));
    EXPECT_TRUE(WriteResetCommand(1150));
    EXPECT_EQ(sim.reg(1, address), original);
    EXPECT_TRUE(answers.texts().isEmpty());

    // With 3336, the register the reset is written to, refused, the next reset fails and says so.
    Command("unmap 1 3336");
    EXPECT_FALSE(WriteResetCommand(1160));
    EXPECT_EQ(answers.texts(), QStringList{"The factory reset could not be written to the K730."});
}

} // namespace

// A write started while another request waits for its answer (a poll below it on the same
// stack) finds its first read refused unsent: it ends with the reason, never silently.
TEST_F(TransmitTest, AWriteStartedInsideAnotherRequestsWaitSaysTheLinkIsBusy)
{
    Online({}, Transport::Tcp, 100);
    // A matching version lets the check before an editor write get as far as its first read.
    SelectedSoftwareVersion = 1870;
    const int accel = ByTitle("Acceleration Time 1");
    // Each case is one kind of write, called from inside the outer read's wait.
    const struct {
        const char *name;
        std::function<bool()> write;
    } cases[] = {
        {"check before an editor write", [] { return CheckDriveBeforeTransmit(); }},
        {"one parameter", [accel] { return TransmitSingleParameter(ParameterList, accel, ValueColumn); }},
        {"a range",
         [accel] {
             return TransmitParameterRange(ParameterList, Letters(), Digits(), accel, accel, ValueColumn, false, false,
                                           true);
         }},
        {"all", [] { return TransmitAllParameters(ParameterList, ValueColumn, wkAll); }},
    };
    // The read's answer is kept until the write has been tried inside the read's wait.
    ASSERT_EQ(sim.command("fault gate"), "OK");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        sim.clearRequestLog();
        // Starts true so that only a false return from the write passes the check below.
        bool written = true;
        // Runs the action once the link is busy, that is while the read below waits for its held
        // answer.
        const ActInsideWait inside([this] { return link.Busy(); }, [&] {
            written = c.write();
            // After the write has been tried, the test checks the outer read reached the drive and
            // lets its one held answer go, so the read can finish.
            EXPECT_TRUE(sim.waitForRequests(1));
            EXPECT_EQ(sim.command("release"), "OK 1");
        });
        uint16_t version = 0;
        EXPECT_TRUE(link.ReadHoldingRegister(1, 3329, version, {zmoAutoIgnoreError}, nullptr));
        ASSERT_TRUE(inside.acted());
        // The nested write fails with the busy text, and only the outer read was logged, so
        // nothing of the write was sent.
        EXPECT_FALSE(written);
        EXPECT_EQ(answers.texts(), QStringList{LinkBusyText()});
        EXPECT_EQ(DistinctRequests().size(), 1) << "only the request that waited";
    }
}
