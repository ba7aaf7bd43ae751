// Writing trend files: the exact layout, recording row by row, the row limit, long-term
// files, saving a recording, CSV export, and what happens when the disk refuses a write.

#include "FileSizeLimit.h"
#include "ScreenFiles.h"
#include "TrendData.h"
#include "TrendFixture.h"

#include <QDataStream>
#include <QDirIterator>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Tests how trend files are written, from the exact text of the header, scaling block and data
// lines to the TrendRecordWriter that puts them on disk. A writer runs begin, then writeRow for
// each row, then stop; begin returns an empty list on success and the refusal messages otherwise.
// files() lists every file the run produced, so the long-term tests read that list to check how
// rows were split by capacity, interval or trigger. Other tests cover long-term naming, the
// recording folder's permissions, links planted at the writer's names, saving a recording even
// when the save is killed, CSV export, and a disk that refuses writes while recording. Most tests
// take their paths, header and scaling from the fixture.
TEST_F(TrendFileTest, HeaderAndDataLines)
{
    const QStringList lines = TrendFileHeaderLines(header(), QDate(2025, 3, 3));
    // The header ends in an empty line at index 24, so it is 25 lines long; later tests count file
    // lines from this 25.
    ASSERT_EQ(lines.size(), 25);
    const QStringList expectedStart = {QStringLiteral("[FILE INFO]"), QString(),
                                       QStringLiteral("FILE TYPE  : KAPO K730 FILE 1.8.0.1")};
    EXPECT_EQ(lines.mid(0, 3), expectedStart);
    EXPECT_EQ(lines[5], QStringLiteral("Signal 1 : Output Frequency"));
    EXPECT_EQ(lines[10], QStringLiteral("Signal 6 : NOT USED"));
    EXPECT_EQ(lines[12], QStringLiteral("[DRIVE TYPE]"));
    EXPECT_EQ(lines[14], DriveModelNameText(DriveModelCode));
    EXPECT_EQ(lines[16], QStringLiteral("[FLASH NO.]"));
    EXPECT_EQ(lines[18], QString::number(SelectedSoftwareVersion));
    EXPECT_TRUE(lines[19].isEmpty() && lines[20].isEmpty());
    EXPECT_EQ(lines[21], QStringLiteral("[TREND RECORDER SIGNALS K730]"));
    EXPECT_EQ(lines[23], QStringLiteral("S1=OtpFrq;S2=OtpCur;S3=DcBusVlt;S4=NotUsd;S5=NotUsd;S6=NotUsd;"));
    EXPECT_TRUE(lines[24].isEmpty());

    // The unset Currency() entries print as 0.00 and the empty units as "U4=" and so on, as the
    // expected lines show.
    TrendScaling s;
    s.minimum = {Fx(-100), Fx(0), Fx(0.5), Currency(), Currency(), Currency()};
    s.maximum = {Fx(100), Fx(60), Fx(800), Currency(), Currency(), Currency()};
    s.units = {QStringLiteral("Hz"), QStringLiteral("A"), QStringLiteral("V DC"), QString(), QString(), QString()};
    // Thirteen lines, ending at the data section's heading; the recording tests add this 13 to the
    // header's 25.
    const QStringList scalingLines = {
        QStringLiteral("[TREND RECORDER MIN SCALING]"), QString(),
        QStringLiteral("V1=-100.00;V2=0.00;V3=0.50;V4=0.00;V5=0.00;V6=0.00;"), QString(),
        QStringLiteral("[TREND RECORDER MAX SCALING]"), QString(),
        QStringLiteral("Z1=100.00;Z2=60.00;Z3=800.00;Z4=0.00;Z5=0.00;Z6=0.00;"), QString(),
        QStringLiteral("[TREND RECORDER UNITS]"), QString(), QStringLiteral("U1=Hz;U2=A;U3=V DC;U4=;U5=;U6=;"),
        QString(), QStringLiteral("[TREND RECORDER DATA]")};
    EXPECT_EQ(TrendScalingLines(s), scalingLines);

    // In-range values are right-aligned in eight characters with two decimals, so 12.345 becomes "
    // 12.35" and -100 becomes " -100.00".
    const struct {
        std::array<double, 6> values;
        const char *line;
    } rows[] = {
        {{45.2, -100, 0, 12.345, 99999.99, -9999.99},
         "S1=   45.20;S2= -100.00;S3=    0.00;S4=   12.35;S5=99999.99;S6=-9999.99;TM=14:05:09:007;"},
        // Beyond the field: written at its end, so that the line stays readable.
        {{100000, -10000, 1e9, -1e9, 0.004, -0.004},
         "S1=99999.99;S2=-9999.99;S3=99999.99;S4=-9999.99;S5=    0.00;S6=    0.00;TM=14:05:09:007;"},
    };
    for (const auto &r : rows) {
        std::array<Currency, 6> values;
        for (int k = 0; k < 6; ++k)
            values[size_t(k)] = Fx(r.values[size_t(k)]);
        // The time prints as hours, minutes, seconds and three-digit milliseconds: 14:05:09 and 7
        // ms give "14:05:09:007".
        const QString line = TrendDataLine(values, QTime(14, 5, 9, 7));
        EXPECT_EQ(line.toStdString(), std::string(r.line));
        // Since every value is padded or clamped to the same width, every data line is exactly
        // TrendDataLineLength long.
        EXPECT_EQ(line.size(), TrendDataLineLength);
    }
}

TEST_F(TrendFileTest, RecordingRowByRow)
{
    const QString file = path(TrendRecordingFileName);
    TrendRecordWriter writer;
    // A fixed recording file and no long-term recording; the last field is the long-term interval.
    const TrendRecordOptions options{file, false, QString(), 0};
    ASSERT_TRUE(writer.begin(options, header(), scaling(), At(14, 5, 0)).isEmpty());
    EXPECT_TRUE(writer.isRecording());
    EXPECT_TRUE(writer.isOpen());
    EXPECT_TRUE(writer.recordFileExists());
    // A recording becomes available only once a row is written, as the next checks show.
    EXPECT_FALSE(writer.recordingAvailable());
    // The header is on disk before the first row.
    EXPECT_EQ(FileLines(file).size(), 25);

    // The trigger mark is passed by reference and may be changed by writeRow; these rows are not
    // triggered.
    bool mark = true;
    const auto result = writer.writeRow(Values(45.2, 4.1, 743), false, mark, scaling(), At(14, 5, 1, 250));
    EXPECT_TRUE(result.written);
    EXPECT_FALSE(result.stopRecorder);
    EXPECT_TRUE(result.messages.isEmpty());
    EXPECT_TRUE(writer.recordingAvailable());
    writer.writeRow(Values(46), false, mark, scaling(), At(14, 5, 2));
    EXPECT_EQ(writer.rows(), 2);

    const QStringList lines = FileLines(file);
    // After begin the file held 25 lines; the 13 scaling lines are written with the first row,
    // then one line per row.
    ASSERT_EQ(lines.size(), 25 + 13 + 2);
    EXPECT_EQ(lines[25], QStringLiteral("[TREND RECORDER MIN SCALING]"));
    EXPECT_EQ(lines[37], QStringLiteral("[TREND RECORDER DATA]"));
    EXPECT_EQ(lines[38],
              QStringLiteral("S1=   45.20;S2=    4.10;S3=  743.00;S4=    0.00;S5=    0.00;S6=    0.00;TM=14:05:01:250;"));
    // A time with no milliseconds prints ":000", and every line ends in CRLF.
    EXPECT_TRUE(ReadBytes(file).endsWith(";TM=14:05:02:000;\r\n"));
    EXPECT_TRUE(writer.stop().isEmpty());
    EXPECT_FALSE(writer.isRecording());
    EXPECT_FALSE(writer.isOpen());
    // stop closes the file, and files() still names it afterwards.
    EXPECT_EQ(writer.files(), QStringList{file});
}

TEST_F(TrendFileTest, RowLimitWithoutLongTerm)
{
    const QString file = path(TrendRecordingFileName);
    TrendRecordWriter writer;
    ASSERT_TRUE(writer.begin(TrendRecordOptions{file, false, QString(), 0}, header(), scaling(), At(8, 0, 0)).isEmpty());
    bool mark = true;
    for (int n = 1; n <= TrendSampleCapacity; ++n)
        ASSERT_TRUE(writer.writeRow(Values(n % 60), false, mark, scaling(), At(8, 0, 0)).written) << n;
    // With no long-term recording, the row past capacity is refused: it is not written, the
    // recorder is told to stop, and the row count stays at capacity.
    const auto full = writer.writeRow(Values(1), false, mark, scaling(), At(8, 0, 1));
    EXPECT_FALSE(full.written);
    EXPECT_TRUE(full.stopRecorder);
    EXPECT_EQ(full.messages, QStringList{TrendFullMessage});
    EXPECT_EQ(writer.rows(), TrendSampleCapacity);
    writer.stop();
    EXPECT_EQ(DataLines(file), TrendSampleCapacity);
}

TEST_F(TrendFileTest, LongTermFilesWhenFull)
{
    TrendRecordWriter writer;
    // Long-term recording needs no fixed file name; its files are named from the base name.
    const TrendRecordOptions options{QString(), true, path(QStringLiteral("Pump1.K7O")), 0};
    ASSERT_TRUE(writer.begin(options, header(), scaling(), At(8, 0, 0)).isEmpty());
    bool mark = true;
    for (int n = 1; n <= TrendSampleCapacity; ++n)
        ASSERT_TRUE(writer.writeRow(Values(1), false, mark, scaling(), At(8, 0, 0)).written) << n;
    // The next row starts a new file (same second: a name of its own) and is its first row.
    const auto next = writer.writeRow(Values(2), false, mark, scaling(), At(8, 0, 0));
    EXPECT_TRUE(next.written);
    EXPECT_TRUE(next.newFile);
    EXPECT_FALSE(next.stopRecorder);
    // The row count starts again at 1 in the new file.
    EXPECT_EQ(writer.rows(), 1);
    writer.writeRow(Values(3), false, mark, scaling(), At(8, 0, 1));
    writer.stop();

    const QStringList files = writer.files();
    ASSERT_EQ(files.size(), 2);
    // The first file's name is the base name with the start time inserted before the extension; a
    // second file started in the same second gets a "_2" suffix.
    EXPECT_EQ(files[0], path(QStringLiteral("Pump1.2025_03_03__08_00_00.K7O")));
    EXPECT_EQ(files[1], path(QStringLiteral("Pump1.2025_03_03__08_00_00_2.K7O")));
    EXPECT_EQ(DataLines(files[0]), TrendSampleCapacity);
    const QStringList second = FileLines(files[1]);
    EXPECT_EQ(second.size(), 25 + 13 + 2);
    EXPECT_EQ(second[25], QStringLiteral("[TREND RECORDER MIN SCALING]"));
    // The new file has a header and scaling block of its own, and its first data row holds the
    // value 2.
    EXPECT_TRUE(second[38].startsWith(QStringLiteral("S1=    2.00;")));
}

TEST_F(TrendFileTest, LongTermFilesByInterval)
{
    TrendRecordWriter writer;
    const TrendRecordOptions options{QString(), true, path(QStringLiteral("Pump1.K7O")), 1};  // 5 minutes
    ASSERT_TRUE(writer.begin(options, header(), scaling(), At(8, 0, 0)).isEmpty());
    bool mark = true;
    EXPECT_FALSE(writer.writeRow(Values(1), false, mark, scaling(), At(8, 2, 0)).newFile);
    // The row at five minutes still goes into the first file, then the next file starts.
    EXPECT_TRUE(writer.writeRow(Values(2), false, mark, scaling(), At(8, 5, 0)).newFile);
    EXPECT_FALSE(writer.writeRow(Values(3), false, mark, scaling(), At(8, 6, 0)).newFile);
    writer.stop();
    ASSERT_EQ(writer.files().size(), 2);
    EXPECT_EQ(writer.files()[1], path(QStringLiteral("Pump1.2025_03_03__08_05_00.K7O")));
    // The rows at 8:02 and 8:05 are in the first file and the row at 8:06 is in the second, which
    // is named for 8:05.
    EXPECT_EQ(DataLines(writer.files()[0]), 2);
    EXPECT_EQ(DataLines(writer.files()[1]), 1);
}

TEST_F(TrendFileTest, LongTermFilesByTrigger)
{
    TrendRecordWriter writer;
    const TrendRecordOptions options{QString(), true, path(QStringLiteral("Pump1.K7O")), LongTermTriggerPosition};
    ASSERT_TRUE(writer.begin(options, header(), scaling(), At(8, 0, 0)).isEmpty());
    bool mark = true;  // "Trender On" sets it: the first event keeps the first file
    // Reading the table: a triggered row starts a file only when the mark was false before it
    // (rows 3 and 6), and each triggered row leaves the mark set. That gives two new files on top
    // of the first.
    const struct {
        bool triggered;
        bool markBefore;  // as the loop leaves it (cleared by cycles it does not sample)
        bool newFile;
    } rows[] = {{true, true, false}, {true, true, false}, {true, false, true}, {true, true, false},
                {false, true, false}, {true, false, true}};
    int second = 1;
    for (const auto &r : rows) {
        // Stands in for the acquisition loop, which clears the mark on cycles it does not sample.
        mark = r.markBefore;
        const auto result = writer.writeRow(Values(second), r.triggered, mark, scaling(), At(8, 0, second));
        EXPECT_EQ(result.newFile, r.newFile) << second;
        if (r.triggered) {
            EXPECT_TRUE(mark) << second;
        }
        ++second;
    }
    writer.stop();
    EXPECT_EQ(writer.files().size(), 3);

    // Outside "Signal is triggered" the trigger starts no file.
    TrendRecordWriter plain;
    ASSERT_TRUE(plain.begin(TrendRecordOptions{path(QStringLiteral("plain.TMP")), false, QString(), 0}, header(), scaling(), At(9, 0, 0)).isEmpty());
    mark = false;
    // Without long-term recording the trigger starts no file and leaves the mark false.
    EXPECT_FALSE(plain.writeRow(Values(1), true, mark, scaling(), At(9, 0, 1)).newFile);
    EXPECT_FALSE(mark);
}

TEST_F(TrendFileTest, RecordingRefusedAtStart)
{
    const QString file = path(TrendRecordingFileName);
    TrendScaling wide = scaling();
    wide.maximum[0] = Fx(200000);
    TrendScaling semicolon = scaling();
    semicolon.units[1] = QStringLiteral("A;B");
    const struct {
        const char *name;
        TrendRecordOptions options;
        TrendScaling scaling;
        QString message;
    } cases[] = {
        {"no base name", {file, true, QStringLiteral("  "), 0}, scaling(), LongTermBaseMissingMessage},
        {"range beyond the field", {file, false, QString(), 0}, wide,
         QStringLiteral("Signal 1 cannot be recorded: its range does not fit a trend file.")},
        {"unit with a semicolon", {file, false, QString(), 0}, semicolon, QStringLiteral("The unit of signal 2 must not contain \";\".")},
        {"folder missing", {path(QStringLiteral("missing/K730OSC.TMP")), false, QString(), 0}, scaling(),
         TrendFileErrorMessage + u'\r' + path(QStringLiteral("missing/K730OSC.TMP")) + QStringLiteral(": ")
             + QString::fromLocal8Bit(std::strerror(ENOENT))},
    };
    for (const auto &c : cases) {
        TrendRecordWriter writer;
        // Each refusal gives exactly one message. For the missing folder, that message is the file
        // error, then "\r", the path, ": " and the system's text for ENOENT.
        EXPECT_EQ(writer.begin(c.options, header(), c.scaling, At(8, 0, 0)), QStringList{c.message}) << c.name;
        EXPECT_FALSE(writer.isRecording()) << c.name;
        // No refusal leaves the recording file behind.
        EXPECT_FALSE(QFileInfo::exists(file)) << c.name;
        bool mark = false;
        // After a refused begin, any row asks the recorder to stop.
        EXPECT_TRUE(writer.writeRow(Values(1), false, mark, scaling(), At(8, 0, 1)).stopRecorder) << c.name;
    }
    EXPECT_TRUE(IsTrendUnitWritable(QStringLiteral("m/s")));
    EXPECT_FALSE(IsTrendUnitWritable(QStringLiteral("a\nb")));
    // What a unit entry refuses, so that a recording never meets it.
    EXPECT_EQ(RefusedTrendUnitCharacters(u"\u00B0C"), QString());
    // Each refused character is reported once, in the order it first appears: "kΩ;\n;Ω" gives
    // "Ω;\n", while the degree sign is accepted.
    EXPECT_EQ(RefusedTrendUnitCharacters(u"k\u03A9;\n;\u03A9"), QStringLiteral("\u03A9;\n"));
}

// The disk ends under a recording, both ways, in a child that starts as the program does: the
// recorder stops with its message and why, and the rows written so far stay readable.
TEST_F(TrendFileTest, FailingDiskStopsTheRecorder)
{
    const struct {
        const char *name;
        bool fullDisk;
        int error;
    } media[] = {{"file-size limit", false, EFBIG}, {"full disk", true, ENOSPC}};
    // Each medium gets a folder of its own, removed and made again for every case.
    const QString folder = path(QStringLiteral("recording"));
    const QString file = folder + u'/' + TrendRecordingFileName;
    // Room for the header and some 70 rows.
    constexpr qint64 Room = 8192;
    for (const auto &medium : media) {
        SCOPED_TRACE(medium.name);
        // When a full disk cannot be set up here, that medium is skipped with the reason printed,
        // and is not counted as a failure.
        if (medium.fullDisk && !FullDiskUnavailableReason().isEmpty()) {
            std::printf("full disk not tried: %s\n", qPrintable(FullDiskUnavailableReason()));
            continue;
        }
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        // Runs in the child: records, reads the file back, and streams its findings to output in
        // the order the parent reads them back below.
        const auto record = [&](QByteArray &output) {
            TrendRecordWriter writer;
            const QStringList refused =
                writer.begin(TrendRecordOptions{file, false, QString(), 0}, header(), scaling(), At(8, 0, 0));
            bool mark = true;
            TrendRecordWriter::RowResult result;
            int written = 0;
            // Writes until the writer stops the recorder, begin refuses, or 1000 rows are reached;
            // only rows reported as written are counted.
            for (int n = 0; n < 1000 && refused.isEmpty() && !result.stopRecorder; ++n) {
                result = writer.writeRow(Values(n), false, mark, scaling(), At(8, 0, 1));
                written += result.written ? 1 : 0;
            }
            // Read back as the recorder's playback reads it.
            TrendFileReader reader;
            const TrendFileCheck check = reader.check(file, SignalList);
            const TrendFileSamples samples = reader.loadAll(SignalList);
            QDataStream out(&output, QIODevice::WriteOnly);
            out << refused << result.stopRecorder << result.written << result.messages << writer.isRecording()
                << written << DataLines(file) << check.ok << check.messages << int(samples.samples.size());
            return 0;
        };
        // One case sets the process's file-size limit to Room, the other records on a disk of Room
        // bytes; in both the recording runs out of space partway through.
        const TLimitedRun run = medium.fullDisk
                                    ? RunOnFullDisk(folder, Room, [] { return true; }, record)
                                    : RunInChildProcess([](QByteArray &) { return SetFileSizeLimit(Room); }, record);
        // A child killed by a signal (for example on exceeding the file-size limit) counts as a
        // failure, not as a stopped recorder.
        ASSERT_TRUE(run.exited) << "the recorder's process died";
        ASSERT_EQ(run.exitCode, 0) << run.output.constData();
        QDataStream in(run.output);
        QStringList refused, messages, readMessages;
        bool stopped = false, lastWritten = true, recording = true, readable = false;
        int written = 0, lines = 0, played = 0;
        in >> refused >> stopped >> lastWritten >> messages >> recording >> written >> lines >> readable
            >> readMessages >> played;
        EXPECT_EQ(refused, QStringList());
        EXPECT_TRUE(stopped);
        // The row that met the limit must be reported as not written.
        EXPECT_FALSE(lastWritten);
        // The recorder's message, and why on its second line.
        EXPECT_EQ(messages, QStringList{TrendFileErrorMessage + u'\r' + file + QStringLiteral(": ")
                                        + QString::fromLocal8Bit(std::strerror(medium.error))})
            << messages.join(u'|').toStdString();
        EXPECT_FALSE(recording);
        // More than five rows but fewer than 1000 shows the limit was met after rows had been
        // written.
        EXPECT_GT(written, 5);
        EXPECT_LT(written, 1000);
        // Every row reported as written is on disk whole, and plays back.
        EXPECT_EQ(lines, written);
        EXPECT_TRUE(readable) << readMessages.join(u'\n').toStdString();
        EXPECT_EQ(played, written);
    }
}

TEST(TrendFileNames, LongTermNames)
{
    const QDateTime at(QDate(2025, 3, 3), QTime(14, 5, 9));
    // The start time goes in as yyyy_MM_dd__hh_mm_ss before the extension. A name with no
    // extension gets ".K7O", and a dot in a folder name is not taken as an extension.
    EXPECT_EQ(LongTermFileName(QStringLiteral("/nowhere/Pump1.K7O"), at), QStringLiteral("/nowhere/Pump1.2025_03_03__14_05_09.K7O"));
    EXPECT_EQ(LongTermFileName(QStringLiteral("/nowhere/v1.2/Pump1"), at),
              QStringLiteral("/nowhere/v1.2/Pump1.2025_03_03__14_05_09.K7O"));
    const struct {
        const char *chosen, *base;
    } bases[] = {{"plant.data.K7O", "plant.K7O"}, {"plant", "plant.K7O"}, {"/a.b/plant.x.y", "/a.b/plant.K7O"}};
    for (const auto &b : bases)
        EXPECT_EQ(LongTermBaseName(QString::fromLatin1(b.chosen)), QString::fromLatin1(b.base)) << b.chosen;
    const struct {
        const char *chosen, *written;
        bool warn;
    } names[] = {{"trend.txt", "trend.K7O", true}, {"trend", "trend.K7O", false}, {"trend.k7o", "trend.K7O", true}};
    for (const auto &n : names) {
        const FixedFileName fixed = WithRequiredExtension(QString::fromLatin1(n.chosen), TrendFileExtension);
        EXPECT_EQ(fixed.name, QString::fromLatin1(n.written));
        EXPECT_EQ(fixed.warn, n.warn);
    }
    EXPECT_EQ(WithRequiredExtension(QStringLiteral("samples.csv"), TrendCsvExtension).name, QStringLiteral("samples.CSV"));
}

TEST_F(TrendFileTest, RecordingFolderIsPrivate)
{
    const QString folder = path(QStringLiteral("data/recordings"));
    QString error;
    // Creates the nested folders as needed.
    ASSERT_TRUE(PrepareRecordingFolder(folder, &error)) << error.toStdString();
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &info), 0);
    // The folder is readable and writable only by its owner.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(TrendRecordingFileIn(folder), folder + QStringLiteral("/K730OSC.TMP"));
    WriteBytes(path(QStringLiteral("plain")), "x");
    // A path that is a regular file is refused as a recording folder.
    EXPECT_FALSE(PrepareRecordingFolder(path(QStringLiteral("plain")), &error));
}

TEST_F(TrendFileTest, ALinkAtTheProgramsOwnNamesRedirectsNothing)
{
    // What a link planted at the recording file's name or at the next long-term name points
    // to (an existing file, or a name in another folder) stays as it was; the recording is
    // a file of its own at the name.
    const QString victim = path(QStringLiteral("victim.txt"));
    const QString elsewhere = path(QStringLiteral("elsewhere/created.txt"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("elsewhere"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("longterm"))));
    const QDateTime start = At(14, 5, 9);
    const QString longTermBase = path(QStringLiteral("longterm/Pump1.K7O"));
    const struct {
        const char *what;
        QString name;   // where the link is planted
        QString target; // where it points
        TrendRecordOptions options;
    } cases[] = {
        {"recording file to a file", path(TrendRecordingFileName), victim, {path(TrendRecordingFileName), false, QString(), 0}},
        {"recording file to a new name", path(TrendRecordingFileName), elsewhere, {path(TrendRecordingFileName), false, QString(), 0}},
        {"long-term file to a new name", LongTermFileName(longTermBase, start), elsewhere, {QString(), true, longTermBase, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the link's targets before each case, so an earlier case cannot hide a write
        // through the link.
        WriteBytes(victim, "not to be written");
        QFile::remove(elsewhere);
        QFile::remove(c.name);
        // Plant the link at the very name the writer will use.
        ASSERT_TRUE(QFile::link(c.target, c.name));
        TrendRecordWriter writer;
        ASSERT_TRUE(writer.begin(c.options, header(), scaling(), start).isEmpty());
        bool mark = true;
        EXPECT_TRUE(writer.writeRow(Values(45.2), false, mark, scaling(), start).written);
        EXPECT_TRUE(writer.stop().isEmpty());

        // The writer reports the link's own name as its file.
        EXPECT_EQ(writer.files(), QStringList{c.name});
        const QFileInfo written(c.name);
        // The link has been replaced by a regular file holding the recording.
        EXPECT_FALSE(written.isSymLink());
        EXPECT_EQ(DataLines(c.name), 1);
        EXPECT_EQ(ReadBytes(victim), QByteArray("not to be written"));
        // The missing target of the link must not have been created through it.
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
        QFile::remove(c.name);
    }
}

TEST_F(TrendFileTest, ANewRecordingReplacesThePreviousOne)
{
    // What "No" to "Save previous recording?" does: the old recording goes, whatever it was.
    const QString file = path(TrendRecordingFileName);
    // A previous file much longer than a recording, then a short one, so that any bytes left past
    // the new end would show.
    for (const QByteArray &previous : {QByteArray(200000, 'o'), QByteArray("short")}) {
        WriteBytes(file, previous);
        TrendRecordWriter writer;
        ASSERT_TRUE(writer.begin({file, false, QString(), 0}, header(), scaling(), At(9, 0, 0)).isEmpty());
        bool mark = true;
        EXPECT_TRUE(writer.writeRow(Values(1), false, mark, scaling(), At(9, 0, 1)).written);
        EXPECT_TRUE(writer.stop().isEmpty());
        // Header, scaling block and one row, with nothing left over from the previous file.
        EXPECT_EQ(FileLines(file).size(), 25 + 13 + 1);
        EXPECT_FALSE(ReadBytes(file).contains(previous));
    }
    // A file the recorder cannot replace (its folder is gone) is reported, not written around.
    TrendRecordWriter writer;
    EXPECT_EQ(writer.begin({path(QStringLiteral("gone/") + TrendRecordingFileName), false, QString(), 0}, header(),
                           scaling(), At(9, 0, 0)),
              QStringList{TrendFileErrorMessage + u'\r' + path(QStringLiteral("gone/") + TrendRecordingFileName)
                          + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT))});
    EXPECT_FALSE(writer.isRecording());
}

TEST_F(TrendFileTest, SavingARecording)
{
    const QString recording = path(TrendRecordingFileName);
    WriteBytes(recording, "recorded\r\n");
    const QString target = path(QStringLiteral("saved.K7O"));
    WriteBytes(target, "older\r\n");
    QString error;
    ASSERT_TRUE(SaveTrendRecording(recording, target, &error)) << error.toStdString();
    EXPECT_EQ(ReadBytes(target), QByteArray("recorded\r\n"));
    // Saving copies the recording; it does not move it.
    EXPECT_EQ(ReadBytes(recording), QByteArray("recorded\r\n"));  // stays for later saves
    // A missing source and a missing target folder each fail, and the existing target is left as
    // it was.
    EXPECT_FALSE(SaveTrendRecording(path(QStringLiteral("none.TMP")), target, &error));
    EXPECT_FALSE(SaveTrendRecording(recording, path(QStringLiteral("missing/x.K7O")), &error));
    EXPECT_EQ(ReadBytes(target), QByteArray("recorded\r\n"));
}

TEST_F(TrendFileTest, KilledSaveLeavesTheOldFileWhole)
{
    const QString recording = path(TrendRecordingFileName);
    // The new and the older contents differ in size and byte, so a half-written target cannot pass
    // for either one.
    const QByteArray recorded(16 << 20, 'n');
    WriteBytes(recording, recorded);
    const QString target = path(QStringLiteral("saved.K7O"));
    const QByteArray older(8 << 20, 'o');
    WriteBytes(target, older);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child saves again and again until it is killed.
        if (child == 0) {
            for (;;)
                SaveTrendRecording(recording, target, nullptr);
        }
        // The delay grows by 7 ms each attempt, 2 ms up to 30 ms, so the kill lands at different
        // points of a save.
        usleep(useconds_t(2000 + attempt * 7000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const QByteArray now = ReadBytes(target);
        // Whenever the kill lands, the target is either the whole old file or the whole recording.
        ASSERT_TRUE(now == older || now == recorded) << "attempt " << attempt << ": " << now.size() << " bytes";
    }
}

TEST_F(TrendFileTest, CsvOldestFirst)
{
    TrendSampleRing ring;
    // Times are in days, so adding n / 86400000 moves each row on by n milliseconds.
    const double start = TrendTimeOf(At(10, 0, 0));
    // Two more rows than the ring holds, so the two oldest (n = 0 and 1) are dropped.
    for (int n = 0; n < TrendSampleCapacity + 2; ++n) {
        TrendSample row;
        row.Values = Values(n / 100.0, -1.5);
        row.Time = start + n / 86400000.0;
        ring.append(row);
    }
    const std::array<QString, 6> texts{QStringLiteral("Output Frequency"), QStringLiteral("Output Current"),
                                       QStringLiteral("NOT USED"), QStringLiteral("NOT USED"),
                                       QStringLiteral("NOT USED"), QStringLiteral("NOT USED")};
    const QStringList lines = TrendCsvLines(texts, ring.rows());
    // A column heading line, a blank line, then one line per row kept.
    ASSERT_EQ(lines.size(), TrendSampleCapacity + 2);
    EXPECT_EQ(lines[0], QStringLiteral("Time,S1 : Output Frequency,S2 : Output Current,S3 : NOT USED,S4 : NOT USED,"
                                       "S5 : NOT USED,S6 : NOT USED"));
    EXPECT_TRUE(lines[1].isEmpty());
    // The oldest row kept is n = 2: 2 ms after the start, with value 0.02.
    EXPECT_EQ(lines[2], QStringLiteral("10:00:00:002,    0.02,   -1.50,    0.00,    0.00,    0.00,    0.00"));
    // The newest row is n = TrendSampleCapacity + 1, and its 500.01 and 50.001 s give that n as
    // 50001.
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("10:00:50:001,  500.01,")));

    const QString file = path(QStringLiteral("samples.CSV"));
    QString error;
    ASSERT_TRUE(WriteTrendCsv(file, texts, ring.rows(), &error)) << error.toStdString();
    EXPECT_TRUE(ReadBytes(file).startsWith("Time,S1 : Output Frequency,"));
    // In the file, lines end in CRLF and a blank line comes between the column headings and the
    // first row.
    EXPECT_TRUE(ReadBytes(file).contains("\r\n\r\n10:00:00:002,"));
}
