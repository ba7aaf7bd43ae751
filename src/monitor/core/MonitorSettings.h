#pragma once
// The Monitor Panel's stored settings: each meter's kind, LED and channel colour and strip
// chart time span under SOFTWARE\KAPO\K730\MON\SETTINGS, and the manual scaling maxima
// under SOFTWARE\KAPO\K730\SCL\SETTINGS. Values come into Monitor (MonitorMeters.h).

#include "MonitorMeters.h"

class TCustomRegistry;

inline const QString MonitorSettingsPath = QStringLiteral("SOFTWARE\\KAPO\\K730\\MON\\SETTINGS");
inline const QString MonitorSettingsSection = QStringLiteral("MENU");
inline const QString ScaleSettingsPath = QStringLiteral("SOFTWARE\\KAPO\\K730\\SCL\\SETTINGS");
inline const QString ScaleSettingsSection = QStringLiteral("SCALE");

// "MONITORMTR1", "MONITORLEDC1", "MONITORSIGC1", "MONITORintTB1" ... of meter 1..4; "MONITORintTB5"
// for the hidden PID chart.
QString MeterKindValueName(int meter);
QString MeterLedColourValueName(int meter);
QString MeterChannelColourValueName(int meter);
QString MeterTimeSpanValueName(int meter);

// The four settings of every meter and the PID chart's span, each checked (CheckMeterKind,
// CheckMeterColour, CheckMeterTimeSpan); a replaced value is written back at once. The store
// must have the monitor's path.
void ReadMeterSettings(TCustomRegistry &store);
// The four values of meter n as they are now.
void WriteMeterSettings(TCustomRegistry &store, int meter);
void WritePidTimeSpan(TCustomRegistry &store);

// --- Manual scaling ----------------------------------------------------------------------

inline constexpr Currency ScaleMaximumLimit = Currency::fromInt(2000);
inline constexpr Currency ScaleMaximumFloor = Currency::fromInt(1);
// A maximum above 2000.0 becomes 2000.0, one of 0 or below 1.0.
Currency ClampScaleMaximum(Currency maximum);
// "MSCALE1".."MSCALE6".
QString ScaleMaximumValueName(int meter);
// The maxima of meters 1..4 from their stored texts ("." as decimal separator, default
// "100.0"; a text that is no number gives 0), clamped. The store must have the scaling path.
void ReadScaleMaxima(TCustomRegistry &store);
// The maximum field of the Signal Scaling dialog: two decimals in the locale's form; a
// field's text (locale form, a text that is no number being 0) as a clamped maximum.
QString ScaleFieldText(Currency maximum);
Currency ScaleFieldValue(const QString &text);
// Meter n's maximum as a plain text ("250.00"): one key and one number form, whatever the
// locale, so that it reads back as written.
void WriteScaleMaximum(TCustomRegistry &store, int meter);
