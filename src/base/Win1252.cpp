/*
 * Converts between QString and the program's 8-bit Windows-1252 text by hand. The 0x80-0x9F block
 * goes through kHigh, and every other byte maps to the Latin-1 code point of the same value.
 * Win1252Byte is the one test of whether a UTF-16 unit has a byte, and both ToWin1252 and
 * Win1252Holds use it. The refused-character helpers walk TextCharacters, so a surrogate pair is
 * judged as one character. They feed the user messages built at the end.
 */
#include "Win1252.h"

namespace {

// 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined (read as C1 controls).
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte of c, false when Windows-1252 has none.
bool Win1252Byte(char16_t c, char &byte)
{
    // ASCII and 0xA0-0xFF stand for themselves, so U+00E9 becomes byte 0xE9.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        byte = char(c);
        return true;
    }
    if (c >= 0x80 && c <= 0x9F) {
        // An undefined byte read back as its C1 control round-trips unchanged.
        byte = char(c);
        // Only the five undefined slots succeed. U+0081 becomes byte 0x81, because kHigh[1] is 0.
        // U+0080 fails, because byte 0x80 reads back as U+20AC.
        return kHigh[c - 0x80] == 0;
    }
    // Linear search of the block, so U+20AC is found at k = 0 and becomes byte 0x80. A lone
    // surrogate half is never in the table and is refused.
    for (int k = 0; k < 32; ++k) {
        if (kHigh[k] == c) {
            byte = char(0x80 + k);
            return true;
        }
    }
    return false;
}

} // namespace

QString FromWin1252(const QByteArray &bytes)
{
    QString text;
    // Each byte gives exactly one UTF-16 unit, so the sizes match before the loop fills them in.
    text.resize(bytes.size());
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The undefined slots take the else branch and come back as C1 controls. This matches what
        // Win1252Byte accepts on the way out.
        if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0)
            out[i] = QChar(kHigh[b - 0x80]);
        else
            out[i] = QChar(b);
    }
    return text;
}

QByteArray ToWin1252(QStringView text)
{
    QByteArray bytes;
    bytes.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char b = 0;
        // One byte per UTF-16 unit, so a surrogate pair gives two '?'.
        bytes[i] = Win1252Byte(text[i].unicode(), b) ? b : '?';
    }
    return bytes;
}

bool Win1252Holds(QStringView text)
{
    char byte = 0;
    for (const QChar c : text) {
        if (!Win1252Byte(c.unicode(), byte))
            return false;
    }
    return true;
}

QStringList TextCharacters(QStringView text)
{
    QStringList characters;
    for (qsizetype i = 0; i < text.size();) {
        // A high surrogate without a following low one, or a stray low one, counts as a one-unit
        // character.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        characters << text.mid(i, length).toString();
        i += length;
    }
    return characters;
}

namespace {

// Each character of text for which refused holds, once, in order.
template <typename Refused>
QString RefusedCharacters(QStringView text, Refused refused)
{
    QStringList found;
    for (const QString &character : TextCharacters(text)) {
        // Later repeats are dropped by comparing with what was already found, which keeps
        // first-seen order.
        if (refused(character) && !found.contains(character))
            found << character;
    }
    return found.join(QString());
}

} // namespace

QString Win1252RefusedCharacters(QStringView text)
{
    return RefusedCharacters(text, [](QStringView c) { return !Win1252Holds(c); });
}

QString LineTextRefusedCharacters(QStringView text, QStringView separators)
{
    return RefusedCharacters(text, [separators](QStringView c) {
        // Below 0x20 covers tab, CR and LF. Separators are matched only against one-unit
        // characters.
        return c[0].unicode() < 0x20 || !Win1252Holds(c) || (c.size() == 1 && separators.contains(c[0]));
    });
}

QString CannotBeSavedText(QStringView refused, QStringView fileKind)
{
    QStringList quoted;
    for (QString character : TextCharacters(refused)) {
        // A non-printable unit is shown by its code. Tab 0x09 becomes "9", padded to "0009", then
        // "U+0009".
        if (character.size() == 1 && !character[0].isPrint())
            character = QStringLiteral("U+") + QString::number(character[0].unicode(), 16).rightJustified(4, u'0').toUpper();
        const QString text = QLatin1Char('"') + character + QLatin1Char('"');
        if (!quoted.contains(text))
            quoted << text;
    }
    // Three entries read as "a", "b" and "c". One entry stands alone.
    const QString list = quoted.size() > 1 ? quoted.mid(0, quoted.size() - 1).join(QStringLiteral(", "))
                                                 + QStringLiteral(" and ") + quoted.last()
                                           : quoted.value(0);
    return list + QStringLiteral(" cannot be saved in a ") + fileKind.toString() + QLatin1Char('.');
}

QString ReadAsSectionHeaderText(QStringView text, QStringView fileKind)
{
    return QLatin1Char('"') + text.toString() + QStringLiteral("\" cannot be saved in a ") + fileKind.toString()
           + QStringLiteral(": the file would read it as a section header. Please change it.");
}
