/*
 * Converts between INI bytes and a QSettings::SettingsMap whose keys are "section/key" and whose
 * values are QVariants. Reading first cuts the text into sections with ReadLine and joins sections
 * of the same name. It then parses each section's lines into names with UnescapeName and values
 * with UnescapeValue, and the "@" markers are turned into typed values by ValueOfText or
 * ValueOfList. Writing groups keys by the part before their first '/' and orders sections and keys
 * by name through QMap. Names are escaped by EscapeName, and values by TextOfValue and EscapeText.
 * HexDigits serves both directions.
 */
#include "IniText.h"

#include <QMap>
#include <QStringDecoder>
#include <QStringList>

#include <cstring>

// Files written by earlier versions of the program went through Qt's own INI writer, so the
// rules below follow it to the byte: the same escapes, quoting, section naming and order. The
// one difference: U+FEFF in a value is written as an escape, which Qt reads back as it was.

namespace {

const char HexDigits[] = "0123456789ABCDEF";

// Bit flags for ReadLine: Space marks characters skipped before a line, and Special marks the
// characters the scan must stop at. A line break is both.
enum : uint8_t { Space = 1, Special = 2 };

uint8_t CharTraits(char c)
{
    switch (c) {
    case '\t':
    case ' ': return Space;
    case '\n':
    case '\r': return Space | Special;
    case '"':
    case ';':
    case '=':
    case '\\': return Special;
    default: return 0;
    }
}

bool IsHexDigit(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// --- Reading ---------------------------------------------------------------------------------

// The next logical line from position on: leading blanks and comment lines skipped, a line
// break inside quotes or after "\" kept, a ";" outside quotes ending it. equals is the first
// "=" outside quotes, -1 when there is none. False when no line is left.
bool ReadLine(QByteArrayView data, qsizetype &position, qsizetype &lineStart, qsizetype &lineLength,
              qsizetype &equals)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    equals = -1;
    lineStart = position;
    // Blanks and line breaks before a line are skipped, so empty lines never become lines.
    while (lineStart < size && (CharTraits(data[lineStart]) & Space))
        ++lineStart;

    qsizetype i = lineStart;
    while (i < size) {
        char c = data[i];
        // Fast scan over ordinary characters; reaching the end of the data here ends the line
        // there.
        while (!(CharTraits(c) & Special)) {
            if (++i == size)
                goto done;
            c = data[i];
        }
        ++i;
        if (c == '=') {
            if (!inQuotes && equals == -1)
                equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            // A break that is the line's first character moves lineStart past it. Inside quotes a
            // break stays part of the line.
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                // i is stepped back so the break is not counted in lineLength; the next call skips
                // it as a leading blank.
                --i;
                goto done;
            }
        } else if (c == '\\') {
            // The character after a backslash is taken without inspection, so an escaped break,
            // quote or ';' neither ends the line nor toggles quotes. A CRLF or LFCR pair after the
            // backslash is consumed whole.
            if (i < size) {
                const char escaped = data[i++];
                if (i < size) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            // A ';' that starts a line makes the line a comment: it is skipped to its end and past
            // the following blanks, and scanning resumes on the next line. Elsewhere an unquoted
            // ';' ends the line, so "a=1 ; note" gives the line "a=1 ", and the next call skips "
            // ; note" as a comment.
            if (i == lineStart + 1) {
                while (i < size && (c = data[i]) != '\n' && c != '\r')
                    ++i;
                while (i < size && (CharTraits(data[i]) & Space))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        }
    }
done:
    position = i;
    lineLength = i - lineStart;
    // A length of zero means only blanks and comments were left.
    return lineLength > 0;
}

// A section or setting name: "\" is "/", %XX and %UXXXX are characters.
void UnescapeName(QByteArrayView name, QString &result)
{
    // The name is decoded from UTF-8 before its %-escapes are read. Results are appended to
    // result, which may already hold a section prefix.
    const QString decoded = QString::fromUtf8(name);
    const qsizetype size = decoded.size();
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = decoded[i].unicode();
        if (c == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        // A '%' that is last, or whose digits are missing or not hex, is kept as a literal '%' and
        // scanning resumes right after it. For example, "%41" and "%U0041" both give "A", while
        // "%zz" stays "%zz".
        if (c != '%' || i == size - 1) {
            result += QChar(c);
            ++i;
            continue;
        }
        int digits = 2;
        qsizetype first = i + 1;
        if (decoded[i + 1] == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const char16_t value = first + digits > size
                                   ? 0
                                   : QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(value);
        i = first + digits;
    }
}

// Removes trailing spaces and tabs, but never at an index below limit, so blanks that came from an
// escape or from a quoted part before limit are kept.
void ChopTrailingBlanks(QString &text, qsizetype limit)
{
    qsizetype n = text.size() - 1;
    while (n >= limit && (text[n] == QLatin1Char(' ') || text[n] == QLatin1Char('\t')))
        text.truncate(n--);
}

// A value: quotes, C escapes and line continuations resolved; an unquoted "," makes a list
// (true, the items in list), otherwise the text is in text.
bool UnescapeValue(QByteArrayView value, QString &text, QStringList &list)
{
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'},  {'t', '\t'},
                                      {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    const qsizetype size = value.size();
    qsizetype i = 0;
    qsizetype chopLimit = 0;
    char16_t code = 0;

    // SkipBlanks drops blanks at the start, after a closing quote and after a list comma. Normal
    // copies text and handles escapes, quotes and commas. Hex and Octal gather the digits of a
    // numeric escape, and End stops the loop.
    enum class State { SkipBlanks, Normal, Hex, Octal, End };
    State state = State::SkipBlanks;
    while (state != State::End) {
        switch (state) {
        case State::SkipBlanks:
            while (i < size && (value[i] == ' ' || value[i] == '\t'))
                ++i;
            state = State::Normal;
            break;
        case State::Normal: {
            // chopLimit marks where trailing-blank removal may begin. Each pass through Normal
            // moves it past whatever text is already there, so an escaped tab or a "\x20" at the
            // end of the value is kept.
            chopLimit = text.size();
            state = State::End;
            while (i < size && state == State::End) {
                const char c = value[i];
                if (c == '\\') {
                    if (++i >= size)
                        goto end;
                    const char escaped = value[i++];
                    bool known = false;
                    for (const auto &e : escapes) {
                        if (escaped == e[0]) {
                            text += QLatin1Char(e[1]);
                            known = true;
                            break;
                        }
                    }
                    // A known escape leaves through the outer loop and re-enters Normal, which
                    // moves chopLimit past the character just added.
                    if (known) {
                        state = State::Normal;
                        break;
                    }
                    // A "\x" followed by a non-hex character adds nothing, and one at the very end
                    // stops reading; either way the escape is dropped.
                    if (escaped == 'x') {
                        code = 0;
                        if (i >= size)
                            goto end;
                        if (IsHexDigit(char16_t(uchar(value[i])))) {
                            state = State::Hex;
                            break;
                        }
                    } else if (escaped >= '0' && escaped <= '7') {
                        code = char16_t(escaped - '0');
                        state = State::Octal;
                        break;
                    } else if (escaped == '\n' || escaped == '\r') {
                        if (i < size) {
                            const char next = value[i];
                            if ((next == '\n' || next == '\r') && next != escaped)
                                ++i;
                        }
                    }
                    // any other escaped character is dropped
                    chopLimit = text.size();
                } else if (c == '"') {
                    // Quotes add no text. Once any quote has been seen in an item, quoted stops
                    // its trailing blanks from being removed, so the quoted value "a " keeps its
                    // space.
                    ++i;
                    quoted = true;
                    inQuotes = !inQuotes;
                    if (!inQuotes)
                        state = State::SkipBlanks;
                } else if (c == ',' && !inQuotes) {
                    if (!quoted)
                        ChopTrailingBlanks(text, chopLimit);
                    if (!isList) {
                        isList = true;
                        list.clear();
                    }
                    list.append(text);
                    text.clear();
                    quoted = false;
                    ++i;
                    state = State::SkipBlanks;
                } else {
                    // Plain bytes up to the next backslash, quote or comma are decoded as UTF-8 in
                    // one piece.
                    qsizetype j = i + 1;
                    while (j < size && value[j] != '\\' && value[j] != '"' && value[j] != ',')
                        ++j;
                    text += fromUtf8(value.sliced(i, j - i));
                    i = j;
                }
            }
            if (state == State::End) {
                if (!quoted)
                    ChopTrailingBlanks(text, chopLimit);
            }
            break;
        }
        case State::Hex:
        case State::Octal: {
            // Digits are read until a non-digit, with no limit on their number, and only the low
            // 16 bits of the code are kept. For example, "\x41" gives "A", and so does "\101".
            const bool hex = state == State::Hex;
            while (i < size) {
                char c = value[i];
                if (hex && c >= 'a')
                    c = char(c - ('a' - 'A'));
                if (hex && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
                    code = char16_t((code << 4) + int(std::strchr(HexDigits, c) - HexDigits));
                } else if (!hex && c >= '0' && c <= '7') {
                    code = char16_t((code << 3) + (c - '0'));
                } else {
                    break;
                }
                ++i;
            }
            text += QChar(code);
            // When a numeric escape runs to the end of the value, the loop stops without passing
            // through Normal again, so no trailing blanks are removed after it.
            state = i < size ? State::Normal : State::End;
            break;
        }
        case State::End: break;
        }
    }
end:
    // The text after the last comma becomes the final item, so "a," gives "a" and "".
    if (isList)
        list.append(text);
    return isList;
}

QVariant ValueOfText(const QString &text)
{
    // "@ByteArray(...)" gives Latin-1 bytes, "@String(...)" a string, "@Invalid()" an invalid
    // QVariant, and "@@..." the text with one '@' removed. Any other text, including an unknown
    // "@" form, stays as it is.
    if (text.startsWith(QLatin1Char('@'))) {
        if (text.endsWith(QLatin1Char(')'))) {
            if (text.startsWith(QLatin1String("@ByteArray(")))
                return QVariant(QStringView(text).sliced(11).chopped(1).toLatin1());
            if (text.startsWith(QLatin1String("@String(")))
                return QVariant(QStringView(text).sliced(8).chopped(1).toString());
            if (text == QLatin1String("@Invalid()"))
                return QVariant();
        }
        if (text.startsWith(QLatin1String("@@")))
            return QVariant(text.sliced(1));
    }
    return QVariant(text);
}

QVariant ValueOfList(const QStringList &items)
{
    // When every '@' item is an "@@" escape, the result is a QStringList with one '@' removed from
    // each. The first item with any other '@' form switches to a QVariantList that ValueOfText
    // builds from the original items, so items already stripped are converted again from their
    // unaltered text.
    QStringList strings = items;
    for (QString &item : strings) {
        if (!item.startsWith(QLatin1Char('@')))
            continue;
        if (item.size() < 2 || item[1] != QLatin1Char('@')) {
            QVariantList values;
            for (const QString &each : items)
                values.append(ValueOfText(each));
            return values;
        }
        item.remove(0, 1);
    }
    return strings;
}

void ReadSection(const QString &section, QByteArrayView data, QSettings::SettingsMap &settings)
{
    qsizetype position = 0;
    qsizetype lineStart = 0;
    qsizetype lineLength = 0;
    qsizetype equals = -1;
    while (ReadLine(data, position, lineStart, lineLength, equals)) {
        if (equals == -1)
            continue; // a comment, or not a setting
        const QByteArrayView line = data.sliced(lineStart, lineLength);
        // equals is made relative to the line. The key is the section prefix followed by the
        // unescaped, trimmed name before the '='.
        equals -= lineStart;
        QString key = section;
        UnescapeName(line.first(equals).trimmed(), key);
        QString text;
        QStringList list;
        // insert replaces, so when a key appears twice the later line wins, also across same-named
        // sections that were joined earlier.
        settings.insert(key, UnescapeValue(line.sliced(equals + 1), text, list) ? ValueOfList(list) : ValueOfText(text));
    }
}

// --- Writing ---------------------------------------------------------------------------------

void EscapeName(const QString &name, QByteArray &result)
{
    // Letters, digits, '_', '-' and '.' pass through unchanged, and '/' becomes '\'. Other
    // characters up to 0xFF become %XX and the rest %UXXXX, so a space becomes "%20"; UnescapeName
    // undoes each form.
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if (c == '/') {
            result += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
                   || c == '.') {
            result += char(c);
        } else if (c <= 0xFF) {
            result += '%';
            result += HexDigits[c / 16];
            result += HexDigits[c % 16];
        } else {
            result += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                result += HexDigits[(c >> shift) & 0xF];
        }
    }
}

// Written as it is (in UTF-8) in a value.
bool IsPlain(char16_t c)
{
    return c > 0x1F && c != '"' && c != '\\' && c != 0xFEFF;
}

void EscapeText(const QString &text, QByteArray &result)
{
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    // utf8 is false for "@ByteArray(" and "@Variant(" texts, whose characters from 0x7F up are
    // written as \x escapes one by one instead of as UTF-8.
    const bool utf8 = !(text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")));
    const qsizetype start = result.size();
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        // After a \0 or \x escape, a following hex digit would be read as part of that escape, so
        // the digit is itself written as \x. For example, U+0001 followed by "A" gives "\x1\x41",
        // and the flag stays set across a run of such digits.
        if (escapeNextIfDigit && IsHexDigit(c)) {
            result += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
        case '\0':
            result += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a': result += "\\a"; break;
        case '\b': result += "\\b"; break;
        case '\f': result += "\\f"; break;
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        case '\t': result += "\\t"; break;
        case '\v': result += "\\v"; break;
        case '"':
        case '\\':
            result += '\\';
            result += char(c);
            break;
        default:
            // U+FEFF is escaped too: raw, Qt's reader takes it for a byte-order mark and drops it.
            if (c <= 0x1F || (c >= 0x7F && !utf8) || c == 0xFEFF) {
                result += "\\x" + QByteArray::number(c, 16);
                escapeNextIfDigit = true;
            } else if (utf8) {
                // The whole run of characters that need no escape at once: one encoder call
                // per character made long values slow.
                qsizetype end = i + 1;
                while (end < text.size() && IsPlain(text[end].unicode())) {
                    const char16_t next = text[end].unicode();
                    needsQuotes = needsQuotes || next == ';' || next == ',' || next == '=';
                    ++end;
                }
                result += toUtf8(QStringView(text).sliced(i, end - i));
                i = end - 1;
            } else {
                result += char(c);
            }
        }
    }
    // start marks where this value began in result, which may already hold other text. The value
    // is quoted when it holds ';', ',' or '=', or when its written form begins or ends with a
    // space; an empty value is never quoted.
    if (needsQuotes || (start < result.size() && (result.at(start) == ' ' || result.back() == ' '))) {
        result.insert(start, '"');
        result += '"';
    }
}

QString TextOfValue(const QVariant &value)
{
    // Invalid values become "@Invalid()", byte arrays "@ByteArray(...)" in Latin-1, text
    // containing a NUL "@String(...)", and text starting with '@' gets a second '@'. ValueOfText
    // undoes each of these.
    switch (value.metaType().id()) {
    case QMetaType::UnknownType: return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QLatin1String("@ByteArray(") + QLatin1String(value.toByteArray()) + QLatin1Char(')');
    default: {
        QString text = value.toString();
        if (text.contains(QChar::Null))
            return QLatin1String("@String(") + text + QLatin1Char(')');
        if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return text;
    }
    }
}

void EscapeValue(const QVariant &value, QByteArray &result)
{
    const int type = value.metaType().id();
    // A string list, or a variant list of any length except one, is written as comma-separated
    // items, and an empty list as "@Invalid()". A variant list with one item goes through
    // TextOfValue like a single value.
    if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        const QVariantList items = value.toList();
        if (items.isEmpty()) {
            result += "@Invalid()";
            return;
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i != 0)
                result += ", ";
            EscapeText(TextOfValue(items[i]), result);
        }
        return;
    }
    EscapeText(TextOfValue(value), result);
}

} // namespace

QSettings::SettingsMap ReadIniText(QByteArrayView text, bool *wellFormed)
{
    // wellFormed is cleared only when a header line has no ']'.
    if (wellFormed)
        *wellFormed = true;
    // Sections of the same name are read as one, in the order of their names.
    QMap<QString, QByteArray> sections;
    QString current;
    qsizetype currentStart = 0;
    // A byte-order mark is passed over when looking for sections, yet stays in the text of
    // the first one (where it ends up in the first name, as Qt reads it).
    qsizetype position = text.startsWith("\xef\xbb\xbf") ? 3 : 0;
    qsizetype lineStart = 0;
    qsizetype lineLength = 0;
    qsizetype equals = -1;
    // Adds the text from the end of the current header to the start of the next header's line to
    // the current section, with a '\n' between pieces of a repeated section. The first call
    // collects any lines before the first header into the unnamed section.
    const auto flush = [&] {
        QByteArray &data = sections[current];
        if (!data.isEmpty())
            data += '\n';
        data += text.sliced(currentStart, lineStart - currentStart);
    };
    while (ReadLine(text, position, lineStart, lineLength, equals)) {
        const QByteArrayView line = text.sliced(lineStart, lineLength);
        // Only header lines matter here; setting lines stay in the raw text that ReadSection
        // parses later.
        if (!line.startsWith('['))
            continue;
        flush();
        qsizetype close = line.indexOf(']');
        // A header without ']' takes the rest of its line as the name.
        if (close < 0) {
            close = lineLength;
            if (wellFormed)
                *wellFormed = false;
        }
        const QByteArrayView name = line.first(close).sliced(1).trimmed();
        // "[General]" is the unnamed section, whose keys have no prefix. "[%General]" stands for a
        // real section named General, so only its '%' is dropped. Any other name is unescaped and
        // given a trailing '/' to serve as the key prefix.
        if (name.compare("general", Qt::CaseInsensitive) == 0) {
            current.clear();
        } else {
            if (name.compare("%general", Qt::CaseInsensitive) == 0) {
                current = QString::fromLatin1(name.sliced(1));
            } else {
                current.clear();
                UnescapeName(name, current);
            }
            current += QLatin1Char('/');
        }
        currentStart = position;
    }
    // The last section runs to where reading stopped, the end of the text.
    flush();

    QSettings::SettingsMap settings;
    // QMap order means sections are parsed in name order, with the unnamed section first.
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        ReadSection(it.key(), it.value(), settings);
    return settings;
}

QByteArray WriteIniText(const QSettings::SettingsMap &settings)
{
    QMap<QString, QSettings::SettingsMap> sections;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        // Keys are split at their first '/': "a/b/c" goes to section "a" as key "b/c", whose '/'
        // EscapeName writes as '\'. Keys without a '/' go to the unnamed section, which is written
        // as [General].
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        if (slash < 0)
            sections[QString()].insert(it.key(), it.value());
        else
            sections[it.key().left(slash)].insert(it.key().sliced(slash + 1), it.value());
    }
    QByteArray text;
    bool first = true;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        QByteArray name;
        EscapeName(section.key(), name);
        // A section really named General is written as "[%General]" so that it is not read back as
        // the unnamed section.
        if (name.isEmpty())
            name = "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            name = "[%General]";
        else
            name = '[' + name + ']';
        // An empty line separates sections, and each key line ends with '\n'.
        if (!first)
            text += '\n';
        first = false;
        text += name + '\n';
        for (auto it = section.value().cbegin(); it != section.value().cend(); ++it) {
            EscapeName(it.key(), text);
            text += '=';
            EscapeValue(it.value(), text);
            text += '\n';
        }
    }
    return text;
}
