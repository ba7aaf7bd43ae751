// The PLC editor's drive sequences against the drive simulator, seen in its request log:
// program read and write with the I/O programming, run control, the lamp, the status words
// and the live values, and a program read from the drive saved as a backup and opened again.
#include "PlcSimFixture.h"

#include "FILEPLC.h"
#include "PlcDrive.h"
#include "PlcLinkRequests.h"
#include "PlcProgramBuilder.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

using namespace Plc;
namespace R = Plc::Registers;

namespace {

// Checks the editor's drive sequences through the simulator's log of distinct requests; function 3
// is a read and function 16 a write, as in Modbus.
class PlcDrive : public PlcSimTest {
protected:
    // Function and first register of each logged request.
    QList<std::pair<int, int>> Sent() const
    {
        QList<std::pair<int, int>> sent;
        for (const LoggedRequest &request : DistinctRequests())
            sent.append({request.function, request.first});
        return sent;
    }
    // The single-register writes after the image, as register := value.
    QList<std::pair<int, int>> SingleWrites() const
    {
        // A function 16 write of one register outside the block area is a single setting; the
        // image is also written with function 16, but to block-area registers, so it is left out.
        QList<std::pair<int, int>> writes;
        for (const LoggedRequest &request : DistinctRequests()) {
            if (request.function == 16 && request.count == 1 && !R::IsBlockAreaRegister(uint16_t(request.first)))
                writes.append({request.first, request.value});
        }
        return writes;
    }

    TPlcLinkRequests requests;
    // The watch holds the address of aborted, so a test that sets it to true before a transfer
    // makes that transfer stop; the progress and activity callbacks start empty, and tests set
    // them only when they check them.
    bool aborted = false;
    TransferWatch watch{&aborted, {}, {}};
};

// The program both tests use: I2 normally closed, a counter whose direction contact is I5,
// a Q2 coil in reset mode, a timer with its own OFF-operand bit.
PlcLadderCells WriteTestProgram()
{
    // Indices are rung, column and cell byte; column 7 is the output column, byte 0 holds the kind
    // and byte 1 the number.
    PlcLadderCells ladder = EmptyLadder();
    ladder[0][1][0] = Contact::InputNC;
    ladder[0][1][1] = 2;
    ladder[0][7][0] = 0x80;   // Q2, reset
    ladder[0][7][1] = 10;
    ladder[1][1][0] = Contact::InputNO;
    ladder[1][1][1] = 1;
    ladder[1][7][0] = Output::Counter;
    ladder[1][7][1] = 3;
    ladder[1][7][4] = 0x14;   // direction contact I5
    ladder[2][7][0] = Output::Timer;
    ladder[2][7][1] = 2;
    ladder[2][7][2] = 0x11;
    // After the write, the drive's TimerOffOperandMask register holds this same 0x02.
    ladder[2][7][12] = 0x02;
    return ladder;
}

TEST_F(PlcDrive, ReadSendsTheProbeAndTheImageInTheDrivesOrder)
{
    const PlcLadderCells program = PlcTest::EveryElementProgram();
    const EncodedImage encoded = EncodeDriveImage(program, 0);
    // Each transfer request's words of the encoded image are stored in the simulator, so the read
    // gets back exactly that image.
    for (const R::TransferRequest &request : R::TransferRequests()) {
        const QList<uint16_t> words = encoded.image.requestWords(request);
        for (int i = 0; i < words.size(); ++i)
            sim.setReg(1, request.first + i, words[i]);
    }
    // The log is cleared after seeding, so Sent() holds only the requests of the read.
    sim.clearRequestLog();
    QList<int> bar;
    watch.progress = [&](int position) { bar.append(position); };

    PlcLadderCells ladder = EmptyLadder();
    const ProgramRead read = ReadPlcProgram(requests, ladder, watch);
    ASSERT_TRUE(read.read);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();

    // The expected order is the probe followed by every transfer request in the drive's order, all
    // of them reads.
    QList<std::pair<int, int>> expected{{3, R::ReadProbe}};
    for (const R::TransferRequest &request : R::TransferRequests())
        expected.append({3, request.first});
    EXPECT_EQ(Sent(), expected);
    // 62 requests are the probe plus 61 transfer requests.
    EXPECT_EQ(Sent().size(), 62);
    EXPECT_EQ(bar.last(), TransferBarMaximum);

    // The result is compared with a direct decode of the same image, not with the source program,
    // so the check covers the read path only.
    PlcLadderCells again = EmptyLadder();
    DecodeDriveImage(encoded.image, again);
    EXPECT_EQ(ladder, again);
    EXPECT_EQ(read.decoded.usage, ScanBlockUsage(ladder));
}

TEST_F(PlcDrive, ATimeOutInTheLadderLeavesTheProgramAndSendsNothingAfterIt)
{
    // Block 9 of the ladder does not answer; the link asks, the user aborts.
    GoOnlineWithResponse(ShortResponseEntry);
    Command(QStringLiteral("fault silent-register 0xA05A"));
    PlcLadderCells ladder = WriteTestProgram();
    const PlcLadderCells before = ladder;
    // The failed read leaves the caller's ladder as it was, even though part of the image had
    // already arrived, and the link asks the user exactly once.
    EXPECT_FALSE(ReadPlcProgram(requests, ladder, watch).read);
    EXPECT_EQ(errorQuestions.size(), 1);
    EXPECT_EQ(ladder, before);
    const QList<std::pair<int, int>> sent = Sent();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), std::make_pair(3, 0xA05A));
    // Index 0 is the probe and is skipped; every later register is at most the silent one, so
    // nothing is read after the failure.
    for (int i = 1; i < sent.size(); ++i)   // after the probe
        EXPECT_LE(sent[i].second, 0xA05A) << std::hex << sent[i].second;
}

TEST_F(PlcDrive, AbortBeforeTheTransferSendsOnlyTheProbe)
{
    // The abort is set before the call, yet the probe is still sent and only the transfer is
    // skipped.
    aborted = true;
    PlcLadderCells ladder = EmptyLadder();
    EXPECT_FALSE(ReadPlcProgram(requests, ladder, watch).read);
    EXPECT_EQ(Sent(), (QList<std::pair<int, int>>{{3, R::ReadProbe}}));
}

TEST_F(PlcDrive, WriteStopsThePlcWritesTheImageProgramsTheUsedTerminalsAndStarts)
{
    // The drive starts in PLC mode and running, with a compare scale of 1500 that the write must
    // report back through scale.
    sim.setReg(1, R::RunMode, R::RunModePlc);
    sim.setReg(1, R::RunControl, 1);
    sim.setReg(1, R::CompareScale, 1500);
    sim.clearRequestLog();
    QStringList panel;
    watch.activity = [&](const QString &text) { panel << text; };

    uint16_t scale = 0;
    const PlcLadderCells program = WriteTestProgram();
    EXPECT_EQ(WritePlcProgram(requests, program, scale, watch), WriteOutcome::Started);
    EXPECT_EQ(scale, 1500);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    EXPECT_EQ(panel, QStringList{QStringLiteral("Please wait programming I/O...")});

    const QList<std::pair<int, int>> sent = Sent();
    ASSERT_GE(sent.size(), 3 + 61);
    // The write first reads the scale and the run mode, then stops the PLC with one write, then
    // writes every transfer request in order.
    EXPECT_EQ(sent[0], std::make_pair(3, int(R::CompareScale)));
    EXPECT_EQ(sent[1], std::make_pair(3, int(R::RunMode)));
    EXPECT_EQ(sent[2], std::make_pair(16, int(R::RunControl)));
    for (int i = 0; i < R::TransferRequestCount; ++i)
        EXPECT_EQ(sent[3 + i], std::make_pair(16, int(R::TransferRequests()[size_t(i)].first))) << i;
    // I1, I2 and I5 are used, Q2 is driven; then PLC mode and start.
    const QList<std::pair<int, int>> expectedWrites{
        {R::RunControl, 0}, {0x0300, 24}, {0x0301, 24}, {0x0304, 24}, {0x030C, 19}, {R::RunMode, 3}, {R::RunControl, 1}};
    // The order of the single-register writes is checked too: stop, program the terminals, set PLC
    // mode, then start.
    EXPECT_EQ(SingleWrites(), expectedWrites);

    EXPECT_EQ(sim.reg(1, R::RunControl), 1);
    EXPECT_EQ(sim.reg(1, R::TimerOffOperandMask), 0x02);
    EXPECT_EQ(sim.reg(1, R::LadderImage), 0x9110);   // I2 NC at rung 1, I1 at rung 2
    // A read back after the write must give the same output cell codes on rungs 1 to 3.
    PlcLadderCells back = EmptyLadder();
    sim.clearRequestLog();
    ASSERT_TRUE(ReadPlcProgram(requests, back, watch).read);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(back[size_t(r)][7].code(), program[size_t(r)][7].code()) << r;
}

TEST_F(PlcDrive, WriteWithTheMotorRunningWritesTheImageOnly)
{
    sim.setReg(1, 9504, 0x0005);   // ready and running
    uint16_t scale = 0;
    // With the motor running, the image is still written (LadderImage reads 0x9110 as in the full
    // write), but no terminal, mode or run write follows.
    EXPECT_EQ(WritePlcProgram(requests, WriteTestProgram(), scale, watch), WriteOutcome::MotorRunning);
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Stop motor first to program the I/O functions!")});
    EXPECT_TRUE(SingleWrites().isEmpty());
    EXPECT_NE(sim.reg(1, 0x0301), 24);
    EXPECT_EQ(sim.reg(1, R::LadderImage), 0x9110);
}

TEST_F(PlcDrive, AWriteTheDriveRefusesStopsTheSequenceWithAMessage)
{
    struct Case {
        const char *command;
        WriteOutcome outcome;
        bool imageWritten;
    } cases[] = {
        {"unmap 1 0xA203", WriteOutcome::TransferFailed, false},   // one register of timer 1
        {"unmap 1 2", WriteOutcome::ModeUnread, false},   // the refusals add up
        {"unmap 1 0x0102", WriteOutcome::ScaleUnread, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        // Each case resets drive 1 and unmaps one register, then expects a single message, no
        // single-register write, and register 0x0301 (written with 24 for I2 in the full write)
        // left unprogrammed.
        Command(QStringLiteral("reset 1"));
        Command(QString::fromLatin1(c.command));
        sim.clearRequestLog();
        answers.clear();
        uint16_t scale = 0;
        EXPECT_EQ(WritePlcProgram(requests, WriteTestProgram(), scale, watch), c.outcome);
        EXPECT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(SingleWrites().isEmpty());
        EXPECT_NE(sim.reg(1, 0x0301), 24);
    }
}

TEST_F(PlcDrive, StartAndStopByRunMode)
{
    struct Case {
        const char *name;
        bool start;
        uint16_t runMode;
        bool motorRunning;
        MessageButton answer;
        QList<std::pair<int, int>> writes;
        QStringList texts;
    };
    const QString enable = QStringLiteral(
        "The drive is currently not programmed for PLC mode, would you like to enable and start the PLC?");
    const Case cases[] = {
        {"start in PLC mode", true, 3, false, MessageButton::Yes, {{R::RunControl, 1}}, {}},
        {"start, answered No", true, 0, false, MessageButton::No, {}, {enable}},
        {"start, answered Yes", true, 0, false, MessageButton::Yes, {{R::RunMode, 3}, {R::RunControl, 1}}, {enable}},
        {"stop in PLC mode", false, 3, false, MessageButton::Yes, {{R::RunControl, 0}}, {}},
        {"stop by way of PLC mode", false, 0, false, MessageButton::Yes,
         {{R::RunMode, 3}, {R::RunControl, 0}, {R::RunMode, 0}}, {}},
        {"stop under a running motor", false, 1, true, MessageButton::Yes, {}, {QStringLiteral("Stop the K730 first.")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Command(QStringLiteral("reset 1"));
        sim.setReg(1, R::RunMode, c.runMode);
        if (c.motorRunning)
            sim.setReg(1, 9504, 0x0005);
        sim.clearRequestLog();
        answers.clear();
        // Every question in a case gets that case's answer, and answers.texts() records the
        // questions that were asked.
        answers.answerWith([&c](const MessageRequest &) { return c.answer; });
        // As a worked example, the row "stop by way of PLC mode" starts at run mode 0: stopping
        // writes mode 3, then RunControl 0, then mode 0 again, and asks nothing.
        c.start ? StartPlc(requests) : StopPlc(requests);
        EXPECT_EQ(SingleWrites(), c.writes);
        EXPECT_EQ(answers.texts(), c.texts);
    }
}

TEST_F(PlcDrive, FailedStartAndStopAreTold)
{
    // With this register unmapped, both start and stop return false and each shows its own
    // message; unmapping register 2 as well also makes a start fail with one message.
    Command(QStringLiteral("unmap 1 0xA600"));
    sim.setReg(1, R::RunMode, 3);
    EXPECT_FALSE(StartPlc(requests));
    EXPECT_FALSE(StopPlc(requests));
    EXPECT_EQ(answers.texts(),
              (QStringList{QStringLiteral("The PLC could not be started."), QStringLiteral("The PLC could not be stopped.")}));
    answers.clear();
    Command(QStringLiteral("unmap 1 2"));
    EXPECT_FALSE(StartPlc(requests));
    EXPECT_EQ(answers.texts().size(), 1);
}

TEST_F(PlcDrive, ClearAsksUnlessThePlcRuns)
{
    const QString stopFirst = QStringLiteral("Stop PLC first!");
    const QString question = QStringLiteral("Clear all PLC Logic inside the drive, are you sure?");
    // The image is seeded with a nonzero word, so a refused clear leaves it and a done clear sets
    // it to zero.
    sim.setReg(1, R::LadderImage, 0x1100);

    // The lamp shows RUN: nothing is sent.
    EXPECT_FALSE(ClearPlc(requests, true));
    EXPECT_EQ(answers.texts(), QStringList{stopFirst});
    EXPECT_TRUE(Sent().isEmpty());

    // The lamp shows another drive of the line; this one runs.
    answers.clear();
    sim.setReg(1, R::RunControl, 1);
    // When the lamp does not vouch for this drive, the clear reads RunControl itself and refuses
    // because the drive runs.
    EXPECT_FALSE(ClearPlc(requests, false));
    EXPECT_EQ(answers.texts(), QStringList{stopFirst});
    EXPECT_EQ(Sent(), (QList<std::pair<int, int>>{{3, R::RunControl}}));

    answers.clear();
    sim.setReg(1, R::RunControl, 0);
    answers.answer(MessageButton::No);
    EXPECT_FALSE(ClearPlc(requests, false));
    EXPECT_EQ(answers.texts(), QStringList{question});
    EXPECT_EQ(sim.reg(1, R::LadderImage), 0x1100);

    answers.clear();
    sim.clearRequestLog();
    answers.answer(MessageButton::Yes);
    // Only a Yes answer writes Clear := 1, after which the image register reads 0.
    EXPECT_TRUE(ClearPlc(requests, false));
    EXPECT_EQ(SingleWrites(), (QList<std::pair<int, int>>{{R::Clear, 1}}));
    EXPECT_EQ(sim.reg(1, R::LadderImage), 0);
}

TEST_F(PlcDrive, LampAndStatusWords)
{
    EXPECT_EQ(PlcLamp(ReadPlcState(requests)).text, QStringLiteral("STOP"));
    sim.setReg(1, R::RunControl, 1);
    EXPECT_EQ(PlcLamp(ReadPlcState(requests)).colour, ColourLime);

    // Inputs I1..I7, M8 and M9..M15, C5..C8, F1..F4, Q2, AS1, MD4.
    const uint16_t words[] = {0x7F00, 0x0000, 0xF000, 0x807F, 0x0F00, 0x0000, 0x0200, 0x0100, 0x0800, 0};
    for (int i = 0; i < 10; ++i)
        sim.setReg(1, R::StatusWords + i, words[i]);
    sim.clearRequestLog();
    const auto read = ReadStatusWords(requests);
    ASSERT_TRUE(read);
    EXPECT_EQ(Sent(), (QList<std::pair<int, int>>{{3, R::StatusWords}}));
    LiveStates live, coil;
    // I8 is set before the decode, and the word for the inputs sets seven bits, so the decode
    // updates states in place and does not clear them.
    live.set(LiveKind::I, 8, true);
    DecodeStatusWords(*read, live, coil);
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(live.value(LiveKind::I, n)) << n;   // I8 kept
    EXPECT_TRUE(live.value(LiveKind::Q, 2) && coil.value(LiveKind::Q, 2));
    EXPECT_FALSE(live.value(LiveKind::Q, 1));
    EXPECT_TRUE(live.value(LiveKind::M, 8) && live.value(LiveKind::M, 9) && live.value(LiveKind::M, 15));
    EXPECT_FALSE(live.value(LiveKind::M, 1));
    EXPECT_TRUE(live.value(LiveKind::C, 5) && !live.value(LiveKind::C, 4) && !live.value(LiveKind::T, 5));
    EXPECT_TRUE(live.value(LiveKind::F, 4) && !live.value(LiveKind::F, 5));
    // AS and MD reach the output column one pass later.
    EXPECT_TRUE(live.value(LiveKind::AS, 1) && live.value(LiveKind::MD, 4));
    EXPECT_FALSE(coil.value(LiveKind::AS, 1) || coil.value(LiveKind::MD, 4));
    // Decoding the same words a second time brings the coil states of AS1 and MD4 into line.
    DecodeStatusWords(*read, live, coil);
    EXPECT_TRUE(coil.value(LiveKind::AS, 1) && coil.value(LiveKind::MD, 4));

    GoOnlineWithResponse(ShortResponseEntry);
    Command(QStringLiteral("fault silent-register 0xA600"));
    // When the run-control read fails, the lamp is the unknown state's lamp, "OFF", and no message
    // is shown.
    EXPECT_EQ(PlcLamp(ReadPlcState(requests)), PlcLamp(PlcStateUnknown));
    EXPECT_EQ(PlcLamp(PlcStateUnknown).text, QStringLiteral("OFF"));
    EXPECT_TRUE(answers.texts().isEmpty());
}

TEST_F(PlcDrive, LiveValuesOfTheBlockUnderTheCursor)
{
    PlcCell timer = EmptyLadder()[0][7];
    timer[0] = Output::Timer;
    timer[1] = 3;
    sim.setReg(1, 0x0F04, 123);
    sim.setReg(1, 0x0F05, 77);
    sim.setReg(1, 0xA200 + 10, 0x1700);   // mode 7, value 1 in tenths, value 2 without base
    auto box = ReadLiveValueBox(requests, 7, timer, VarPlc);
    ASSERT_TRUE(box);
    EXPECT_EQ(*box, (LiveValueBox{"Timer Value 1:", "12.3 sec", "Timer Value 2:", "0.0 sec"}));
    // Reading the box also stores the raw timer value 123 in VarPlc.
    EXPECT_EQ(VarPlc.PlcTimerValue1[3], 123);
    sim.setReg(1, 0xA200 + 10, 0x2600);
    box = ReadLiveValueBox(requests, 7, timer, VarPlc);
    ASSERT_TRUE(box);
    EXPECT_EQ(*box, (LiveValueBox{"Timer Value:", "123 sec", {}, {}}));

    PlcCell counter = timer;
    counter[0] = Output::Counter;
    counter[1] = 2;
    sim.setReg(1, 0x0F11, 4321);
    box = ReadLiveValueBox(requests, 7, counter, VarPlc);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption1, QStringLiteral("Counter Value:"));
    // Only the digits are compared, so the way the value is formatted does not matter.
    EXPECT_EQ(QString(box->value1).remove(QRegularExpression("[^0-9]")), QStringLiteral("4321"));

    // A compare block watching signal V4: the drive's mode word names the signal's register.
    CompareSettings compare;
    compare.number = 1;
    compare.compared = ValueSetting::operand(ValueSource::Signal, 4);
    PlcCell compareCell = EmptyLadder()[0][7];
    compareCell[0] = Output::Compare;
    ASSERT_TRUE(StoreCompare(compare, compareCell));
    sim.setReg(1, 0xA248, 0x0034);
    sim.setReg(1, 0x252D, 500);
    box = ReadLiveValueBox(requests, 7, compareCell, VarPlc);
    ASSERT_TRUE(box);
    EXPECT_EQ(*box, (LiveValueBox{"Internal Value:", "5.00", "Actual Value:", "5.00 V / 12.00 mA"}));

    // The dialog's fields: timer page and compare page.
    const DialogLiveValues timerPage = ReadDialogLiveValues(requests, int(OutputKind::Timer), 3, timer, VarPlc);
    EXPECT_EQ(timerPage.timerOn, QStringLiteral("123 sec"));
    const DialogLiveValues comparePage = ReadDialogLiveValues(requests, int(OutputKind::Compare), 1, compareCell, VarPlc);
    EXPECT_EQ(comparePage.compare, QStringLiteral("5.00"));

    // An output coil's state comes from the last status read, without a request; while that
    // read fails there is none to show (the old texts stay).
    PlcCell coil = EmptyLadder()[0][7];
    coil[0] = 0x00;
    coil[1] = 10;   // Q2
    VarPlc.PlcLiveState.set(LiveKind::Q, 2, true);
    // The coil's state comes from VarPlc alone, so the flag for a read status decides whether the
    // box and the dialog field show it or have nothing.
    for (const bool read : {true, false}) {
        VarPlc.PlcLiveStateRead = read;
        const auto coilBox = ReadLiveValueBox(requests, 7, coil, VarPlc);
        EXPECT_EQ(coilBox, read ? std::optional(LiveValueBox{"Coil Status:", "Closed", {}, {}}) : std::nullopt);
        const DialogLiveValues coilPage = ReadDialogLiveValues(requests, int(OutputKind::OutputCoil), 2, coil, VarPlc);
        EXPECT_EQ(coilPage.coilOn, read ? std::optional(true) : std::nullopt);
        EXPECT_EQ(coilPage.current, read);
    }

    // Columns 1..6 empty the box; a failed read keeps the old texts.
    EXPECT_EQ(ReadLiveValueBox(requests, 3, timer, VarPlc), LiveValueBox{});
    // After a failed read the box is nullopt and the dialog fields are empty with current false,
    // so the caller keeps its old texts.
    GoOnlineWithResponse(ShortResponseEntry);
    Command(QStringLiteral("fault silent-register 0x0F04"));
    EXPECT_FALSE(ReadLiveValueBox(requests, 7, timer, VarPlc));
    const DialogLiveValues failed = ReadDialogLiveValues(requests, int(OutputKind::Timer), 3, timer, VarPlc);
    EXPECT_FALSE(failed.timerOn);
    EXPECT_FALSE(failed.current);
}

TEST_F(PlcDrive, AProgramReadFromTheDriveIsBackedUpAndOpensAgain)
{
    // Cells the editor cannot keep as they are: a contact 16, 0x80 on the input side, an
    // output 0xE3, a T9 and an M16.
    const std::pair<int, uint16_t> seeded[] = {
        {R::LadderImage + 0, 0x1F80}, {R::LadderImage + 2, 0x2100}, {R::LadderImage + 6, 0xE328},
        {R::LadderImage + 7, 0x1F00}, {R::LadderImage + 16, 0x1100}};
    for (const auto &[reg, value] : seeded)
        sim.setReg(1, reg, value);
    PlcLadderCells ladder = EmptyLadder();
    // The read succeeds with notes about the cells it had to change, and reports them in a single
    // message.
    const ProgramRead read = ReadPlcProgram(requests, ladder, watch);
    ASSERT_TRUE(read.read);
    EXPECT_FALSE(read.decoded.notes.isEmpty());
    ASSERT_EQ(answers.texts().size(), 1);   // reported in one message, not dropped silently

    const QString name = BackupFileName(storeDir.filePath(QStringLiteral("BACKUP")));
    // BackupFileName adds the K730CPB extension to the name it is given.
    EXPECT_TRUE(name.endsWith(QStringLiteral("BACKUP.K730CPB")));
    QString error;
    ASSERT_TRUE(WritePlcFile(name, ladder, nullptr, &error)) << error.toStdString();
    const PlcFileRead opened = ReadPlcFile(name, EmptyLadder());
    ASSERT_TRUE(opened.ok()) << opened.errorText.toStdString();
    // The file holds the ladder as decoded, changed cells included, and opening it gives that same
    // ladder back.
    EXPECT_EQ(opened.ladder, ladder);
}

} // namespace
