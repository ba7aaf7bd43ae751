#pragma once
// What the trend recorder shows of its values: one plotted value in both chart banks with
// the tracked Y range, the channels' value, scale and cursor labels, the link state of the
// report, and the recorder's fixed messages.

#include "TrendData.h"
#include "VarDrive.h"

#include <QString>

// --- Plotting --------------------------------------------------------------------------

// A value of channel 1..6 plotted with its signal's range: the range is remembered as the
// channel's (the recording's scaling), both banks' tracked ranges follow the value and the
// shown bank's axis widens as the options allow.
struct TrendPlotted {
    double actual = 0;
    double percent = 0;
    bool axisChanged = false;
};
TrendPlotted PlotTrendValue(int channel, Currency value, Currency minimum, Currency maximum,
                            const TrendAxisOptions &options, int minorTicks);

// Chart channel (0..11) of channel 1..6 in a bank.
inline int TrendChartChannel(int channel, TrendBank bank)
{
    return channel - 1 + (bank == tbPercent ? TrendChannelCount : 0);
}

// Actual value of a value the chart shows: the value itself in the actual bank, else the
// percent turned back with the channel's range (Trend.RangeMinimum/Maximum).
double TrendActualValue(int channel, double shown, bool actualShown);

// --- Labels ----------------------------------------------------------------------------

// The unit of a channel: the custom unit when its box is checked, else the signal's.
QString TrendChannelUnit(int signal, bool customActive, const QString &customUnit);
// "1: 45.20 Hz": the value with the signal's decimals (the option text of a value-list
// signal) and the unit.
QString TrendValueLabel(int channel, int signal, Currency value, const QString &unit);
// "100% = 60.00 Hz".
QString TrendScaleLabel(int signal, Currency maximum, const QString &unit);
// "1: -" for a channel that is off.
QString TrendNoValueLabel(int channel);
// A measurement figure: three decimals and the unit.
QString TrendMeasureText(double value, const QString &unit);
// "DEMO MODE" offline with the demonstration running, else "ONLINE" or "OFFLINE".
QString TrendLinkLabel(bool online, bool demoRunning);

// --- Messages --------------------------------------------------------------------------

inline const QString TrendOfflineMessage = QStringLiteral(
    "You are currently OFFLINE, in order to use the trend recorder real-time you must first establish "
    "communication with the unit.\rSelect the \"Go Online\" option from the main window to establish communication.");
inline const QString TrendScanFirstMessage = QStringLiteral("Please scan network first!");
inline const QString TrendPlaybackOnlyMessage = QStringLiteral("Option not active, playback mode only!");
inline const QString TrendNoSignalsMessage =
    QStringLiteral("No trend signals selected, please use dropdown boxes below to select signals.");
inline const QString TrendCommFailedMessage =
    QStringLiteral("Communication failed, Trend recorder stopped!, Press Start to Retry.");
inline const QString TrendDemoOfflineMessage = QStringLiteral("Demo mode can only be used offline.");
inline const QString TrendScanQuestion =
    QStringLiteral("Network has not been scanned!, would you like to scan it now?");
inline const QString TrendNoNetworkText = QStringLiteral("No Network");
inline const QString TrendNoPlaybackSignalsMessage = QStringLiteral("NO PLAYBACK SIGNALS SELECTED!");
inline const QString TrendSaveRecorderQuestion = QStringLiteral("Save recorder data?");
inline const QString TrendNoDataRecordedMessage = QStringLiteral("No data recorded!");
inline const QString TrendSavePreviousQuestion = QStringLiteral("Save previous recording?");
inline const QString TrendNoRecordingMessage = QStringLiteral("No recording to save!");
inline const QString TrendSaveRecordingQuestion = QStringLiteral("Save recording?");
inline const QString TrendNoFileDataMessage = QStringLiteral("File contains no data.");
inline const QString TrendDataFileMissingMessage = QStringLiteral("Data file does not exist.");
inline const QString TrendCaption = QStringLiteral("Trend Recorder KAPO K730 Desk Software");
