#pragma once
// Reading a trend file (".K7O") in two passes. The first checks every line, counts the data
// lines and takes the header data (drive, software, signals, ranges, units, scaling flags,
// project information); the second turns the data lines into samples with their times. The
// reader opens no dialog: messages come back as texts, the special-scaling question and the
// progress with its Abort go through callbacks. Nothing is adopted from a failed pass.

#include "TrendFile.h"
#include "VarDrive.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

// Result code of one classified line (the codes of the recorder's file reader).
enum TrendLineCode : int {
    tlcShortData = 0,      // data line of 71 characters or fewer: skipped
    tlcHeading = 1,        // signals or data heading in its place
    tlcFileInfo = 2,
    tlcInfo = 3,
    tlcData = 4,
    tlcInfoLine = 5,
    tlcIgnored = 6,
    tlcFlashSection = 8,
    tlcBadData = 9,
    tlcBadSignals = 10,
    tlcFlashError = 11,
    tlcFlashNumber = 12,
    tlcControlMode = 15,
    tlcDriveTypeError = 16,
    tlcDriveType = 17,
    tlcSection = 18,
    tlcSectionOrder = 20,
    tlcSignals = 22,
    tlcBadUnits = 26,
    tlcBadScaleActive = 27,
    tlcUnits = 30,
    tlcScaleActive = 31,
    tlcBadMinimum = 32,
    tlcBadMaximum = 33,
    tlcMinimum = 34,
    tlcMaximum = 35,
};

// What a trend file names besides its samples.
struct TrendFileInfo {
    int driveModelCode = 0;
    uint16_t softwareVersion = 0;
    // Signal number of each channel; 1 ("NOT USED") for a channel the file does not name.
    std::array<int, TrendChannelCount> signalNumbers{1, 1, 1, 1, 1, 1};
    std::array<Currency, TrendChannelCount> rangeMinimum{}, rangeMaximum{};
    std::array<QString, TrendChannelCount> units;
    std::array<bool, TrendChannelCount> scaleActive{};
    QStringList infoLines;  // at most 20, each at most 200 characters
    bool versionRead = false, driveTypeRead = false, signalsRead = false;
    bool minimumRead = false, maximumRead = false, unitsRead = false, scaleActiveRead = false;
    // Ranges and units were taken from the signals ("VALUES" sections, older files): they
    // follow the drive tables and scale row in use when the file was read.
    bool fromSignals = false;
};

// The last data line a classifier has read.
struct TrendDataRow {
    std::array<Currency, TrendChannelCount> values{};
    char timeText[12] = {};  // "hh:mm:ss:zzz" or "hh:mm:ss"
    int timeLength = 0;      // 0, 8 or 12
};

// Classifies lines one after the other, keeping the section and what was read.
class TrendLineClassifier {
public:
    explicit TrendLineClassifier(const TPrmList &signalList);
    TrendLineCode classify(QByteArrayView line);
    const TrendFileInfo &info() const { return m_info; }
    const TrendDataRow &row() const { return m_row; }
    // Data lines are checked as before, but their values are not kept (a first pass needs
    // none): row() holds the times only.
    void checkValuesOnly() { m_readValues = false; }

private:
    enum class Section { None, FileInfo, Info, FlashNumber, DriveType, ControlMode, Signals, Data,
                         Minimum, Maximum, Units, ScaleActive };
    TrendLineCode heading(QByteArrayView upper);
    TrendLineCode dataLine(QByteArrayView line);
    TrendLineCode rangeLine(const QString &line, bool maximum);
    TrendLineCode unitsLine(const QString &line);
    TrendLineCode scaleActiveLine(const QString &line);

    const TPrmList &m_signals;
    Section m_section = Section::None;
    bool m_readValues = true;
    bool m_minimumValues = false, m_maximumValues = false;
    TrendFileInfo m_info;
    TrendDataRow m_row;
};

// Progress (0..100) and Abort of a load; the screen processes its events in it. Returning
// false aborts the pass. Called every few hundred lines and at the end.
using TrendLoadProgress = std::function<bool(int percent)>;
// Asks a Yes/No question; true for Yes. Without it the answer is No.
using TrendLoadQuestion = std::function<bool(const QString &question)>;

struct TrendFileCheck {
    bool ok = false;
    bool aborted = false;
    QStringList messages;        // to show, in order
    int errorLine = 0;           // 1-based line of the error, 0 for none
    TrendFileInfo info;
    int sampleCount = 0;         // data lines of the file (all of them)
    bool applyScaleActive = false; // the special-scaling question was answered Yes
    QDate baseDate;              // date of the first sample
};

// Takes the samples of a second pass one by one, in the file's order: each as the sample
// memory keeps it, with its place on the chart's time axis. A pass that fails part way has
// handed on the samples before the failure; its result says so and the taker drops them.
using TrendSampleSink = std::function<void(const TrendSample &sample, double chartTime)>;

struct TrendLoadResult {
    bool ok = false;
    bool aborted = false;
    QStringList messages;
    int count = 0;       // samples handed on
    double dataEnd = -1; // chart time of the last sample
};

struct TrendFileSamples : TrendLoadResult {
    std::vector<TrendSample> samples; // as the sample memory keeps them; at most 50,000
    std::vector<double> chartTimes;   // each sample's place on the chart's time axis
};

inline const QString TrendNoInformationMessage = QStringLiteral("DATA FILE CONTAINS NO INFORMATION!");
inline const QString TrendSpecialScalingQuestion = QStringLiteral(
    "This trend file contains special scaling, would you like to activate the special scaling?");

// A value field of a data line ("  -12.34"): a decimal number with "." (blanks around it
// allowed) as fixed point, rounded at the fourth decimal. False for anything else.
bool ParseTrendFieldValue(QByteArrayView text, Currency &value);

// --- The file's drive -------------------------------------------------------------------

// List index (0..FlashCount-1) of a software version; -1 when the program has none.
int FlashIndexOfVersion(uint16_t softwareVersion);
// Whether the program can take over the drive a file names.
struct TrendFileDrive {
    bool sameAsProgram = false; // model and software equal the program's selection
    int flashIndex = -1;        // the file's software-version index
    int modelIndex = 0;         // the file's drive-model index (1-based)
    QString message;            // the warning when it cannot (nothing to adopt then)
};
TrendFileDrive CheckTrendFileDrive(int modelCode, uint16_t softwareVersion);

// One file read: check() is the first pass; after the screen has adopted the file's drive,
// load() reads the file again for the samples of its data lines.
class TrendFileReader {
public:
    TrendFileCheck check(const QString &fileName, const TPrmList &signalList,
                         const TrendLoadProgress &progress = {}, const TrendLoadQuestion &ask = {});
    // Data lines first..last (1-based, within the first 50,000). Fails when no channel has a
    // signal of the (current) table, when a time is not a time, on Abort, or when the file no
    // longer holds what the first pass found (TREND RECORDER DATA FILE ERROR!).
    TrendFileSamples load(int first, int last, const TPrmList &signalList, const TrendLoadProgress &progress = {}) const;
    // All samples (at most 50,000); none gives DATA FILE CONTAINS NO INFORMATION!.
    TrendFileSamples loadAll(const TPrmList &signalList, const TrendLoadProgress &progress = {}) const;
    // The same into result, whose memory a caller loading file after file keeps.
    void load(int first, int last, const TPrmList &signalList, const TrendLoadProgress &progress,
              TrendFileSamples &result) const;
    void loadAll(const TPrmList &signalList, const TrendLoadProgress &progress, TrendFileSamples &result) const;
    // The same handed to take as they are read, kept nowhere.
    void load(int first, int last, const TPrmList &signalList, const TrendLoadProgress &progress,
              const TrendSampleSink &take, TrendLoadResult &result) const;
    void loadAll(const TPrmList &signalList, const TrendLoadProgress &progress, const TrendSampleSink &take,
                 TrendLoadResult &result) const;
    // The samples loadAll hands on when the file is as the first pass found it.
    int loadCount() const { return std::min(m_sampleCount, TrendSampleCapacity); }

private:
    QString m_fileName;  // of a first pass that succeeded
    TrendFileInfo m_info;
    int m_sampleCount = 0;
    QDate m_baseDate;
    TrendDataRow m_firstRow;
};
