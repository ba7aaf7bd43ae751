/*
 * Maps the trend recorder's settings struct to keys in a TReg store under TrendSettingsPath.
 * Display options live in the "OSC" section, colours in "COLORS", line widths in one "SIGNAL<n>"
 * section per channel, scale limits, flags and units in "SCALE", and long-term recording in "Osc".
 * ReadTrendSettings reads each key with a default and passes most of them through a check helper;
 * when the y-scale or time-base check asks for it, the corrected value goes straight back to the
 * store. WriteTrendSettings writes the same keys except the colours, which WriteTrendColour writes
 * one channel at a time. Each function sets the store's path before its first access.
 */
#include "TrendSettings.h"

#include "TrendData.h"
#include "VarDriveTexts.h"
#include "uReg.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString Osc = QStringLiteral("OSC");
// Spelled "Osc", unlike the "OSC" of Osc; only the long-term keys are read and written under this
// name.
const QString LongTermSection = QStringLiteral("Osc");
const QString Colours = QStringLiteral("COLORS");
const QString Scale = QStringLiteral("SCALE");

// Channels count from 1 here, as in every key suffix; channel 3 gives "SIGNAL3".
QString SignalSection(int channel)
{
    return QStringLiteral("SIGNAL%1").arg(channel);
}

// The written form of a scale limit; ReadTrendSettings reads it back through TextToScaledValueDef.
QString LimitText(Currency value)
{
    return FormatScaledValue(0, 2, true, value);
}

} // namespace

// Each colour comes from TrendDefaultColour with the 1-based channel number. Each scale maximum is
// 100, the same as the "100.00" read default, and each scale minimum keeps the value-initialised
// Currency.
TrendSettings::TrendSettings()
{
    for (int k = 0; k < TrendChannelCount; ++k) {
        colours[size_t(k)] = TrendDefaultColour(k + 1);
        scaleMaximum[size_t(k)] = Currency::fromInt(100);
    }
}

TrendSettings ReadTrendSettings(TReg &store)
{
    // The path is set before the first read, so every section and key below is looked up under
    // TrendSettingsPath.
    store.setPath(TrendSettingsPath);
    TrendSettings s;
    s.legend = store.ReadBoolean(Osc, QStringLiteral("LEGEND"), false);
    s.ampm = store.ReadBoolean(Osc, QStringLiteral("AMPM"), true);
    // The grid style is checked but never written back, unlike YSCALE and the time base.
    s.grid = CheckGridStyle(store.ReadInteger(Osc, QStringLiteral("Grid"), 0));
    // The checked value is stored again only when the check sets writeBack, so a bad stored value
    // is corrected in the store during a read.
    const CheckedSetting yScale = CheckYScale(store.ReadInteger(Osc, QStringLiteral("YSCALE"), 0));
    s.yScale = yScale.value;
    if (yScale.writeBack)
        store.WriteInteger(Osc, QStringLiteral("YSCALE"), yScale.value);
    // Time base and knob are checked as a pair, with TrendDefaultTimeBase and TrendDefaultKnob as
    // defaults. Each of the two is written back on its own flag.
    const TimeBaseSetting timeBase = CheckTimeBase(store.ReadInteger(Osc, QStringLiteral("TIMEBASE"), TrendDefaultTimeBase),
                                                   store.ReadInteger(Osc, QStringLiteral("TIMEBASE_KNB"), TrendDefaultKnob));
    s.timeBase = timeBase.item;
    s.knob = timeBase.knob;
    if (timeBase.writeItem)
        store.WriteInteger(Osc, QStringLiteral("TIMEBASE"), timeBase.item);
    if (timeBase.writeKnob)
        store.WriteInteger(Osc, QStringLiteral("TIMEBASE_KNB"), timeBase.knob);
    s.autoScale = store.ReadBoolean(Osc, QStringLiteral("AUTOY"), true);
    s.maximumAdjust = store.ReadBoolean(Osc, QStringLiteral("MAXY"), true);
    s.minimumAdjust = store.ReadBoolean(Osc, QStringLiteral("MINY1"), false);
    s.realValues = store.ReadBoolean(Osc, QStringLiteral("REALVAL"), false);

    // Key suffixes count channels from 1 (COLORSIG1, OSCALE1MIN) while the arrays count from 0,
    // hence k = n - 1.
    for (int n = 1; n <= TrendChannelCount; ++n) {
        const size_t k = size_t(n - 1);
        // An absent colour key reaches TrendColourFromText as an empty QString, together with the
        // channel number.
        s.colours[k] = TrendColourFromText(store.ReadString(Colours, QStringLiteral("COLORSIG%1").arg(n), QString()), n);
        s.lineWidths[k] = CheckLineWidth(store.ReadInteger(SignalSection(n), QStringLiteral("CHANNELLW%1").arg(n), 1));
        // Each limit is parsed from text with its own fallback (0 for the minimum, 100 for the
        // maximum) and then checked on its own.
        s.scaleMinimum[k] = CheckStoredScaleLimit(TextToScaledValueDef(
            store.ReadString(Scale, QStringLiteral("OSCALE%1MIN").arg(n), QStringLiteral("0.00")), true, Currency()));
        s.scaleMaximum[k] = CheckStoredScaleLimit(
            TextToScaledValueDef(store.ReadString(Scale, QStringLiteral("OSCALE%1MAX").arg(n), QStringLiteral("100.00")),
                                 true, Currency::fromInt(100)));
        s.scaleActive[k] = store.ReadBoolean(Scale, QStringLiteral("OSCALE_ACTIVE%1").arg(n), false);
        s.scaleUnits[k] = store.ReadString(Scale, QStringLiteral("OSCALE_UNIT%1").arg(n), QString());
    }

    s.longTerm = store.ReadBoolean(LongTermSection, QStringLiteral("LongTerm"), false);
    s.longTermFile = store.ReadString(LongTermSection, QStringLiteral("LongTermFile"), QString());
    // QFileInfo resolves the stored name to its parent folder, and the name is cleared when that
    // folder is not a directory. For example, "/data/trend/base" is kept only while "/data/trend"
    // exists. The cleared value reaches the store only on the next WriteTrendSettings.
    if (!s.longTermFile.isEmpty() && !QFileInfo(QFileInfo(s.longTermFile).absolutePath()).isDir())
        s.longTermFile.clear();
    // The frequency is taken as stored, with no check.
    s.longTermFrequency = store.ReadInteger(LongTermSection, QStringLiteral("LongTermFrequency"), 0);
    return s;
}

void WriteTrendSettings(TReg &store, const TrendSettings &s)
{
    // Uses the same sections, keys and path that ReadTrendSettings reads, so a write followed by a
    // read returns these values wherever the checks accept them.
    store.setPath(TrendSettingsPath);
    store.WriteBoolean(Osc, QStringLiteral("LEGEND"), s.legend);
    store.WriteBoolean(Osc, QStringLiteral("AMPM"), s.ampm);
    store.WriteInteger(Osc, QStringLiteral("Grid"), s.grid);
    store.WriteInteger(Osc, QStringLiteral("YSCALE"), s.yScale);
    store.WriteInteger(Osc, QStringLiteral("TIMEBASE"), s.timeBase);
    store.WriteInteger(Osc, QStringLiteral("TIMEBASE_KNB"), s.knob);
    store.WriteBoolean(Osc, QStringLiteral("AUTOY"), s.autoScale);
    store.WriteBoolean(Osc, QStringLiteral("MAXY"), s.maximumAdjust);
    store.WriteBoolean(Osc, QStringLiteral("MINY1"), s.minimumAdjust);
    store.WriteBoolean(Osc, QStringLiteral("REALVAL"), s.realValues);
    for (int n = 1; n <= TrendChannelCount; ++n) {
        const size_t k = size_t(n - 1);
        // Line widths go to one section per channel, while all the scale keys share "SCALE".
        store.WriteInteger(SignalSection(n), QStringLiteral("CHANNELLW%1").arg(n), s.lineWidths[k]);
        store.WriteString(Scale, QStringLiteral("OSCALE%1MIN").arg(n), LimitText(s.scaleMinimum[k]));
        store.WriteString(Scale, QStringLiteral("OSCALE%1MAX").arg(n), LimitText(s.scaleMaximum[k]));
        store.WriteBoolean(Scale, QStringLiteral("OSCALE_ACTIVE%1").arg(n), s.scaleActive[k]);
        store.WriteString(Scale, QStringLiteral("OSCALE_UNIT%1").arg(n), s.scaleUnits[k]);
    }
    store.WriteBoolean(LongTermSection, QStringLiteral("LongTerm"), s.longTerm);
    // An empty name, including one cleared on read because its folder was gone, is written as an
    // empty string.
    store.WriteString(LongTermSection, QStringLiteral("LongTermFile"), s.longTermFile);
    store.WriteInteger(LongTermSection, QStringLiteral("LongTermFrequency"), s.longTermFrequency);
}

// channel counts from 1, as in the key name. The colour is stored as decimal text, so 255 is
// written as "255".
void WriteTrendColour(TReg &store, int channel, int colour)
{
    store.setPath(TrendSettingsPath);
    store.WriteString(Colours, QStringLiteral("COLORSIG%1").arg(channel), QString::number(colour));
}
