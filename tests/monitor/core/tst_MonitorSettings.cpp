// The Monitor Panel's stored settings: the checks of the meter values with what is written
// back, and the scaling maxima under one key in one number form whatever the locale.

#include "MonitorCoreFixture.h"
#include "MonitorSettings.h"
#include "ReportInfo.h"
#include "TemporarySettingsStore.h"
#include "VarDriveTexts.h"
#include "uReg.h"

#include <QLocale>

namespace {

class MonitorSettingsTest : public MonitorCoreTest {
protected:
    void TearDown() override
    {
        // The number format is restored before the base TearDown, so a test that switched it with
        // InitNumberFormatFrom does not pass its locale on to later tests.
        InitNumberFormat();
        MonitorCoreTest::TearDown();
    }
    // Opens its own TReg on the given path and returns "<missing>" when the value is absent, so an
    // absent key can be told apart from an empty value.
    static QString Stored(const QString &path, const QString &section, const QString &name)
    {
        TReg store;
        store.setPath(path);
        return store.ReadString(section, name, QStringLiteral("<missing>"));
    }

    // Held for the lifetime of each test, so each test gets its own TemporarySettingsStore.
    TemporarySettingsStore storeDir;
};

} // namespace

TEST_F(MonitorSettingsTest, StoredMeterValuesAreCheckedAndReplacementsWrittenBack)
{
    // Each row gives the key, the text put in the store before reading (nullptr: none), the
    // Monitor field that ReadMeterSettings fills, the value that field must get, and the text the
    // key must hold after reading.
    const struct {
        const char *name;
        const char *stored;
        int *value;
        int expected;
        const char *afterRead; // "<missing>": nothing was written
    } cases[] = {
        {"MONITORMTR2", "7", &Monitor.MeterKinds[1], 0, "0"},
        {"MONITORMTR3", "4", &Monitor.MeterKinds[2], 4, "4"},
        {"MONITORMTR4", "-1", &Monitor.MeterKinds[3], 0, "0"},
        {"MONITORLEDC1", "9", &Monitor.MeterLedColors[0], 4, "4"},
        {"MONITORLEDC2", "4", &Monitor.MeterLedColors[1], 4, "4"},
        {"MONITORSIGC3", "-2", &Monitor.MeterChannelColors[2], 0, "0"},
        {"MONITORSIGC4", "3", &Monitor.MeterChannelColors[3], 3, "3"},
        {"MONITORintTB3", "30", &Monitor.MeterTimeSpans[2], 26, "26"},
        {"MONITORintTB4", "-1", &Monitor.MeterTimeSpans[3], 2, "2"},
        {"MONITORintTB5", "99", &Monitor.MeterTimeSpans[4], 26, "26"},
        {"MONITORintTB1", "abc", &Monitor.MeterTimeSpans[0], 2, "abc"},  // no number: the default
        {"MONITORMTR1", nullptr, &Monitor.MeterKinds[0], 0, "<missing>"},
        {"MONITORintTB2", nullptr, &Monitor.MeterTimeSpans[1], 2, "<missing>"},
    };
    TReg store;
    store.setPath(MonitorSettingsPath);
    // Only rows with a stored text are written. The nullptr rows check the default for an absent
    // key, and that reading did not create the key.
    for (const auto &c : cases) {
        if (c.stored)
            store.WriteString(MonitorSettingsSection, QString::fromLatin1(c.name), QString::fromLatin1(c.stored));
    }
    // One read covers every row, so the rows also prove that the keys do not disturb one another.
    ReadMeterSettings(store);
    for (const auto &c : cases) {
        // For example, MONITORLEDC1 = "9" is out of range, so it becomes 4 and "4" is written
        // back. MONITORintTB1 = "abc" gives the default 2, but the store keeps "abc", because
        // nothing is written for a text that is not a number.
        EXPECT_EQ(*c.value, c.expected) << c.name;
        EXPECT_EQ(Stored(MonitorSettingsPath, MonitorSettingsSection, QString::fromLatin1(c.name)),
                  QString::fromLatin1(c.afterRead))
            << c.name;
    }
    // The fifth time span, the one WritePidTimeSpan writes on its own, is read by
    // ReadMeterSettings as well: 99 is stored and 26 is kept.
    EXPECT_EQ(Monitor.MeterTimeSpans[4], 26);
}

TEST_F(MonitorSettingsTest, AMetersFourValuesAreWrittenTogether)
{
    Monitor.MeterKinds[2] = 3;
    Monitor.MeterLedColors[2] = 1;
    Monitor.MeterChannelColors[2] = 4;
    Monitor.MeterTimeSpans[2] = 14;
    TReg store;
    store.setPath(MonitorSettingsPath);
    // Meter numbers start at 1 while the arrays start at 0, so meter 3 writes element 2 of each
    // array under keys ending in 3.
    WriteMeterSettings(store, 3);
    WriteMeterSettings(store, 5); // no such meter: nothing
    for (const auto &[name, value] : {std::pair{"MONITORMTR3", "3"}, std::pair{"MONITORLEDC3", "1"},
                                      std::pair{"MONITORSIGC3", "4"}, std::pair{"MONITORintTB3", "14"},
                                      std::pair{"MONITORMTR1", "<missing>"}, std::pair{"MONITORintTB5", "<missing>"}})
        EXPECT_EQ(Stored(MonitorSettingsPath, MonitorSettingsSection, QString::fromLatin1(name)), QString::fromLatin1(value))
            << name;
    // The fifth time span belongs to no meter that WriteMeterSettings accepts. WritePidTimeSpan
    // writes MeterTimeSpans[4] under MONITORintTB5.
    Monitor.MeterTimeSpans[4] = 7;
    WritePidTimeSpan(store);
    EXPECT_EQ(Stored(MonitorSettingsPath, MonitorSettingsSection, QStringLiteral("MONITORintTB5")), QStringLiteral("7"));
}

TEST_F(MonitorSettingsTest, ListPositionsStayWithinTheDialogsItems)
{
    const struct {
        int stored, led, channel, span;
    } cases[] = {
        {0, 0, 0, 0}, {3, 3, 3, 3}, {4, 0, 4, 4}, {5, 0, 0, 5}, {-1, 0, 0, 0}, {26, 0, 0, 26}, {40, 0, 0, 26},
    };
    // In this table, a stored value that a list cannot show falls back to a valid position. An LED
    // colour takes 0 to 3 (4 gives 0), a channel colour takes 0 to 4 (5 gives 0), and a time span
    // is clamped into 0 to 26 (40 gives 26, -1 gives 0).
    for (const auto &c : cases) {
        EXPECT_EQ(MeterLedColourPosition(c.stored), c.led) << c.stored;
        EXPECT_EQ(MeterChannelColourPosition(c.stored), c.channel) << c.stored;
        EXPECT_EQ(MeterTimeSpanPosition(c.stored), c.span) << c.stored;
        // A position shows the colour the meter is drawn in.
        EXPECT_EQ(MeterLedColour(MeterLedColourPosition(c.stored)), MeterLedColour(c.stored)) << c.stored;
        EXPECT_EQ(MeterChannelColour(MeterChannelColourPosition(c.stored)), MeterChannelColour(c.stored)) << c.stored;
    }
}

TEST_F(MonitorSettingsTest, ScalingMaximaKeepOneKeyAndOneNumberForm)
{
    TReg store;
    store.setPath(ScaleSettingsPath);
    const struct {
        const char *stored; // nullptr: missing
        double maximum;
    } cases[] = {{nullptr, 100}, {"250.5", 250.5}, {"5000", 2000}, {"0", 1}, {"-20", 1}, {"abc", 1}};
    // MSCALE2 is rewritten or deleted before every read, so no row inherits the previous row's
    // value. MSCALE2 fills Scaling[1]. Missing gives 100, "5000" is capped at 2000, and "0", "-20"
    // and "abc" all give 1.
    for (const auto &c : cases) {
        if (c.stored)
            store.WriteString(ScaleSettingsSection, QStringLiteral("MSCALE2"), QString::fromLatin1(c.stored));
        else
            store.DeleteValue(ScaleSettingsSection, QStringLiteral("MSCALE2"));
        ReadScaleMaxima(store);
        // Both sides pass through Fx, so the comparison is made in the same form that
        // ReadScaleMaxima stores.
        EXPECT_EQ(Monitor.Scaling[1].maximum, Fx(c.maximum)) << (c.stored ? c.stored : "missing");
    }

    // Written with "." and without thousand separators in any locale, and read back alike.
    InitNumberFormatFrom(QLocale(QLocale::German, QLocale::Germany));
    Monitor.Scaling[0].maximum = Fx(1234.5);
    WriteScaleMaximum(store, 1);
    // Written under the German locale, where the display would show 1.234,50, the store still gets
    // two decimals with "." and no grouping.
    EXPECT_EQ(Stored(ScaleSettingsPath, ScaleSettingsSection, QStringLiteral("MSCALE1")), QStringLiteral("1234.50"));
    // Setting 7 first proves that the 1234.5 checked next comes from the store and not from the
    // field left over.
    Monitor.Scaling[0].maximum = Fx(7);
    ReadScaleMaxima(store);
    EXPECT_EQ(Monitor.Scaling[0].maximum, Fx(1234.5));
    // Nothing goes to the key of another screen.
    EXPECT_EQ(Stored(QStringLiteral("SOFTWARE\\KAPO\\K730\\OSC\\SETTINGS"), ScaleSettingsSection,
                     QStringLiteral("MSCALE1")),
              QStringLiteral("<missing>"));
}

TEST_F(MonitorSettingsTest, TheMaximumFieldIsClampedOnEveryConversion)
{
    const struct {
        const char *typed;
        const char *shown;
    } cases[] = {
        {"5000", "2,000.00"}, {"2000", "2,000.00"}, {"0", "1.00"},       {"", "1.00"},
        {"12.5", "12.50"},    {"0.5", "0.50"},      {"2,000.00", "2,000.00"}, {"1.", "1.00"},
    };
    InitNumberFormatFrom(QLocale(QLocale::English, QLocale::UnitedStates));
    // The typed text is parsed, clamped and shown again. For example, "5000" becomes 2000, shown
    // as "2,000.00". Text that is empty or "0" becomes "1.00". The grouped "2,000.00" is accepted
    // as it is shown.
    for (const auto &c : cases)
        EXPECT_EQ(ScaleFieldText(ScaleFieldValue(QString::fromLatin1(c.typed))), QString::fromLatin1(c.shown)) << c.typed;
    InitNumberFormatFrom(QLocale(QLocale::German, QLocale::Germany));
    // Under the German locale the same path uses "." for grouping and "," for decimals: "12,5"
    // reads as 12.5 and shows as "12,50".
    EXPECT_EQ(ScaleFieldText(ScaleFieldValue(QStringLiteral("5000"))), QStringLiteral("2.000,00"));
    EXPECT_EQ(ScaleFieldText(ScaleFieldValue(QStringLiteral("12,5"))), QStringLiteral("12,50"));
    // ClampScaleMaximum holds the value between 1 and 2000, so -3 becomes 1 and 2000.01 becomes
    // 2000.
    EXPECT_EQ(ClampScaleMaximum(Fx(-3)), Fx(1));
    EXPECT_EQ(ClampScaleMaximum(Fx(2000.01)), Fx(2000));
}

TEST(ReportInfo, LinesOfTheCommentText)
{
    const struct {
        const char *text;
        QStringList lines;
    } cases[] = {
        {"", {}}, {"one", {"one"}}, {"one\ntwo\n", {"one", "two"}}, {"one\n\nthree", {"one", "", "three"}},
    };
    // The Text is split at "\n". An empty text gives no lines, a trailing newline adds no empty
    // last line, and an empty line inside the text is kept.
    for (const auto &c : cases) {
        ReportInfo.Text = QString::fromLatin1(c.text);
        EXPECT_EQ(ReportInfoLines(), c.lines) << c.text;
    }
    // A plain TEST has no fixture teardown, so the global ReportInfo is reset here by hand.
    ReportInfo = ReportInfoState();
}
