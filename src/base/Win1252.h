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
// The characters of text that Windows-1252 cannot hold, each once, in order.
QString Win1252RefusedCharacters(QStringView text);
// The characters that a text standing on one line of a Windows-1252 file cannot carry, each
// once, in order: control characters (a line break would split the line), what
// Windows-1252 cannot hold, and the line's separators.
QString LineTextRefusedCharacters(QStringView text, QStringView separators = {});
// What a user is told when an entry refuses characters for a file of the given kind
// ("project file"): '"Ω" and "✓" cannot be saved in a project file.'. Each character is
// quoted once; a control character, which would show as nothing, by its code ("U+0009").
QString CannotBeSavedText(QStringView refused, QStringView fileKind);
// What a user is told when a text would be read back from such a file as one of its section
// headers: '"[INFO]" cannot be saved in a project file: the file would read it as a section
// header. Please change it.'
QString ReadAsSectionHeaderText(QStringView text, QStringView fileKind);
