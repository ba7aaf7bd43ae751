/*
 * Turns a channel's recorded value into what the trend chart and its labels show. PlotTrendValue
 * stores the channel's range in the shared Trend state and passes both the actual and the percent
 * value to Trend.YAxis.track, reporting whether the axis moved. TrendActualValue turns a percent
 * back using Trend.RangeMinimum/Maximum. The label helpers format with the signal's decimals from
 * SignalList and add the unit.
 */
#include "TrendDisplay.h"

#include "VarDriveTexts.h"
#include "ZorShared.h"

TrendPlotted PlotTrendValue(int channel, Currency value, Currency minimum, Currency maximum,
                            const TrendAxisOptions &options, int minorTicks)
{
    // A channel outside 1..6 is still plotted but leaves every stored range untouched.
    if (channel >= 1 && channel <= TrendChannelCount) {
        Trend.ChannelMaximum[size_t(channel - 1)] = maximum;
        Trend.ChannelMinimum[size_t(channel - 1)] = minimum;
    }
    TrendPlotted plotted;
    plotted.actual = value.toDouble();
    plotted.percent = TrendPercent(value, minimum, maximum).toDouble();
    // Both banks are tracked on every value, not just the shown one, so switching between actual
    // and percent display finds a range that already fits; the two calls are separate statements,
    // so neither is skipped.
    const bool actualChanged = Trend.YAxis.track(tbActual, plotted.actual, options, minorTicks);
    const bool percentChanged = Trend.YAxis.track(tbPercent, plotted.percent, options, minorTicks);
    plotted.axisChanged = actualChanged || percentChanged;
    return plotted;
}

double TrendActualValue(int channel, double shown, bool actualShown)
{
    // The reversal reads RangeMinimum/Maximum, not the ChannelMinimum/Maximum that PlotTrendValue
    // writes.
    if (actualShown || channel < 1 || channel > TrendChannelCount)
        return shown;
    return TrendActualFromPercent(shown, Trend.RangeMinimum[size_t(channel - 1)].toDouble(),
                                  Trend.RangeMaximum[size_t(channel - 1)].toDouble());
}

QString TrendChannelUnit(int signal, bool customActive, const QString &customUnit)
{
    return customActive ? customUnit : SignalUnitText(SignalList, signal, false);
}

QString TrendValueLabel(int channel, int signal, Currency value, const QString &unit)
{
    const QString number = FormatScaledValue(0, SignalDecimals(SignalList, signal), false, value);
    return QStringLiteral("%1: ").arg(channel) + SignalValueText(SignalList, signal, number, value) + QLatin1Char(' ') + unit;
}

QString TrendScaleLabel(int signal, Currency maximum, const QString &unit)
{
    return QStringLiteral("100% = ") + FormatScaledValue(0, SignalDecimals(SignalList, signal), false, maximum)
           + QLatin1Char(' ') + unit;
}

QString TrendNoValueLabel(int channel)
{
    return QStringLiteral("%1: -").arg(channel);
}

QString TrendMeasureText(double value, const QString &unit)
{
    return FormatDoubleText(0, 3, 0, value) + QLatin1Char(' ') + unit;
}

QString TrendLinkLabel(bool online, bool demoRunning)
{
    // "DEMO MODE" shows only offline; being online wins even while the demonstration flag is set.
    if (!online && demoRunning)
        return QStringLiteral("DEMO MODE");
    return online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE");
}
