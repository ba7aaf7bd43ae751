/*
 * Builds what a trend file test writes or compares against: a header naming the six channel
 * signals, with the start-up model's drive name and software version, the scaling of the first
 * three channels, rows of channel values, timestamps on one fixed day, and a file's lines read
 * back. Every helper reads the signal table, so it must run after MonitorCoreTest's SetUp has
 * loaded the drive model.
 */
#pragma once
// Trend file tests: a recording of the start-up drive with output frequency, output current
// and DC bus voltage on channels 1 to 3.

#include "Default.h"
#include "MonitorCoreFixture.h"
#include "ReadPlan.h"
#include "TrendFile.h"
#include "TrendRead.h"

class TrendFileTest : public MonitorCoreTest {
protected:
    // Gives the signal's number in SignalList, which is the number the header, the scaling and the
    // channel selection all use.
    static int Signal(TDependencyIndex index) { return DependencySignalMap[index]; }
    std::array<int, TrendChannelCount> channelSignals() const
    {
        // Channels 4 to 6 are on signal 1.
        return {Signal(deiDemoMode1), Signal(deiOutputCurrent), Signal(deiDcBusVoltage), 1, 1, 1};
    }
    TrendFileHeader header() const
    {
        TrendFileHeader h;
        const auto numbers = channelSignals();
        for (int k = 0; k < TrendChannelCount; ++k) {
            h.signalTexts[size_t(k)] = SignalList[numbers[size_t(k)]]->Title;
            h.signalIds[size_t(k)] = FileSignalId(SignalList, numbers[size_t(k)]);
        }
        h.driveModelName = DriveModelNameText(DriveModelCode);
        h.softwareVersion = SelectedSoftwareVersion;
        return h;
    }
    TrendScaling scaling() const
    {
        TrendScaling s;
        const auto numbers = channelSignals();
        // Only the first three channels are scaled; the other three keep TrendScaling's defaults.
        for (int k = 0; k < 3; ++k) {
            s.minimum[size_t(k)] = SignalMinimum(SignalList, numbers[size_t(k)]);
            s.maximum[size_t(k)] = SignalMaximum(SignalList, numbers[size_t(k)]);
            s.units[size_t(k)] = SignalUnitText(SignalList, numbers[size_t(k)], false);
        }
        return s;
    }
    static std::array<Currency, TrendChannelCount> Values(double a, double b = 0, double c = 0)
    {
        // Channels 4 to 6 get a default Currency.
        return {Fx(a), Fx(b), Fx(c), Currency(), Currency(), Currency()};
    }
    static QDateTime At(int h, int m, int s, int ms = 0)
    {
        return QDateTime(QDate(2025, 3, 3), QTime(h, m, s, ms));
    }
    // Lines of a file without their CR LF.
    static QStringList FileLines(const QString &fileName)
    {
        // A file ending in CR LF splits into one extra empty element, for example "a\r\nb\r\n"
        // gives "a", "b" and "". That element is dropped here.
        QStringList lines = QString::fromLatin1(ReadBytes(fileName)).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    static int DataLines(const QString &fileName)
    {
        int count = 0;
        for (const QString &line : FileLines(fileName))
            count += line.size() == TrendDataLineLength && line.startsWith(QStringLiteral("S1=")) ? 1 : 0;
        return count;
    }
};
