#include "TestSupport.h"

#include <QProcess>

QByteArray HexBytes(const char *hex)
{
    QByteArray digits;
    for (const char *p = hex; *p; ++p) {
        if (*p != ' ')
            digits.append(*p);
    }
    return QByteArray::fromHex(digits);
}

QString ToHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QByteArray RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}
