/*
 * Loads and saves the Monitor Panel's per-meter settings in a registry store, and keeps Monitor in
 * step with it. Each meter has four integer values under MonitorSettingsSection, named by a prefix
 * plus the meter number. The PID chart's span is stored as the fifth numbered span value. Reads
 * pass each value through its check and write a corrected value back, so the store and the screen
 * agree afterwards. Manual scale maxima are kept as text under ScaleSettingsSection, and every
 * path that produces one goes through ClampScaleMaximum.
 */
#include "MonitorSettings.h"

#include "VarDriveTexts.h"
#include "uReg.h"

#include <algorithm>

namespace {

// Appends the number to the prefix, for example "MONITORMTR" and 3 give "MONITORMTR3".
QString Numbered(const char *name, int meter)
{
    return QString::fromLatin1(name) + QString::number(meter);
}

// Reads one value with its check and writes a replaced value back.
int ReadChecked(TCustomRegistry &store, const QString &name, int defaultValue, CheckedSetting (*check)(int))
{
    // A missing value yields the default, which the check accepts, so nothing is written back in
    // that case.
    const CheckedSetting checked = check(store.ReadInteger(MonitorSettingsSection, name, defaultValue));
    if (checked.writeBack)
        store.WriteInteger(MonitorSettingsSection, name, checked.value);
    return checked.value;
}

// These adapters exist because ReadChecked takes a one-argument check, and meters and the PID
// chart need different defaults for a negative span.
CheckedSetting CheckMeterSpan(int stored) { return CheckMeterTimeSpan(stored, MeterTimeSpanDefault); }
CheckedSetting CheckPidSpan(int stored) { return CheckMeterTimeSpan(stored, PidTimeSpanDefault); }

} // namespace

QString MeterKindValueName(int meter) { return Numbered("MONITORMTR", meter); }
QString MeterLedColourValueName(int meter) { return Numbered("MONITORLEDC", meter); }
QString MeterChannelColourValueName(int meter) { return Numbered("MONITORSIGC", meter); }
QString MeterTimeSpanValueName(int meter) { return Numbered("MONITORintTB", meter); }

void ReadMeterSettings(TCustomRegistry &store)
{
    for (int n = 1; n <= MeterCount; ++n) {
        const size_t i = size_t(n - 1);
        Monitor.MeterKinds[i] = ReadChecked(store, MeterKindValueName(n), 0, CheckMeterKind);
        Monitor.MeterLedColors[i] = ReadChecked(store, MeterLedColourValueName(n), 0, CheckMeterColour);
        Monitor.MeterTimeSpans[i] = ReadChecked(store, MeterTimeSpanValueName(n), MeterTimeSpanDefault, CheckMeterSpan);
        Monitor.MeterChannelColors[i] = ReadChecked(store, MeterChannelColourValueName(n), 0, CheckMeterColour);
    }
    // The PID span lives in the extra fifth element of MeterTimeSpans and under the value name
    // numbered MeterCount + 1.
    Monitor.MeterTimeSpans[MeterCount] =
        ReadChecked(store, MeterTimeSpanValueName(MeterCount + 1), PidTimeSpanDefault, CheckPidSpan);
}

void WriteMeterSettings(TCustomRegistry &store, int meter)
{
    // Out-of-range meters are ignored. The PID span is saved only through WritePidTimeSpan.
    if (meter < 1 || meter > MeterCount)
        return;
    const size_t i = size_t(meter - 1);
    store.WriteInteger(MonitorSettingsSection, MeterKindValueName(meter), Monitor.MeterKinds[i]);
    store.WriteInteger(MonitorSettingsSection, MeterLedColourValueName(meter), Monitor.MeterLedColors[i]);
    store.WriteInteger(MonitorSettingsSection, MeterChannelColourValueName(meter), Monitor.MeterChannelColors[i]);
    store.WriteInteger(MonitorSettingsSection, MeterTimeSpanValueName(meter), Monitor.MeterTimeSpans[i]);
}

void WritePidTimeSpan(TCustomRegistry &store)
{
    store.WriteInteger(MonitorSettingsSection, MeterTimeSpanValueName(MeterCount + 1), Monitor.MeterTimeSpans[MeterCount]);
}

Currency ClampScaleMaximum(Currency maximum)
{
    // Anything zero or negative becomes the floor, and anything above the limit is cut down to it.
    if (maximum.raw <= 0)
        return ScaleMaximumFloor;
    return std::min(maximum, ScaleMaximumLimit);
}

QString ScaleFieldText(Currency maximum)
{
    return FormatScaledValue(0, 2, false, maximum);
}

Currency ScaleFieldValue(const QString &text)
{
    // Text that cannot be parsed yields the default Currency(), which then passes through the same
    // clamp as any other value.
    return ClampScaleMaximum(TextToScaledValueDef(text, false, Currency()));
}

QString ScaleMaximumValueName(int meter) { return Numbered("MSCALE", meter); }

void ReadScaleMaxima(TCustomRegistry &store)
{
    for (int n = 1; n <= MeterCount; ++n) {
        // A missing value reads as "100.0" and is clamped like any other value.
        const QString text = store.ReadString(ScaleSettingsSection, ScaleMaximumValueName(n), QStringLiteral("100.0"));
        Monitor.Scaling[size_t(n - 1)].maximum = ClampScaleMaximum(TextToScaledValueDef(text, true, Currency()));
    }
}

void WriteScaleMaximum(TCustomRegistry &store, int meter)
{
    if (meter < 1 || meter > MeterCount)
        return;
    // The maximum is saved as text with two decimals, so ReadScaleMaxima parses it back from the
    // same form.
    store.WriteString(ScaleSettingsSection, ScaleMaximumValueName(meter),
                      FormatScaledValue(0, 2, true, Monitor.Scaling[size_t(meter - 1)].maximum));
}
