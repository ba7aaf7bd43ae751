/*
 * Writes and reads the monitor set-up text file. MonitorFileLines builds every line: the common
 * header, the signal and node labels, the drive type, the flash number, the signal ids, the node
 * positions and the meter kinds. ReadMonitorFile decodes each line from Windows-1252 and passes it
 * to ClassifyMonitorFileLine, which tracks the current section in content.section and returns a
 * code. The reader turns those codes into the content's ...Read flags and stops at the first error
 * code, so the flags must be set between calls for the section-order check to work.
 */
#include "MonitorFile.h"

#include "Default.h"
#include "ReadPlan.h"
#include "ScreenFiles.h"
#include "VarDriveTexts.h"
#include "Win1252.h"
#include "ZorShared.h"

#include <QFile>

namespace {

// Two characters right-aligned: 0 is " 0", 12 is "12", no selection "-1".
QString TwoDigits(int value)
{
    // Values wider than two characters are not cut, so 123 gives "123" and breaks the
    // six-character items that MeterTypesLine expects.
    return QStringLiteral("%1").arg(value, 2);
}

QString KeyedLine(QChar key, const std::array<int, MonitorFileMeters> &values)
{
    QString line;
    for (int n = 0; n < MonitorFileMeters; ++n)
        line += key + QString::number(n + 1) + QLatin1Char('=') + TwoDigits(values[size_t(n)]) + QLatin1Char(';');
    return line;
}

MonitorLineCode MeterTypesLine(MonitorFileContent &content, const QString &line)
{
    // A line that is too short gets its own code rather than mlcBadLine.
    if (line.size() < 24)
        return mlcShortMeterTypes;
    std::array<int, MonitorFileMeters> kinds{};
    for (int n = 0; n < MonitorFileMeters; ++n) {
        const int at = n * 6;  // 0-based start of "Mn=kk;"
        // Only the letter, the meter digit and the closing semicolon are checked; the '=' at at +
        // 2 is not.
        if (line[at] != QLatin1Char('M') || line[at + 1] != QChar(u'1' + n) || line[at + 5] != QLatin1Char(';'))
            return mlcBadLine;
        // Reads the two characters after '=', which are the padded value TwoDigits wrote, such as
        // " 7", and truncates the result to an int.
        kinds[size_t(n)] = int(TextToScaledValueDef(line.mid(at + 3, 2), true, Currency()).trunc());
    }
    // The kinds are stored only after every item has passed, so a bad line leaves the earlier
    // meterKinds untouched.
    content.meterKinds = kinds;
    return mlcMeterTypes;
}

} // namespace

QStringList MonitorFileLines(const MonitorSetup &setup, const QDate &date)
{
    QStringList lines = CommonFileHeader(date);
    lines << QString();
    for (int n = 0; n < MonitorFileMeters; ++n)
        lines << QStringLiteral("Signal %1 : ").arg(n + 1) + setup.signalTexts[size_t(n)];
    lines << QString();
    for (int n = 0; n < MonitorFileMeters; ++n)
        lines << QStringLiteral("Node %1 : ").arg(n + 1) + setup.nodeTexts[size_t(n)];
    // The drive type and flash number are written before the signals section, because the reader
    // refuses [MONITOR SIGNALS K730] until both have been read.
    lines << QString() << QStringLiteral("[DRIVE TYPE]") << QString() << setup.driveModelName << QString()
          << QStringLiteral("[FLASH NO.]") << QString() << QString::number(setup.softwareVersion) << QString()
          << QStringLiteral("[MONITOR SIGNALS K730]") << QString();
    QString ids;
    for (int n = 0; n < MonitorFileMeters; ++n)
        ids += QStringLiteral("S%1=").arg(n + 1) + setup.signalIds[size_t(n)] + QLatin1Char(';');
    lines << ids << QString() << QStringLiteral("[MONITOR NETWORK NODES]") << QString()
          << KeyedLine(QLatin1Char('N'), setup.nodePositions) << QString()
          << QStringLiteral("[METER TYPE SETUP]") << QString() << KeyedLine(QLatin1Char('M'), setup.meterKinds);
    return lines;
}

bool WriteMonitorFile(const QString &fileName, const MonitorSetup &setup, const QDate &date, QString *error)
{
    return WriteFileAtomically(fileName, TextFileBytes(MonitorFileLines(setup, date)), error);
}

// --- Reading ---------------------------------------------------------------------------

MonitorLineCode ClassifyMonitorFileLine(MonitorFileContent &content, const QString &rawLine,
                                        const TPrmList &signalList)
{
    // Trimming and ASCII upper-casing let the headers match in any case and with surrounding
    // spaces; section values are also parsed from the upper-cased text.
    const QString line = AsciiUpperText(TrimText(rawLine));
    using S = MonitorFileSection;
    if (line == QLatin1String("[CONTROL MODE]")) {
        content.section = S::Other;
        return mlcControlMode;
    }
    if (line == QLatin1String("[DRIVE TYPE]")) {
        content.section = S::DriveType;
        return mlcSection;
    }
    // The node positions the writer puts here land in Other and are skipped, so they are never
    // read back.
    if (line == QLatin1String("[MONITOR NETWORK NODES]")) {
        content.section = S::Other;
        return mlcSection;
    }
    if (line == QLatin1String("[METER TYPE SETUP]")) {
        content.section = S::MeterTypes;
        return mlcSection;
    }
    if (line == QLatin1String("[MONITOR SIGNALS K730]")) {
        // The section stays unchanged; ReadMonitorFile aborts on this code anyway.
        if (!content.flashNumberRead || !content.driveTypeRead)
            return mlcSectionOrder;
        content.section = S::Signals;
        return mlcSignalsSection;
    }
    if (line == QLatin1String("[FLASH NO.]")) {
        content.section = S::FlashNumber;
        return mlcFlashSection;
    }
    if (line == QLatin1String("[FILE INFO]")) {
        content.section = S::Other;
        return mlcFileInfo;
    }
    if (line == QLatin1String("[INFO]")) {
        content.section = S::Other;
        return mlcInfo;
    }
    // A blank line is skipped without leaving the current section.
    if (line.isEmpty())
        return mlcSkipped;
    switch (content.section) {
    case S::DriveType: {
        const int code = DriveModelCodeFromName(line);
        if (code < 0)
            return mlcDriveTypeError;
        content.driveModelCode = code;
        return mlcDriveType;
    }
    case S::FlashNumber: {
        QString digits = line;
        // Spaces anywhere are removed, so "1 234" becomes "1234". Seven or more characters, text
        // that is not a number, or a value above 0xFFFF (for example "70000") all give
        // mlcFlashError.
        digits.remove(QLatin1Char(' '));
        if (digits.size() >= 7)
            return mlcFlashError;
        // A line that is no version number is the same error as one that is too long.
        bool isNumber = false;
        const uint version = digits.toUInt(&isNumber);
        if (!isNumber || version > 0xFFFF)
            return mlcFlashError;
        content.softwareVersion = uint16_t(version);
        return mlcFlashNumber;
    }
    case S::Signals:
        // ParseSignalIdLine fills MonitorFileMeters entries of signalNumbers. If it fails, the
        // whole read stops as a bad line.
        return ParseSignalIdLine(line, MonitorFileMeters, signalList, content.signalNumbers.data()) ? mlcSignals
                                                                                                : mlcBadLine;
    case S::MeterTypes:
        return MeterTypesLine(content, line);
    case S::Other:
        break;
    }
    return mlcSkipped;
}

MonitorFileResult ReadMonitorFile(const QString &fileName, const TPrmList &signalList)
{
    MonitorFileResult result;
    MonitorFileContent &content = result.content;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.messages << MonitorFileError;
        return result;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        // A set-up file's lines are short: a longer one is read in pieces, never whole.
        QByteArray bytes = file.readLine(1 << 16);
        if (file.error() != QFileDevice::NoError) {
            result.messages << MonitorFileError;
            return result;
        }
        ++lineNumber;
        // Removing every trailing CR and LF lets both LF and CRLF files work.
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        switch (ClassifyMonitorFileLine(content, FromWin1252(bytes), signalList)) {
        case mlcBadLine:
            result.messages << QStringLiteral("Error in line : %1 !").arg(lineNumber);
            result.errorLine = lineNumber;
            return result;
        // An aborting line fails the read wherever it stands, also as the file's last line.
        case mlcFlashError:
            result.messages << QStringLiteral("FLASH NO. line Error, file transfer aborted !");
            result.errorLine = lineNumber;
            return result;
        case mlcDriveTypeError:
            result.messages << QStringLiteral("K730 TYPE line Error, file transfer aborted !");
            result.errorLine = lineNumber;
            return result;
        case mlcSectionOrder:
            if (!content.flashNumberRead)
                result.messages << QStringLiteral(
                    "Flash number Information must be set before parameter section !, file transfer aborted !");
            if (!content.driveTypeRead)
                result.messages << QStringLiteral(
                    "K730 TYPE Information must be set before parameter section !, file transfer aborted !");
            // A set-up file never holds time-base information.
            result.messages << QStringLiteral(" Timebase Information must be before osc. data !");
            if (!content.signalsRead)
                result.messages << QStringLiteral(" Signal Information must be before osc. data !");
            result.errorLine = lineNumber;
            return result;
        // Only the reader sets these flags, so ClassifyMonitorFileLine on its own never satisfies
        // the order check for the signals header.
        case mlcFlashNumber: content.flashNumberRead = true; break;
        case mlcDriveType: content.driveTypeRead = true; break;
        case mlcSignals: content.signalsRead = true; break;
        case mlcMeterTypes: content.meterTypesRead = true; break;
        default: break;
        }
    }
    // Only the first missing item is reported, with the drive type checked first. A missing [METER
    // TYPE SETUP] section does not fail the read.
    if (!content.driveTypeRead)
        result.messages << QStringLiteral("K730 TYPE INFORMATION MISSING !");
    else if (!content.flashNumberRead)
        result.messages << QStringLiteral(" FLASH NUMBER MISSING !");
    else if (!content.signalsRead)
        result.messages << QStringLiteral(" SIGNAL INFORMATION MISSING !");
    else
        result.ok = true;
    return result;
}
