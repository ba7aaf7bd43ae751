/*
 * Reads, creates and writes back the event log. ReadEventLogFile checks the size, decodes
 * Windows-1252 bytes and splits them into lines. TEventLog::open loads the per-user file, else the
 * legacy one; when neither exists it builds the two header lines and saves them at once. m_whole
 * records whether the lines came whole, and save writes only while it holds, through
 * WriteFileAtomically.
 */
#include "EventLog.h"

#include "ScreenFiles.h"
#include "VarDrive.h"
#include "Win1252.h"

#include <QFile>
#include <QFileInfo>

QStringList NewEventLogLines(const QDate &today)
{
    return {QStringLiteral("K730 Event Log"),
            QStringLiteral("File Date: ") + LocalFormatSettings.toString(today, LocalShortDateFormat)};
}

bool ReadEventLogFile(const QString &fileName, QStringList &lines, QString *error)
{
    const auto fail = [&](const QString &what) {
        if (error)
            *error = what;
        return false;
    };
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open ") + fileName + QStringLiteral(": ") + file.errorString());
    const qint64 size = file.size();
    if (size > MaxEventLogBytes)
        return fail(fileName + QStringLiteral(" is too large for an event log."));
    // At most one byte past the limit is read. A file whose length changed after size() no longer
    // matches and fails below, rather than being taken in part.
    const QByteArray bytes = file.read(MaxEventLogBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() != size)
        return fail(QStringLiteral("Cannot read ") + fileName + QStringLiteral(": ") + file.errorString());
    QString text = FromWin1252(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A bare LF also ends a line. "a\r\nb\r\n" splits into "a", "b" and an empty last piece.
    QStringList read = text.split(QLatin1Char('\n'));
    if (!read.isEmpty() && read.last().isEmpty())
        read.removeLast(); // the line end of the last line
    lines = read;
    return true;
}

bool TEventLog::open(const QString &fileName, const QString &legacyFileName, const QDate &today, QString *error)
{
    m_fileName = fileName;
    m_lines.clear();
    m_whole = false;
    QString source;
    // The per-user file wins whenever it exists, even if a legacy file is present too.
    if (QFileInfo::exists(fileName))
        source = fileName;
    else if (!legacyFileName.isEmpty() && QFileInfo::exists(legacyFileName))
        source = legacyFileName;
    if (!source.isEmpty()) {
        m_whole = ReadEventLogFile(source, m_lines, error);
        // A failed read leaves no lines and m_whole false, so every later save is refused.
        if (!m_whole)
            m_lines.clear();
        return m_whole;
    }
    m_lines = NewEventLogLines(today);
    // Set before save so that a new log whose write fails still keeps its header lines for the
    // next save.
    m_whole = true;
    return save(error);
}

bool TEventLog::save(QString *error) const
{
    if (!m_whole || m_fileName.isEmpty()) {
        if (error)
            *error = QStringLiteral("The event log was not read whole; it is left as it is.");
        return false;
    }
    return WriteFileAtomically(m_fileName, TextFileBytes(m_lines), error);
}
