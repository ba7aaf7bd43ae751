// Reading trend files in two passes: what a written recording gives back, and every line
// and section-order error of small files with its line number.

#include "TrendFixture.h"
#include "VarDriveTexts.h"

#include <cmath>

namespace {

// Tests a two-pass trend file reader: check() reads a file once, validates its header, scaling,
// signal and data sections, counts the data lines and reports each refusal with its message and
// line number, and loadAll() then reads the file again into samples, chart times and a data end.
// Both passes run on one reader, which keeps what check() found, so every test calls check() first
// and loadAll() after it on the same file path. The fixture builds files from the shared header
// and scaling lines plus data lines, writes them to one fixed path and stamps a modification time,
// which the reader uses to place sample times on dates. The cases cover a written recording read
// back, refused files, capacity and abort, midnight crossings, legacy time fields, signal names,
// value parsing, files changed between the passes and samples handed on while they are read.
class TrendReadTest : public TrendFileTest {
protected:
    // Header, scaling and data heading of a recording, then the data lines.
    QStringList fileLines(const QStringList &dataLines) const
    {
        return TrendFileHeaderLines(header(), QDate(2025, 3, 3)) + TrendScalingLines(scaling()) + dataLines;
    }
    // Three channel values from one number, for example 2 gives 2, 0.2 and 700, so each line stays
    // distinct through its first two fields.
    static QString DataLine(double value, const QTime &time)
    {
        return TrendDataLine(Values(value, value / 10, 700), time);
    }
    // Every call writes the same file name, so a later write replaces the file the reader checked;
    // the tests use this to change a file between the two passes.
    QString write(const QStringList &lines, const QDateTime &modified = QDateTime())
    {
        const QString file = path(QStringLiteral("trend.K7O"));
        WriteBytes(file, Lines(lines));
        // An invalid time leaves the modification time as the write set it.
        if (modified.isValid()) {
            QFile f(file);
            f.open(QIODevice::ReadWrite);
            f.setFileTime(modified, QFileDevice::FileModificationTime);
        }
        return file;
    }
    // The modification time is noon on the header's date, so single-day data stays on that date;
    // the empty argument is the progress callback.
    TrendFileCheck check(const QStringList &lines, const TrendLoadQuestion &ask = {})
    {
        return m_reader.check(write(lines, QDateTime(QDate(2025, 3, 3), QTime(12, 0))), SignalList, {}, ask);
    }
    // Converts the reader's double trend time back into a date and time so results compare with
    // QDateTime values.
    static QDateTime TimeOf(double trendTime) { return DateTimeOfTrendTime(trendTime); }

    // Shared by both passes: loadAll() reads the file that the last check() on this reader
    // accepted.
    TrendFileReader m_reader;
};

} // namespace

// Round trip: samples written by the recorder come back from both passes with the same values,
// times and drive information.
TEST_F(TrendReadTest, WrittenRecordingReadsBack)
{
    const QString file = path(QStringLiteral("recording.K7O"));
    TrendRecordWriter writer;
    // An empty result from begin() and stop() means no error messages.
    ASSERT_TRUE(writer.begin({file, false, QString(), 0}, header(), scaling(), At(23, 59, 58)).isEmpty());
    bool mark = true;
    // A recording across midnight: the file was last written on the next day.
    const QDateTime times[] = {At(23, 59, 59, 900), At(23, 59, 59, 900).addMSecs(200), At(23, 59, 59, 900).addMSecs(1100)};
    // Fifth-decimal and whole values, each written and read back exactly.
    const double values[] = {45.2, 46.25, 50};
    for (int i = 0; i < 3; ++i)
        writer.writeRow(Values(values[i], 4.1, 743), false, mark, scaling(), times[i]);
    ASSERT_TRUE(writer.stop().isEmpty());
    {
        // The file is stamped with the last sample time, 23:59:59.900 plus 1100 ms, which is
        // 00:00:01 on the next day, so the reader must place the second and third samples on that
        // day.
        QFile f(file);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(times[2], QFileDevice::FileModificationTime);
    }

    int questions = 0;
    // Counts every question; a file from the recorder carries no special scaling, so the callback
    // is never reached.
    const TrendFileCheck result = m_reader.check(file, SignalList, {}, [&](const QString &) { return ++questions > 0; });
    ASSERT_TRUE(result.ok) << result.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(questions, 0);  // a written file has no special scaling
    EXPECT_EQ(result.info.driveModelCode, DriveModelCode);
    EXPECT_EQ(result.info.softwareVersion, SelectedSoftwareVersion);
    EXPECT_EQ(result.info.signalNumbers, channelSignals());
    EXPECT_EQ(result.info.rangeMinimum, scaling().minimum);
    EXPECT_EQ(result.info.rangeMaximum, scaling().maximum);
    EXPECT_TRUE(result.info.unitsRead);
    EXPECT_EQ(result.info.units, scaling().units);
    EXPECT_EQ(result.sampleCount, 3);
    // The base date is the day of the first sample, not the later modification day.
    EXPECT_EQ(result.baseDate, QDate(2025, 3, 3));

    const TrendFileSamples samples = m_reader.loadAll(SignalList);
    ASSERT_TRUE(samples.ok);
    ASSERT_EQ(samples.samples.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(samples.samples[size_t(i)].Values, Values(values[i], 4.1, 743)) << i;
        EXPECT_EQ(TimeOf(samples.samples[size_t(i)].Time), times[i]) << i;
    }
    // The data end is the time of the last sample read.
    EXPECT_EQ(TimeOf(samples.dataEnd), times[2]);
}

// Each case is a broken variant of a good two-line file; the reader must refuse it with exact
// messages and the line where it stopped.
TEST_F(TrendReadTest, RefusedFiles)
{
    const QStringList good = fileLines({DataLine(1, QTime(10, 0)), DataLine(2, QTime(10, 0, 1))});
    // Replaces one line, counted from 1 as the error lines are.
    const auto with = [&](int lineNumber, const QString &text) {
        QStringList lines = good;
        lines[lineNumber - 1] = text;
        return lines;
    };
    QStringList scaleActive = good;
    scaleActive.insert(37, QStringLiteral("[TREND RECORDER SCALE ACTIVE]"));
    scaleActive.insert(38, QString());
    scaleActive.insert(39, QStringLiteral("C1=1;C2=x;C3=0;C4=0;C5=0;C6=0;"));
    const QStringList dataBeforeSignals = good.mid(0, 21) + QStringList{QStringLiteral("[TREND RECORDER DATA]")};
    const QStringList signalsBeforeFlash = good.mid(0, 16) + good.mid(21, 4) + good.mid(16, 5);
    // Drive-type and flash-number fragments without the other sections, each needing the
    // missing-information messages given at the end of the file.
    const QStringList flashOnly = good.mid(16, 5);
    const QStringList driveOnly = good.mid(12, 4);
    const QStringList noSignals = good.mid(0, 21);
    // Nine characters where the S1 field holds eight: "100000.00" pushes every following field one
    // place on.
    QString shifted = DataLine(2, QTime(10, 0, 1));
    shifted.replace(QStringLiteral("S1=    2.00"), QStringLiteral("S1=100000.00"));

    // Each case gives its name, its lines, the messages in order and the reported line, 0 where
    // the missing part is only found at the end of the file.
    const struct {
        const char *name;
        QStringList lines;
        QStringList messages;
        int errorLine;
    } cases[] = {
        {"value beyond its field", with(40, shifted), {"Error Trend Recorder data , line : 40!"}, 40},
        {"data line out of order", with(39, DataLine(1, QTime(10, 0)).replace(12, 2, QStringLiteral("S3"))),
         {"Error Trend Recorder data , line : 39!"}, 39},
        {"value not a number", with(39, DataLine(1, QTime(10, 0)).replace(6, 4, QStringLiteral("1x00"))),
         {"Error Trend Recorder data , line : 39!"}, 39},
        {"signal channel 7", with(24, QStringLiteral("S1=OtpFrq;S7=OtpCur;")),
         {"Error Trend Recorder signal data , line : 24!"}, 24},
        {"five minimum fields", with(28, QStringLiteral("V1=0.00;V2=0.00;V3=0.00;V4=0.00;V5=0.00;")),
         {"Error Trend Recorder Minimum Scaling Value line : 28!"}, 28},
        {"maximum channel 7", with(32, QStringLiteral("Z1=1.00;Z7=1.00;Z3=1.00;Z4=1.00;Z5=1.00;Z6=1.00;")),
         {"Error Trend Recorder Maximum Scaling Value line : 32!"}, 32},
        {"five unit fields", with(36, QStringLiteral("U1=Hz;U2=A;U3=V;U4=;U5=;")),
         {"Error Trend Recorder Unit Value line : 36!"}, 36},
        {"scale flag not a number", scaleActive, {"Error Trend Recorder Active Scaling line : 40!"}, 40},
        {"flash number too long", with(19, QStringLiteral("1234567")),
         {"FLASH NO. line Error, file transfer aborted!"}, 19},
        {"flash number without digits", with(19, QStringLiteral("ABC")),
         {"FLASH NO. line Error, file transfer aborted!"}, 19},
        {"unknown model", with(15, QStringLiteral("NO SUCH MODEL")),
         {"K730 TYPE line Error, file transfer aborted!"}, 15},
        {"data before signals", dataBeforeSignals, {" Signal Information must be before osc. data!"}, 22},
        {"signals before flash number", signalsBeforeFlash,
         {"Flash number Information must be set before parameter section!, file transfer aborted!",
          " Signal Information must be before osc. data!"},
         17},
        {"no drive type", flashOnly, {"K730 TYPE Information Missing!"}, 0},
        {"no flash number", driveOnly, {"Software Version missing!"}, 0},
        {"no signals", noSignals, {"Signal information missing!"}, 0},
    };
    // The loop runs every case on the same reader, so a refusal must also undo what an earlier
    // accepted check left behind.
    for (const auto &c : cases) {
        const TrendFileCheck result = check(c.lines);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.messages, c.messages) << c.name;
        EXPECT_EQ(result.errorLine, c.errorLine) << c.name;
        // Nothing of a refused file is handed on.
        EXPECT_FALSE(m_reader.loadAll(SignalList).ok) << c.name;
    }
}

// A single line of 2 << 20 characters, over two million, is refused with the general file error,
// the same message as a file that does not exist.
TEST_F(TrendReadTest, LinesBeyondAnyTrendFile)
{
    QStringList lines = fileLines({DataLine(1, QTime(10, 0))});
    lines << QString(2 << 20, QLatin1Char('x'));
    const TrendFileCheck result = check(lines);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.messages, QStringList{TrendFileErrorMessage});
    // No file of this name is ever written.
    const TrendFileCheck missing = m_reader.check(path(QStringLiteral("none.K7O")), SignalList);
    EXPECT_EQ(missing.messages, QStringList{TrendFileErrorMessage});
}

// Checks the sample cap: check() counts every data line, while loadAll() keeps only the first
// TrendSampleCapacity of them.
TEST_F(TrendReadTest, MoreThan50000DataLines)
{
    QStringList data;
    const QTime start(8, 0);
    // Ten lines past the capacity, 10 ms apart, with values cycling through 0 to 99.
    for (int i = 0; i < TrendSampleCapacity + 10; ++i)
        data << DataLine(i % 100, start.addMSecs(i * 10));
    int lastPercent = -1, calls = 0;
    TrendFileReader reader;
    // Progress must never fall and must end at 100.
    const TrendFileCheck result = reader.check(write(fileLines(data)), SignalList, [&](int percent) {
        EXPECT_GE(percent, lastPercent);
        lastPercent = percent;
        ++calls;
        return true;
    });
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.sampleCount, TrendSampleCapacity + 10);
    EXPECT_EQ(lastPercent, 100);
    EXPECT_GT(calls, 10);
    const TrendFileSamples samples = reader.loadAll(SignalList);
    ASSERT_TRUE(samples.ok);
    ASSERT_EQ(samples.samples.size(), size_t(TrendSampleCapacity));
    // With the extra lines dropped, the data end is the last kept sample: 08:00 plus (capacity -
    // 1) times 10 ms.
    EXPECT_EQ(TimeOf(samples.dataEnd).time(), start.addMSecs((TrendSampleCapacity - 1) * 10));

    // Abort from the progress: the pass fails.
    const TrendFileCheck aborted = reader.check(write(fileLines(data)), SignalList, [](int) { return false; });
    // A check stopped by its progress is aborted, fails and carries no messages.
    EXPECT_FALSE(aborted.ok);
    EXPECT_TRUE(aborted.aborted);
    EXPECT_TRUE(aborted.messages.isEmpty());
    // A fresh successful check is needed before loadAll() can run after the aborted one.
    ASSERT_TRUE(reader.check(write(fileLines(data)), SignalList).ok);
    // The load progress returns false once it reaches 50 percent; the stopped load then keeps no
    // samples.
    const TrendFileSamples stopped = reader.loadAll(SignalList, [](int percent) { return percent < 50; });
    EXPECT_FALSE(stopped.ok);
    EXPECT_TRUE(stopped.aborted);
    EXPECT_TRUE(stopped.samples.empty());
}

// Each time a sample's time is earlier than the one before, the reader moves to the next day:
// 00:00:00.250 after 23:59:59.500 starts day 4, 23:00 stays on it, and 00:00:01 after 23:00 starts
// day 5.
TEST_F(TrendReadTest, MidnightCrossing)
{
    const QStringList lines = fileLines({DataLine(1, QTime(23, 59, 59, 500)), DataLine(2, QTime(0, 0, 0, 250)),
                                         DataLine(3, QTime(23, 0)), DataLine(4, QTime(0, 0, 1))});
    // Two midnights: the file was last written two days after its first sample.
    const QString file = write(lines, QDateTime(QDate(2025, 3, 5), QTime(0, 0, 2)));
    // The modification time on 5 March at 00:00:02 agrees with two crossings, so the base date is
    // 3 March.
    const TrendFileCheck result = m_reader.check(file, SignalList);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.baseDate, QDate(2025, 3, 3));
    const TrendFileSamples samples = m_reader.loadAll(SignalList);
    ASSERT_TRUE(samples.ok);
    const QDateTime expected[] = {QDateTime(QDate(2025, 3, 3), QTime(23, 59, 59, 500)),
                                  QDateTime(QDate(2025, 3, 4), QTime(0, 0, 0, 250)),
                                  QDateTime(QDate(2025, 3, 4), QTime(23, 0)),
                                  QDateTime(QDate(2025, 3, 5), QTime(0, 0, 1))};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(TimeOf(samples.samples[i].Time), expected[i]) << i;
}

// Older files end each data line in "hh:mm:ss;" without milliseconds; the first 75 characters of a
// current line are kept and that ending is put after them.
TEST_F(TrendReadTest, LegacyLinesWithoutMilliseconds)
{
    QStringList data;
    for (int i = 0; i < 3; ++i)
        data << DataLine(i, QTime(10, 0, i)).left(75) + QTime(10, 0, i).toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(';');
    // 75 characters plus the eight of the time and the semicolon make 84.
    ASSERT_EQ(data[0].size(), 84);
    const TrendFileCheck result = check(fileLines(data));
    ASSERT_TRUE(result.ok);
    const TrendFileSamples samples = m_reader.loadAll(SignalList);
    ASSERT_TRUE(samples.ok);
    // All three lines are read at the trend time of 10:00:00 on the base date, though their own
    // seconds differ.
    const double first = TrendTimeOf(QDateTime(QDate(2025, 3, 3), QTime(10, 0)));
    // The chart steps the rows apart; the memory keeps the first line's time for each.
    for (size_t i = 0; i < 3; ++i) {
        // Each chart time is the previous one plus 0.000001, so the rows keep their order on the
        // chart.
        EXPECT_NEAR(samples.chartTimes[i], first + double(i) * 0.000001, 1e-9) << i;
        EXPECT_NEAR(samples.samples[i].Time, first, 1e-9) << i;
        EXPECT_EQ(samples.samples[i].Values[0], Fx(double(i))) << i;
    }
    // The data end follows the chart times: the first time plus two steps.
    EXPECT_NEAR(samples.dataEnd, first + 2 * 0.000001, 1e-9);
}

// Signal lines may name a channel's signal by a number or by a name, in any letter case; 1 stands
// for an unused channel.
TEST_F(TrendReadTest, SignalsNamedInFiles)
{
    const struct {
        const char *line;
        std::array<int, 6> numbers;
    } cases[] = {
        // Legacy numbers: 2 output frequency, 3 output current, 5 DC bus voltage.
        {"S1=2;S2=3;S3=5;", {Signal(deiDemoMode1), Signal(deiOutputCurrent), Signal(deiDcBusVoltage), 1, 1, 1}},
        // A file naming fewer channels leaves the others unused, whatever was read before.
        {"S2=otpcur;", {1, Signal(deiOutputCurrent), 1, 1, 1, 1}},
        {"S1=FOO;S6=TrmS1;", {1, 1, 1, 1, 1, Signal(deiTerminalS1)}},
    };
    for (const auto &c : cases) {
        QStringList lines = fileLines({DataLine(1, QTime(10, 0))});
        lines[23] = QString::fromLatin1(c.line);
        const TrendFileCheck result = check(lines);
        ASSERT_TRUE(result.ok) << c.line;
        EXPECT_EQ(result.info.signalNumbers, c.numbers) << c.line;
    }
}

// A MIN VALUES heading with M and A fields makes the reader take the minimum and units from the
// signal list instead of the file, while the maximum section keeps its SCALING form and the value
// 1 written in it.
TEST_F(TrendReadTest, ValuesSectionsTakeTheSignalsRanges)
{
    QStringList lines = fileLines({DataLine(1, QTime(10, 0))});
    lines[25] = QStringLiteral("[TREND RECORDER MIN VALUES]");
    lines[27] = QStringLiteral("M1=-5;M2=x;M3=1;M4=1;M5=1;M6=1.00;");
    lines[31] = QStringLiteral("A1=1;A2=1;A3=1;A4=1;A5=1;A6=1.00;");
    lines[35] = QStringLiteral("U1=a;U2=b;U3=c;U4=d;U5=e;U6=f;");
    const TrendFileCheck result = check(lines);
    ASSERT_TRUE(result.ok) << result.messages.join(QLatin1Char('\n')).toStdString();
    const auto numbers = channelSignals();
    // Only the first three channels are compared with the signal list.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(result.info.rangeMinimum[size_t(k)], SignalMinimum(SignalList, numbers[size_t(k)])) << k;
        EXPECT_EQ(result.info.rangeMaximum[size_t(k)], Fx(1)) << k;  // a SCALING section stays as written
        EXPECT_EQ(result.info.units[size_t(k)], SignalUnitText(SignalList, numbers[size_t(k)], false)) << k;
    }
    // A last field as short as "V6=1;" is malformed.
    lines[27] = QStringLiteral("V1=0.00;V2=0.00;V3=0.00;V4=0.00;V5=0.00;V6=1;");
    EXPECT_EQ(check(lines).errorLine, 28);
    // Values that are no numbers read as 0 in a SCALING section.
    lines[25] = QStringLiteral("[TREND RECORDER MIN SCALING]");
    lines[27] = QStringLiteral("V1=-5.5;V2=x;V3=1;V4=1;V5=1;V6=1.00;");
    // With the minimum section back to SCALING, its numbers are read as written, "x" reads as 0,
    // and the units line's own text is kept.
    const TrendFileCheck scaled = check(lines);
    ASSERT_TRUE(scaled.ok);
    EXPECT_EQ(scaled.info.rangeMinimum[0], Fx(-5.5));
    EXPECT_EQ(scaled.info.rangeMinimum[1], Currency());
    EXPECT_EQ(scaled.info.units[0], QStringLiteral("a"));
}

// A special scaling section with a non-zero flag asks the caller one question, and the answer
// decides whether it is applied.
TEST_F(TrendReadTest, SpecialScalingQuestion)
{
    QStringList lines = fileLines({DataLine(1, QTime(10, 0))});
    lines.insert(37, QStringLiteral("[TREND RECORDER SCALE ACTIVE]"));
    // Of C2=1.5 and C4=-1, the expected flags show only channel 2 coming out active.
    lines.insert(38, QStringLiteral("C1=0;C2=1.5;C3=0;C4=-1;C5=0;C6=0;"));
    for (bool answer : {true, false}) {
        QStringList asked;
        const TrendFileCheck result = check(lines, [&](const QString &question) {
            asked << question;
            return answer;
        });
        ASSERT_TRUE(result.ok);
        // Exactly one question per check, whatever the answer.
        EXPECT_EQ(asked, QStringList{TrendSpecialScalingQuestion});
        EXPECT_EQ(result.applyScaleActive, answer);
        EXPECT_EQ(result.info.scaleActive, (std::array<bool, 6>{false, true, false, false, false, false}));
    }
    // All flags zero: the question is never asked and the check still passes.
    lines[38] = QStringLiteral("C1=0;C2=0;C3=0;C4=0;C5=0;C6=0;");
    bool asked = false;
    ASSERT_TRUE(check(lines, [&](const QString &) { return asked = true; }).ok);
    EXPECT_FALSE(asked);
}

// Information lines are kept with limits: at most 20 lines and 200 characters per line.
TEST_F(TrendReadTest, InformationLines)
{
    QStringList lines = fileLines({DataLine(1, QTime(10, 0))});
    QStringList info{QStringLiteral("[INFO]"), QString(250, QLatin1Char('i'))};
    for (int i = 2; i <= 22; ++i)
        info << QStringLiteral("  line %1").arg(i);
    lines = lines.mid(0, 25) + info + lines.mid(25);
    const TrendFileCheck result = check(lines);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.info.infoLines.size(), 20);
    EXPECT_EQ(result.info.infoLines[0].size(), 200);
    EXPECT_EQ(result.info.infoLines[1], QStringLiteral("  line 2"));
    EXPECT_EQ(result.info.infoLines[19], QStringLiteral("  line 20"));
}

// Files the first pass accepts but the second pass cannot turn into samples.
TEST_F(TrendReadTest, SamplesThatCannotLoad)
{
    // No data lines at all.
    ASSERT_TRUE(check(fileLines({})).ok);
    // With no data lines the check succeeds, but loading fails with the no-information message.
    const TrendFileSamples none = m_reader.loadAll(SignalList);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.messages, QStringList{TrendNoInformationMessage});

    // Short lines in the data section are skipped, not counted.
    const TrendFileCheck shortLines = check(fileLines({QStringLiteral("S1=1;"), DataLine(1, QTime(10, 0))}));
    // The short line "S1=1;" is skipped, so only the one full line is counted.
    ASSERT_TRUE(shortLines.ok);
    EXPECT_EQ(shortLines.sampleCount, 1);

    // A time that is no time.
    ASSERT_TRUE(check(fileLines({DataLine(1, QTime(10, 0)), DataLine(1, QTime(10, 0)).replace(75, 2, QStringLiteral("25"))})).ok);
    // The hour field set to 25 passes the first pass; only loadAll() reads the time and fails on
    // it.
    EXPECT_FALSE(m_reader.loadAll(SignalList).ok);

    // No channel with a signal.
    QStringList unused = fileLines({DataLine(1, QTime(10, 0))});
    // NotUsd named on channel 1 leaves every channel unused, so there is no signal to load.
    unused[23] = QStringLiteral("S1=NotUsd;");
    ASSERT_TRUE(check(unused).ok);
    EXPECT_FALSE(m_reader.loadAll(SignalList).ok);
}

// Looks up a drive model code and a software version in the program's lists and reports whether a
// file's drive matches the program's own.
TEST_F(TrendReadTest, DriveNamedByAFile)
{
    // At least two entries, so the last entry differs from entry 0.
    ASSERT_GE(FlashCount, 2);
    // Every entry of the list is found, the standard software (entry 0) too.
    for (int i = 0; i < FlashCount; ++i)
        EXPECT_EQ(FlashIndexOfVersion(uint16_t(FlashList[size_t(i)]->FlashNum)), i) << i;
    // 12345 matches no entry.
    EXPECT_EQ(FlashIndexOfVersion(12345), -1);

    // The program's own model and version match, with no message.
    const TrendFileDrive same = CheckTrendFileDrive(DriveModelCode, SelectedSoftwareVersion);
    EXPECT_TRUE(same.sameAsProgram);
    EXPECT_TRUE(same.message.isEmpty());
    const int otherModel = DriveModelList[DriveModelCount]->InvNum.Maximum;
    const uint16_t lastVersion = uint16_t(FlashList[size_t(FlashCount - 1)]->FlashNum);
    // A model and version other than the program's own are still accepted, with their indexes and
    // no message.
    const TrendFileDrive other = CheckTrendFileDrive(otherModel, lastVersion);
    EXPECT_FALSE(other.sameAsProgram);
    EXPECT_EQ(other.flashIndex, FlashCount - 1);
    EXPECT_EQ(other.modelIndex, DriveModelCount);
    EXPECT_TRUE(other.message.isEmpty());
    // An unknown version or model gives its own message.
    EXPECT_EQ(CheckTrendFileDrive(DriveModelCode, 12345).message, QStringLiteral("Software Version not supported by program."));
    EXPECT_EQ(CheckTrendFileDrive(9999, lastVersion).message, QStringLiteral("K730 type not supported by program."));
}

// If the file on disk changes after check(), the second pass must fail with the general file error
// and keep nothing.
TEST_F(TrendReadTest, AFileChangedBetweenThePassesLoadsNothing)
{
    const QStringList lines = fileLines({DataLine(1, QTime(10, 0)), DataLine(2, QTime(10, 0, 1))});
    struct Change {
        const char *name;
        QStringList lines;
    } changes[] = {
        {"a data line fewer", fileLines({DataLine(1, QTime(10, 0))})},
        {"a data line broken", fileLines({DataLine(1, QTime(10, 0)), DataLine(2, QTime(10, 0, 1)).replace(0, 1, u'X')})},
    };
    for (const Change &c : changes) {
        // Each change starts from a fresh successful check of the two-line file.
        ASSERT_TRUE(check(lines).ok) << c.name;
        // Overwrites the checked file at the same path.
        write(c.lines);
        const TrendFileSamples samples = m_reader.loadAll(SignalList);
        EXPECT_FALSE(samples.ok) << c.name;
        EXPECT_TRUE(samples.samples.empty()) << c.name;
        EXPECT_EQ(samples.messages, QStringList{TrendFileErrorMessage}) << c.name;
    }
    // Unchanged, the same file loads again and again into the same result.
    ASSERT_TRUE(check(lines).ok);
    // One result object is reused: each load must replace its samples rather than add to them, so
    // the count stays at 2.
    TrendFileSamples samples;
    for (int i = 0; i < 2; ++i) {
        // The overload that fills an existing result, with no progress callback.
        m_reader.loadAll(SignalList, {}, samples);
        ASSERT_TRUE(samples.ok);
        EXPECT_EQ(samples.samples.size(), 2u);
        EXPECT_TRUE(samples.messages.isEmpty());
    }
}

// The value fields as the program has always read them: the recorder's own form, and every
// other form a decimal number with "." may take in eight characters.
TEST_F(TrendReadTest, ValueFields)
{
    // raw is the value times 10000, for example 12.34 gives 123400.
    struct Case {
        const char *text;
        bool ok;
        int64_t raw;
    } cases[] = {
        {"   12.34", true, 123400},     {"  -12.34", true, -123400},    {"-9999.99", true, -99999900},
        {"99999.99", true, 999999900}, {"    0.00", true, 0},          {"   -0.00", true, 0},
        {"    0.05", true, 500},        {"   -0.05", true, -500},       {"-0000.01", true, -100},
        {"00012.30", true, 123000},     {"   +1.50", true, 15000},      {"    1.5 ", true, 15000},
        {"\t  12.34", true, 123400},    {"12345678", true, 123456780000}, {"1.234567", true, 12346},
        {"-1.23455", true, -12346},     {"1.234549", true, 12345},      {"   .50  ", true, 5000},
        {"    -.50", true, -5000},      {"    5.  ", true, 50000},      {"  1.2e+1", false, 0},
        {"   1E+03", false, 0},         {"    1e3 ", false, 0},         {"        ", false, 0},
        {"", false, 0},                 {"   12.3a", false, 0},         {"  12,34 ", false, 0},
        {"--12.34 ", false, 0},         {"  - 1.00", false, 0},         {"   1 .00", false, 0},
        {"+  12.34", false, 0},         {"   -    ", false, 0},         {"    .   ", false, 0},
        {"  12-.00", false, 0},         {" 1 12.00", false, 0},         {"  1.2.00", false, 0},
    };
    for (const Case &c : cases) {
        // Preset to raw -7 so a failed parse can be seen leaving the value untouched.
        Currency value = Currency::fromRaw(-7);
        EXPECT_EQ(ParseTrendFieldValue(QByteArrayView(c.text), value), c.ok) << c.text;
        EXPECT_EQ(value.raw, c.ok ? c.raw : -7) << c.text;
    }
    // Every field the recorder writes reads back as the program's number parse reads it.
    for (int64_t raw = -99999900; raw <= 999999900; raw += 99991) {
        // raw + 49 and raw + 50 lie just below and at half a hundredth, where two-decimal
        // formatting rounds, and -raw / 10 adds values of the other sign.
        for (const int64_t value : {raw, raw + 49, raw + 50, -raw / 10}) {
            const QString line = TrendDataLine(Values(Currency::fromRaw(value).toDouble(), 0, 0), QTime(10, 0));
            // The eight characters after "S1=" are the first value field.
            const QString field = line.mid(3, 8);
            // The program's general number parse is the reference each field must match.
            const std::optional<Currency> expected = TextToScaledValue(field, true);
            Currency read;
            ASSERT_TRUE(expected.has_value()) << field.toStdString();
            ASSERT_TRUE(ParseTrendFieldValue(field.toLatin1(), read)) << field.toStdString();
            ASSERT_EQ(read.raw, expected->raw) << field.toStdString();
        }
    }
}

// The second pass can hand its samples on as it reads them: the same samples, times and end
// as the samples it keeps; a pass that fails part way has handed on those before the failure
// and says so with the same messages.
TEST_F(TrendReadTest, SamplesHandedOnAsTheyAreRead)
{
    QStringList data;
    for (int i = 0; i < 2000; ++i)
        data << DataLine(i % 300, QTime(23, 59, 58).addMSecs(i * 3));
    struct Taken {
        std::vector<TrendSample> samples;
        std::vector<double> chartTimes;
    };
    // Runs the handing-on load into taken and handed, then the keeping load, both after a single
    // check, and returns the kept result.
    const auto loadBoth = [&](const TrendLoadProgress &progress, Taken &taken, TrendLoadResult &handed) {
        taken = Taken();
        m_reader.loadAll(SignalList, progress,
                         [&](const TrendSample &sample, double time) {
                             taken.samples.push_back(sample);
                             taken.chartTimes.push_back(time);
                         },
                         handed);
        return m_reader.loadAll(SignalList, progress);
    };
    Taken taken;
    TrendLoadResult handed;

    ASSERT_TRUE(check(fileLines(data)).ok);
    // No progress callback, so neither load can be aborted.
    const TrendFileSamples kept = loadBoth({}, taken, handed);
    ASSERT_TRUE(kept.ok);
    ASSERT_TRUE(handed.ok);
    EXPECT_EQ(handed.count, 2000);
    ASSERT_EQ(taken.samples.size(), kept.samples.size());
    for (size_t i = 0; i < kept.samples.size(); ++i) {
        ASSERT_EQ(taken.samples[i].Values, kept.samples[i].Values) << i;
        ASSERT_EQ(taken.samples[i].Time, kept.samples[i].Time) << i;
    }
    EXPECT_EQ(taken.chartTimes, kept.chartTimes);
    EXPECT_EQ(handed.dataEnd, kept.dataEnd);
    // The data end equals the last chart time handed on.
    EXPECT_EQ(handed.dataEnd, taken.chartTimes.back());

    // A time that is no time at line 1500.
    QStringList broken = data;
    broken[1499].replace(75, 2, QStringLiteral("25"));
    ASSERT_TRUE(check(fileLines(broken)).ok);
    const TrendFileSamples keptBroken = loadBoth({}, taken, handed);
    EXPECT_FALSE(keptBroken.ok);
    EXPECT_TRUE(keptBroken.samples.empty());
    EXPECT_FALSE(handed.ok);
    // The 1499 samples before the broken line were already handed on, while the keeping load keeps
    // none.
    EXPECT_EQ(handed.count, 1499);
    EXPECT_EQ(taken.samples.size(), 1499u);
    EXPECT_EQ(handed.messages, keptBroken.messages);

    // The file shorter than the first pass found it.
    ASSERT_TRUE(check(fileLines(data)).ok);
    // After the check, the file is cut to its first 1200 data lines.
    write(fileLines(data.mid(0, 1200)));
    const TrendFileSamples keptShort = loadBoth({}, taken, handed);
    EXPECT_FALSE(handed.ok);
    // All 1200 remaining samples are handed on before the shortfall is found.
    EXPECT_EQ(handed.count, 1200);
    EXPECT_EQ(handed.messages, QStringList{TrendFileErrorMessage});
    EXPECT_EQ(handed.messages, keptShort.messages);

    // Abort half way.
    ASSERT_TRUE(check(fileLines(data)).ok);
    // Both loads stop once progress reaches 50 percent.
    const TrendFileSamples keptAborted = loadBoth([](int percent) { return percent < 50; }, taken, handed);
    EXPECT_FALSE(handed.ok);
    EXPECT_TRUE(handed.aborted);
    EXPECT_TRUE(handed.messages.isEmpty());
    // Part of the samples were handed on before the abort, while the keeping load keeps none.
    EXPECT_GT(handed.count, 0);
    EXPECT_LT(handed.count, 2000);
    EXPECT_TRUE(keptAborted.aborted);
    EXPECT_TRUE(keptAborted.samples.empty());
}
