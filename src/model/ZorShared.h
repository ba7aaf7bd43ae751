#pragma once
// Shared service routines: byte buffers, checksums, bit masks, waits and debug output.
// (Texts, numbers, times and text files follow in the second half of this unit.)

#include <QByteArray>
#include <QString>
#include <cstdint>

// An 8-bit byte buffer; positions are 1-based (first byte at 1, last at length).
using TZorBuffer = QByteArray;

// --- Buffer building --------------------------------------------------------------------
void BufferAppendByte(TZorBuffer &buffer, uint8_t value);
// High byte first; with swap the low byte comes first.
void BufferAppendWord(TZorBuffer &buffer, uint16_t value, bool swap = false);
// Two upper-case hexadecimal characters, high digit first.
void BufferAppendHexByte(TZorBuffer &buffer, uint8_t value);
constexpr uint16_t SwapWordBytes(uint16_t value) { return uint16_t((value << 8) | (value >> 8)); }
constexpr uint16_t MakeWord(uint8_t high, uint8_t low) { return uint16_t(high * 256 + low); }

// --- Buffer reading: false (value 0) when the bytes are not there -------------------------
bool BufferReadByte(const TZorBuffer &buffer, int32_t &position, uint8_t &value);
// A failure at the second byte leaves the position advanced by one.
bool BufferReadWord(const TZorBuffer &buffer, int32_t &position, uint16_t &value);
// Two characters read as a hexadecimal number; non-hex characters give 0 and true.
bool BufferReadHexByte(const TZorBuffer &buffer, int32_t &position, uint8_t &value);
// The expect and match routines restore the position(s) on failure.
bool BufferExpectByte(const TZorBuffer &buffer, int32_t &position, uint8_t expected);
bool BufferExpectWord(const TZorBuffer &buffer, int32_t &position, uint16_t expected);
bool BuffersMatchByte(const TZorBuffer &buffer, const TZorBuffer &reference, int32_t &position,
                      int32_t &referencePosition);
bool BuffersMatchWord(const TZorBuffer &buffer, const TZorBuffer &reference, int32_t &position,
                      int32_t &referencePosition);

// --- Checksums ----------------------------------------------------------------------------
// Range positions: end >= 1 is that position, 0 the length, -k the length minus k (at least 0);
// start >= 1 is that position, 0 is 1, -k is k + 1; start is capped at the end.
int32_t ClampBufferEnd(const TZorBuffer &buffer, int32_t end);
int32_t ClampBufferStart(const TZorBuffer &buffer, int32_t start, int32_t effectiveEnd);
uint16_t Crc16Modbus(const TZorBuffer &buffer, int32_t start = 0, int32_t end = 0);
uint8_t Lrc8(const TZorBuffer &buffer, int32_t start = 0, int32_t end = 0);

// --- Bits (unsigned arithmetic, defined for every exponent and width) --------------------
// 2^exponent OR value; exponents of 64 or more contribute no bit.
uint64_t PowerOfTwo(uint8_t exponent, uint64_t value = 0);
// All-ones mask of width bytes (0 for width 0, all 64 bits for width 8 or more).
uint64_t ByteWidthMask(uint32_t width);
// value AND NOT mask, limited to width bytes (4 or more keeps all 32 bits).
int32_t MaskBitsInWidth(int32_t value, int32_t mask, int32_t width);

// --- Waiting ------------------------------------------------------------------------------
// Sleeps in 1 ms steps on a monotonic clock, lets the UI process its events every 50 passes
// and once at the end, and returns early when *cancel becomes true. Always sleeps once.
void WaitMilliseconds(uint16_t interval, const volatile bool *cancel = nullptr);

// --- Debug output (stderr, only when K730_DEBUG is set in the environment) ----------------
void DebugOutput(const QString &text);
template <typename... Args>
void DebugOutputFmt(const QString &format, Args &&...args)
{
    DebugOutput(format.arg(std::forward<Args>(args)...));
}
// One line: prefix, then "0xHH (c) " for each byte (c is "." outside 32..126).
QString DebugHexDumpText(const uint8_t *bytes, int count, const QString &prefix);
void DebugHexDump(const uint8_t *bytes, int count, const QString &prefix);
// Where debug lines go; tests capture them. Empty restores stderr.
void SetDebugSink(void (*sink)(const QString &));
