#include "ScreenFiles.h"

#include "VarDrive.h"
#include "Win1252.h"


FixedFileName WithRequiredExtension(const QString &chosen, const QString &extension)
{
    const qsizetype folderEnd = chosen.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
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
        bytes += ToWin1252(line);
        bytes += "\r\n";
    }
    return bytes;
}
