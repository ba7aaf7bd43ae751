#pragma once
// Trend files (".K7O"): the recording writer (header, fixed 88-character data lines, the
// row limit and long-term files), saving a recording under another name, and the CSV
// export of the sample memory. Files are 8-bit text with CR LF and "." decimals.

#include "Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class QFile;

inline constexpr int TrendChannelCount = 6;
inline constexpr int TrendSampleCapacity = 50000;  // sample memory, chart and file rows
inline constexpr int TrendDataLineLength = 88;

// Times are days since 30 December 1899, local time (the chart's date-time axis).
double TrendTimeOf(const QDateTime &dateTime);
QDateTime DateTimeOfTrendTime(double time);
// Time of day as "hh:mm:ss:zzz".
QString TrendClockText(const QTime &time);
QString TrendClockText(double time);

// One row of the sample memory: the actual value of each channel and its time.
struct TrendSample {
    std::array<Currency, TrendChannelCount> Values{};
    double Time = 0;
};

inline const QString TrendFileExtension = QStringLiteral(".K7O");
inline const QString TrendFileFilter = QStringLiteral("K730 Trend Recorder Files (*.K7O)|*.K7O|");
inline const QString TrendCsvExtension = QStringLiteral(".CSV");
inline const QString TrendCsvFilter = QStringLiteral("K730 Trend Recorder Files (*.CSV)|*.CSV|");
inline const QString TrendRecordingFileName = QStringLiteral("K730OSC.TMP");
inline const QString TrendExtensionWarning = QStringLiteral(
    "The Extension specified does not match the trend recorder's file extension, the program will "
    "automatically update the specified extension to the correct extension.");
inline const QString TrendFileErrorMessage = QStringLiteral("TREND RECORDER DATA FILE ERROR!");
inline const QString TrendFullMessage = QStringLiteral("Trend Recorder is full!");
inline const QString TrendSaveErrorMessage = QStringLiteral("Error saving Trend Recorder file!");
inline const QString LongTermBaseMissingMessage =
    QStringLiteral("Please select a base file name for long-term trending first.");

// --- File layout -----------------------------------------------------------------------

// What a recording names in its header.
struct TrendFileHeader {
    std::array<QString, TrendChannelCount> signalTexts;  // texts shown in the signal lists
    QString driveModelName;
    uint16_t softwareVersion = 0;
    std::array<QString, TrendChannelCount> signalIds;    // FileSignalId of each channel's signal
};
// Range and unit of each channel, written before the first row.
struct TrendScaling {
    std::array<Currency, TrendChannelCount> minimum{};
    std::array<Currency, TrendChannelCount> maximum{};
    std::array<QString, TrendChannelCount> units;
};

// Lines 1 to 25 of a trend file.
QStringList TrendFileHeaderLines(const TrendFileHeader &header, const QDate &date);
// The minimum, maximum and unit sections and the data heading.
QStringList TrendScalingLines(const TrendScaling &scaling);
// One 88-character data line; values beyond the field (from 100000.00 up, from -10000.00
// down) are written at the field's end so that every line stays readable.
QString TrendDataLine(const std::array<Currency, TrendChannelCount> &values, const QTime &time);
bool TrendValueFits(Currency value);
// A unit text the unit line can carry (no ";" and no line break).
bool IsTrendUnitWritable(const QString &unit);
// What a unit entry refuses, each character once: ";" (the unit line's separator), control
// characters and what Windows-1252 cannot hold.
QString RefusedTrendUnitCharacters(QStringView unit);
// The kind of file named when an entry refuses characters.
inline const QString TrendFileKind = QStringLiteral("trend file");
// Why a recording with this scaling would write a file its reader refuses; empty when none.
QString TrendScalingProblem(const TrendScaling &scaling);

// --- Recording -------------------------------------------------------------------------

struct TrendRecordOptions {
    QString recordingFile;     // the recording outside long-term mode
    bool longTerm = false;     // "Enable long-term trending"
    QString longTermBase;      // base file name (…/Pump1.K7O)
    int longTermPosition = 0;  // "Create next trend file when:" position 0..14
};

// Writes a recording row by row: every write is flushed and checked.
class TrendRecordWriter {
public:
    TrendRecordWriter();
    ~TrendRecordWriter();
    TrendRecordWriter(TrendRecordWriter &&) noexcept;
    TrendRecordWriter &operator=(TrendRecordWriter &&) noexcept;

    // Starts recording into the recording file or the first long-term file. Refuses (with
    // the messages to show, nothing started) without a long-term base name, with a scaling
    // the file cannot carry, or when the file cannot be written.
    QStringList begin(const TrendRecordOptions &options, const TrendFileHeader &header,
                      const TrendScaling &scaling, const QDateTime &now);

    // What writing one row did.
    struct RowResult {
        bool written = false;
        bool stopRecorder = false;  // the recorder stops (full, or a write failed)
        bool newFile = false;       // a new long-term file was started after the row
        QStringList messages;       // to show, in order
    };
    // One recorded round: values of the six channels, whether its trigger condition was met;
    // triggerMark is the recorder's event mark (set here when a trigger event starts a file).
    RowResult writeRow(const std::array<Currency, TrendChannelCount> &values, bool triggered,
                       bool &triggerMark, const TrendScaling &scaling, const QDateTime &now);
    // Closes the file; the message to show when that failed, else empty.
    QString close();
    // Recording is switched off (the file closed).
    QString stop();

    bool isRecording() const { return m_recording; }
    bool isOpen() const;
    int rows() const { return m_rows; }
    QString currentFile() const { return m_fileName; }
    // Every file of this recording, in order (one outside long-term mode).
    QStringList files() const { return m_files; }
    bool recordingAvailable() const { return m_available; }
    void setRecordingAvailable(bool available) { m_available = available; }
    bool recordFileExists() const { return m_fileExists; }
    void setRecordFileExists(bool exists) { m_fileExists = exists; }

private:
    bool openFile(const QString &fileName, const QDateTime &now, QStringList &messages);
    // Writes straight to the file; on failure the file is cut back to its last whole line and
    // m_writeError holds the system's reason.
    bool writeLines(const QStringList &lines);

    std::unique_ptr<QFile> m_file;
    QString m_fileName;
    QStringList m_files;
    TrendRecordOptions m_options;
    TrendFileHeader m_header;
    double m_interval = 0;       // long-term interval in days, 0 = none
    QDateTime m_fileStarted;
    int m_rows = 0;
    bool m_recording = false;
    bool m_available = false;
    bool m_fileExists = false;
    qint64 m_written = 0;  // bytes of whole lines in the file
    QString m_writeError;
};

// --- Long-term intervals --------------------------------------------------------------

struct LongTermFrequencyValue {
    int minutes;
    int hours;
    const char *description;
};
inline constexpr int LongTermFrequencyCount = 15;
inline constexpr int LongTermTriggerPosition = 14;  // "Signal is triggered"
// Entry of a list position (outside 0..14: position 0).
const LongTermFrequencyValue &LongTermFrequencyAt(int position);
QStringList LongTermFrequencyTexts();
// Interval of a position in days (0: a new file only when full or by trigger); 24 hours is
// 23:59:59.999.
double LongTermInterval(int position);

// --- File names ------------------------------------------------------------------------

// The recording file inside a folder (the program passes its per-user folder).
QString TrendRecordingFileIn(const QString &folder);
// Creates the folder for the recording with access for its owner only (0700); an existing
// folder gets that mode too. False with an error text when that fails.
bool PrepareRecordingFolder(const QString &folder, QString *error);
// Long-term file: the base without its extension + "." + "yyyy_MM_dd__hh_mm_ss" + ".K7O";
// a second file in the same second gets "_2", "_3" … before ".K7O".
QString LongTermFileName(const QString &base, const QDateTime &now);
// The base chosen in the dialog: every extension removed, ".K7O" added (plant.data.K7O
// becomes plant.K7O).
QString LongTermBaseName(const QString &chosen);

// --- Save and CSV ----------------------------------------------------------------------

// Copies the recording to target through the atomic-write routine; the recording stays.
// False with the error text when it fails (the old target is then whole).
bool SaveTrendRecording(const QString &recordingFile, const QString &target, QString *error);

inline const QString TrendCsvWhileRunningMessage = QStringLiteral("Stop Trend Recorder first to save data.");
inline const QString TrendCsvNoDataMessage = QStringLiteral("No data available.");
// Header, empty line, then one line per row (oldest first).
QStringList TrendCsvLines(const std::array<QString, TrendChannelCount> &signalTexts,
                          const std::vector<TrendSample> &rows);
bool WriteTrendCsv(const QString &fileName, const std::array<QString, TrendChannelCount> &signalTexts,
                   const std::vector<TrendSample> &rows, QString *error);
