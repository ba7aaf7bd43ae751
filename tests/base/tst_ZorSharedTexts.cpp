/*
 * Tests the ZorShared text helpers: character sets, cutting, affixes and splitting, line breaking
 * for memos, and the locale-aware conversions between texts and integers, reals, fixed-point
 * values, hex numbers and durations. Locale tests use LocaleTest, which starts each test from
 * en_US and afterwards restores the saved default locale and clears any separator override.
 * apply() switches between en_US, de_DE and an override whose decimal and thousand separators are
 * both ','. With that override the decimal separator reads back as '.', so in that case "1,234.5"
 * still parses as in en_US.
 */
#include "ZorShared.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Pins the default locale for one test and restores the previous one.
class LocaleTest : public testing::Test {
protected:
    void SetUp() override { setLocale(QLocale::English, QLocale::UnitedStates); }
    void TearDown() override
    {
        QLocale::setDefault(m_saved);
        ClearLocaleSeparatorsOverride();
    }
    static void setLocale(QLocale::Language language, QLocale::Territory territory)
    {
        QLocale::setDefault(QLocale(language, territory));
    }

private:
    // Default-constructed before SetUp runs, so it holds the default locale in effect before the
    // test changed it.
    QLocale m_saved;
};

enum class Loc { EnUs, DeDe, EqualSeparators };

// Applies one of the three locales the tables use.
void apply(Loc loc)
{
    // Clears the override first so it cannot hide the locale set next. For EqualSeparators the
    // default locale stays whatever was set last.
    ClearLocaleSeparatorsOverride();
    switch (loc) {
    case Loc::EnUs:
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        break;
    case Loc::DeDe:
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        break;
    case Loc::EqualSeparators:
        SetLocaleSeparatorsOverride(QLatin1Char(','), QLatin1Char(','), QLatin1Char(':'));
        break;
    }
}

const char *name(Loc loc)
{
    return loc == Loc::EnUs ? "en_US" : loc == Loc::DeDe ? "de_DE" : "equal separators";
}

} // namespace

TEST(Texts, CharacterSets)
{
    // A character above 255 is never in a set, even one with every bit set. RemoveCharsInSet keeps
    // such characters.
    const TZorCharSet digits = CharSetRange(u'0', u'9');
    TZorCharSet all;
    all.set();
    EXPECT_TRUE(IsCharInSet(QLatin1Char('5'), digits));
    EXPECT_FALSE(IsCharInSet(QLatin1Char('a'), digits));
    EXPECT_FALSE(IsCharInSet(QChar(0x20AC), all)); // above 255: never in a set
    EXPECT_TRUE(IsCharInSet(QChar(0xE9), CharSetOf(QStringLiteral("\u00E9x"))));
    EXPECT_EQ(RemoveCharsInSet(QStringLiteral("1a2b3\u20AC"), digits), QStringLiteral(u"ab\u20AC"));
}

TEST(Texts, AppendCutAndAffixes)
{
    QString target;
    // The separator goes only between items, never before the first.
    AppendWithSeparator(target, "a", ", ");
    AppendWithSeparator(target, "b", ", ");
    EXPECT_EQ(target, "a, b");

    struct CutCase {
        const char *text;
        int count;
        const char *head, *rest;
    } cuts[] = {{"abcdef", 2, "ab", "cdef"}, {"abc", 5, "abc", ""}, {"abc", 0, "", "abc"},
                {"abc", -1, "", "abc"},       {"", 3, "", ""}};
    for (const CutCase &c : cuts) {
        QString text = c.text, head = "x";
        CutLeft(text, c.count, head);
        EXPECT_EQ(head, c.head) << c.text << " " << c.count;
        EXPECT_EQ(text, c.rest) << c.text << " " << c.count;
    }

    struct AffixCase {
        const char *text, *affix;
        bool prefixOk;
        const char *afterPrefix;
        bool suffixOk;
        const char *afterSuffix;
    } affixes[] = {
        {"[Flash No.]", "[flash", true, " No.]", false, "[Flash No.]"},
        {"file.K7M", ".k7m", false, "file.K7M", true, "file"},
        {"abc", "", true, "abc", true, "abc"},
        {"ab", "abc", false, "ab", false, "ab"},
    };
    for (const AffixCase &c : affixes) {
        QString p = c.text, s = c.text;
        EXPECT_EQ(RemovePrefixText(p, QString(c.affix)), c.prefixOk) << c.text;
        EXPECT_EQ(p, c.afterPrefix);
        EXPECT_EQ(RemoveSuffixText(s, QString(c.affix)), c.suffixOk) << c.text;
        EXPECT_EQ(s, c.afterSuffix);
    }
    // Control characters such as \x01 are stripped along with blanks.
    EXPECT_EQ(TrimText(QStringLiteral("\t\r\n x y \x01")), "x y");
}

TEST(Texts, SplitFirst)
{
    // The text is split at the first delimiter only: head gets what comes before it and text keeps
    // the rest, both trimmed when asked. Without a delimiter, or with an empty one, the result is
    // false, head is empty and text is only trimmed.
    struct Case {
        const char *delimiter, *text;
        bool trim, ok;
        const char *head, *rest;
    } cases[] = {
        {"=", "  KEY = 5  ", true, true, "KEY", "5"},
        {"=", "  no delimiter here  ", true, false, "", "no delimiter here"},
        {"=", "  KEY = 5  ", false, true, "  KEY ", " 5  "},
        {";", ";a", true, true, "", "a"},
        {";", "a;", true, true, "a", ""},
        {" ", "a b c", true, true, "a", "b c"},
        {"=", "a=b=c", false, true, "a", "b=c"},
        {"", "abc", false, false, "", "abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = c.text, head = "x";
        EXPECT_EQ(SplitFirst(QString(c.delimiter), text, head, c.trim), c.ok);
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(text, c.rest);
    }
}

TEST(Texts, SplitText)
{
    // A part is produced for each ';' and the piece after the last one stays in text; zstAddRest
    // also appends that piece to parts. The earlier content of parts is replaced. The result is
    // true when at least one part comes out, but empty text gives false and no parts even with
    // zstAddRest, and ";;" with zstSkipEmpty gives false as well.
    struct Case {
        const char *text;
        int flags;
        bool ok;
        QStringList parts;
        const char *rest;
    } cases[] = {
        {"a;b;;c", zstAddRest, true, {"a", "b", "", "c"}, "c"},
        {"a;b;;c", zstAddRest | zstSkipEmpty, true, {"a", "b", "c"}, "c"},
        {"a;b;;c", 0, true, {"a", "b", ""}, "c"},
        {"", zstAddRest, false, {}, ""},
        {"", 0, false, {}, ""},
        {"", zstAddRest | zstSkipEmpty, false, {}, ""},
        {"abc", 0, false, {}, "abc"},
        {"abc", zstAddRest, true, {"abc"}, "abc"},
        {"a;", zstAddRest, true, {"a", ""}, ""},
        {";;", zstSkipEmpty, false, {}, ""},
        {" 1 ; 2 ;3 ", zstAddRest | zstTrim, true, {"1", "2", "3"}, "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" flags " << c.flags);
        QString text = c.text;
        TZorStringArray parts{"stale"};
        EXPECT_EQ(SplitText(";", text, parts, c.flags), c.ok);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(text, c.rest);
    }
}

// The lines of an information memo as a file holds them: each line longer than the width
// broken at the last blank that fits, else at the width.
TEST(Texts, BrokenLines)
{
    // CR, LF and CRLF all break a line, and a trailing break gives a final empty line. A blank at
    // a break is dropped. A leading blank is not used as a break, because that would leave an
    // empty first line, so " "+eighty is cut at the width instead. Width 0 turns breaking off.
    const QString eighty(80, u'x');
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {QString(), {QString()}},
        {QStringLiteral("one\ntwo\r\nthree\rfour"), {"one", "two", "three", "four"}},
        {QStringLiteral("a\n\nb\n"), {"a", "", "b", ""}},
        {eighty, {eighty}},
        {eighty + QStringLiteral("yz"), {eighty, "yz"}},
        {eighty + QStringLiteral(" yz"), {eighty, "yz"}},
        {QString(70, u'a') + QStringLiteral(" ") + QString(20, u'b'), {QString(70, u'a'), QString(20, u'b')}},
        {QStringLiteral("word ") + eighty, {"word", eighty}},
        {QStringLiteral(" ") + eighty, {QStringLiteral(" ") + QString(79, u'x'), "x"}},
        {QString(200, u'z'), {QString(80, u'z'), QString(80, u'z'), QString(40, u'z')}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BrokenTextLines(c.text, 80), c.lines) << c.text.toStdString();
    EXPECT_EQ(BrokenTextLines(QStringLiteral("abc def"), 4), (QStringList{"abc", "def"}));
    EXPECT_EQ(BrokenTextLines(QStringLiteral("abc def"), 0), QStringList{"abc def"});

    bool atBlank = true;
    // Gives -1 when the text fits. Otherwise it gives how many characters stay on the line: 5 for
    // "ab cd ef" at width 5 ("ab cd"), with atBlank saying the next character is a blank to drop.
    EXPECT_EQ(LineBreakPosition(eighty, 80, &atBlank), -1);
    EXPECT_EQ(LineBreakPosition(QStringLiteral("ab cd ef"), 5, &atBlank), 5);
    EXPECT_TRUE(atBlank);
    EXPECT_EQ(LineBreakPosition(QStringLiteral("abcdefg"), 5, &atBlank), 5);
    EXPECT_FALSE(atBlank);
}

TEST(Texts, AnsiCopyIsZeroTerminatedWindows1252)
{
    // é becomes 0xE9 and € becomes 0x80. The data is three bytes long and the byte after it is the
    // zero terminator.
    const QByteArray c = NewAnsiPChar(QStringLiteral("\u00E9\u20AC!"));
    EXPECT_EQ(c, QByteArray("\xE9\x80!"));
    EXPECT_EQ(c.constData()[3], '\0');
}

TEST_F(LocaleTest, SeparatorsFollowTheLocale)
{
    struct Case {
        Loc loc;
        char decimal, thousand;
    } cases[] = {{Loc::EnUs, '.', ','}, {Loc::DeDe, ',', '.'}, {Loc::EqualSeparators, '.', ','}};
    for (const Case &c : cases) {
        apply(c.loc);
        EXPECT_EQ(LocaleDecimalSeparator(), QLatin1Char(c.decimal)) << name(c.loc);
        EXPECT_EQ(LocaleThousandSeparator(), QLatin1Char(c.thousand)) << name(c.loc);
        EXPECT_EQ(LocaleTimeSeparator(), QLatin1Char(':')) << name(c.loc);
    }
    {
        // Overrides all three separators for this scope. Leaving the scope restores whatever was
        // active before it.
        ScopedLocaleSeparators pinned(QLatin1Char(','), QChar(0xA0), QLatin1Char('.'));
        EXPECT_EQ(LocaleDecimalSeparator(), QLatin1Char(','));
        EXPECT_EQ(LocaleThousandSeparator(), QChar(0xA0));
        EXPECT_EQ(LocaleTimeSeparator(), QLatin1Char('.'));
    }
    EXPECT_EQ(LocaleDecimalSeparator(), QLatin1Char('.')); // the last applied: equal separators
}

TEST_F(LocaleTest, IntegersFromTexts)
{
    // D marks a rejected text. Invariant parsing takes only digits with an optional sign and
    // surrounding blanks. Non-invariant parsing also accepts the locale's thousand separator,
    // which is '.' in de_DE. Values outside int32 give D.
    constexpr int32_t D = -99;
    struct Case {
        Loc loc;
        const char *text;
        bool invariant;
        int32_t expected;
    } cases[] = {
        {Loc::EnUs, "42", true, 42},          {Loc::EnUs, " -7 ", true, -7},
        {Loc::EnUs, "+3", true, 3},           {Loc::EnUs, "12a", true, D},
        {Loc::EnUs, "", true, D},             {Loc::EnUs, "1.5", true, D},
        {Loc::EnUs, "1,234", true, D},        {Loc::EnUs, "1,234", false, 1234},
        {Loc::DeDe, "1.234", false, 1234},    {Loc::DeDe, "1.234", true, D},
        {Loc::EnUs, "2147483647", true, 2147483647},
        {Loc::EnUs, "2147483648", true, D},   {Loc::EnUs, "-2147483648", true, INT32_MIN},
        {Loc::EqualSeparators, "1,234", false, 1234},
    };
    for (const Case &c : cases) {
        apply(c.loc);
        EXPECT_EQ(TextToIntDef(QString(c.text), D, c.invariant), c.expected)
            << name(c.loc) << " \"" << c.text << "\" " << c.invariant;
    }
    apply(Loc::EnUs);
    // Only 0..65535 is accepted; anything else gives the default.
    EXPECT_EQ(TextToWordDef("65535", 1, true), 65535);
    EXPECT_EQ(TextToWordDef("65536", 1, true), 1);
    EXPECT_EQ(TextToWordDef("-1", 1, true), 1);

    // The result is clamped after the default is chosen: "x" with default 7 in 1..5 gives 5. A min
    // above max turns clamping off, so "300" in 10..0 stays 300.
    struct ClampCase {
        const char *text;
        int32_t def, min, max, expected;
    } clamps[] = {
        {"x", 7, 1, 5, 5},  {"x", 7, 10, 0, 7},   {"300", 0, 0, 255, 255},
        {"-3", 0, 0, 255, 0}, {"300", 0, 10, 0, 300}, {"3", 0, 0, 255, 3},
    };
    for (const ClampCase &c : clamps)
        EXPECT_EQ(TextToIntClamped(QString(c.text), c.def, c.min, true, c.max), c.expected)
            << c.text << " " << c.min << ".." << c.max;
}

TEST_F(LocaleTest, RealNumbersAndFixedPointFromTexts)
{
    struct Case {
        Loc loc;
        const char *text;
        bool invariant;
        bool ok;
        long double number;
        // The fixed-point value rounds ties to even: 1.23455 scales to 12345.5 and becomes 12346,
        // and 1.23465 scales to 12346.5 and also becomes 12346. -0.00005 becomes 0.
        int64_t raw; // fixed point, scaled by 10,000
    } cases[] = {
        {Loc::EnUs, "1.23456", true, true, 1.23456L, 12346},
        {Loc::EnUs, "1.23455", true, true, 1.23455L, 12346},   // tie: to even
        {Loc::EnUs, "1.23465", true, true, 1.23465L, 12346},   // tie: to even
        {Loc::EnUs, "-0.00005", true, true, -0.00005L, 0},
        {Loc::EnUs, "a", true, false, 0, 0},
        {Loc::EnUs, "1,234.5", true, false, 0, 0},
        {Loc::EnUs, "1,234.5", false, true, 1234.5L, 12345000},
        {Loc::DeDe, "1.234,5", false, true, 1234.5L, 12345000},
        {Loc::DeDe, "1,5", true, false, 0, 0},
        {Loc::DeDe, "-0,1", false, true, -0.1L, -1000},
        {Loc::EqualSeparators, "1,234.5", false, true, 1234.5L, 12345000},
    };
    for (const Case &c : cases) {
        apply(c.loc);
        SCOPED_TRACE(testing::Message() << name(c.loc) << " \"" << c.text << "\" " << c.invariant);
        const long double number = TextToExtendedDef(QString(c.text), c.invariant, -1.0L);
        EXPECT_NEAR(double(number), c.ok ? double(c.number) : -1.0, 1e-12);
        const Currency fixed = TextToCurrencyDef(QString(c.text), c.invariant, Currency::fromRaw(-7));
        EXPECT_EQ(fixed.raw, c.ok ? c.raw : -7);
    }
    apply(Loc::EnUs);
    // An exponent is accepted; "1e" is rejected and gives the default.
    EXPECT_EQ(TextToExtendedDef("1.5e3", true, 0), 1500.0L);
    EXPECT_EQ(TextToExtendedDef("1e", true, 0), 0.0L);

    struct CardinalCase {
        const char *text;
        uint32_t expected;
    } cardinals[] = {{"3.9", 3}, {"-0.5", 0}, {"-1", 5}, {"4294967295", 4294967295u}, {"4294967296", 5},
                     {"x", 5}};
    for (const CardinalCase &c : cardinals)
        EXPECT_EQ(TextToCardinalDef(QString(c.text), 5, true), c.expected) << c.text;

    struct InvariantCase {
        Loc loc;
        const char *text, *expected;
    } invariants[] = {{Loc::EnUs, "1,234.5", "1234.5"}, {Loc::DeDe, "1.234,5", "1234.5"},
                      {Loc::EqualSeparators, "1,234.5", "1234.5"}};
    // The locale's thousand separators are dropped and its decimal separator becomes '.'.
    for (const InvariantCase &c : invariants) {
        apply(c.loc);
        EXPECT_EQ(NumberTextToInvariant(QString(c.text)), c.expected) << name(c.loc);
    }
    apply(Loc::DeDe);
    // Only the thousand separators go; the decimal ',' stays.
    EXPECT_EQ(RemoveThousandSeparators("1.234.567,5"), "1234567,5");
}

TEST(Texts, HexTexts)
{
    constexpr int64_t D = -5;
    struct Case {
        const char *text;
        bool normalise;
        int64_t expected;
    } cases[] = {
        {"1F", false, 31},  {"G1", false, D}, {" 7f ", false, 127}, {"$1F", false, 31},
        {"", false, D},     {"-1", false, D}, {"FFFFFFFFFFFFFFFF", false, -1},
        {"10000000000000000", false, D},      {"1Ah", true, 26},    {"0x1A", true, 26},
        {"$1A", true, 26},  {"1A", true, 26}, {"26", true, 26},     {"12 34", true, 1234},
        {"0X1a", true, 26},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HexTextToInt64(QString(c.text), c.normalise, D), c.expected)
            << c.text << " " << c.normalise;

    struct NormalCase {
        const char *text, *expected;
    } normals[] = {{"1Ah", "$1A"}, {"0x1A", "$1A"}, {"$1A", "$1A"}, {"1A", "$1A"},
                   {"26", "26"},   {"", "0"},       {"h", "$0"},    {"12 34", "1234"}};
    for (const NormalCase &c : normals)
        EXPECT_EQ(NormalizeHexText(QString(c.text)), c.expected) << c.text;
}

TEST_F(LocaleTest, NumbersToTexts)
{
    struct Case {
        Loc loc;
        int width, decimals, flags;
        double value;
        const char *expected;
    } cases[] = {
        {Loc::EnUs, 8, 2, zffInvariant, 3.14159, "    3.14"},
        {Loc::EnUs, 0, 2, 0, 1234567.891, "1,234,567.89"},
        {Loc::DeDe, 0, 2, 0, 1234567.891, "1.234.567,89"},
        {Loc::EqualSeparators, 0, 1, 0, 1234.5, "1,234.5"},
        {Loc::DeDe, 0, 3, 0, 1.15, "1,150"},
        {Loc::EnUs, 0, 2, zffInvariant, 1234567.891, "1234567.89"},
        {Loc::EnUs, 0, 2, zffInvariant, 0.125, "0.13"}, // ties away from zero
        {Loc::EnUs, 0, 0, zffInvariant, 2.5, "3"},
        {Loc::EnUs, 0, 0, zffInvariant, -2.5, "-3"},
        {Loc::EnUs, 0, 2, zffInvariant, -0.001, "0.00"},
        {Loc::EnUs, 0, 1, zffInvariant, 0.05, "0.1"},
        {Loc::EnUs, 0, 0, zffInvariant, 999.5, "1000"},
        {Loc::EnUs, 0, 0, 0, 999999.5, "1,000,000"},
        {Loc::EnUs, 2, 1, zffInvariant, -12.34, "-12.3"},
        {Loc::EnUs, 0, 3, zffInvariant, 1e-9, "0.000"},
        {Loc::EnUs, 0, 0, zffInvariant, 1e20, "100000000000000000000"},
        {Loc::EnUs, 6, 2, zffInvariant, std::nan(""), "   NAN"},
    };
    for (const Case &c : cases) {
        apply(c.loc);
        EXPECT_EQ(FormatDoubleText(c.width, c.decimals, c.flags, c.value), c.expected)
            << name(c.loc) << " " << c.value << " " << c.decimals;
    }
    apply(Loc::EnUs);
    EXPECT_EQ(FormatExtendedText(8, 2, zffInvariant, 3.14159L), "    3.14");
    EXPECT_EQ(FormatExtendedText(0, 2, zffInvariant, 2.675L), "2.68");

    struct CurrencyCase {
        Loc loc;
        int width, decimals, flags;
        int64_t raw;
        const char *expected;
    } currencies[] = {
        {Loc::EnUs, 0, 2, zffInvariant, 12345, "1.23"},
        {Loc::EnUs, 0, 2, zffInvariant, 12350, "1.24"},
        {Loc::EnUs, 0, 2, zffInvariant, -12350, "-1.24"},
        {Loc::EnUs, 0, 6, zffInvariant, 12345, "1.234500"},
        {Loc::EnUs, 0, 0, zffInvariant, -4999, "0"},
        {Loc::EnUs, 0, 2, 0, 12345678900000, "1,234,567,890.00"},
        {Loc::DeDe, 10, 1, 0, 12345000, "   1.234,5"},
    };
    for (const CurrencyCase &c : currencies) {
        apply(c.loc);
        EXPECT_EQ(FormatCurrencyText(c.width, c.decimals, c.flags, Currency::fromRaw(c.raw)), c.expected)
            << name(c.loc) << " " << c.raw;
    }

    apply(Loc::EnUs);
    EXPECT_EQ(FormatIntegerText(1234567, 0, 0), "1,234,567");
    EXPECT_EQ(FormatIntegerText(1234567, 0, zffInvariant), "1234567");
    EXPECT_EQ(FormatIntegerText(-5, 4, zffInvariant), "  -5");
    // The most negative int64 is written out in full.
    EXPECT_EQ(FormatIntegerText(INT64_MIN, 0, zffInvariant), "-9223372036854775808");

    struct NormalCase {
        Loc loc;
        const char *text;
        int32_t min, max, def;
        int flags;
        const char *expected;
    } normals[] = {
        {Loc::EnUs, " 300 ", 0, 255, 10, zffInvariant, "255"},
        {Loc::EnUs, "abc", 0, 255, 10, zffInvariant, "10"},
        {Loc::EnUs, "007", 0, 255, 10, zffInvariant, "7"},
        {Loc::EnUs, "1,234", 0, 5000, 0, 0, "1,234"},
        {Loc::EnUs, "1,234", 0, 5000, 0, zffInvariant, "0"},
        {Loc::DeDe, "12345", 0, 99999, 0, 0, "12.345"},
    };
    for (const NormalCase &c : normals) {
        apply(c.loc);
        EXPECT_EQ(NormalizeIntegerText(QString(c.text), c.min, c.max, c.def, c.flags), c.expected)
            << name(c.loc) << " " << c.text;
    }
}

TEST(Times, DivisionAndDecimalGroups)
{
    uint32_t value = 12345, count = 5;
    // Subtracts 1000 from 12345 twelve times; with false the twelve are added to count (5 becomes
    // 17), with true count is replaced (3). A zero divisor changes nothing.
    DivideBySubtraction(value, count, 1000, false);
    EXPECT_EQ(value, 345u);
    EXPECT_EQ(count, 17u);
    DivideBySubtraction(value, count, 100, true);
    EXPECT_EQ(value, 45u);
    EXPECT_EQ(count, 3u);
    DivideBySubtraction(value, count, 0, false); // no endless loop
    EXPECT_EQ(value, 45u);

    struct Case {
        uint16_t value, low, middle, high;
    } cases[] = {{12345, 45, 23, 1}, {65535, 35, 55, 6}, {99, 99, 0, 0}, {0, 0, 0, 0}};
    for (const Case &c : cases) {
        uint16_t low = 1, middle = 1, high = 1;
        SplitDecimalGroups(c.value, low, middle, high);
        EXPECT_EQ(low, c.low) << c.value;
        EXPECT_EQ(middle, c.middle) << c.value;
        EXPECT_EQ(high, c.high) << c.value;
    }
}

TEST(Times, MillisecondsAndMicrosecondsToTime)
{
    constexpr double msPerDay = 86'400'000.0;
    struct MsCase {
        uint32_t ms;
        double expectedMs;
    } msCases[] = {{0, 0}, {90'000, 90'000}, {86'399'999, 86'399'999}, {86'400'000, 0}, {4'000'000'000u, 0}};
    for (const MsCase &c : msCases)
        EXPECT_DOUBLE_EQ(MillisecondsToTime(c.ms), c.expectedMs / msPerDay) << c.ms;

    struct UsCase {
        int64_t us;
        double expectedMs;
    } usCases[] = {
        {0, 0},         {1'500, 1},         {999'999, 999},    {1'000'499, 1'000},
        {1'000'500, 1'001}, {90'000'000, 90'000}, {-1'500, -1},
    };
    for (const UsCase &c : usCases)
        EXPECT_DOUBLE_EQ(MicrosecondsToTime(c.us), c.expectedMs / msPerDay) << c.us;
}

TEST_F(LocaleTest, DurationTexts)
{
    // Turns hours, minutes, seconds and milliseconds into the day fraction DurationText expects.
    const auto at = [](int h, int m, int s, int ms) {
        return MillisecondsToTime(uint32_t(((h * 60 + m) * 60 + s) * 1000 + ms));
    };
    struct Case {
        int flags;
        double time;
        const char *expected;
    } cases[] = {
        {0, 0, "0"},
        {zdtUnitStyle, 0, "0"},
        {zdtHms, at(0, 1, 30, 0), "0:01:30"},
        {0, at(0, 1, 30, 0), "1:30"},
        {zdtMinSec, at(0, 1, 30, 0), "1:30"},
        {zdtMinSec, at(0, 0, 5, 0), "0:05"},
        {0, at(1, 2, 3, 0), "1:02:03"},
        {0, at(1, 0, 0, 0), "1:00:00"},
        {0, at(0, 2, 5, 40), "2:05.040"},
        {0, at(0, 0, 7, 0), "7"},
        {0, at(0, 0, 0, 250), "0.250"},
        {zdtUnitStyle, at(0, 0, 0, 250), "250 ms"},
        {zdtUnitStyle, at(1, 0, 5, 0), "1 h 5 s"},
        {zdtUnitStyle | zdtHms, at(1, 0, 0, 0), "1 h 0 min 0 s"},
        {zdtUnitStyle | zdtMinSec, at(0, 0, 5, 0), "0 min 5 s"},
        {zdtUnitStyle, at(23, 59, 59, 999), "23 h 59 min 59 s 999 ms"},
        {0, 1.5, "12:00:00"}, // whole days are not shown
        {0, MicrosecondsToTime(1'500), "0.001"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DurationText(c.flags, c.time), c.expected) << c.expected << " flags " << c.flags;

    ScopedLocaleSeparators pinned(QLatin1Char(','), QLatin1Char('.'), QLatin1Char('.'));
    // The time separator, pinned to '.' here, joins hours, minutes and seconds.
    EXPECT_EQ(DurationText(0, at(1, 2, 3, 0)), "1.02.03");
}
