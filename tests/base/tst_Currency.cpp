/*
 * Checks the fixed-point currency type, whose raw integer counts ten-thousandths of a unit:
 * parsing decimal text into it with rounding at the fifth decimal, rounding it to whole units, and
 * printing it with a fixed number of decimals.
 */
#include "Currency.h"

#include <gtest/gtest.h>

TEST(Currency, ParsesDecimalTextExactly)
{
    struct Case {
        const char *text;
        RoundingMode mode;
        // Expected raw value in ten-thousandths, so 0.1 is 1000; nullopt where the text must be
        // rejected, as with 922337203685478, one unit past INT64_MAX.
        std::optional<int64_t> raw;
    } cases[] = {
        {"0.1", RoundingMode::HalfEven, 1000},
        {"1.23456", RoundingMode::HalfEven, 12346},
        {"-12.5", RoundingMode::HalfEven, -125000},
        {"+3", RoundingMode::HalfEven, 30000},
        {".5", RoundingMode::HalfEven, 5000},
        {"7.", RoundingMode::HalfEven, 70000},
        {"  42  ", RoundingMode::HalfEven, 420000},
        // Ties at the fifth decimal: to even, or away from zero.
        {"0.00005", RoundingMode::HalfEven, 0},
        {"0.00015", RoundingMode::HalfEven, 2},
        {"0.00005", RoundingMode::HalfAwayFromZero, 1},
        {"-0.00005", RoundingMode::HalfAwayFromZero, -1},
        {"0.000051", RoundingMode::HalfEven, 1},
        {"922337203685477.5807", RoundingMode::HalfEven, INT64_MAX},
        {"922337203685478", RoundingMode::HalfEven, std::nullopt},
        {"", RoundingMode::HalfEven, std::nullopt},
        {"-", RoundingMode::HalfEven, std::nullopt},
        {".", RoundingMode::HalfEven, std::nullopt},
        {"1-2", RoundingMode::HalfEven, std::nullopt},
        {"1.2.3", RoundingMode::HalfEven, std::nullopt},
        {"1,5", RoundingMode::HalfEven, std::nullopt},
        {"1e3", RoundingMode::HalfEven, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = ParseCurrency(QString::fromLatin1(c.text), c.mode);
        // The assertion stops the case on a mismatch, so the dereference of c.raw below runs only
        // when both have a value.
        ASSERT_EQ(v.has_value(), c.raw.has_value());
        if (v) {
            EXPECT_EQ(v->raw, *c.raw);
        }
    }
    // A comma is rejected by default but accepted when passed as the decimal separator: "1,5"
    // gives 15000.
    EXPECT_EQ(ParseCurrency(u"1,5", RoundingMode::HalfEven, QLatin1Char(','))->raw, 15000);
}

TEST(Currency, RoundsToWholeUnitsWithBothRules)
{
    struct Case {
        int64_t raw;
        // Whole units under HalfEven: 25000 (2.5) gives 2 and 35000 (3.5) gives 4.
        int64_t even;
        // Whole units under HalfAwayFromZero: 25000 gives 3 and -25000 gives -3.
        int64_t away;
    } cases[] = {
        {25000, 2, 3}, {35000, 4, 4}, {-25000, -2, -3}, {24999, 2, 2}, {25001, 3, 3}, {0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(Currency::fromRaw(c.raw).round(RoundingMode::HalfEven), c.even);
        EXPECT_EQ(Currency::fromRaw(c.raw).round(RoundingMode::HalfAwayFromZero), c.away);
    }
}

TEST(Currency, PlainTextHasFixedDecimals)
{
    EXPECT_EQ(CurrencyToPlainText(Currency::fromRaw(600000), 2), "60.00");
    // -5 is -0.0005; at three decimals the test expects -0.001.
    EXPECT_EQ(CurrencyToPlainText(Currency::fromRaw(-5), 3), "-0.001");
    // 12345 is 1.2345, so with no decimals it prints as 1.
    EXPECT_EQ(CurrencyToPlainText(Currency::fromRaw(12345), 0), "1");
    EXPECT_EQ(CurrencyToPlainText(Currency::fromRaw(15000), 0), "2");
    EXPECT_EQ(CurrencyToPlainText(Currency::fromRaw(1), 4), "0.0001");
}
