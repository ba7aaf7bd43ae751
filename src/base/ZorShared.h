#pragma once
// Shared service routines: byte buffers, checksums, bit masks, waits and debug output;
// texts, numbers, times and text files (second half of this unit).

#include "Currency.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <bitset>
#include <limits>
#include <cstdint>
#include <memory>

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
// and once at the end (ProcessWaitEvents, WaitEvents.h), and returns early when *cancel
// becomes true. Always sleeps once.
void WaitMilliseconds(uint16_t interval, const volatile bool *cancel = nullptr);

// --- Debug output (stderr, only when K730_DEBUG is set in the environment) ----------------
// K730_DEBUG is set now (read from the environment at each call: ask it once per use, as the
// link does when it opens).
bool DebugOutputEnabled();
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

// =========================================================================================
// Texts, numbers, times and text files. None of these raises an error: conversion failures
// give the default, file failures give false.
// =========================================================================================

using TZorStringArray = QStringList;

enum TZorTimeUnits { ztuUsec, ztuMsec, ztuSec, ztuMin, ztuHour };

// One row of the hexadecimal-notation table.
struct TZorPrefixSuffix {
    QByteArray BufferText;
    QString Text;
    bool IsPrefix;
};
// "h" suffix, "0x" prefix, "$" prefix, in this order.
extern const TZorPrefixSuffix HexNotationTable[3];

// A set of character codes 0..255.
using TZorCharSet = std::bitset<256>;
TZorCharSet CharSetOf(const QString &characters);
TZorCharSet CharSetRange(char16_t first, char16_t last);

// --- Locale separators --------------------------------------------------------------------
// The user's separators, from the default QLocale (or the test override). When the decimal
// and thousand separators would be equal, "." and "," are used instead.
QChar LocaleDecimalSeparator();
QChar LocaleThousandSeparator();
QChar LocaleTimeSeparator();
// Pins the three separators (tests, or a user choice); the equal-separator rule still applies.
void SetLocaleSeparatorsOverride(QChar decimalSeparator, QChar thousandSeparator, QChar timeSeparator);
void ClearLocaleSeparatorsOverride();
// Override for the lifetime of the object; restores what was in force before.
class ScopedLocaleSeparators {
public:
    ScopedLocaleSeparators(QChar decimalSeparator, QChar thousandSeparator, QChar timeSeparator = QLatin1Char(':'));
    ~ScopedLocaleSeparators();
    ScopedLocaleSeparators(const ScopedLocaleSeparators &) = delete;
    ScopedLocaleSeparators &operator=(const ScopedLocaleSeparators &) = delete;

private:
    bool m_hadOverride;
    QChar m_decimal, m_thousand, m_time;
};

// --- Characters and texts -----------------------------------------------------------------
// Removes blanks and control characters (codes up to 32) at both ends.
QString TrimText(const QString &text);
bool IsCharInSet(QChar character, const TZorCharSet &set);
QString RemoveCharsInSet(const QString &text, const TZorCharSet &set);
// The separator goes in only when the target is not empty.
void AppendWithSeparator(QString &target, const QString &text, const QString &separator);
// head := the first count characters, text := the rest (nothing for count <= 0).
void CutLeft(QString &text, int count, QString &head);
// Case-insensitive; true (and removed) when present, always true for an empty prefix/suffix.
bool RemovePrefixText(QString &text, const QString &prefix);
bool RemoveSuffixText(QString &text, const QString &suffix);
// Cuts text at the first delimiter (case-sensitive): head := before it, text := after it.
// With trim both are trimmed, except at an end where the text begins or ends with the
// delimiter. False (text only trimmed) when the delimiter does not occur or is empty.
bool SplitFirst(const QString &delimiter, QString &text, QString &head, bool trim);
enum : int {
    zstAddRest = 1,   // after the last delimiter add the rest as a last part
    zstSkipEmpty = 2, // leave empty parts out
    zstTrim = 4,      // trim the parts
};
// Splits the whole text; text keeps what follows the last delimiter. True when at least
// one part was produced; an empty text gives false and no parts.
bool SplitText(const QString &delimiter, QString &text, TZorStringArray &parts, int flags);
// Zero-terminated 8-bit (Windows-1252) copy; constData() is the C string.
QByteArray NewAnsiPChar(const QString &text);
// Where a line longer than width characters is broken so that its first part fits: at the
// last blank that leaves at most width characters before it (the blank goes, *atBlank set),
// else after width characters. -1 for a line that fits.
qsizetype LineBreakPosition(QStringView line, int width, bool *atBlank);
// The text's lines (CR LF, CR or LF end a line), each longer one broken at LineBreakPosition
// into lines of at most width characters.
QStringList BrokenTextLines(const QString &text, int width);

// --- Numbers from texts -------------------------------------------------------------------
// invariant: "." as decimal point, no thousand separators. Otherwise the locale thousand
// separators are removed first and the locale decimal separator is used.
QString RemoveThousandSeparators(const QString &text);
QString NumberTextToInvariant(const QString &text);
int32_t TextToIntDef(const QString &text, int32_t defaultValue, bool invariant);
// Texts outside 0..65535 give the default.
uint16_t TextToWordDef(const QString &text, uint16_t defaultValue, bool invariant);
// TextToIntDef limited to minimum..maximum (the default too) when minimum <= maximum.
// Mind the order: text, default, minimum, invariant, maximum.
int32_t TextToIntClamped(const QString &text, int32_t defaultValue, int32_t minimum, bool invariant,
                         int32_t maximum);
long double TextToExtendedDef(const QString &text, bool invariant, long double defaultValue);
// The number truncated towards zero; the default when that is outside 0..4294967295.
uint32_t TextToCardinalDef(const QString &text, uint32_t defaultValue, bool invariant);
// Exact decimal parsing into the fixed-point value, ties to even; never through double.
Currency TextToCurrencyDef(const QString &text, bool invariant, Currency defaultValue);
// Trimmed; with normalise NormalizeHexText first, else read as hexadecimal. A leading "$"
// means hexadecimal (up to 16 digits, taken as the 64-bit pattern).
int64_t HexTextToInt64(const QString &text, bool normalise, int64_t defaultValue);
// "1Ah", "0x1A", "$1A", "1A" -> "$1A"; "26" stays "26"; other characters are dropped.
QString NormalizeHexText(const QString &text);

// --- Numbers to texts ---------------------------------------------------------------------
enum : int {
    zffInvariant = 1, // "." and no thousand separators; otherwise the locale separators
};
// Fixed notation with decimals (0..18), rounded half away from zero, right-aligned in width.
QString FormatExtendedText(int width, int decimals, int flags, long double value);
QString FormatDoubleText(int width, int decimals, int flags, double value);
// Exact: formatted from the fixed-point digits, never through floating point.
QString FormatCurrencyText(int width, int decimals, int flags, Currency value);
QString FormatIntegerText(int64_t value, int width, int flags);
// Canonical text of an entered integer: trimmed, clamped, formatted with width 0.
QString NormalizeIntegerText(const QString &text, int32_t minimum, int32_t maximum, int32_t defaultValue,
                             int flags);

// --- Times --------------------------------------------------------------------------------
// A time value is a fraction of a day (0.5 = 12 hours).
// count += value div divisor, value := value mod divisor (count reset first when asked);
// a divisor of 0 changes nothing.
void DivideBySubtraction(uint32_t &value, uint32_t &count, uint16_t divisor, bool reset);
void SplitDecimalGroups(uint16_t value, uint16_t &low, uint16_t &middle, uint16_t &high);
// 0 for 24 hours or more.
double MillisecondsToTime(uint32_t milliseconds);
// Whole milliseconds: under a second truncated, from a second on rounded to the nearest.
double MicrosecondsToTime(int64_t microseconds);
enum : int {
    zdtHms = 1,       // always hours, minutes and seconds
    zdtMinSec = 2,    // always minutes and seconds
    zdtUnitStyle = 4, // "1 h 5 s" instead of "1:00:05"
};
// Time of day of the value as a duration text ("1:02:03", "2:05.040", "7", "250 ms").
QString DurationText(int flags, double time);

// The message of a failed file operation: the message, then the reason (file and system's
// reason) as its second line when there is one. Every writer's failure is shown this way.
QString FileErrorMessage(const QString &message, const QString &reason);

// --- Text files ---------------------------------------------------------------------------
// One open text file: 8-bit Windows-1252, lines ended by CR LF (reading also accepts LF).
// Writing goes through AtomicFileWriter: CloseTextFile flushes, checks and commits, so a
// failed or cancelled save leaves the previous file as it was.
class TZorTextFile {
public:
    TZorTextFile();
    ~TZorTextFile(); // an unfinished write is discarded
    TZorTextFile(const TZorTextFile &) = delete;
    TZorTextFile &operator=(const TZorTextFile &) = delete;

    bool isOpen() const;
    bool isWriting() const;
    QString fileName() const;
    // Reading: no line left.
    bool atEnd() const;
    // Writing: a write has failed since opening (CloseTextFile will then return false).
    bool hasWriteError() const;
    // Why the last open for writing, write or commit failed: the file's name and the
    // system's reason ("...: File too large"); empty when none failed since the last open.
    // Kept after CloseTextFile and CancelTextFile, for the message.
    QString errorString() const;

private:
    friend bool OpenTextFileForRead(const QString &, TZorTextFile &);
    friend bool OpenTextFileForWrite(const QString &, TZorTextFile &);
    friend bool CloseTextFile(TZorTextFile &);
    friend void CancelTextFile(TZorTextFile &);
    friend bool ReadTextLine(TZorTextFile &, QString &, const QString &, int);
    friend bool WriteText(TZorTextFile &, const QString &);
    struct Private;
    std::unique_ptr<Private> d;
};

// The one text file of the project reader and writer, the flash-file loader and the monitor
// and trend file code, which never have a file open at the same time.
extern TZorTextFile SharedTextFile;

// False when the file does not exist (links followed) or cannot be read; an open file is
// closed (an unfinished write discarded) first.
bool OpenTextFileForRead(const QString &fileName, TZorTextFile &file);
// False when the temporary file cannot be created (e.g. the folder is missing).
bool OpenTextFileForWrite(const QString &fileName, TZorTextFile &file);
// Reading: closes. Writing: commits the new content in place of the old file. False when
// nothing was open, a write failed or the commit failed (the old file is then unchanged).
bool CloseTextFile(TZorTextFile &file);
// Ends a write without touching the file on disk.
void CancelTextFile(TZorTextFile &file);
enum : int {
    ztlPrefixRequired = 1, // a line without the prefix gives false (and is consumed)
    ztlTrim = 2,           // trim the line
};
// The next line of a device with its line end, at most maxLength bytes (the rest of a longer
// line comes as the next one); empty at the end or on a read error.
QByteArray ReadDeviceLine(QIODevice &device, qint64 maxLength = std::numeric_limits<qint64>::max());
// Reads the next line and removes the prefix (case-insensitive) when present. False at
// the end of the file.
bool ReadTextLine(TZorTextFile &file, QString &line, const QString &prefix = QString(), int flags = 0);
// Writes the text (Windows-1252); WriteTextLine adds CR LF. False when not open for writing
// or the write failed.
bool WriteText(TZorTextFile &file, const QString &text);
bool WriteTextLine(TZorTextFile &file, const QString &line);
// Copies through AtomicFileWriter (a failed copy leaves the destination as it was); with
// failIfExists an existing destination makes it fail.
bool CopyFileTo(const QString &source, const QString &destination, bool failIfExists);
