// Reading all parameters from the simulated drive: exactly the registers of the parameters
// enabled in the control mode, in runs of at most 13 consecutive registers; adoption of the
// drive's values; a drive that stops answering, an Abort, a register the drive refuses and
// values that fail their check.
#include "CommFixture.h"
#include "LinkAttempts.h"

#include <set>

namespace {

// Each ID names a parameter whose register the tests set; the notes give range and divisor, so the
// word 55 in the time-out register reads as 5.5 s, and a station word of 40 lies outside 1..31.
const QString kStationAddress = QStringLiteral("09-00");  // 1..31, divisor 1
const QString kDataFormat = QStringLiteral("09-05");      // list 0..1
const QString kTimeout = QStringLiteral("09-06");         // 0..25.5 s, divisor 10

// Searches the 1-based parameter table from the start, so the first matching entry wins; an ID
// that matches nothing gives -1, which the lambda signals with 0 because index 0 is never
// searched.
int RegisterOf(const QString &id)
{
    const int p = [&] {
        for (int n = 1; n <= ParameterCount; ++n) {
            if (ParameterList[n]->PARAMETER_ID == id)
                return n;
        }
        return 0;
    }();
    return p ? ParameterList[p]->PRMADDR : -1;
}

// The program column is what adoption changes, while received words first land in the transfer
// column, so this shows whether a drive value was taken over.
Currency ProgramValue(int p) { return ParameterList[p]->Value_Index[ValueColumn]; }

// Fixture for the full read against the simulated drive, always on node 1.
class ReadAll : public CommTest {
protected:
    // Patient by default: a late answer on a busy machine would be asked for again, and the
    // register counts below read each register once.
    void Online(Transport t, const QStringList &extraArgs = {}, int responseEntry = PatientResponseEntry)
    {
        StartDrive(t, extraArgs, responseEntry);
        GoOnline();
    }

    // Sets the word the drive will answer for that parameter's register; an unknown ID passes -1
    // as the register.
    void SetParameterRegister(const QString &id, uint16_t word) { sim.setReg(1, RegisterOf(id), word); }

    // Column 0 and the 2 match what the read itself is given, so this is the set of registers the
    // read should ask for; being a set, an address shared by several parameters counts once.
    static std::set<int> EnabledRegisters()
    {
        std::set<int> registers;
        for (int n = 1; n <= ParameterCount; ++n) {
            if (IsParameterVisible(ParameterList, n, 0, 2))
                registers.insert(ParameterList[n]->PRMADDR);
        }
        return registers;
    }
};

class ReadAllOnEachTransport : public ReadAll, public ::testing::WithParamInterface<Transport> {};

// Two registers get words other than the drive's own so adoption can be seen, and ProjectModified
// is cleared so the last check shows that adoption set it.
TEST_P(ReadAllOnEachTransport, ReadsExactlyTheEnabledRegistersInRunsAndAdoptsThem)
{
    Online(GetParam());
    SetParameterRegister(kStationAddress, 5);
    SetParameterRegister(kTimeout, 55);
    const QList<int64_t> before = ProgramColumn();
    ProjectModified = false;
    // Records every frame sent from here on, retries included, so the layout of the requests can
    // be checked after the read.
    const LinkAttempts attempts{link.Modbus()};

    ASSERT_TRUE(ReceiveAllParameters(ParameterList, 0));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    // The read alone leaves the program's settings as they were; only AdoptDriveSettings copies
    // the received values over.
    EXPECT_EQ(ProgramColumn(), before);
    EXPECT_FALSE(progress.shown);
    EXPECT_EQ(progress.info, "Receiving data from the K730");
    // After a successful read the window is hidden again and its bar stands at its maximum.
    EXPECT_EQ(progress.bar, progress.maximum);
    EXPECT_TRUE(activity.contains("Received parameters from K730"));

    // What the program asked for, each request once however many attempts a late answer cost.
    QList<LoggedRequest> requests;
    for (const QString &frame : attempts.requests())
        requests.append(ParseLogged(frame, GetParam()));
    // A multiset keeps duplicates, so a register asked for twice makes its size exceed the enabled
    // set's size below.
    std::multiset<int> read;
    for (int i = 0; i < requests.size(); ++i) {
        const LoggedRequest &r = requests[i];
        EXPECT_EQ(r.function, 3);
        EXPECT_GE(r.count, 1);
        EXPECT_LE(r.count, 13);
        for (int k = 0; k < r.count; ++k)
            read.insert(r.first + k);
        // A run ends at a gap or at 13 registers.
        if (i > 0 && requests[i - 1].first + requests[i - 1].count == r.first) {
            // Back-to-back requests are allowed only when the first was full: 17 consecutive
            // enabled registers must go as 13 then 4, the second starting 13 past the first.
            EXPECT_EQ(requests[i - 1].count, 13) << "request " << i;
        }
    }
    const std::set<int> enabled = EnabledRegisters();
    EXPECT_EQ(std::set<int>(read.begin(), read.end()), enabled);
    EXPECT_EQ(read.size(), enabled.size()); // every register once

    AdoptDriveSettings();
    EXPECT_EQ(ProgramValue(Parameter(kStationAddress)), Currency::fromInt(5));
    // The time-out divides by 10, so the word 55 set above is adopted as 5.5.
    EXPECT_EQ(ProgramValue(Parameter(kTimeout)), Currency::fromDouble(5.5));
    EXPECT_TRUE(ProjectModified);
}

// The same read runs over each transport; TransportName gives each instance its name.
INSTANTIATE_TEST_SUITE_P(Transports, ReadAllOnEachTransport,
                         ::testing::Values(Transport::Tcp, Transport::RtuOverTcp, Transport::RtuSerial),
                         TransportName);

TEST_F(ReadAll, ADriveThatStopsAnsweringMidwayAdoptsNothing)
{
    Online(Transport::Tcp, {}, 10);
    SetParameterRegister(kStationAddress, 5);
    // The simulated drive answers the first requests and then falls silent, so the read fails
    // after some runs have already arrived.
    Command("fault silent-after 4");
    const QList<int64_t> before = ProgramColumn();
    EXPECT_FALSE(ReceiveAllParameters(ParameterList, 0));
    EXPECT_TRUE(TransferAborted);
    EXPECT_EQ(answers.texts(), QStringList{"Unable to communicate with the K730."});
    EXPECT_FALSE(progress.shown);
    // Runs already received are not adopted: the failure sets TransferAborted, shows one message,
    // hides the window and leaves the program column as it was.
    EXPECT_EQ(ProgramColumn(), before);
}

TEST_F(ReadAll, ALinkThatGoesDownDuringTheReadIsReportedAsLost)
{
    Online(Transport::Tcp, {}, 10);
    int sent = 0;
    // Counts frames as they are sent; on the second the simulator is stopped, so the read loses
    // its connection instead of timing out, which gives a message different from a silent drive.
    link.Modbus().SetSendEvent([&](const TZorBuffer &) {
        if (++sent == 2)
            sim.stop(); // the drive's end of the connection goes away
    });
    const QList<int64_t> before = ProgramColumn();
    EXPECT_FALSE(ReceiveAllParameters(ParameterList, 0));
    EXPECT_TRUE(TransferAborted);
    EXPECT_EQ(answers.texts(), QStringList{"Communication has been lost."});
    EXPECT_EQ(ProgramColumn(), before);
}

TEST_F(ReadAll, AbortDuringTheThirdRunAdoptsNothing)
{
    Online(Transport::Tcp);
    // Each answer is kept until the test lets it go from inside its request's wait: the first
    // two runs are answered, the third is aborted while it waits (the window's Abort).
    Command("fault gate");
    int sent = 0;
    link.Modbus().SetSendEvent([&](const TZorBuffer &) { ++sent; });
    QTimer drive;
    // Fires every millisecond but acts only while a request waits: it lets the held answer go for
    // the first two sends and raises TransferAborted while the third waits, as the window's Abort
    // would.
    QObject::connect(&drive, &QTimer::timeout, [&] {
        if (!link.Busy())
            return;
        if (sent < 3)
            sim.command("release");
        else
            TransferAborted = true;
    });
    drive.start(1);
    const QList<int64_t> before = ProgramColumn();
    EXPECT_FALSE(ReceiveAllParameters(ParameterList, 0));
    drive.stop();
    link.Modbus().SetSendEvent(nullptr);
    EXPECT_TRUE(TransferAborted);
    // Exactly three sends show that the read stopped at the abort without asking for a fourth run.
    EXPECT_EQ(sent, 3);
    // An Abort ends the read without any message, unlike a lost or silent drive.
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    EXPECT_FALSE(progress.shown);
    EXPECT_EQ(ProgramColumn(), before);
}

TEST_F(ReadAll, ARegisterTheDriveRefusesKeepsTheProgramsValueAndIsNamed)
{
    Online(Transport::Tcp);
    const int timeout = Parameter(kTimeout);
    // The program's time-out is set to 7.5 first so that keeping it can be told apart from taking
    // the drive's value.
    SetParameterValue(ParameterList, timeout, ValueColumn, false, Currency::fromDouble(7.5));
    SetParameterRegister(kStationAddress, 5);
    // Only that one register is refused; the rest of its run stays readable.
    Command(QStringLiteral("unmap 1 %1").arg(RegisterOf(kTimeout)));

    // A refused register does not fail the read: it succeeds, names the parameter by ID and title,
    // and lists its index in ParametersNotAdopted so that adoption skips it.
    ASSERT_TRUE(ReceiveAllParameters(ParameterList, 0));
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts()[0].contains(kTimeout + " Communication Time-out Detection Time"))
        << answers.texts()[0].toStdString();
    EXPECT_EQ(ParametersNotAdopted, QList<int>{timeout});
    AdoptDriveSettings();
    EXPECT_EQ(ProgramValue(timeout), Currency::fromDouble(7.5));
    EXPECT_EQ(ProgramValue(Parameter(kStationAddress)), Currency::fromInt(5));
}

TEST_F(ReadAll, ARegisterWhoseAnswerDoesNotDecodeIsNamedAndTheRestOfItsRunIsRead)
{
    Online(Transport::Tcp);
    const int timeout = Parameter(kTimeout);
    const int dataFormat = Parameter(kDataFormat);
    SetParameterValue(ParameterList, timeout, ValueColumn, false, Currency::fromDouble(7.5));
    SetParameterRegister(kStationAddress, 5);
    // The run is refused as a whole, and one register of it answers with a byte count of 0.
    Command(QStringLiteral("unmap 1 %1").arg(RegisterOf(kDataFormat)));
    Command(QStringLiteral("fault pdu-at %1 03 00 00 37").arg(RegisterOf(kTimeout)));

    // Neither fault aborts the transfer; both parameters are named in one message and listed in
    // ParametersNotAdopted, data format first.
    ASSERT_TRUE(ReceiveAllParameters(ParameterList, 0));
    ASSERT_EQ(answers.texts().size(), 1);
    const QString message = answers.texts()[0];
    EXPECT_TRUE(message.startsWith("These parameters could not be read from the K730 and keep the program's setting:"));
    EXPECT_TRUE(message.contains(kTimeout + " Communication Time-out Detection Time")) << message.toStdString();
    EXPECT_TRUE(message.contains(kDataFormat + " ")) << message.toStdString();
    EXPECT_FALSE(TransferAborted);
    EXPECT_EQ(ParametersNotAdopted, (QList<int>{dataFormat, timeout}));
    AdoptDriveSettings();
    EXPECT_EQ(ProgramValue(timeout), Currency::fromDouble(7.5));
    EXPECT_EQ(ProgramValue(Parameter(kStationAddress)), Currency::fromInt(5));
}

TEST_F(ReadAll, ValuesThatFailTheirCheckAreReportedAndKeepTheProgramsValue)
{
    Online(Transport::Tcp);
    const int station = Parameter(kStationAddress);
    const int format = Parameter(kDataFormat);
    const struct {
        bool checkLimits;
        uint16_t stationWord, formatWord;
        QStringList warnings;
        Currency station, format;
    } cases[] = {
        {true, 40, 7,
         {"Parameter setting out of range for Communication Station Address\rParameter skipped.",
          "Unknown parameter setting (7) for Data Format Selection\rParameter skipped.",
          // The table gives the read-only software version the range 0..0.
          "Parameter setting out of range for Software Version\rParameter skipped."},
         Currency::fromInt(3), Currency::fromInt(1)},
        // Without the limit check an out-of-range value is taken as it is.
        {false, 40, 0, {}, Currency::fromInt(40), Currency::fromInt(0)},
    };
    // With the check, 40 is outside the station's 1..31 and 7 outside the format's list 0..1, so
    // both keep the program's 3 and 1 and each gets a warning; without it, 40 and 0 are adopted as
    // they come.
    for (const auto &c : cases) {
        // Both program values are put back to 3 and 1 before each case, so the expected values
        // show whether the drive's word was rejected or taken.
        SetParameterValue(ParameterList, station, ValueColumn, false, Currency::fromInt(3));
        SetParameterValue(ParameterList, format, ValueColumn, false, Currency::fromInt(1));
        OptionCheckLimitsOnRead = c.checkLimits;
        SetParameterRegister(kStationAddress, c.stationWord);
        SetParameterRegister(kDataFormat, c.formatWord);
        // Messages from the previous case are cleared so that each case compares only its own
        // warnings.
        answers.clear();
        // The warnings take the activation from the progress window: they are the program's
        // own messages, for which it asks nothing.
        bool allOwnMessages = true;
        // Notes whether every message came while the program's own message was showing, and
        // answers each with its default button so the read goes on.
        answers.answerWith([&](const MessageRequest &request) {
            allOwnMessages = allOwnMessages && ProgramMessageShown();
            return DefaultButtonOf(request);
        });
        ASSERT_TRUE(ReceiveAllParameters(ParameterList, 0));
        EXPECT_EQ(answers.texts(), c.warnings) << answers.texts().join("|").toStdString();
        EXPECT_TRUE(allOwnMessages);
        EXPECT_FALSE(TransferAborted);
        // The received value stays in the transfer column.
        EXPECT_EQ(ParameterList[station]->Value_Index[TransferColumn], Currency::fromInt(c.stationWord));
        AdoptDriveSettings();
        EXPECT_EQ(ProgramValue(station), c.station) << c.checkLimits;
        EXPECT_EQ(ProgramValue(format), c.format) << c.checkLimits;
    }
}

TEST_F(ReadAll, ARangeWithoutActiveParametersSaysSoWithoutARequest)
{
    Online(Transport::Tcp);
    // With ReportInactiveParameters set, a range whose selection yields nothing says so and still
    // returns true.
    ReportInactiveParameters = true;
    EXPECT_TRUE(ReceiveParameterRange(ParameterList, TZorCharSet(), TZorCharSet(), 1, ParameterCount, 0,
                                      rsmWindowAndMessages));
    EXPECT_EQ(answers.texts(), QStringList{"This page contains no active parameters."});
    // A range whose start lies after its end returns false and, in silent mode, shows no message.
    EXPECT_FALSE(ReceiveParameterRange(ParameterList, TZorCharSet(), TZorCharSet(), 5, 4, 0, rsmSilent));
    Command("ping");
    // The drive's log stays empty, so neither call sent a request.
    EXPECT_TRUE(sim.requestLog().isEmpty());
}

// ParameterRuns is checked on small hand-built lists, with no drive involved.
TEST(ParameterRuns, RunsEndAtGapsAndAtThirteenRegisters)
{
    const struct {
        QList<int> registers;
        QList<int> runLengths;
    } cases[] = {
        {{0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108, 0x109, 0x10A, 0x10B, 0x10C, 0x10D, 0x10E,
          0x10F, 0x110},
         {13, 4}},
        {{0x100, 0x101, 0x105}, {2, 1}},
        {{0x200}, {1}},
        {{0x100, 0x102, 0x103, 0x101}, {1, 2, 1}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        TPrmList list;
        QList<uint16_t> selection;
        // Each appended record's 1-based index, the list's count right after the append, goes into
        // the selection in list order.
        for (int reg : c.registers) {
            PRM_REC &rec = list.append();
            rec.PRMADDR = uint16_t(reg);
            selection.append(uint16_t(list.count()));
        }
        QList<int> lengths;
        int next = 0;
        // Runs must cover the selection back to back from position 0; in the fourth case 0x103 is
        // followed by 0x101, so selection order, not address order, gives runs of 1, 2 and 1.
        for (const TParameterRun &run : ParameterRuns(list, selection)) {
            EXPECT_EQ(run.start, next);
            next += run.count;
            lengths.append(run.count);
        }
        EXPECT_EQ(lengths, c.runLengths);
    }
}

} // namespace
