/*
 * Checks the Windows-1252 conversions in both directions. FromWin1252 turns bytes into a QString
 * and ToWin1252 turns it back. The tests pin the round trip of every byte, the mapping of sample
 * high bytes, the '?' used for characters the code page lacks, and the checks that decide whether
 * a text survives saving and how the refused characters are named in a message.
 */
#include "Win1252.h"

#include <gtest/gtest.h>

// All 256 byte values must come back unchanged, including those the code page leaves undefined, so
// FromWin1252 has to give each byte a character of its own.
TEST(Win1252, EveryDefinedByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(ToWin1252(FromWin1252(all)), all);
}

TEST(Win1252, HighBlockMapsToItsCharacters)
{
    struct Case {
        unsigned char byte;
        char16_t ch;
    } cases[] = {{0x80, 0x20AC}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x96, 0x2013},
                 {0x99, 0x2122}, {0x9F, 0x0178}, {0xB0, 0x00B0}, {0xE9, 0x00E9}};
    for (const Case &c : cases) {
        // Shows the byte in decimal in any failure from this iteration.
        SCOPED_TRACE(int(c.byte));
        const QString s = FromWin1252(QByteArray(1, char(c.byte)));
        // ASSERT returns from the whole test, so s[0] is never read from a string of the wrong
        // length.
        ASSERT_EQ(s.size(), 1);
        EXPECT_EQ(s[0].unicode(), c.ch);
        EXPECT_EQ(ToWin1252(s), QByteArray(1, char(c.byte)));
    }
}

TEST(Win1252, UnmappableCharactersBecomeQuestionMarks)
{
    // Each character outside the code page becomes exactly one '?', and the characters around it
    // stay in place.
    EXPECT_EQ(ToWin1252(u"a\u4e2db\u0391"), QByteArray("a?b?"));
}

TEST(Win1252, HoldsExactlyWhatRoundTrips)
{
    const struct {
        const char *utf8;
        bool held;
    } cases[] = {
        {"", true},
        {"Pump 7", true},
        {"caf\u00E9 \u00FC \u20AC \u2013 \u2122 \u00B0C", true},
        {"\u0081\u008D", true}, // undefined bytes read back as C1 controls
        {"\u03A9", false},
        {"Motor \u2713", false},
        {"\U0001F600", false},
        {"\u0080", false}, // read back as the euro sign
    };
    // Win1252Holds must agree with an actual round trip, so each case checks both the predicate
    // and the conversion.
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.utf8);
        EXPECT_EQ(Win1252Holds(text), c.held) << c.utf8;
        EXPECT_EQ(FromWin1252(ToWin1252(text)) == text, c.held) << c.utf8;
    }
}

// Refused characters are listed once each, in order of first appearance: the repeated character in
// the second case is named once. Two or more are joined with commas and a final "and". An empty
// message marks a text with nothing refused, so no message is checked for it.
TEST(Win1252, RefusedCharactersAreNamedOnceInTheFilesMessage)
{
    const struct {
        const char *text;
        const char *refused;
        const char *kind;
        const char *message;
    } cases[] = {
        {"Caf\u00E9 \u20AC", "", "project file", ""},
        {"\u03A9 and \u03A9", "\u03A9", "project file", "\"\u03A9\" cannot be saved in a project file."},
        {"\u2713 \U0001F600 \u03A9", "\u2713\U0001F600\u03A9", "trend file",
         "\"\u2713\", \"\U0001F600\" and \"\u03A9\" cannot be saved in a trend file."},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Win1252RefusedCharacters(text), QString::fromUtf8(c.refused)) << c.text;
        if (*c.message) {
            EXPECT_EQ(CannotBeSavedText(Win1252RefusedCharacters(text), QString::fromUtf8(c.kind)),
                      QString::fromUtf8(c.message))
                << c.text;
        }
    }
    // A lone half of a surrogate pair is a character of its own; a control character is named by its code.
    const QString lone = QString(QChar(0xD83D)) + QStringLiteral("x");
    EXPECT_EQ(TextCharacters(lone), (QStringList{QString(QChar(0xD83D)), "x"}));
    EXPECT_EQ(Win1252RefusedCharacters(lone), QString(QChar(0xD83D)));
    EXPECT_EQ(CannotBeSavedText(u"\t", u"trend file"), QStringLiteral("\"U+0009\" cannot be saved in a trend file."));
}
