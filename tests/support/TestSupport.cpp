#include "TestSupport.h"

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
