#pragma once
// The program's text files are 8-bit Windows-1252. Qt 6 without ICU has no codec for it,
// so the 0x80-0x9F block is mapped here; every other byte is Latin-1.

#include <QByteArray>
#include <QString>

QString FromWin1252(const QByteArray &bytes);
// Characters outside Windows-1252 become '?'.
QByteArray ToWin1252(QStringView text);
// Every character of text is one of Windows-1252: FromWin1252(ToWin1252(text)) gives it back.
bool Win1252Holds(QStringView text);
