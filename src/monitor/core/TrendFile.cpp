/*
 * Builds, writes and names the trend recorder's text files. Times are days counted from DayZero,
 * with the time of day as the fraction, and each value is written with two decimals in an
 * 8-character field. TrendRecordWriter::begin checks the scaling and opens the first file, which
 * gets the header; writeRow puts the scaling section before the first row of each file, then data
 * rows, and in long-term mode moves on to a new timestamped file when the file is full, when the
 * interval has run or when a trigger event starts. Writes go straight to the file handle, and a
 * failed write cuts the file back to its last complete block. Saving and CSV export write through
 * WriteFileAtomically.
 */
#include "TrendFile.h"

#include "ScreenFiles.h"
#include "Win1252.h"
#include "ZorShared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Trend time 1.5 is noon of the day after DayZero.
const QDate DayZero(1899, 12, 30);
constexpr double MsPerDay = 86400000.0;

// Largest magnitudes an 8-character field with two decimals holds.
constexpr int64_t FieldMaximum = 999999900;   // 99999.99
// The negative limit has one digit fewer because the sign takes a character, so both "99999.99"
// and "-9999.99" are exactly 8 characters.
constexpr int64_t FieldMinimum = -99999900;   // -9999.99

// The value with two decimals (half away from zero) and ".", right-aligned in 8 characters
// (longer when it does not fit). Written for every sample, so kept off the general formatter.
QString FieldText(Currency value)
{
    // Example: 12.345 gives 1235 cents; the loop writes 5, 3, ".", 2, 1, and the padding makes "
    // 12.35".
    const int64_t cents = DivRound(value.raw, Currency::Scale / 100, RoundingMode::HalfAwayFromZero);
    // Negating in unsigned arithmetic keeps the most negative raw value from overflowing.
    uint64_t magnitude = cents < 0 ? uint64_t(0) - uint64_t(cents) : uint64_t(cents);
    char text[32];
    int at = int(sizeof text);
    // At least three digits are written, so zero becomes "0.00" and 0.05 becomes "0.05".
    for (int digit = 0; digit < 3 || magnitude > 0; ++digit) {
        if (digit == 2)
            text[--at] = '.';
        text[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (cents < 0)
        text[--at] = '-';
    // Only pads. A longer text is kept whole, and TrendValueFits relies on that to spot values
    // that do not fit.
    while (int(sizeof text) - at < 8)
        text[--at] = ' ';
    return QString::fromLatin1(text + at, int(sizeof text) - at);
}

// The text before the extension (after the last "." of the file part), or the whole text.
QString WithoutExtension(const QString &name)
{
    const qsizetype folderEnd = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last "/" counts: "dir.v1/name" is returned whole, while "dir/name.trd"
    // loses ".trd".
    return dot > folderEnd ? name.left(dot) : name;
}

// Gives one line of key, channel number, "=", the value with two decimals (invariant format) and
// ";" for each of the six channels, such as "V1=...;V2=...;".
QString KeyedValues(QChar key, const std::array<Currency, TrendChannelCount> &values)
{
    QString line;
    for (int k = 0; k < TrendChannelCount; ++k)
        line += QStringLiteral("%1%2=").arg(key).arg(k + 1)
                + FormatCurrencyText(0, 2, zffInvariant, values[size_t(k)]) + QLatin1Char(';');
    return line;
}

// The order is the position in the long-term frequency list. The first and last entries have zero
// hours and minutes, so LongTermInterval gives 0 for them and only a full file or a trigger starts
// a new one.
constexpr LongTermFrequencyValue LongTermFrequencyValues[LongTermFrequencyCount] = {
    {0, 0, "The buffer is full"},      {5, 0, "5 minutes has elapsed"},
    {10, 0, "10 minutes has elapsed"}, {20, 0, "20 minutes has elapsed"},
    {30, 0, "30 minutes has elapsed"}, {40, 0, "40 minutes has elapsed"},
    {50, 0, "50 minutes has elapsed"}, {0, 1, "1 hour has elapsed"},
    {0, 2, "2 hours has elapsed"},     {0, 3, "3 hours has elapsed"},
    {0, 4, "4 hours has elapsed"},     {0, 5, "5 hours has elapsed"},
    {0, 10, "10 hours has elapsed"},   {0, 24, "24 hours has elapsed"},
    {0, 0, "Signal is triggered"},
};

} // namespace

// --- Times -----------------------------------------------------------------------------

double TrendTimeOf(const QDateTime &dateTime)
{
    // The time of day becomes a fraction of a day: 06:00 adds 0.25.
    return double(DayZero.daysTo(dateTime.date())) + dateTime.time().msecsSinceStartOfDay() / MsPerDay;
}

QDateTime DateTimeOfTrendTime(double time)
{
    // Floor keeps the fraction positive for negative times: -0.25 is day -1 with fraction 0.75, so
    // 18:00 on the day before DayZero.
    const double days = std::floor(time);
    // Rounding just before midnight can reach 86,400,000 ms; the clamp keeps that at 23:59:59.999
    // instead of rolling the date.
    const int ms = std::clamp(int(std::llround((time - days) * MsPerDay)), 0, int(MsPerDay) - 1);
    return QDateTime(DayZero.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(ms));
}

QString TrendClockText(const QTime &time)
{
    const int ms = time.msecsSinceStartOfDay();
    // Hours, minutes, seconds and milliseconds, always zero-padded: 13:05:07.042 gives
    // "13:05:07:042". Hours stay below 24, so two digits suffice.
    const int parts[4] = {ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000};
    char text[12] = {char('0' + parts[0] / 10), char('0' + parts[0] % 10), ':', char('0' + parts[1] / 10),
                     char('0' + parts[1] % 10), ':', char('0' + parts[2] / 10), char('0' + parts[2] % 10), ':',
                     char('0' + parts[3] / 100), char('0' + parts[3] / 10 % 10), char('0' + parts[3] % 10)};
    return QString::fromLatin1(text, 12);
}

QString TrendClockText(double time)
{
    const double days = std::floor(time);
    const int ms = std::clamp(int(std::llround((time - days) * MsPerDay)), 0, int(MsPerDay) - 1);
    return TrendClockText(QTime::fromMSecsSinceStartOfDay(ms));
}

// --- Layout ----------------------------------------------------------------------------

QStringList TrendFileHeaderLines(const TrendFileHeader &header, const QDate &date)
{
    QStringList lines = CommonFileHeader(date);
    lines << QString();
    for (int k = 0; k < TrendChannelCount; ++k)
        lines << QStringLiteral("Signal %1 : ").arg(k + 1) + header.signalTexts[size_t(k)];
    QString ids;
    for (int k = 0; k < TrendChannelCount; ++k)
        ids += QStringLiteral("S%1=").arg(k + 1) + header.signalIds[size_t(k)] + QLatin1Char(';');
    lines << QString() << QStringLiteral("[DRIVE TYPE]") << QString() << header.driveModelName << QString()
          << QStringLiteral("[FLASH NO.]") << QString() << QString::number(header.softwareVersion) << QString()
          << QString() << QStringLiteral("[TREND RECORDER SIGNALS K730]") << QString() << ids << QString();
    return lines;
}

QStringList TrendScalingLines(const TrendScaling &scaling)
{
    QString units;
    for (int k = 0; k < TrendChannelCount; ++k)
        units += QStringLiteral("U%1=").arg(k + 1) + scaling.units[size_t(k)] + QLatin1Char(';');
    return {QStringLiteral("[TREND RECORDER MIN SCALING]"), QString(), KeyedValues(QLatin1Char('V'), scaling.minimum),
            QString(), QStringLiteral("[TREND RECORDER MAX SCALING]"), QString(),
            KeyedValues(QLatin1Char('Z'), scaling.maximum), QString(), QStringLiteral("[TREND RECORDER UNITS]"),
            QString(), units, QString(), QStringLiteral("[TREND RECORDER DATA]")};
}

// For example, 100000.00 needs 9 characters and does not fit.
bool TrendValueFits(Currency value)
{
    return FieldText(value).size() <= 8;
}

QString TrendDataLine(const std::array<Currency, TrendChannelCount> &values, const QTime &time)
{
    QString line;
    line.reserve(TrendDataLineLength);
    for (int k = 0; k < TrendChannelCount; ++k) {
        Currency value = values[size_t(k)];
        // A value too large for the field is written as the field's extreme on its side, so every
        // data line keeps its fixed length.
        if (!TrendValueFits(value))
            value = Currency::fromRaw(value.raw < 0 ? FieldMinimum : FieldMaximum);
        line += QStringLiteral("S%1=").arg(k + 1) + FieldText(value) + QLatin1Char(';');
    }
    return line + QStringLiteral("TM=") + TrendClockText(time) + QLatin1Char(';');
}

bool IsTrendUnitWritable(const QString &unit)
{
    // ";" separates the fields of a line, and a CR or LF would split the line.
    return !unit.contains(QLatin1Char(';')) && !unit.contains(QLatin1Char('\r')) && !unit.contains(QLatin1Char('\n'));
}

QString RefusedTrendUnitCharacters(QStringView unit)
{
    return LineTextRefusedCharacters(unit, u";");
}

QString TrendScalingProblem(const TrendScaling &scaling)
{
    for (int k = 0; k < TrendChannelCount; ++k) {
        if (!TrendValueFits(scaling.minimum[size_t(k)]) || !TrendValueFits(scaling.maximum[size_t(k)]))
            return QStringLiteral("Signal %1 cannot be recorded: its range does not fit a trend file.").arg(k + 1);
        if (!IsTrendUnitWritable(scaling.units[size_t(k)]))
            return QStringLiteral("The unit of signal %1 must not contain \";\".").arg(k + 1);
    }
    return QString();
}

// --- Long-term intervals ---------------------------------------------------------------

const LongTermFrequencyValue &LongTermFrequencyAt(int position)
{
    // A position outside the list falls back to the first entry, the buffer-full setting.
    return LongTermFrequencyValues[position >= 0 && position < LongTermFrequencyCount ? position : 0];
}

QStringList LongTermFrequencyTexts()
{
    QStringList texts;
    for (const LongTermFrequencyValue &value : LongTermFrequencyValues)
        texts << QString::fromLatin1(value.description);
    return texts;
}

double LongTermInterval(int position)
{
    const LongTermFrequencyValue &value = LongTermFrequencyAt(position);
    // 24 hours is made one millisecond short of a day, so writeRow starts the next file once
    // 86,399,999 ms have passed since the current one began.
    if (value.hours == 24 && value.minutes == 0)
        return (MsPerDay - 1) / MsPerDay;
    if (value.hours <= 23 && value.minutes < 60)
        return (value.hours * 60.0 + value.minutes) / 1440.0;
    // 0 means no timed change of file.
    return 0;
}

// --- Recording -------------------------------------------------------------------------

TrendRecordWriter::TrendRecordWriter() = default;
TrendRecordWriter::~TrendRecordWriter() = default;
TrendRecordWriter::TrendRecordWriter(TrendRecordWriter &&) noexcept = default;
TrendRecordWriter &TrendRecordWriter::operator=(TrendRecordWriter &&) noexcept = default;

bool TrendRecordWriter::isOpen() const
{
    // The writer counts as open only while it holds a file that is actually open.
    return m_file && m_file->isOpen();
}

bool TrendRecordWriter::writeLines(const QStringList &lines)
{
    // Precondition: m_file is set. The lines become bytes and are written in one block through the
    // raw handle, not QFile's buffer.
    const QByteArray bytes = TextFileBytes(lines);
    // Each write reaches the file at once, so a failing disk shows at the row it hits; a line
    // the disk took only in part goes again, so that the file plays back to its last row.
    const int handle = m_file->handle();
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(handle, bytes.constData() + done, size_t(bytes.size() - done));
        // A write cut short by a signal is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 without an error is reported as "nothing written".
            m_writeError = n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("nothing written");
            // m_written counts only blocks written whole, so cutting back to it removes any
            // partial line.
            if (::ftruncate(handle, m_written) == 0)
                ::lseek(handle, m_written, SEEK_SET);
            return false;
        }
        done += n;
    }
    m_written += bytes.size();
    return true;
}

namespace {

// The recording file and the long-term files have names the program chooses (the long-term
// ones can be foreseen): whatever lies at the name, a link too, goes, and the file is made
// anew without following a link, so that nothing planted there redirects the recording.
bool CreateOwnFile(QFile &file, QString &reason)
{
    // The name is encoded for the file system the same way QFile itself does.
    const QByteArray name = QFile::encodeName(file.fileName());
    ::unlink(name.constData());
    // O_EXCL together with O_NOFOLLOW makes the open fail if anything reappeared at the name after
    // the unlink, instead of opening it. 0666 is further limited by the process umask.
    const int handle = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (handle < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Once opened, QFile closes the handle itself; only when adopting it fails is the handle
    // closed here.
    if (!file.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        reason = file.errorString();
        ::close(handle);
        return false;
    }
    return true;
}

// The recorder's message with the file and the system's reason on its second line.
QString RecordFileErrorMessage(const QString &fileName, const QString &reason)
{
    return FileErrorMessage(TrendFileErrorMessage, QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + reason);
}

} // namespace

bool TrendRecordWriter::openFile(const QString &fileName, const QDateTime &now, QStringList &messages)
{
    if (isOpen()) {
        // An error closing the previous file is reported but does not prevent opening the new one.
        const QString closeError = close();
        if (!closeError.isEmpty())
            messages << closeError;
    }
    // The row count restarts even if the open then fails, so the next successful file gets its
    // scaling section.
    m_rows = 0;
    auto file = std::make_unique<QFile>(fileName);
    QString reason;
    // An empty name gets the bare error message, because there is no system reason to give.
    if (fileName.isEmpty()) {
        messages << TrendFileErrorMessage;
        return false;
    }
    if (!CreateOwnFile(*file, reason)) {
        messages << RecordFileErrorMessage(fileName, reason);
        return false;
    }
    m_file = std::move(file);
    m_written = 0;
    m_writeError.clear();
    // The header is the first thing in every file. If it fails, the file object is dropped and the
    // writer keeps its previous name and state, though the partial file stays on disk.
    if (!writeLines(TrendFileHeaderLines(m_header, now.date()))) {
        messages << RecordFileErrorMessage(fileName, m_writeError);
        m_file.reset();
        return false;
    }
    m_fileName = fileName;
    // m_files lists every file opened in the run; begin clears it.
    m_files << fileName;
    m_fileExists = true;
    // No row is available in the new file until writeRow writes one.
    m_available = false;
    m_fileStarted = now;
    return true;
}

QStringList TrendRecordWriter::begin(const TrendRecordOptions &options, const TrendFileHeader &header,
                                     const TrendScaling &scaling, const QDateTime &now)
{
    // Both checks come before any state changes, so a refused begin leaves the previous options
    // and files as they were.
    if (options.longTerm && options.longTermBase.trimmed().isEmpty())
        return {LongTermBaseMissingMessage};
    const QString problem = TrendScalingProblem(scaling);
    if (!problem.isEmpty())
        return {problem};
    m_options = options;
    m_header = header;
    // Only a long-term run has an interval; a single recording file never changes on time.
    m_interval = options.longTerm ? LongTermInterval(options.longTermPosition) : 0;
    m_files.clear();
    const QString fileName = options.longTerm ? LongTermFileName(options.longTermBase, now) : options.recordingFile;
    QStringList messages;
    // The writer records only if its first file opened.
    m_recording = openFile(fileName, now, messages);
    return messages;
}

TrendRecordWriter::RowResult TrendRecordWriter::writeRow(const std::array<Currency, TrendChannelCount> &values,
                                                         bool triggered, bool &triggerMark,
                                                         const TrendScaling &scaling, const QDateTime &now)
{
    RowResult result;
    const auto fail = [&] {
        // The specific system error is given when a write failed on an open file; otherwise the
        // generic recorder message is used.
        result.messages << (m_file && !m_writeError.isEmpty() ? RecordFileErrorMessage(m_fileName, m_writeError)
                                                              : TrendFileErrorMessage);
        // Dropping the file closes it without a checked flush, and the caller is asked to stop the
        // recorder.
        m_file.reset();
        m_recording = false;
        result.stopRecorder = true;
        return result;
    };
    if (!m_recording || !isOpen())
        return fail();
    const bool longTerm = m_options.longTerm;
    // Trigger events start files only in long-term mode with the trigger position chosen.
    const bool countTrigger = triggered && longTerm && m_options.longTermPosition == LongTermTriggerPosition;
    const auto startNextFile = [&] {
        result.newFile = true;
        // LongTermFileName appends _2, _3 and so on when a file with the same second already
        // exists. If the open fails, the full message follows openFile's own message and recording
        // stops.
        if (openFile(LongTermFileName(m_options.longTermBase, now), now, result.messages))
            return true;
        m_recording = false;
        result.stopRecorder = true;
        result.messages << TrendFullMessage;
        return false;
    };

    bool due = false;
    // m_rows counts the rows of the current file; once the file holds TrendSampleCapacity rows,
    // the next row cannot go into it.
    if (m_rows + 1 > TrendSampleCapacity) {
        if (!longTerm) {
            result.stopRecorder = true;
            result.messages << TrendFullMessage;
            return result;
        }
        // The row goes into the next file, so that every file plays back whole.
        if (!startNextFile())
            return result;
        // The new file already belongs to the trigger event under way, so setting the mark keeps
        // the same event from starting yet another file below.
        if (countTrigger)
            triggerMark = true;
    } else if (m_interval > 0 && m_fileStarted.msecsTo(now) >= m_interval * MsPerDay) {
        due = true;
    }
    // A fresh file (m_rows is 0 after openFile) gets the scaling section before its first data
    // row.
    if (m_rows == 0 && !writeLines(TrendScalingLines(scaling)))
        return fail();
    QString line = TrendDataLine(values, now.time());
    if (!writeLines({line}))
        return fail();
    ++m_rows;
    result.written = true;

    // A trigger event starts one file; the interval starts the next one after its row.
    const bool eventStarts = countTrigger && !triggerMark;
    if (eventStarts)
        triggerMark = true;
    // If the next file cannot be opened, the row still counts as written but the recorder is asked
    // to stop.
    if ((eventStarts || due) && !startNextFile())
        return result;
    // Set after every written row, including after a change of file that cleared it.
    m_available = true;
    return result;
}

QString TrendRecordWriter::close()
{
    if (!m_file)
        return QString();
    // Both the flush and the close are checked, and either failure yields the message built from
    // errorString.
    const bool ok = m_file->flush() && m_file->error() == QFileDevice::NoError;
    m_file->close();
    const bool closed = ok && m_file->error() == QFileDevice::NoError;
    const QString message = closed ? QString() : RecordFileErrorMessage(m_fileName, m_file->errorString());
    // The file object is dropped whatever the result, so close can be called again and does
    // nothing.
    m_file.reset();
    return message;
}

QString TrendRecordWriter::stop()
{
    // Recording ends before the file closes, so a later writeRow fails instead of writing.
    m_recording = false;
    return close();
}

// --- File names ------------------------------------------------------------------------

QString TrendRecordingFileIn(const QString &folder)
{
    return QDir(folder).filePath(TrendRecordingFileName);
}

bool PrepareRecordingFolder(const QString &folder, QString *error)
{
    // mkpath also succeeds when the folder already exists; isDir catches a non-folder lying at the
    // path.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("Cannot create the folder ") + folder;
        return false;
    }
    // The folder is limited to its owner, with read, write and execute rights.
    if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        if (error)
            *error = QStringLiteral("Cannot restrict the folder ") + folder;
        return false;
    }
    return true;
}

QString LongTermFileName(const QString &base, const QDateTime &now)
{
    // The stem is the base without its extension, then "." and the time as yyyy_MM_dd__hh_mm_ss.
    const QString stem = WithoutExtension(base) + QLatin1Char('.') + now.toString(QStringLiteral("yyyy_MM_dd__hh_mm_ss"));
    QString name = stem + TrendFileExtension;
    for (int k = 2; QFileInfo::exists(name); ++k)
        name = stem + QStringLiteral("_%1").arg(k) + TrendFileExtension;
    return name;
}

QString LongTermBaseName(const QString &chosen)
{
    QString name = chosen;
    // Every extension is stripped in turn ("a.b.c" to "a.b" to "a") until nothing shorter is left,
    // and then the trend extension is appended once.
    for (QString shorter = WithoutExtension(name); shorter.size() < name.size(); shorter = WithoutExtension(name))
        name = shorter;
    return name + TrendFileExtension;
}

// --- Save and CSV ----------------------------------------------------------------------

bool SaveTrendRecording(const QString &recordingFile, const QString &target, QString *error)
{
    QFile source(recordingFile);
    // Both opening and reading report errors that name the recording file and the reason.
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read ") + recordingFile + QStringLiteral(": ") + source.errorString();
        return false;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read ") + recordingFile + QStringLiteral(": ") + source.errorString();
        return false;
    }
    // The target is written only after the whole source has been read.
    return WriteFileAtomically(target, bytes, error);
}

QStringList TrendCsvLines(const std::array<QString, TrendChannelCount> &signalTexts,
                          const std::vector<TrendSample> &rows)
{
    QString header = QStringLiteral("Time");
    for (int k = 0; k < TrendChannelCount; ++k)
        header += QStringLiteral(",S%1 : ").arg(k + 1) + signalTexts[size_t(k)];
    // The column header is followed by an empty line.
    QStringList lines{header, QString()};
    lines.reserve(int(rows.size()) + 2);
    for (const TrendSample &row : rows) {
        QString line = TrendClockText(row.Time);
        for (const Currency &value : row.Values)
            line += QLatin1Char(',') + FieldText(value);
        lines << line;
    }
    return lines;
}

bool WriteTrendCsv(const QString &fileName, const std::array<QString, TrendChannelCount> &signalTexts,
                   const std::vector<TrendSample> &rows, QString *error)
{
    // The whole CSV is built in memory and then written in one go.
    return WriteFileAtomically(fileName, TextFileBytes(TrendCsvLines(signalTexts, rows)), error);
}
