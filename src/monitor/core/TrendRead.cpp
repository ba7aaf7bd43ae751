/*
 * Reads trend files in two passes: a check that walks every line once, and a load that reads the
 * data lines again into samples. TrendLineClassifier is the one parser both passes use. Each line
 * goes to classify, which trims it, switches section on a bracket heading and hands the other
 * lines to the parser of the current section, filling a TrendFileInfo and the current
 * TrendDataRow. check keeps the file name, the info, the first row and the base date in the
 * reader, and every load depends on them, so check has to succeed first. ForEachLine splits the
 * file into lines for both passes.
 */
#include "TrendRead.h"

#include "Default.h"
#include "ReadPlan.h"
#include "VarDriveTexts.h"
#include "Win1252.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Only the first 20 lines of an [INFO] section are kept, each cut to 200 characters.
constexpr int InfoLineLimit = 20;
constexpr int InfoLineLength = 200;
// No line of a trend file comes near this; a longer one is not a trend file.
constexpr qsizetype MaxLineLength = 1 << 20;
// Number of lines between two progress calls, in both passes.
constexpr int ProgressEvery = 512;
// 64 KiB per read; a line longer than this is put together across several reads in ForEachLine.
constexpr qint64 ReadBlockSize = 1 << 16;

// Every byte up to 32 counts as blank here, so tabs and other control characters are cut too, not
// just spaces.
QByteArrayView Trimmed(QByteArrayView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && uchar(text[begin]) <= 32)
        ++begin;
    while (end > begin && uchar(text[end - 1]) <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number with "." (blanks around it allowed) as fixed point, rounded at the fourth
// decimal. False for anything else.
bool ParseAnyFieldValue(QByteArrayView text, Currency &value)
{
    // Example "  -12.34567": the sign is taken, whole becomes 12, the first four decimals give
    // fraction 3456, and the fifth decimal 7 sets roundUp, so the raw value is 12 * Scale + 3457,
    // negated.
    text = Trimmed(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t whole = 0;
    int digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
        // The check runs before each new digit, so any number whose whole part goes above 2^40 is
        // refused rather than overflowing int64 in the steps after it.
        if (whole > int64_t(1) << 40)
            return false;
        whole = whole * 10 + (text[i] - '0');
    }
    int64_t fraction = 0;
    int decimals = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
            if (decimals < 4)
                fraction = fraction * 10 + (text[i] - '0');
            else if (decimals == 4)
                roundUp = text[i] >= '5';
            ++decimals;
        }
    }
    // Text left after the number, or no digit at all (for example "." or "-"), refuses the field.
    // "12." and ".5" are accepted.
    if (i != text.size() || digits == 0)
        return false;
    // Fewer than four decimals are scaled up: "1.5" gives fraction 5000.
    for (int k = decimals; k < 4; ++k)
        fraction *= 10;
    const int64_t raw = whole * Currency::Scale + fraction + (roundUp ? 1 : 0);
    value = Currency::fromRaw(negative ? -raw : raw);
    return true;
}

// The field as the recorder writes it, right-aligned in 8 characters: blanks, an optional
// "-", at least one digit, "." and two decimals. Read as one 64-bit word (a playback reads
// six for every line, and the number of blanks varies from value to value, which would cost a
// mispredicted branch per field). False for any other form, which the general parse then reads.
inline bool ParseWrittenField(const char *text, Currency &value, bool readValue = true)
{
    // Reads eight bytes from text without knowing the length, so the caller must have at least
    // eight bytes there; dataLine has checked the line length and ParseTrendFieldValue checks for
    // exactly 8.
    constexpr uint64_t Ones = 0x0101010101010101;
    constexpr uint64_t High = 0x8080808080808080;
    constexpr uint64_t Whole = 0xFFFFFFFFFF; // characters 0..4
    // Character i is byte i of w (its lowest byte first); the masks below mark whole bytes.
    const uint64_t w = qFromLittleEndian<quint64>(text);
    // A digit byte becomes 0..9 here. Adding 0x76 to the low seven bits sets a byte's high bit
    // exactly when its value is 10 or more, and OR-ing with the value catches bytes above 0x7F, so
    // the inverted high bits mark the digit bytes.
    const uint64_t digitValues = w ^ (0x30 * Ones); // 0..9 for the digits
    const uint64_t digitHighBits = ~(((digitValues & ~High) + (0x76 * Ones)) | digitValues) & High;
    // Widens each marked high bit into a mask of 0xFF over the whole byte.
    const uint64_t digits = (digitHighBits << 1) - (digitHighBits >> 7);
    // The whole part's digits run up to the point; before them stand blanks, the last of
    // which may be a "-".
    const uint64_t wholeDigits = digits & Whole;
    // Keeps only the lowest set bit, which is bit 0 of the first whole-part digit byte; before
    // then masks every byte in front of that digit.
    const uint64_t firstDigit = wholeDigits & (0 - wholeDigits);
    const uint64_t before = firstDigit - 1;
    const uint64_t blanks = 0x2020202020 & before;
    // The same blanks with the byte right before the first digit changed from ' ' to '-'. When the
    // first digit is byte 0, nothing stands before it and both patterns are 0.
    const uint64_t minus = blanks ^ ((0x20 ^ '-') * (firstDigit >> 8));
    const uint64_t lead = w & before;
    // Accepted only with "." at byte 5, digits at bytes 6 and 7, whole digits that run without a
    // gap from the first one to byte 4, and a lead of all blanks or blanks ending in "-". Example
    // "  -12.34": bytes 3 and 4 are digits, and bytes 0..2 equal the minus pattern.
    if ((w >> 40 & 0xFF) != '.' || (digits >> 48) != 0xFFFF || wholeDigits + firstDigit != Whole + 1
        || (lead != blanks && lead != minus))
        return false;
    // Used when only the field's form is checked: the value is not computed and value keeps what
    // it held.
    if (!readValue)
        return true;
    // The digits without the point, blanks and "-" as 0, read as one number of eight digits:
    // the hundredths.
    uint64_t v = digitValues & digits;
    // Moves the five whole-part bytes up one byte to close the gap the point leaves, so the eight
    // digit bytes lie next to each other. The multiplications then combine neighbours into pairs,
    // and the pairs into one number.
    v = ((v & Whole) << 8) | (v & 0xFFFF000000000000);
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) + (((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >> 32;
    // Example "  -12.34": the eight digits read 00001234 hundredths, scaled to Currency's raw unit
    // and negated because the lead is not all blanks.
    const int64_t raw = int64_t(uint32_t(v)) * (Currency::Scale / 100);
    value = Currency::fromRaw(lead != blanks ? -raw : raw);
    return true;
}

// Milliseconds of the day of "hh:mm:ss:zzz" or "hh:mm:ss"; -1 when it is no time.
int TimeOfText(const char *text, int length)
{
    // Two digits at at and at + 1 as a number, or -1; the separators at positions 2, 5 and 8 are
    // not checked.
    const auto two = [&](int at) {
        return IsDigit(text[at]) && IsDigit(text[at + 1]) ? (text[at] - '0') * 10 + (text[at + 1] - '0') : -1;
    };
    if (length != 8 && length != 12)
        return -1;
    const int h = two(0), m = two(3), s = two(6);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return -1;
    int ms = 0;
    if (length == 12) {
        if (!IsDigit(text[9]) || !IsDigit(text[10]) || !IsDigit(text[11]))
            return -1;
        ms = (text[9] - '0') * 100 + (text[10] - '0') * 10 + (text[11] - '0');
    }
    // Example "13:05:09:250": ((13 * 60 + 5) * 60 + 9) * 1000 + 250 = 47109250 milliseconds.
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

// Fields "<key><channel>=<value>;" from left to right (blanks between them skipped): at most
// six are handed to take(n, value). minAfter is the least number of characters after a key.
// The number of fields, or -1 for a malformed one.
template <typename Take>
int ParseFields(const QString &line, QStringView keys, int minAfter, Take take)
{
    int fields = 0;
    qsizetype at = 0;
    while (at < line.size()) {
        if (line[at] == QLatin1Char(' ')) {
            ++at;
            continue;
        }
        // minAfter of at least 3 makes sure line[at + 1] and line[at + 2] exist before they are
        // read.
        if (!keys.contains(line[at]) || line.size() - at - 1 < minAfter)
            return -1;
        const QChar channel = line[at + 1];
        if (channel < QLatin1Char('1') || channel > QLatin1Char('6') || line[at + 2] != QLatin1Char('='))
            return -1;
        // A field without ";" runs to the end of the line.
        qsizetype end = line.indexOf(QLatin1Char(';'), at + 3);
        if (end < 0)
            end = line.size();
        ++fields;
        // Fields after the sixth are still counted but not handed on; take returning false makes
        // the whole line malformed.
        if (fields <= TrendChannelCount && !take(fields, line.mid(at + 3, end - at - 3)))
            return -1;
        at = end + 1;
    }
    return fields;
}

// The codes that end the first pass.
bool IsLineError(TrendLineCode code)
{
    // The second pass also uses this list: any of these codes there means the file changed after
    // check.
    switch (code) {
    case tlcBadData:
    case tlcBadSignals:
    case tlcBadUnits:
    case tlcBadScaleActive:
    case tlcBadMinimum:
    case tlcBadMaximum:
    case tlcFlashError:
    case tlcDriveTypeError:
    case tlcSectionOrder:
        return true;
    default:
        return false;
    }
}

// Done: end of file reached; Stopped: handle returned false; ReadError: the device failed;
// TooLong: a line grew past MaxLineLength.
enum class LinesRead { Done, Stopped, ReadError, TooLong };

// Hands every line of the file (without "\r\n" or "\n") to handle(line), which returns false
// to stop. consumed counts the bytes read so far.
template <typename Handle>
LinesRead ForEachLine(QFile &file, qint64 &consumed, Handle handle)
{
    // One small block read again and again: it stays in the cache, and no fresh memory is
    // touched for the file's bytes.
    std::vector<char> block(static_cast<size_t>(ReadBlockSize));
    QByteArray pending;
    const auto handleLine = [&](QByteArrayView line) {
        // Only one "\r" is removed, so "\r\n" and "\n" endings both give the bare line.
        if (line.endsWith('\r'))
            line.chop(1);
        return handle(line);
    };
    for (;;) {
        const qint64 read = file.read(block.data(), ReadBlockSize);
        // A read that returns bytes but sets an error also ends the walk.
        if (read < 0 || file.error() != QFileDevice::NoError)
            return LinesRead::ReadError;
        if (read == 0)
            break;
        consumed += read;
        const QByteArrayView chunk(block.data(), read);
        // The C library's search straight away: called once a line, the layers above it cost
        // more than the short search.
        const auto lineEnd = [&chunk](qsizetype from) -> qsizetype {
            const void *at = std::memchr(chunk.data() + from, '\n', size_t(chunk.size() - from));
            return at ? static_cast<const char *>(at) - chunk.data() : -1;
        };
        qsizetype start = 0;
        for (qsizetype end; (end = lineEnd(start)) >= 0; start = end + 1) {
            bool going;
            // Only a line that starts in an earlier block is copied; a line that lies whole in
            // this block is handed on as a view into it.
            if (pending.isEmpty()) {
                going = handleLine(chunk.sliced(start, end - start));
            } else {
                pending.append(chunk.data() + start, end - start);
                going = handleLine(pending);
                pending.clear();
            }
            if (!going)
                return LinesRead::Stopped;
        }
        // The rest of the block after its last "\n" waits in pending for the next read. The length
        // limit is checked only here, once per block.
        pending.append(chunk.data() + start, chunk.size() - start);
        if (pending.size() > MaxLineLength)
            return LinesRead::TooLong;
    }
    // A last line without a trailing "\n" is still handed on.
    if (!pending.isEmpty() && !handleLine(pending))
        return LinesRead::Stopped;
    return LinesRead::Done;
}

} // namespace

// --- Classifier ------------------------------------------------------------------------

TrendLineClassifier::TrendLineClassifier(const TPrmList &signalList) : m_signals(signalList) {}

// upper is the trimmed line in capitals, so headings match in any case.
TrendLineCode TrendLineClassifier::heading(QByteArrayView upper)
{
    const auto is = [&](const char *text) { return upper == QByteArrayView(text); };
    if (is("[CONTROL MODE]")) {
        m_section = Section::ControlMode;
        return tlcControlMode;
    }
    if (is("[DRIVE TYPE]")) {
        m_section = Section::DriveType;
        return tlcSection;
    }
    if (is("[TREND RECORDER MIN VALUES]") || is("[TREND RECORDER MIN SCALING]")) {
        m_section = Section::Minimum;
        // "VALUES" headings take the range from the signal list, not from the file's numbers;
        // "SCALING" headings take the file's numbers. The other heading's flag is kept, so
        // fromSignals is true as soon as either section says VALUES.
        m_minimumValues = upper.contains(QByteArrayView("VALUES"));
        m_info.fromSignals = m_minimumValues || m_maximumValues;
        return tlcSection;
    }
    if (is("[TREND RECORDER MAX VALUES]") || is("[TREND RECORDER MAX SCALING]")) {
        m_section = Section::Maximum;
        m_maximumValues = upper.contains(QByteArrayView("VALUES"));
        m_info.fromSignals = m_minimumValues || m_maximumValues;
        return tlcSection;
    }
    if (is("[TREND RECORDER SCALE ACTIVE]")) {
        m_section = Section::ScaleActive;
        return tlcSection;
    }
    if (is("[TREND RECORDER UNITS]")) {
        m_section = Section::Units;
        return tlcSection;
    }
    if (is("[TREND RECORDER SIGNALS K730]")) {
        // The signal section may start only after the flash number and the drive type have been
        // read, and the data section only after the signal line as well.
        if (!m_info.versionRead || !m_info.driveTypeRead)
            return tlcSectionOrder;
        m_section = Section::Signals;
        return tlcHeading;
    }
    if (is("[TREND RECORDER DATA]")) {
        if (!m_info.versionRead || !m_info.driveTypeRead || !m_info.signalsRead)
            return tlcSectionOrder;
        m_section = Section::Data;
        return tlcHeading;
    }
    if (is("[FLASH NO.]")) {
        m_section = Section::FlashNumber;
        return tlcFlashSection;
    }
    if (is("[FILE INFO]")) {
        m_section = Section::FileInfo;
        return tlcFileInfo;
    }
    if (is("[INFO]")) {
        m_section = Section::Info;
        return tlcInfo;
    }
    // An unknown bracket line is not a heading, and classify parses it as a line of the current
    // section.
    return tlcIgnored;
}

TrendLineCode TrendLineClassifier::dataLine(QByteArrayView line)
{
    if (line.isEmpty())
        return tlcIgnored;
    // The six 12-character channel fields take characters 0..71, so a line of 71 characters or
    // fewer cannot hold them.
    if (line.size() <= 71)
        return tlcShortData;
    for (int k = 0; k < TrendChannelCount; ++k) {
        const int at = 12 * k;
        // Each channel field k starts with "S" and its digit at 12 * k and ends with ";" at 12 * k
        // + 11; its 8-character value starts at 12 * k + 3.
        if (line[at] != 'S' || line[at + 1] != char('1' + k) || line[at + 11] != ';')
            return tlcBadData;
    }
    std::array<Currency, TrendChannelCount> values;
    for (int k = 0; k < TrendChannelCount; ++k) {
        const char *field = line.data() + 12 * k + 3;
        // The fast parse of the written form comes first; any other number form falls back to the
        // general parse, and only when both fail is the line bad.
        if (!ParseWrittenField(field, values[size_t(k)], m_readValues)
            && !ParseAnyFieldValue(QByteArrayView(field, 8), values[size_t(k)]))
            return tlcBadData;
    }
    if (m_readValues)
        m_row.values = values;
    // The time stands at character 75: 12 characters with milliseconds ending in ";" at 87, or 8
    // without them ending at 83. A line of any other length leaves timeText and timeLength as the
    // previous data line set them.
    if (line.size() == 88 && line[87] == ';') {
        std::memcpy(m_row.timeText, line.data() + 75, 12);
        m_row.timeLength = 12;
    } else if (line.size() == 84 && line[83] == ';') {
        std::memcpy(m_row.timeText, line.data() + 75, 8);
        m_row.timeLength = 8;
    }
    return tlcData;
}

TrendLineCode TrendLineClassifier::rangeLine(const QString &line, bool maximum)
{
    const bool fromSignals = maximum ? m_maximumValues : m_minimumValues;
    auto &range = maximum ? m_info.rangeMaximum : m_info.rangeMinimum;
    // Minimum fields use the keys "M" or "V" and maximum fields "A" or "Z". With a VALUES heading
    // the field text is not used and the signal's own limit is taken.
    const int fields = ParseFields(line, maximum ? u"AZ" : u"MV", 7, [&](int n, const QString &text) {
        const int signal = m_info.signalNumbers[size_t(n - 1)];
        if (fromSignals)
            range[size_t(n - 1)] = maximum ? SignalMaximum(m_signals, signal) : SignalMinimum(m_signals, signal);
        else
            range[size_t(n - 1)] = TextToScaledValueDef(text, true, Currency());
        return true;
    });
    // A line with fewer than six fields is bad; more than six are accepted.
    if (fields < TrendChannelCount)
        return maximum ? tlcBadMaximum : tlcBadMinimum;
    (maximum ? m_info.maximumRead : m_info.minimumRead) = true;
    return maximum ? tlcMaximum : tlcMinimum;
}

TrendLineCode TrendLineClassifier::unitsLine(const QString &line)
{
    const bool fromSignals = m_minimumValues || m_maximumValues;
    const int fields = ParseFields(line, u"U", 3, [&](int n, const QString &text) {
        // The units of a file whose ranges come from the signals also come from the signals; the
        // file's unit texts are kept otherwise.
        m_info.units[size_t(n - 1)] = fromSignals ? SignalUnitText(m_signals, m_info.signalNumbers[size_t(n - 1)], false) : text;
        return true;
    });
    if (fields < TrendChannelCount)
        return tlcBadUnits;
    m_info.unitsRead = true;
    return tlcUnits;
}

TrendLineCode TrendLineClassifier::scaleActiveLine(const QString &line)
{
    const int fields = ParseFields(line, u"C", 4, [&](int n, const QString &text) {
        // A field that is no number rejects the whole line; any value above zero counts as active.
        const std::optional<Currency> value = TextToScaledValue(text, true);
        if (!value)
            return false;
        m_info.scaleActive[size_t(n - 1)] = value->raw > 0;
        return true;
    });
    if (fields < TrendChannelCount)
        return tlcBadScaleActive;
    m_info.scaleActiveRead = true;
    return tlcScaleActive;
}

TrendLineCode TrendLineClassifier::classify(QByteArrayView rawLine)
{
    const QByteArrayView line = Trimmed(rawLine);
    if (!line.isEmpty() && line[0] == '[') {
        const QByteArray upper = line.toByteArray().toUpper();
        const TrendLineCode code = heading(upper);
        if (code != tlcIgnored)
            return code;
    }
    switch (m_section) {
    case Section::Data:
        return dataLine(line);
    case Section::DriveType: {
        if (line.isEmpty())
            return tlcIgnored;
        // Every non-empty line of the section is parsed again, so the last valid line sets the
        // model code; a name that is not known stops the check.
        const int code = DriveModelCodeFromName(FromWin1252(line.toByteArray()));
        if (code < 0)
            return tlcDriveTypeError;
        m_info.driveModelCode = code;
        m_info.driveTypeRead = true;
        return tlcDriveType;
    }
    case Section::FlashNumber: {
        // Blanks inside the number are removed first; 7 or more characters remaining are an error.
        // Trailing non-digits after the leading digits are ignored.
        QByteArray digits = line.toByteArray();
        digits.replace(' ', QByteArray());
        if (digits.isEmpty())
            return tlcIgnored;
        if (digits.size() >= 7)
            return tlcFlashError;
        int version = 0, count = 0;
        for (; count < digits.size() && IsDigit(digits[count]); ++count)
            version = version * 10 + (digits[count] - '0');
        // Without a leading digit the line names no version at all.
        if (count == 0 || version > 0xFFFF)
            return tlcFlashError;
        m_info.softwareVersion = uint16_t(version);
        m_info.versionRead = true;
        return tlcFlashNumber;
    }
    case Section::Signals:
        if (line.isEmpty())
            return tlcIgnored;
        // The signal line is turned from Windows-1252 text into signal numbers for all six
        // channels at once.
        if (!ParseSignalIdLine(FromWin1252(line.toByteArray()), TrendChannelCount, m_signals, m_info.signalNumbers.data()))
            return tlcBadSignals;
        m_info.signalsRead = true;
        return tlcSignals;
    case Section::Minimum:
    case Section::Maximum:
        if (line.isEmpty())
            return tlcIgnored;
        return rangeLine(FromWin1252(line.toByteArray()), m_section == Section::Maximum);
    case Section::Units:
        return line.isEmpty() ? tlcIgnored : unitsLine(FromWin1252(line.toByteArray()));
    case Section::ScaleActive:
        return line.isEmpty() ? tlcIgnored : scaleActiveLine(FromWin1252(line.toByteArray()));
    case Section::Info:
        if (m_info.infoLines.size() >= InfoLineLimit)
            return tlcIgnored;
        // The untrimmed line is kept, so leading blanks of info text stay.
        m_info.infoLines << FromWin1252(rawLine.toByteArray()).left(InfoLineLength);
        return tlcInfoLine;
    case Section::None:
    case Section::FileInfo:
    case Section::ControlMode:
        break;
    }
    return tlcIgnored;
}

// --- First pass ------------------------------------------------------------------------

TrendFileCheck TrendFileReader::check(const QString &fileName, const TPrmList &signalList,
                                      const TrendLoadProgress &progress, const TrendLoadQuestion &ask)
{
    *this = TrendFileReader();
    TrendFileCheck result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.messages << TrendFileErrorMessage;
        return result;
    }
    // At least 1, so an empty file does not divide by zero in the percentage.
    const qint64 size = std::max<qint64>(file.size(), 1);

    TrendLineClassifier classifier(signalList);
    // The first pass only counts data rows and follows their times; it does not keep their values.
    classifier.checkValuesOnly();
    int lineNumber = 0;
    int crossings = 0;
    int previousTime = -1;
    qint64 consumed = 0;
    const auto fail = [&](const QString &message) {
        if (!message.isEmpty())
            result.messages << message;
        result.errorLine = lineNumber;
        return false;
    };
    // Handles one line; false ends the pass.
    const auto handle = [&](QByteArrayView line) -> bool {
        ++lineNumber;
        switch (classifier.classify(line)) {
        case tlcData: {
            const TrendDataRow &row = classifier.row();
            // The first row is kept because load lays out rows without milliseconds from its time.
            if (m_sampleCount == 0)
                m_firstRow = row;
            ++m_sampleCount;
            if (row.timeLength == 12) {
                const int time = TimeOfText(row.timeText, 12);
                // Each time that runs backward is taken as a midnight passed: 23:59:59:900
                // followed by 00:00:00:100 counts one crossing.
                if (time >= 0 && previousTime >= 0 && time < previousTime)
                    ++crossings;
                if (time >= 0)
                    previousTime = time;
            }
            break;
        }
        case tlcBadData:
            return fail(QStringLiteral("Error Trend Recorder data , line : %1!").arg(lineNumber));
        case tlcBadSignals:
            return fail(QStringLiteral("Error Trend Recorder signal data , line : %1!").arg(lineNumber));
        case tlcBadUnits:
            return fail(QStringLiteral("Error Trend Recorder Unit Value line : %1!").arg(lineNumber));
        case tlcBadScaleActive:
            return fail(QStringLiteral("Error Trend Recorder Active Scaling line : %1!").arg(lineNumber));
        case tlcBadMinimum:
            return fail(QStringLiteral("Error Trend Recorder Minimum Scaling Value line : %1!").arg(lineNumber));
        case tlcBadMaximum:
            return fail(QStringLiteral("Error Trend Recorder Maximum Scaling Value line : %1!").arg(lineNumber));
        // These end the pass wherever they stand, also on the file's last line.
        case tlcFlashError:
            return fail(QStringLiteral("FLASH NO. line Error, file transfer aborted!"));
        case tlcDriveTypeError:
            return fail(QStringLiteral("K730 TYPE line Error, file transfer aborted!"));
        case tlcSectionOrder: {
            const TrendFileInfo &info = classifier.info();
            if (!info.versionRead)
                result.messages << QStringLiteral(
                    "Flash number Information must be set before parameter section!, file transfer aborted!");
            if (!info.driveTypeRead)
                result.messages << QStringLiteral(
                    "K730 TYPE Information must be set before parameter section!, file transfer aborted!");
            if (!info.signalsRead)
                result.messages << QStringLiteral(" Signal Information must be before osc. data!");
            return fail(QString());
        }
        default:
            break;
        }
        // The percentage is taken from the bytes read so far; consumed grows by whole blocks, so
        // it can run ahead of the line being handled. A progress callback that returns false
        // cancels the check.
        if (progress && lineNumber % ProgressEvery == 0 && !progress(int(consumed * 100 / size))) {
            result.aborted = true;
            return fail(QString());
        }
        return true;
    };

    switch (ForEachLine(file, consumed, handle)) {
    case LinesRead::Done:
        break;
    case LinesRead::Stopped:
        return result;
    case LinesRead::TooLong:
        // The line too long was never handed on, so its number is counted here for errorLine.
        ++lineNumber;
        fail(TrendFileErrorMessage);
        return result;
    case LinesRead::ReadError:
        fail(TrendFileErrorMessage);
        return result;
    }
    if (progress && !progress(100)) {
        result.aborted = true;
        return result;
    }

    const TrendFileInfo &info = classifier.info();
    // Only the first missing item is reported, checked in this order.
    if (!info.driveTypeRead) {
        result.messages << QStringLiteral("K730 TYPE Information Missing!");
        return result;
    }
    if (!info.versionRead) {
        result.messages << QStringLiteral("Software Version missing!");
        return result;
    }
    if (!info.signalsRead) {
        result.messages << QStringLiteral("Signal information missing!");
        return result;
    }
    const bool anyScaleActive = std::find(info.scaleActive.begin(), info.scaleActive.end(), true) != info.scaleActive.end();
    // The question is asked only when the file has the scale-active section, at least one channel
    // is active and a question callback was given.
    if (info.scaleActiveRead && anyScaleActive && ask)
        result.applyScaleActive = ask(TrendSpecialScalingQuestion);

    // The file was last written with its last sample: the first one lies a day earlier for
    // each midnight the recording passed.
    const QDateTime modified = QFileInfo(file).lastModified();
    // Example: a recording that ran from 23:00 to 01:00 and was last modified on a Tuesday has one
    // crossing, so its first sample is dated Monday.
    m_baseDate = (modified.isValid() ? modified.date() : QDate::currentDate()).addDays(-crossings);
    m_info = info;
    m_fileName = fileName;
    result.ok = true;
    result.info = info;
    result.sampleCount = m_sampleCount;
    result.baseDate = m_baseDate;
    return result;
}

// --- Second pass -----------------------------------------------------------------------

TrendFileSamples TrendFileReader::load(int first, int last, const TPrmList &signalList,
                                       const TrendLoadProgress &progress) const
{
    TrendFileSamples result;
    load(first, last, signalList, progress, result);
    return result;
}

void TrendFileReader::load(int first, int last, const TPrmList &signalList, const TrendLoadProgress &progress,
                           TrendFileSamples &result) const
{
    // The vectors keep their memory: fresh memory for 50,000 samples costs more than reading them.
    result.samples.clear();
    result.chartTimes.clear();
    // The number of rows in first..last after clamping, or 0 when the range is empty, so both
    // vectors are sized once.
    const size_t expected = size_t(std::max(0, std::min(last, loadCount()) - std::max(first, 1) + 1));
    result.samples.reserve(expected);
    result.chartTimes.reserve(expected);
    load(first, last, signalList, progress,
         [&result](const TrendSample &sample, double chartTime) {
             result.samples.push_back(sample);
             result.chartTimes.push_back(chartTime);
         },
         result);
    // On any failure neither vector keeps a partial load.
    if (!result.ok) {
        result.samples.clear();
        result.chartTimes.clear();
    }
}

void TrendFileReader::load(int first, int last, const TPrmList &signalList, const TrendLoadProgress &progress,
                           const TrendSampleSink &take, TrendLoadResult &result) const
{
    result.ok = result.aborted = false;
    result.messages.clear();
    result.count = 0;
    result.dataEnd = -1;
    bool anySignal = false;
    for (int number : m_info.signalNumbers)
        anySignal = anySignal || IsReadableSignal(signalList, number);
    first = std::max(first, 1);
    last = std::min(last, loadCount());
    // Without any readable signal or a base date from check, the load returns with ok false and no
    // message.
    if (!anySignal || !m_baseDate.isValid())
        return;

    // The base date as a day number on the chart's time axis.
    double base = double(QDate(1899, 12, 30).daysTo(m_baseDate));
    // Lines without milliseconds are laid out a tenth of a second apart from the first one.
    const int firstSeconds = m_firstRow.timeLength == 8 ? TimeOfText(m_firstRow.timeText, 8) : 0;
    if (firstSeconds < 0)
        return;
    if (first <= last) {
        // The data lines are read again rather than kept from the first pass: holding them
        // twice costs more than reading the file.
        QFile file(m_fileName);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            result.messages << TrendFileErrorMessage;
            return;
        }
        TrendLineClassifier classifier(signalList);
        // The starting value lies below any real time, so the first row never counts as a
        // midnight.
        double previous = -1e300;
        double time = -1;
        int i = 0;
        bool badTime = false, changed = false;
        TrendSample sample;
        const auto handle = [&](QByteArrayView line) {
            const TrendLineCode code = classifier.classify(line);
            if (code != tlcData) {
                // What the first pass refused cannot appear now unless the file changed.
                changed = IsLineError(code);
                return !changed;
            }
            // Rows before first are counted but neither parsed for time nor handed on.
            if (++i < first)
                return true;
            // The percentage is taken of last, not of the number of rows in the range.
            if (progress && (i % ProgressEvery == 0 || i == last)
                && !progress(int(std::lround(double(i) / last * 100)))) {
                result.aborted = true;
                return false;
            }
            const TrendDataRow &row = classifier.row();
            if (row.timeLength == 12) {
                const int ms = TimeOfText(row.timeText, 12);
                if (ms < 0) {
                    badTime = true;
                    return false;
                }
                time = base + ms / 86400000.0;
                // A time lower than the row before means midnight was passed: base moves a day on,
                // and so do this and every later row.
                if (previous > time) {
                    base += 1;
                    time += 1;
                }
                sample.Time = time;
            } else {
                if (row.timeLength == 8 && TimeOfText(row.timeText, 8) < 0) {
                    badTime = true;
                    return false;
                }
                // Only the chart steps these apart; the memory, and so the CSV, keeps the
                // first line's time for every row.
                sample.Time = firstSeconds / 86400000.0 + base;
                // Rows step 0.000001 days apart on the chart, about 86.4 ms; the first row is at
                // firstSeconds.
                time = sample.Time + (i - 1) * 0.000001;
            }
            previous = time;
            sample.Values = row.values;
            take(sample, time);
            ++result.count;
            // Returns false after row last, so the walk stops without reading the rest of the
            // file.
            return i < last;
        };
        qint64 consumed = 0;
        const LinesRead read = ForEachLine(file, consumed, handle);
        // Fewer rows than check counted means the file is shorter now; that, a changed section, or
        // a read error gives the file error message. A cancel or a bad time ends without one.
        if (result.aborted || badTime || changed || read == LinesRead::ReadError || read == LinesRead::TooLong
            || result.count != last - first + 1) {
            if (!result.aborted && !badTime)
                result.messages << TrendFileErrorMessage;
            return;
        }
        // The chart time of the last row handed on.
        result.dataEnd = time;
    }
    result.ok = true;
}

TrendFileSamples TrendFileReader::loadAll(const TPrmList &signalList, const TrendLoadProgress &progress) const
{
    TrendFileSamples result;
    loadAll(signalList, progress, result);
    return result;
}

void TrendFileReader::loadAll(const TPrmList &signalList, const TrendLoadProgress &progress,
                              TrendFileSamples &result) const
{
    // A file without data rows gives the no-information message and a result that is not ok.
    if (m_sampleCount > 0) {
        load(1, loadCount(), signalList, progress, result);
        return;
    }
    result = TrendFileSamples();
    result.messages << TrendNoInformationMessage;
}

void TrendFileReader::loadAll(const TPrmList &signalList, const TrendLoadProgress &progress,
                              const TrendSampleSink &take, TrendLoadResult &result) const
{
    if (m_sampleCount > 0) {
        load(1, loadCount(), signalList, progress, take, result);
        return;
    }
    result = TrendLoadResult();
    result.messages << TrendNoInformationMessage;
}

// --- Value fields ----------------------------------------------------------------------

bool ParseTrendFieldValue(QByteArrayView text, Currency &value)
{
    // The fast parse is tried only on a field of exactly eight characters, since it reads eight
    // bytes.
    return (text.size() == 8 && ParseWrittenField(text.data(), value)) || ParseAnyFieldValue(text, value);
}

// --- The file's drive -------------------------------------------------------------------

int FlashIndexOfVersion(uint16_t softwareVersion)
{
    // At most MaxFlashCount entries are searched; empty entries are skipped, and the first entry
    // with the version wins.
    for (int i = 0; i < std::min(FlashCount, MaxFlashCount); ++i) {
        if (FlashList[size_t(i)] && FlashList[size_t(i)]->FlashNum == softwareVersion)
            return i;
    }
    return -1;
}

TrendFileDrive CheckTrendFileDrive(int modelCode, uint16_t softwareVersion)
{
    TrendFileDrive drive;
    drive.flashIndex = FlashIndexOfVersion(softwareVersion);
    drive.modelIndex = DriveModelIndexFromCode(modelCode, 0);
    // A file made for the program's own drive and version is accepted at once, with no message.
    drive.sameAsProgram = modelCode == DriveModelCode && softwareVersion == SelectedSoftwareVersion;
    if (drive.sameAsProgram)
        return drive;
    // An unknown version is reported before an unknown drive model; model index 0 counts as not
    // supported.
    if (drive.flashIndex < 0)
        drive.message = QStringLiteral("Software Version not supported by program.");
    else if (drive.modelIndex == 0)
        drive.message = QStringLiteral("K730 type not supported by program.");
    return drive;
}
