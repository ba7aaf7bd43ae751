#pragma once
// The program's text files are 8-bit Windows-1252. Qt 6 without ICU has no codec for it,
// so the 0x80-0x9F block is mapped here; every other byte is Latin-1.

#include <QByteArray>
#include <QString>
#include <QStringList>

QString FromWin1252(const QByteArray &bytes);
// Characters outside Windows-1252 become '?'.
QByteArray ToWin1252(QStringView text);
// Every character of text is one of Windows-1252: FromWin1252(ToWin1252(text)) gives it back.
bool Win1252Holds(QStringView text);

// --- What an entry refuses for such a file ---------------------------------------------

// The characters of text, a surrogate pair as one.
QStringList TextCharacters(QStringView text);
// Each character of text for which refused holds, once, in order.
QString RefusedCharacters(QStringView text, bool (*refused)(QStringView character));
// The characters of text that Windows-1252 cannot hold, each once, in order.
QString Win1252RefusedCharacters(QStringView text);
// What a user is told when an entry refuses characters for a file of the given kind
// ("project file"): '"Ω" and "✓" cannot be saved in a project file.'. Each character is
// quoted once; a control character, which would show as nothing, by its code ("U+0009").
QString CannotBeSavedText(QStringView refused, QStringView fileKind);
