/*
 * Helpers for TZorBuffer byte buffers: they append bytes, high-byte-first words and hex digits,
 * and read them back through a 1-based cursor that moves only when a read succeeds. The expect and
 * match helpers put the cursor back when the value differs, so callers can try other parses. The
 * clamp helpers turn zero or negative range bounds into 1-based inclusive indices for the CRC-16
 * and LRC checksums. Also provides a cancellable wait that keeps Qt events flowing, and debug
 * output sent to a settable sink or, when K730_DEBUG is set, to stderr.
 */
#include "ZorShared.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

void BufferAppendByte(TZorBuffer &buffer, uint8_t value)
{
    buffer.append(char(value));
}

void BufferAppendWord(TZorBuffer &buffer, uint16_t value, bool swap)
{
    if (swap)
        value = SwapWordBytes(value);
    // The high byte is written first, so with swap false 0x1234 becomes 0x12 then 0x34.
    buffer.append(char(value >> 8));
    buffer.append(char(value & 0xFF));
}

void BufferAppendHexByte(TZorBuffer &buffer, uint8_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    buffer.append(digits[value >> 4]);
    buffer.append(digits[value & 0x0F]);
}

bool BufferReadByte(const TZorBuffer &buffer, int32_t &position, uint8_t &value)
{
    value = 0;
    // Position is 1-based, so valid values are 1 to size. On failure the position is unchanged and
    // value stays 0.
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
    // If the high byte reads but the low byte does not, position stays one byte further on; use
    // BufferExpectWord when the cursor must be rolled back.
    if (!BufferReadByte(buffer, position, high) || !BufferReadByte(buffer, position, low))
        return false;
    value = MakeWord(high, low);
    return true;
}

namespace {
int hexDigit(char c)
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
    // Two characters are needed, at position and position+1, so position+1 must not pass the
    // buffer size.
    if (position < 1 || position + 1 > buffer.size())
        return false;
    const int high = hexDigit(buffer[position - 1]);
    const int low = hexDigit(buffer[position]);
    position += 2;
    if (high >= 0 && low >= 0)
        value = uint8_t(high * 16 + low);
    return true;
}

bool BufferExpectByte(const TZorBuffer &buffer, int32_t &position, uint8_t expected)
{
    const int32_t start = position;
    uint8_t value = 0;
    if (BufferReadByte(buffer, position, value) && value == expected)
        return true;
    // Rewinding lets the caller try another expected value from the same spot.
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
    // Reads the reference first. If either read fails or the bytes differ, both cursors are
    // restored.
    if (BufferReadByte(reference, referencePosition, expected)
        && BufferExpectByte(buffer, position, expected))
        return true;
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

int32_t ClampBufferEnd(const TZorBuffer &buffer, int32_t end)
{
    const int32_t length = int32_t(buffer.size());
    int32_t result = end;
    // An end of 0 means the whole buffer, and a negative end counts back from the end: size 10
    // with end -3 gives 7. Larger values are capped at the length, and an empty buffer gives 0.
    if (end == 0)
        result = length;
    else if (end < 0)
        result = qMax(0, length + end);
    return qMin(result, length);
}

int32_t ClampBufferStart(const TZorBuffer &buffer, int32_t start, int32_t effectiveEnd)
{
    int32_t result = start;
    // A start of 0 means the first byte, and -n skips n bytes: -3 gives 4. The result is then
    // capped at the end and the size, with a floor of 1.
    if (start == 0)
        result = 1;
    else if (start < 0)
        result = -start + 1;
    result = qMin(result, effectiveEnd);
    result = qMin(result, int32_t(buffer.size()));
    return qMax(result, 1);
}

uint16_t Crc16Modbus(const TZorBuffer &buffer, int32_t start, int32_t end)
{
    // The end is worked out first because the start is capped by it. An empty buffer gives last 0
    // and first 1, so no bytes are read and 0xFFFF is returned.
    const int32_t last = ClampBufferEnd(buffer, end);
    const int32_t first = ClampBufferStart(buffer, start, last);
    // Modbus form: start at 0xFFFF and shift right with the reflected polynomial 0xA001.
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
    // Two's complement of the byte sum, so the data plus the LRC add to 0 mod 256. A zero sum
    // gives 0.
    return uint8_t(256 - sum);
}

uint64_t PowerOfTwo(uint8_t exponent, uint64_t value)
{
    // Sets bit exponent in value: (3, 1) gives 9. Exponents of 64 or more would overflow the
    // shift, so value is returned unchanged.
    if (exponent >= 64)
        return value;
    return (uint64_t(1) << exponent) | value;
}

uint64_t ByteWidthMask(uint32_t width)
{
    // Width is in bytes: 2 gives 0xFFFF and 0 gives 0.
    if (width >= 8)
        return ~uint64_t(0);
    return (uint64_t(1) << (8 * width)) - 1;
}

int32_t MaskBitsInWidth(int32_t value, int32_t mask, int32_t width)
{
    // Clears mask's bits and keeps only the low width bytes. For value 0x1234, mask 0x0F and width
    // 1 the result is 0x30. A width of 4 or more keeps all 32 bits.
    const uint32_t limit = width <= 0 ? 0u : uint32_t(ByteWidthMask(uint32_t(width)) & 0xFFFFFFFFu);
    return int32_t(uint32_t(value) & ~uint32_t(mask) & limit);
}

void WaitMilliseconds(uint16_t interval, const volatile bool *cancel)
{
    QElapsedTimer clock;
    clock.start();
    int pass = 0;
    for (;;) {
        // Sleeps 1 ms per pass and checks only afterwards, so an interval of 0 still waits about 1
        // ms.
        QThread::msleep(1);
        // Events are pumped about every 50 ms so the UI stays responsive without a pump on every
        // pass.
        if (++pass >= 50) {
            pass = 0;
            QCoreApplication::processEvents();
        }
        if (clock.elapsed() >= interval || (cancel && *cancel))
            break;
    }
    QCoreApplication::processEvents();
}

namespace {
void (*g_debugSink)(const QString &) = nullptr;

bool debugEnabled()
{
    // The environment is read once and cached for the whole process.
    static const bool enabled = qEnvironmentVariableIsSet("K730_DEBUG");
    return enabled;
}
} // namespace

void SetDebugSink(void (*sink)(const QString &))
{
    g_debugSink = sink;
}

void DebugOutput(const QString &text)
{
    if (text.isEmpty())
        return;
    // A set sink takes all output, whatever K730_DEBUG says.
    if (g_debugSink) {
        g_debugSink(text);
        return;
    }
    if (debugEnabled())
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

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
        // Printable ASCII is shown as itself and anything else as '.', so each byte looks like
        // "0x41 (A) ".
        line += (b >= 32 && b <= 126) ? QChar(b) : QLatin1Char('.');
        line += QLatin1String(") ");
    }
    return line;
}

void DebugHexDump(const uint8_t *bytes, int count, const QString &prefix)
{
    DebugOutput(DebugHexDumpText(bytes, count, prefix));
}
