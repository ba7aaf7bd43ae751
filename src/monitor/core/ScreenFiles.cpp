/*
 * Shared file helpers: fixing a save name's extension, the replace prompt, the common header, CR
 * LF Windows-1252 text, and an all-or-nothing write through QSaveFile.
 */
#include "ScreenFiles.h"

#include "VarDrive.h"
#include "Win1252.h"

#include <QSaveFile>

FixedFileName WithRequiredExtension(const QString &chosen, const QString &extension)
{
    const qsizetype folderEnd = chosen.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    // A dot at or before the last slash belongs to a folder, so "/a.b/run" gets the extension
    // appended. With ".K7M", "/a/run.txt" becomes "/a/run.K7M" and warns.
    if (dot <= folderEnd)
        return {chosen + extension, false};
    return {chosen.left(dot) + extension, chosen.mid(dot) != extension};
}

QString ReplaceQuestionText(const QString &name)
{
    return name + QStringLiteral(" already exists!\rDo you want to replace it?");
}

QStringList CommonFileHeader(const QDate &date)
{
    return {QStringLiteral("[FILE INFO]"), QString(), QStringLiteral("FILE TYPE  : KAPO K730 FILE 1.8.0.1"),
            QStringLiteral("DATE       : ") + LocalFormatSettings.toString(date, LocalShortDateFormat)};
}

QByteArray TextFileBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        // Each line is converted separately and ends in CR LF, the last one included.
        bytes += ToWin1252(line);
        bytes += "\r\n";
    }
    return bytes;
}

bool WriteFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error)
{
    QSaveFile file(fileName);
    const auto fail = [&](const QString &what) {
        if (error)
            *error = what + QStringLiteral(": ") + file.errorString();
        // Cancelling drops the temporary file, so the target keeps its old contents.
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Cannot create ") + fileName);
    if (file.write(bytes) != bytes.size())
        return fail(QStringLiteral("Cannot write ") + fileName);
    // commit() alone can report success over a short file: flush and look first.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Cannot write ") + fileName);
    if (!file.commit())
        return fail(QStringLiteral("Cannot save ") + fileName);
    return true;
}
