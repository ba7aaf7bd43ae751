// Failure messages show Qt's values as text in every test program, also in a file that includes
// none of the tests' helpers (this one includes only Qt and GoogleTest).
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

TEST(QtValuePrinting, ValuesPrintAsTheirText)
{
    struct Case {
        const char *what;
        std::string printed;
        std::string expected;
    } cases[] = {
        {"QString", testing::PrintToString(QString("6")), "\"6\""},
        {"QString beyond ASCII", testing::PrintToString(QString::fromUtf8("Ölpumpe 3 µF")),
         "\"Ölpumpe 3 µF\""},
        {"empty QString", testing::PrintToString(QString()), "\"\""},
        {"QStringList", testing::PrintToString(QStringList{"P1", "P2"}), "{ \"P1\", \"P2\" }"},
        {"QByteArray", testing::PrintToString(QByteArray("AT\x01\xff\"\\", 6)), "\"AT\\x01\\xFF\\\"\\\\\""},
        {"QChar", testing::PrintToString(QChar(u'x')), "'x' (U+0078)"},
        {"QChar beyond ASCII", testing::PrintToString(QChar(u'µ')), "'µ' (U+00B5)"},
        {"QString in a std::vector", testing::PrintToString(std::vector<QString>{"a"}), "{ \"a\" }"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.printed, c.expected) << c.what;
}

TEST(QtValuePrinting, AFailedComparisonOfStringsNamesBothTexts)
{
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QString("pump_logic_v2"), QString("pump_logic_v3")),
                            "Which is: \"pump_logic_v2\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QString("pump_logic_v2"), QString("pump_logic_v3")),
                            "Which is: \"pump_logic_v3\"");
}
