// The drive sequences' rules that need no drive: the backup's name, the lamp, the status
// words and the texts of the live values.

#include "PlcCoreFixture.h"
#include "PlcDrive.h"
#include "PlcNumberStyle.h"

using namespace Plc;

namespace {

// Tests pure helpers of the drive code that run without a connected drive: backup file naming, the
// status lamp's look for each PLC state, decoding ten status words into live and coil states, and
// the texts for timer values and offline commands.
TEST(PlcDriveRules, BackupNames)
{
    const struct {
        const char *chosen, *saved;
    } cases[] = {
        {"BACKUP", "BACKUP.K730CPB"},
        {"/tmp/plant.K730CPB", "/tmp/plant.K730CPB"},
        {"plant.txt", "plant.txt.K730CPB"},
        {"plant.k730cpb", "plant.k730cpb.K730CPB"},   // the extension is compared case-sensitively
    };
    // The backup extension is appended unless the chosen name already ends with it exactly,
    // including letter case.
    for (const auto &c : cases)
        EXPECT_EQ(BackupFileName(QString::fromLatin1(c.chosen)), QString::fromLatin1(c.saved)) << c.chosen;
}

TEST(PlcDriveRules, Lamp)
{
    // State 0 is a red STOP lamp and state 1 a lime RUN lamp. Any other value, including
    // PlcStateUnknown, gives a yellow OFF lamp with a shorter hint.
    EXPECT_EQ(PlcLamp(0), (LampLook{ColourRed, "STOP", ColourWhite, "PLC Status, click here to Start PLC Logic"}));
    EXPECT_EQ(PlcLamp(1), (LampLook{ColourLime, "RUN", ColourBlack, "PLC Status, click here to Stop PLC Logic"}));
    for (uint16_t other : {uint16_t(2), PlcStateUnknown})
        EXPECT_EQ(PlcLamp(other), (LampLook{ColourYellow, "OFF", ColourBlack, "PLC Status"})) << other;
}

TEST(PlcDriveRules, StatusWords)
{
    // Number n of a kind comes from bit 7 + n, in the high byte of that kind's word. For example,
    // word 7 = 0x0300 sets bits 8 and 9, which are Q1 and Q2. Word 4 also takes M9–M15 from bits
    // 0–6, so 0x807F gives M8 plus M9–M15.
    const struct {
        int word;          // 1-based
        uint16_t value;
        LiveKind kind;
        std::vector<int> on;
    } cases[] = {
        {1, 0x7F00, LiveKind::I, {1, 2, 3, 4, 5, 6, 7}},
        {4, 0x807F, LiveKind::M, {8, 9, 10, 11, 12, 13, 14, 15}},
        {4, 0x0100, LiveKind::M, {1}},
        {3, 0xF000, LiveKind::C, {5, 6, 7, 8}},
        {3, 0xF000, LiveKind::T, {}},
        {5, 0x0F00, LiveKind::F, {1, 2, 3, 4}},
        {6, 0x8100, LiveKind::G, {1, 8}},
        {7, 0x0300, LiveKind::Q, {1, 2}},
        {2, 0x00FF, LiveKind::T, {}},   // the low byte carries no timer
    };
    for (const auto &c : cases) {
        // All other words are zero, so only the word under test can switch anything on.
        std::array<uint16_t, 10> words{};
        words[size_t(c.word - 1)] = c.value;
        LiveStates live, coil;
        DecodeStatusWords(words, live, coil);
        for (int n = 1; n <= LiveKindSize[size_t(c.kind)]; ++n) {
            const bool expected = std::find(c.on.begin(), c.on.end(), n) != c.on.end();
            EXPECT_EQ(live.value(c.kind, n), expected) << "W" << c.word << "=" << c.value << " #" << n;
            // The coil states mirror the live states for every kind except I.
            if (c.kind != LiveKind::I) {
                EXPECT_EQ(coil.value(c.kind, n), expected) << "coil W" << c.word << " #" << n;
            }
        }
    }
}

TEST(PlcDriveRules, TimerValueTexts)
{
    // The English style fixes "." as the decimal point and "," for grouping, so the expected
    // strings match.
    ScopedEnglishNumberStyle style;
    // The second argument picks the unit: 1 shows tenths (123 → 12.3 sec), 2 shows seconds and 3
    // shows minutes. 0 yields 0.0 sec whatever the value.
    EXPECT_EQ(TimerValueText(123, 1), QStringLiteral("12.3 sec"));
    EXPECT_EQ(TimerValueText(123, 2), QStringLiteral("123 sec"));
    EXPECT_EQ(TimerValueText(123, 3), QStringLiteral("123 min"));
    EXPECT_EQ(TimerValueText(123, 0), QStringLiteral("0.0 sec"));
    EXPECT_EQ(TimerValueText(65535, 1), QStringLiteral("6,553.5 sec"));
}

TEST(PlcDriveRules, OfflineTexts)
{
    EXPECT_EQ(OfflineText(RunCommand::Clear), QStringLiteral("You are currently offline, please go online to clear PLC logic."));
}

} // namespace
