/*
 * Shared helpers for the drive protocol and the program's files. Byte-buffer readers and writers
 * use 1-based positions and restore the position when a match fails, and the CRC and LRC helpers
 * take the same start/end conventions. Number and duration texts go through the locale separators,
 * which a process-wide override, often set for a scope by ScopedLocaleSeparators, can replace for
 * every parse and format. TZorTextFile wraps one QFile reader or one AtomicFileWriter. It is
 * opened by OpenTextFileForRead or OpenTextFileForWrite, used by ReadTextLine or WriteText, and
 * ended by CloseTextFile or CancelTextFile.
 */
#include "ZorShared.h"

#include "AtomicFileWriter.h"
#include "BackgroundTask.h"
#include "WaitEvents.h"
#include "Win1252.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

void BufferAppendByte(TZorBuffer &buffer, uint8_t value)
{
    buffer.append(char(value));
}

// The word goes high byte first. With swap it first passes through SwapWordBytes.
void BufferAppendWord(TZorBuffer &buffer, uint16_t value, bool swap)
{
    if (swap)
        value = SwapWordBytes(value);
    buffer.append(char(value >> 8));
    buffer.append(char(value & 0xFF));
}

void BufferAppendHexByte(TZorBuffer &buffer, uint8_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    buffer.append(digits[value >> 4]);
    buffer.append(digits[value & 0x0F]);
}

// Positions are 1-based: position 1 reads buffer[0], and valid positions are 1..size. On failure
// value is 0 and position does not move.
bool BufferReadByte(const TZorBuffer &buffer, int32_t &position, uint8_t &value)
{
    value = 0;
    if (position < 1 || position > buffer.size())
        return false;
    value = uint8_t(buffer[position - 1]);
    ++position;
    return true;
}

bool BufferReadWord(const TZorBuffer &buffer, int32_t &position, uint16_t &value)
{
    value = 0;
    uint8_t high = 0;
    uint8_t low = 0;
    // If only the high byte is there, position is left one past it.
    if (!BufferReadByte(buffer, position, high) || !BufferReadByte(buffer, position, low))
        return false;
    value = MakeWord(high, low);
    return true;
}

namespace {
int hexDigit(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

bool BufferReadHexByte(const TZorBuffer &buffer, int32_t &position, uint8_t &value)
{
    value = 0;
    // Two bytes are needed. With size 4, position 3 reads bytes 3 and 4, and position 4 fails.
    if (position < 1 || position + 1 > buffer.size())
        return false;
    const QString digits = QString::fromLatin1(buffer.mid(position - 1, 2));
    position += 2;
    // With normalise false a '$' is prepended. A pair that is not hex therefore yields the default
    // 0, yet it still counts as read and advances position.
    value = uint8_t(HexTextToInt64(digits, false, 0));
    return true;
}

bool BufferExpectByte(const TZorBuffer &buffer, int32_t &position, uint8_t expected)
{
    const int32_t start = position;
    uint8_t value = 0;
    if (BufferReadByte(buffer, position, value) && value == expected)
        return true;
    // Restoring the start lets a caller try another expected value at the same place.
    position = start;
    return false;
}

bool BufferExpectWord(const TZorBuffer &buffer, int32_t &position, uint16_t expected)
{
    const int32_t start = position;
    uint16_t value = 0;
    if (BufferReadWord(buffer, position, value) && value == expected)
        return true;
    position = start;
    return false;
}

bool BuffersMatchByte(const TZorBuffer &buffer, const TZorBuffer &reference, int32_t &position,
                      int32_t &referencePosition)
{
    const int32_t start = position;
    const int32_t referenceStart = referencePosition;
    uint8_t expected = 0;
    if (BufferReadByte(reference, referencePosition, expected)
        && BufferExpectByte(buffer, position, expected))
        return true;
    // Both positions go back when either read fails or the bytes differ.
    position = start;
    referencePosition = referenceStart;
    return false;
}

bool BuffersMatchWord(const TZorBuffer &buffer, const TZorBuffer &reference, int32_t &position,
                      int32_t &referencePosition)
{
    const int32_t start = position;
    const int32_t referenceStart = referencePosition;
    uint16_t expected = 0;
    if (BufferReadWord(reference, referencePosition, expected)
        && BufferExpectWord(buffer, position, expected))
        return true;
    position = start;
    referencePosition = referenceStart;
    return false;
}

// An end of 0 means the last byte, and a negative end counts back: size 10 with end -2 gives 8. An
// end past the buffer is cut to its length.
int32_t ClampBufferEnd(const TZorBuffer &buffer, int32_t end)
{
    const int32_t length = int32_t(buffer.size());
    int32_t result = end;
    if (end == 0)
        result = length;
    else if (end < 0)
        result = qMax(0, length + end);
    return qMin(result, length);
}

// A start of 0 means 1, and a negative start -s means s + 1, so -3 gives 4. The result is held to
// the end and the size, and is at least 1. For an empty buffer the end is 0, so the loops do not
// run.
int32_t ClampBufferStart(const TZorBuffer &buffer, int32_t start, int32_t effectiveEnd)
{
    int32_t result = start;
    if (start == 0)
        result = 1;
    else if (start < 0)
        result = -start + 1;
    result = qMin(result, effectiveEnd);
    result = qMin(result, int32_t(buffer.size()));
    return qMax(result, 1);
}

// CRC-16/MODBUS: initial value 0xFFFF, reflected polynomial 0xA001, bytes first..last inclusive.
// The caller decides the byte order on the wire.
uint16_t Crc16Modbus(const TZorBuffer &buffer, int32_t start, int32_t end)
{
    const int32_t last = ClampBufferEnd(buffer, end);
    const int32_t first = ClampBufferStart(buffer, start, last);
    uint16_t crc = 0xFFFF;
    for (int32_t i = first; i <= last; ++i) {
        crc ^= uint8_t(buffer[i - 1]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

uint8_t Lrc8(const TZorBuffer &buffer, int32_t start, int32_t end)
{
    const int32_t last = ClampBufferEnd(buffer, end);
    const int32_t first = ClampBufferStart(buffer, start, last);
    uint8_t sum = 0;
    for (int32_t i = first; i <= last; ++i)
        sum = uint8_t(sum + uint8_t(buffer[i - 1]));
    // The two's complement of the byte sum. Bytes 01 and 02 sum to 3 and give 0xFD, and a sum of 0
    // gives 0.
    return uint8_t(256 - sum);
}

// Sets bit exponent in value: PowerOfTwo(3, 1) is 9. An exponent of 64 or more returns value
// unchanged instead of shifting out of range.
uint64_t PowerOfTwo(uint8_t exponent, uint64_t value)
{
    if (exponent >= 64)
        return value;
    return (uint64_t(1) << exponent) | value;
}

// Width is in bytes: 2 gives 0xFFFF, 0 gives 0, and 8 or more gives all ones, which avoids a
// 64-bit shift.
uint64_t ByteWidthMask(uint32_t width)
{
    if (width >= 8)
        return ~uint64_t(0);
    return (uint64_t(1) << (8 * width)) - 1;
}

// Clears the mask bits and keeps only the low width bytes. Value 0x1234, mask 0x0004 and width 1
// give 0x1230 & 0xFF = 0x30. A width of 4 or more keeps all 32 bits, and a width of 0 or less
// gives 0.
int32_t MaskBitsInWidth(int32_t value, int32_t mask, int32_t width)
{
    const uint32_t limit = width <= 0 ? 0u : uint32_t(ByteWidthMask(uint32_t(width)) & 0xFFFFFFFFu);
    return int32_t(uint32_t(value) & ~uint32_t(mask) & limit);
}

void WaitMilliseconds(uint16_t interval, const volatile bool *cancel)
{
    QElapsedTimer clock;
    clock.start();
    if (TBackgroundTask *task = TBackgroundTask::Current()) {
        // A background task waits with the event loop running, not inside it.
        while (!task->Abandoned() && !(cancel && *cancel)) {
            const qint64 left = qint64(interval) - clock.elapsed();
            if (left <= 0)
                break;
            // Steps of at most 20 ms let abandonment or cancel end the wait within that time.
            TBackgroundTask::Suspend(int(qMin<qint64>(left, 20)));
        }
        return;
    }
    // Outside a task the wait sleeps in 1 ms steps and checks time and cancel each step. It runs
    // the event loop every 50 steps and once more at the end. An interval of 0 still sleeps once.
    int pass = 0;
    for (;;) {
        QThread::msleep(1);
        if (++pass >= 50) {
            pass = 0;
            ProcessWaitEvents();
        }
        if (clock.elapsed() >= interval || (cancel && *cancel))
            break;
    }
    ProcessWaitEvents();
}

namespace {
// When set, the sink receives every debug text whether or not K730_DEBUG is set.
void (*g_debugSink)(const QString &) = nullptr;
} // namespace

bool DebugOutputEnabled()
{
    return qEnvironmentVariableIsSet("K730_DEBUG");
}

void SetDebugSink(void (*sink)(const QString &))
{
    g_debugSink = sink;
}

void DebugOutput(const QString &text)
{
    if (text.isEmpty())
        return;
    if (g_debugSink) {
        g_debugSink(text);
        return;
    }
    // Without a sink, text goes to stderr only when the environment variable is set.
    if (DebugOutputEnabled())
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Each byte is written as "0x41 (A) ", with '.' for a non-printable byte. Bytes 41 0D give "0x41
// (A) 0x0D (.) ".
QString DebugHexDumpText(const uint8_t *bytes, int count, const QString &prefix)
{
    static const char digits[] = "0123456789ABCDEF";
    QString line = prefix;
    for (int i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        line += QLatin1String("0x");
        line += QLatin1Char(digits[b >> 4]);
        line += QLatin1Char(digits[b & 0x0F]);
        line += QLatin1String(" (");
        line += (b >= 32 && b <= 126) ? QChar(b) : QLatin1Char('.');
        line += QLatin1String(") ");
    }
    return line;
}

void DebugHexDump(const uint8_t *bytes, int count, const QString &prefix)
{
    DebugOutput(DebugHexDumpText(bytes, count, prefix));
}

// =========================================================================================
// Texts, numbers, times and text files
// =========================================================================================

const TZorPrefixSuffix HexNotationTable[3] = {
    {QByteArrayLiteral("h"), QStringLiteral("h"), false},
    {QByteArrayLiteral("0x"), QStringLiteral("0x"), true},
    {QByteArrayLiteral("$"), QStringLiteral("$"), true},
};

// Characters above 255 cannot be set and are dropped.
TZorCharSet CharSetOf(const QString &characters)
{
    TZorCharSet set;
    for (QChar c : characters)
        if (c.unicode() <= 255)
            set.set(c.unicode());
    return set;
}

// Inclusive range, cut off at 255. When first > last the set is empty.
TZorCharSet CharSetRange(char16_t first, char16_t last)
{
    TZorCharSet set;
    for (unsigned c = first; c <= last && c <= 255; ++c)
        set.set(c);
    return set;
}

// --- Locale separators --------------------------------------------------------------------

namespace {
// While active, the three characters replace the locale's for every parse and format here.
struct SeparatorOverride {
    bool active = false;
    QChar decimal, thousand, time;
};
SeparatorOverride g_separators;

QChar firstCharOr(const QString &text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.at(0);
}

struct NumberSeparators {
    QChar decimal, thousand;
};

NumberSeparators numberSeparators()
{
    NumberSeparators s;
    if (g_separators.active) {
        s = {g_separators.decimal, g_separators.thousand};
    } else {
        const QLocale locale;
        s.decimal = firstCharOr(locale.decimalPoint(), QLatin1Char('.'));
        s.thousand = firstCharOr(locale.groupSeparator(), QLatin1Char(','));
    }
    // A locale or override whose decimal and thousand separators are equal would make numbers
    // ambiguous, so both fall back to '.' and ','.
    if (s.decimal == s.thousand)
        s = {QLatin1Char('.'), QLatin1Char(',')};
    return s;
}

// The character after the hour field of the locale's short time format ("h:mm AP" -> ':').
QChar timeSeparatorOf(const QLocale &locale)
{
    // "HH.mm" gives '.'. No hour field, or a letter, quote or blank after it, gives ':'.
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype i = 0;
    while (i < format.size() && format[i] != u'h' && format[i] != u'H')
        ++i;
    while (i < format.size() && (format[i] == u'h' || format[i] == u'H'))
        ++i;
    if (i < format.size() && !format[i].isLetter() && format[i] != u'\'' && !format[i].isSpace())
        return format[i];
    return QLatin1Char(':');
}
} // namespace

QChar LocaleDecimalSeparator()
{
    return numberSeparators().decimal;
}

QChar LocaleThousandSeparator()
{
    return numberSeparators().thousand;
}

QChar LocaleTimeSeparator()
{
    // Unlike the number separators, the override's time separator is used without any check.
    return g_separators.active ? g_separators.time : timeSeparatorOf(QLocale());
}

void SetLocaleSeparatorsOverride(QChar decimalSeparator, QChar thousandSeparator, QChar timeSeparator)
{
    g_separators = {true, decimalSeparator, thousandSeparator, timeSeparator};
}

void ClearLocaleSeparatorsOverride()
{
    g_separators = {};
}

// The whole previous override, active flag included, is saved so the destructor restores it.
// Nested scopes therefore unwind in reverse order.
ScopedLocaleSeparators::ScopedLocaleSeparators(QChar decimalSeparator, QChar thousandSeparator,
                                               QChar timeSeparator)
    : m_hadOverride(g_separators.active)
    , m_decimal(g_separators.decimal)
    , m_thousand(g_separators.thousand)
    , m_time(g_separators.time)
{
    SetLocaleSeparatorsOverride(decimalSeparator, thousandSeparator, timeSeparator);
}

ScopedLocaleSeparators::~ScopedLocaleSeparators()
{
    g_separators = {m_hadOverride, m_decimal, m_thousand, m_time};
}

// --- Characters and texts -----------------------------------------------------------------

namespace {
// Every control character and the blank count as trimmable.
bool isTrimmed(QChar c)
{
    return c.unicode() <= 32;
}

QStringView trimLeftView(QStringView text)
{
    qsizetype b = 0;
    while (b < text.size() && isTrimmed(text[b]))
        ++b;
    return text.mid(b);
}

QStringView trimRightView(QStringView text)
{
    qsizetype e = text.size();
    while (e > 0 && isTrimmed(text[e - 1]))
        --e;
    return text.left(e);
}

// Trims both ends, but leaves an end alone where the text begins or ends with the delimiter
// (so a delimiter made of blanks survives).
void trimAroundDelimiter(QString &text, QStringView delimiter)
{
    // With delimiter " " and text " a b ", both ends begin or end with the delimiter, so nothing
    // is trimmed.
    QStringView view(text);
    const bool keepLeft = view.startsWith(delimiter);
    const bool keepRight = view.endsWith(delimiter);
    if (!keepLeft)
        view = trimLeftView(view);
    if (!keepRight)
        view = trimRightView(view);
    text = view.toString();
}
} // namespace

QString TrimText(const QString &text)
{
    return trimRightView(trimLeftView(text)).toString();
}

bool IsCharInSet(QChar character, const TZorCharSet &set)
{
    return character.unicode() <= 255 && set.test(character.unicode());
}

QString RemoveCharsInSet(const QString &text, const TZorCharSet &set)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text)
        if (!IsCharInSet(c, set))
            result += c;
    return result;
}

void AppendWithSeparator(QString &target, const QString &text, const QString &separator)
{
    if (!target.isEmpty())
        target += separator;
    target += text;
}

// A count past the end moves the whole text into head.
void CutLeft(QString &text, int count, QString &head)
{
    head.clear();
    if (text.isEmpty() || count <= 0)
        return;
    head = text.left(count);
    text.remove(0, count);
}

// Matched case-insensitively. An empty prefix counts as found.
bool RemovePrefixText(QString &text, const QString &prefix)
{
    if (prefix.isEmpty())
        return true;
    if (!text.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    text.remove(0, prefix.size());
    return true;
}

bool RemoveSuffixText(QString &text, const QString &suffix)
{
    if (suffix.isEmpty())
        return true;
    if (!text.endsWith(suffix, Qt::CaseInsensitive))
        return false;
    text.chop(suffix.size());
    return true;
}

// With ",", " a , b " and trim, text first becomes "a , b", head becomes "a", and text becomes
// "b". On failure head is empty, but text may already be trimmed.
bool SplitFirst(const QString &delimiter, QString &text, QString &head, bool trim)
{
    head.clear();
    if (trim)
        trimAroundDelimiter(text, delimiter);
    // An empty delimiter would "match" without consuming anything.
    if (delimiter.isEmpty())
        return false;
    const qsizetype at = text.indexOf(delimiter);
    if (at < 0)
        return false;
    CutLeft(text, int(at), head);
    if (trim)
        head = TrimText(head);
    text.remove(0, delimiter.size());
    if (trim)
        trimAroundDelimiter(text, delimiter);
    return true;
}

// Consumes text, leaving any unsplit remainder in it. "a,,b" with skip-empty and add-rest gives a
// and b: the empty middle is skipped and "b" is the rest. On failure parts stays empty.
bool SplitText(const QString &delimiter, QString &text, TZorStringArray &parts, int flags)
{
    parts.clear();
    if (text.isEmpty())
        return false; // nothing to split, whatever the flags
    const bool skipEmpty = flags & zstSkipEmpty;
    TZorStringArray collected;
    int added = 0;
    QString head;
    while (!text.isEmpty() && SplitFirst(delimiter, text, head, flags & zstTrim)) {
        if (head.isEmpty() && skipEmpty)
            continue;
        collected += head;
        ++added;
    }
    // A text ending in the delimiter leaves an empty rest, which is added only without skip-empty.
    if ((flags & zstAddRest) && !(text.isEmpty() && skipEmpty)) {
        collected += text;
        ++added;
    }
    if (added == 0)
        return false;
    parts = collected;
    return true;
}

// Characters Windows-1252 lacks become '?'.
QByteArray NewAnsiPChar(const QString &text)
{
    return ToWin1252(text);
}

qsizetype LineBreakPosition(QStringView line, int width, bool *atBlank)
{
    if (width <= 0 || line.size() <= width)
        return -1;
    // A blank at the very start would leave an empty line: broken at the width instead.
    const qsizetype blank = line.left(width + 1).lastIndexOf(QLatin1Char(' '));
    if (atBlank)
        *atBlank = blank > 0;
    return blank > 0 ? blank : width;
}

// CRLF and lone CR become LF before splitting, and each paragraph wraps on its own. A blank at a
// break is dropped. A width of 0 or less does not wrap, and an empty text gives one empty line.
QStringList BrokenTextLines(const QString &text, int width)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (QStringView rest : QStringView(plain).split(QLatin1Char('\n'))) {
        bool atBlank = false;
        for (qsizetype at; (at = LineBreakPosition(rest, width, &atBlank)) >= 0;) {
            lines << rest.left(at).toString();
            rest = rest.mid(at + (atBlank ? 1 : 0));
        }
        lines << rest.toString();
    }
    return lines;
}

// --- Numbers from texts -------------------------------------------------------------------

namespace {
// Optionally signed decimal integer within int64, ASCII digits only.
std::optional<int64_t> parseDecimalInt64(QStringView text)
{
    text = trimRightView(trimLeftView(text));
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return std::nullopt;
    uint64_t magnitude = 0;
    // A negative number may reach 2^63, so "-9223372036854775808" parses while the same digits
    // without the sign fail.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const uint64_t digit = c - u'0';
        // Ensures magnitude * 10 + digit stays within the limit before it is computed. Any
        // non-digit, inner blank or bare sign fails.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // Negating in unsigned arithmetic turns 2^63 into INT64_MIN without signed overflow.
    return negative ? int64_t(uint64_t(0) - magnitude) : int64_t(magnitude);
}

std::optional<int64_t> parseInt64(const QString &text, bool invariant)
{
    if (invariant)
        return parseDecimalInt64(text);
    // The locale path strips only thousand separators, so "1,234" with ',' gives 1234.
    return parseDecimalInt64(RemoveThousandSeparators(text));
}

// Plain decimal number with "." and an optional exponent; ASCII only.
std::optional<long double> parseInvariantNumber(QStringView text)
{
    // Accepts digits with one '.' and an optional exponent: "-1.5e3" gives -1500, ".5" gives 0.5,
    // and "." or "1e" fail. A '+' is dropped because from_chars does not take it.
    text = trimRightView(trimLeftView(text));
    std::string s;
    s.reserve(size_t(text.size()));
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-')
            s += '-';
        ++i;
    }
    int mantissaDigits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ++mantissaDigits;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
        s += char(c);
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        s += 'e';
        ++i;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            s += char(text[i++].unicode());
        int exponentDigits = 0;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++exponentDigits)
            s += char(text[i].unicode());
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    long double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Out-of-range input such as "1e99999" makes from_chars report an error, and the input is
    // refused.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace

// Removes every occurrence, not only those in grouping positions: "1,2,3" becomes "123".
QString RemoveThousandSeparators(const QString &text)
{
    const QChar thousand = LocaleThousandSeparator();
    QString result;
    result.reserve(text.size());
    for (QChar c : text)
        if (c != thousand)
            result += c;
    return result;
}

QString NumberTextToInvariant(const QString &text)
{
    // Thousand separators must go first. With German separators, "1.234,5" becomes "1234,5" and
    // then "1234.5", whereas replacing the decimal first would lose the point.
    QString result = RemoveThousandSeparators(text);
    const QChar decimal = LocaleDecimalSeparator();
    if (decimal != u'.')
        result.replace(decimal, QLatin1Char('.'));
    return result;
}

int32_t TextToIntDef(const QString &text, int32_t defaultValue, bool invariant)
{
    const auto value = parseInt64(text, invariant);
    // Parsing as int64 first means an out-of-range value gives the default instead of wrapping.
    if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
        return defaultValue;
    return int32_t(*value);
}

uint16_t TextToWordDef(const QString &text, uint16_t defaultValue, bool invariant)
{
    const auto value = parseInt64(text, invariant);
    if (!value || *value < 0 || *value > 0xFFFF)
        return defaultValue;
    return uint16_t(*value);
}

int32_t TextToIntClamped(const QString &text, int32_t defaultValue, int32_t minimum, bool invariant,
                         int32_t maximum)
{
    const int32_t value = TextToIntDef(text, defaultValue, invariant);
    // A minimum above the maximum turns clamping off. Otherwise even the default is clamped.
    if (minimum > maximum)
        return value;
    return qBound(minimum, value, maximum);
}

long double TextToExtendedDef(const QString &text, bool invariant, long double defaultValue)
{
    const auto value = parseInvariantNumber(invariant ? text : NumberTextToInvariant(text));
    return value ? *value : defaultValue;
}

uint32_t TextToCardinalDef(const QString &text, uint32_t defaultValue, bool invariant)
{
    const auto value = parseInvariantNumber(invariant ? text : NumberTextToInvariant(text));
    if (!value)
        return defaultValue;
    // Truncates toward zero: "3.9" gives 3, and "-0.5" gives -0, which is not below zero and
    // yields 0.
    const long double truncated = std::trunc(*value);
    if (truncated < 0 || truncated > 4294967295.0L)
        return defaultValue;
    return uint32_t(truncated);
}

Currency TextToCurrencyDef(const QString &text, bool invariant, Currency defaultValue)
{
    const auto value = invariant
        ? ParseCurrency(text, RoundingMode::HalfEven, QLatin1Char('.'))
        : ParseCurrency(RemoveThousandSeparators(text), RoundingMode::HalfEven, LocaleDecimalSeparator());
    return value.value_or(defaultValue);
}

// Without normalise a '$' is prepended unless present, so "1A" gives 26. With normalise, "0x1F"
// gives 31, "19h" gives 25, and plain "19" stays decimal 19.
int64_t HexTextToInt64(const QString &text, bool normalise, int64_t defaultValue)
{
    QString t = TrimText(text);
    if (t.isEmpty())
        return defaultValue;
    if (normalise)
        t = NormalizeHexText(t);
    else if (!t.startsWith(u'$'))
        t.prepend(u'$');
    // "$" + hex digits (the 64-bit pattern), optionally signed; otherwise a decimal integer.
    QStringView v(t);
    bool negative = false;
    if (!v.isEmpty() && (v[0] == u'-' || v[0] == u'+')) {
        negative = v[0] == u'-';
        v = v.mid(1);
    }
    if (!v.startsWith(u'$'))
        return parseDecimalInt64(t).value_or(defaultValue);
    v = v.mid(1);
    // At most 16 digits, read as a 64-bit pattern: "$FFFFFFFFFFFFFFFF" gives -1.
    if (v.isEmpty() || v.size() > 16)
        return defaultValue;
    uint64_t pattern = 0;
    for (QChar c : v) {
        const int digit = hexDigit(c.unicode());
        if (digit < 0)
            return defaultValue;
        pattern = pattern * 16 + uint64_t(digit);
    }
    return int64_t(negative ? uint64_t(0) - pattern : pattern);
}

QString NormalizeHexText(const QString &text)
{
    QString t = text;
    bool hex = false;
    // Every row is tried in turn, so "0x1Fh" loses both its prefix and its suffix.
    for (const TZorPrefixSuffix &row : HexNotationTable) {
        if (row.IsPrefix ? t.startsWith(row.Text, Qt::CaseInsensitive)
                         : t.endsWith(row.Text, Qt::CaseInsensitive)) {
            if (row.IsPrefix)
                t.remove(0, row.Text.size());
            else
                t.chop(row.Text.size());
            hex = true;
        }
    }
    // A notation with no digits, as in "0x", becomes "$0".
    if (t.isEmpty())
        t = QStringLiteral("0");
    QString digits;
    // Non-hex characters are dropped silently, so "12 34" becomes "1234". Any digit A-F marks the
    // text as hex even without a notation, so "1F" becomes "$1F".
    for (QChar c : std::as_const(t)) {
        const int digit = hexDigit(c.unicode());
        if (digit < 0)
            continue;
        digits += c;
        if (digit > 9)
            hex = true;
    }
    if (hex)
        digits.prepend(u'$');
    return digits;
}

// --- Numbers to texts ---------------------------------------------------------------------

namespace {
constexpr int kMaxDecimals = 18;

// scaled: the magnitude times 10^decimals as decimal digits. Builds sign, grouped integer
// part, separator and decimals, right-aligned in width.
QString composeNumber(bool negative, std::string scaled, int decimals, int width, int flags)
{
    const bool invariant = flags & zffInvariant;
    // Pads to at least one integer digit: "5" with 2 decimals becomes "005", which reads "0.05".
    if (scaled.size() < size_t(decimals) + 1)
        scaled.insert(0, size_t(decimals) + 1 - scaled.size(), '0');
    const size_t intLength = scaled.size() - size_t(decimals);
    size_t firstDigit = 0;
    while (firstDigit + 1 < intLength && scaled[firstDigit] == '0')
        ++firstDigit;
    // An all-zero result drops the sign, so -0.001 with 2 decimals shows "0.00".
    const bool zero = scaled.find_first_not_of('0') == std::string::npos;

    QString text;
    if (negative && !zero)
        text += u'-';
    const QChar thousand = LocaleThousandSeparator();
    for (size_t i = firstDigit; i < intLength; ++i) {
        // Groups of three from the right: "1234567" becomes "1,234,567". Width only pads, and
        // longer text is not cut.
        if (!invariant && i > firstDigit && (intLength - i) % 3 == 0)
            text += thousand;
        text += QLatin1Char(scaled[i]);
    }
    if (decimals > 0) {
        text += invariant ? QChar(u'.') : LocaleDecimalSeparator();
        text += QLatin1String(scaled.data() + intLength, qsizetype(decimals));
    }
    if (text.size() < width)
        text.prepend(QString(width - text.size(), u' '));
    return text;
}

// Adds one to a string of decimal digits.
void incrementDigits(std::string &digits)
{
    // "199" becomes "200", and "99" grows a digit to "100".
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}
} // namespace

QString FormatExtendedText(int width, int decimals, int flags, long double value)
{
    decimals = qBound(0, decimals, kMaxDecimals);
    if (std::isnan(value))
        return QStringLiteral("NAN").rightJustified(width);
    if (std::isinf(value))
        return QString::fromLatin1(value < 0 ? "-INF" : "INF").rightJustified(width);
    // 18 significant digits, then decimal rounding half away from zero at the last kept
    // place; rounding the binary value directly would turn exact ties like 0.125 to even.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17Le", std::fabs(value));
    std::string mantissa;
    const char *p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mantissa += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // For 0.125 with 2 decimals the mantissa is "125000…" and the exponent is -1. keep is 2,
    // giving "12"; the next digit '5' rounds it up to "13", which reads "0.13". For 0.006, keep is
    // 0, the empty digits round up to "1", and the result is "0.01".
    const long keep = long(exponent) + 1 + decimals; // digits with weight >= 10^-decimals
    std::string scaled;
    // Large values pad with zeros. When keep < 0, scaled stays empty and composeNumber shows zero.
    if (keep >= long(mantissa.size())) {
        scaled = mantissa + std::string(size_t(keep) - mantissa.size(), '0');
    } else if (keep >= 0) {
        scaled = mantissa.substr(0, size_t(keep));
        if (mantissa[size_t(keep)] >= '5')
            incrementDigits(scaled);
    }
    return composeNumber(value < 0, scaled, decimals, width, flags);
}

QString FormatDoubleText(int width, int decimals, int flags, double value)
{
    return FormatExtendedText(width, decimals, flags, static_cast<long double>(value));
}

QString FormatCurrencyText(int width, int decimals, int flags, Currency value)
{
    decimals = qBound(0, decimals, kMaxDecimals);
    int64_t scaled = value.raw;
    int extraZeros = 0;
    // raw carries four decimal places. raw 12345 with 2 decimals is divided by 100 with
    // HalfAwayFromZero, giving 123, which reads "1.23". With 6 decimals two zeros are appended,
    // giving "1.234500".
    if (decimals < 4) {
        int64_t unit = 1;
        for (int k = decimals; k < 4; ++k)
            unit *= 10;
        scaled = DivRound(value.raw, unit, RoundingMode::HalfAwayFromZero);
    } else {
        extraZeros = decimals - 4;
    }
    const uint64_t magnitude = scaled < 0 ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
    std::string digits = std::to_string(magnitude) + std::string(size_t(extraZeros), '0');
    return composeNumber(scaled < 0, digits, decimals, width, flags);
}

QString FormatIntegerText(int64_t value, int width, int flags)
{
    // Unsigned negation lets INT64_MIN be formatted.
    const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    return composeNumber(value < 0, std::to_string(magnitude), 0, width, flags);
}

QString NormalizeIntegerText(const QString &text, int32_t minimum, int32_t maximum, int32_t defaultValue,
                             int flags)
{
    // "1,500" with maximum 1000 gives "1,000". Text that is not a 32-bit integer gives the
    // default.
    const int32_t value =
        TextToIntClamped(TrimText(text), defaultValue, minimum, flags & zffInvariant, maximum);
    return FormatIntegerText(value, 0, flags);
}

// --- Times --------------------------------------------------------------------------------

namespace {
constexpr int64_t kMsPerDay = 86'400'000;
}

// count gains the quotient and value keeps the remainder. A divisor of 0 changes nothing beyond
// the reset.
void DivideBySubtraction(uint32_t &value, uint32_t &count, uint16_t divisor, bool reset)
{
    if (reset)
        count = 0;
    if (divisor == 0)
        return;
    count += value / divisor;
    value %= divisor;
}

void SplitDecimalGroups(uint16_t value, uint16_t &low, uint16_t &middle, uint16_t &high)
{
    // 12345 gives low 45, middle 23 and high 1.
    low = uint16_t((value % 10000) % 100);
    middle = uint16_t((value % 10000) / 100);
    high = uint16_t(value / 10000);
}

double MillisecondsToTime(uint32_t milliseconds)
{
    uint32_t rest = milliseconds;
    uint32_t seconds = 0, minutes = 0, hours = 0;
    DivideBySubtraction(rest, seconds, 1000, true);
    DivideBySubtraction(seconds, minutes, 60, true);
    DivideBySubtraction(minutes, hours, 60, true);
    // The result is a fraction of a day: 43 200 000 ms gives 0.5. Twenty-four hours or more gives
    // 0.
    if (hours >= 24)
        return 0;
    const int64_t total = ((int64_t(hours) * 60 + minutes) * 60 + seconds) * 1000 + rest;
    return double(total) / double(kMsPerDay);
}

double MicrosecondsToTime(int64_t microseconds)
{
    const bool negative = microseconds < 0;
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(microseconds) : uint64_t(microseconds);
    uint64_t ms = magnitude / 1000;
    // Rounds to milliseconds only from one second up. Below that it truncates: 1 500 µs gives 1
    // ms, while 1 000 500 µs gives 1001.
    if (magnitude >= 1'000'000 && magnitude % 1000 >= 500)
        ++ms;
    const double time = double(ms) / double(kMsPerDay);
    return negative ? -time : time;
}

QString DurationText(int flags, double time)
{
    // Only the time of day of |time| is shown. Whole days and the sign are dropped, and rounding
    // up to a full day shows 0.
    double day = std::fabs(time);
    day -= std::floor(day);
    int64_t total = std::llround(day * double(kMsPerDay));
    if (total >= kMsPerDay)
        total = 0;
    const int ms = int(total % 1000);
    const int s = int(total / 1000 % 60);
    const int m = int(total / 60'000 % 60);
    const int h = int(total / 3'600'000);

    const bool always = flags & zdtHms;
    const bool minSec = always || (flags & zdtMinSec);
    const bool unitStyle = flags & zdtUnitStyle;
    const bool showH = h != 0 || always;
    const bool showM = m != 0 || minSec || (!unitStyle && showH);
    const bool showMs = ms != 0;
    // In clock style the milliseconds hang on the seconds ("0.250", not ".250").
    const bool showS = s != 0 || minSec || (!unitStyle && (showH || showM || showMs));

    QString text;
    if (unitStyle) {
        const auto part = [&text](bool shown, int value, const char *unit) {
            if (shown)
                AppendWithSeparator(text, QString::number(value) + u' ' + QLatin1String(unit), QStringLiteral(" "));
        };
        part(showH, h, "h");
        part(showM, m, "min");
        part(showS, s, "s");
        part(showMs, ms, "ms");
    } else {
        const QChar separator = LocaleTimeSeparator();
        if (showH)
            text += QString::number(h);
        if (showM) {
            if (showH)
                text += separator + QString::number(m).rightJustified(2, u'0');
            else
                text += QString::number(m);
        }
        if (showS) {
            if (showM)
                text += separator + QString::number(s).rightJustified(2, u'0');
            else
                text += QString::number(s);
        }
        if (showMs)
            text += u'.' + QString::number(ms).rightJustified(3, u'0');
    }
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// --- Text files ---------------------------------------------------------------------------

QString FileErrorMessage(const QString &message, const QString &reason)
{
    // The reason follows the message after a CR.
    return reason.isEmpty() ? message : message + u'\r' + reason;
}

// The open functions reset first, so at most one of reader and writer is set.
struct TZorTextFile::Private {
    std::unique_ptr<QFile> reader;
    std::unique_ptr<AtomicFileWriter> writer;
    QString fileName;
    QString error; // outlives reset(): the message is shown after the file is closed

    // Destroying an unfinished writer removes its temporary file; the target stays.
    void reset()
    {
        writer.reset();
        reader.reset();
        fileName.clear();
    }
};

TZorTextFile::TZorTextFile()
    : d(std::make_unique<Private>())
{
}

TZorTextFile::~TZorTextFile()
{
    // A file still open for writing is not committed here. Only CloseTextFile commits.
    d->reset();
}

bool TZorTextFile::isOpen() const
{
    return d->reader || d->writer;
}

bool TZorTextFile::isWriting() const
{
    return bool(d->writer);
}

QString TZorTextFile::fileName() const
{
    return d->fileName;
}

bool TZorTextFile::atEnd() const
{
    // Also true when nothing is open for reading, so read loops end on a writer or a closed file.
    return !d->reader || d->reader->atEnd();
}

bool TZorTextFile::hasWriteError() const
{
    return d->writer && d->writer->hasFailed();
}

QString TZorTextFile::errorString() const
{
    // A failure of the live writer comes first. Otherwise the message stored by the last open,
    // close or cancel is returned.
    if (d->writer && d->writer->hasFailed())
        return d->writer->errorString();
    return d->error;
}

// One program-wide instance, whose open state every user shares.
TZorTextFile SharedTextFile;

bool OpenTextFileForRead(const QString &fileName, TZorTextFile &file)
{
    file.d->reset();
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return false;
    auto reader = std::make_unique<QFile>(fileName);
    if (!reader->open(QIODevice::ReadOnly))
        return false;
    file.d->reader = std::move(reader);
    file.d->fileName = fileName;
    return true;
}

bool OpenTextFileForWrite(const QString &fileName, TZorTextFile &file)
{
    file.d->reset();
    file.d->error.clear();
    auto writer = std::make_unique<AtomicFileWriter>(fileName);
    if (!writer->open()) {
        // The message is kept for errorString after the failed open.
        file.d->error = writer->errorString();
        return false;
    }
    file.d->writer = std::move(writer);
    file.d->fileName = fileName;
    return true;
}

bool CloseTextFile(TZorTextFile &file)
{
    TZorTextFile::Private &d = *file.d;
    bool ok = false;
    if (d.reader) {
        d.reader->close();
        ok = true;
        d.reader.reset();
    } else if (d.writer) {
        // Only a successful flush and commit counts. When nothing is open, the result is false.
        ok = d.writer->flushAndCommit();
        if (!ok)
            d.error = d.writer->errorString();
    }
    d.reset();
    return ok;
}

void CancelTextFile(TZorTextFile &file)
{
    TZorTextFile::Private &d = *file.d;
    // Writes are discarded, but the writer's failure message is kept.
    if (d.writer && d.writer->hasFailed())
        d.error = d.writer->errorString();
    d.reset();
}

QByteArray ReadDeviceLine(QIODevice &device, qint64 maxLength)
{
    // In small pieces: QIODevice::readLine() sets aside a buffer of its limit (or a large
    // one without a limit) for every line, which made reading files of short lines many
    // times slower.
    QByteArray bytes;
    char piece[1024];
    while (bytes.size() < maxLength) {
        const qint64 room = maxLength - bytes.size();
        // readLine() stores at most its size less one, and a zero after them.
        const qint64 n = device.readLine(piece, room < qint64(sizeof piece) ? room + 1 : qint64(sizeof piece));
        if (n <= 0)
            break;
        bytes.append(piece, n);
        if (piece[n - 1] == '\n')
            break;
    }
    return bytes;
}

bool ReadTextLine(TZorTextFile &file, QString &line, const QString &prefix, int flags)
{
    line.clear();
    QFile *reader = file.d->reader.get();
    if (!reader || reader->atEnd())
        return false;
    QByteArray bytes = ReadDeviceLine(*reader);
    // Strips LF, then a CR before it. A CR inside the line stays.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    QString text = FromWin1252(bytes);
    const bool trim = flags & ztlTrim;
    // Trimming before the prefix keeps leading blanks from hiding it, and trimming again
    // afterwards turns "  KEY= 5" with "KEY=" into "5". A missing required prefix returns false
    // with the line already consumed.
    if (trim)
        text = TrimText(text);
    if (!RemovePrefixText(text, prefix) && (flags & ztlPrefixRequired))
        return false;
    line = trim ? TrimText(text) : text;
    return true;
}

bool WriteText(TZorTextFile &file, const QString &text)
{
    AtomicFileWriter *writer = file.d->writer.get();
    // A file not open for writing refuses the text.
    if (!writer)
        return false;
    // A failed write also makes the commit fail.
    return writer->write(ToWin1252(text));
}

bool WriteTextLine(TZorTextFile &file, const QString &line)
{
    // Lines end in CRLF, and the CRLF is skipped when the text write fails.
    return WriteText(file, line) && WriteText(file, QStringLiteral("\r\n"));
}

bool CopyFileTo(const QString &source, const QString &destination, bool failIfExists)
{
    if (failIfExists && QFileInfo::exists(destination))
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Copies in 64 KiB chunks. A short write or a read error makes the lambda return false to
    // WriteFileAtomically.
    return WriteFileAtomically(destination, [&in](QIODevice &out) {
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 16);
            if (chunk.isEmpty() || out.write(chunk) != chunk.size())
                return false;
        }
        return in.error() == QFileDevice::NoError;
    });
}
