#include "TrendLoop.h"

#include "KeypadSharing.h"
#include "LinkHold.h"

#include <algorithm>
#include <limits>

std::vector<ReadSlot> TrendReadPlan(const std::array<ReadRequest, TrendChannelCount> &requests)
{
    return BuildReadPlan(std::vector<ReadRequest>(requests.begin(), requests.end()), SignalList, MonitorBlockRanges);
}

void TrendAcquisition::begin()
{
    Trend.Samples.clear();
    Trend.Step = 0;
    Trend.NodesReadInCycle.clear();
    Trend.Divider.reset();
    // Values of an earlier run are no reads of this one: a selected channel counts once read,
    // an unselected one is 0 from the start.
    for (size_t k = 0; k < TrendChannelCount; ++k) {
        const bool selected = k < Trend.Channels.size() && Trend.Channels[k].SignalNumber > 0;
        m_stale[k] = selected;
        if (!selected)
            Trend.CurrentValues[k] = Currency();
        Trend.ReadFailed[k] = false;
    }
    m_cycleHeld = false;
    m_stoppedAt = 0;
    m_pointTime = std::numeric_limits<double>::quiet_NaN();
}

bool TrendAcquisition::newPointDue(double now) const
{
    // A clock set back starts a point at once rather than waiting for the old time.
    return !(now >= m_pointTime && now - m_pointTime < TrendChartPointSpacing(Trend.TimeSpan));
}

void TrendAcquisition::addChartPoint(double now)
{
    Trend.ChartIndex = m_host.addChartPoint(now);
    m_pointTime = now;
}

bool TrendAcquisition::readChannelValues(int n)
{
    SelectScaleSet(n);
    const TBackgroundWork poll;
    const bool read = ReadSlotNode(Trend.Channels, Trend.NodesReadInCycle, n, SignalList,
                                   [this](uint16_t node, uint16_t mask) { return m_host.readMonitorBlocks(node, mask); });
    m_gaveWay = !read && poll.gaveWay();
    // A read that gave way failed nothing (its step comes again), nor did one that Trender
    // Off cut short.
    if (read || !(m_gaveWay || Trend.StopRequested))
        setReadFailed(n, !read);
    if (!read && !m_gaveWay)
        m_stale[size_t(n - 1)] = true;
    return read;
}

void TrendAcquisition::setReadFailed(int n, bool failed)
{
    bool &shown = Trend.ReadFailed[size_t(n - 1)];
    if (shown == failed)
        return;
    shown = failed;
    m_host.showReadFailed(n, failed);
}

bool TrendAcquisition::valuesRead() const
{
    return std::find(m_stale.begin(), m_stale.end(), true) == m_stale.end();
}

Currency TrendAcquisition::channelValue(int n) const
{
    if (n < 1 || n > int(Trend.Channels.size()))
        return Currency();
    const ReadSlot &slot = Trend.Channels[size_t(n - 1)];
    if (!IsValidSignalIndex(SignalList, slot.SignalNumber))
        return Currency();
    SetSignalValue(SignalList, slot.SignalNumber, slot.Value);
    return SignalValue(SignalList, slot.SignalNumber, false);
}

TrendAcquisition::Exit TrendAcquisition::step()
{
    if (++Trend.Step > TrendChannelCount) {
        Trend.Step = 1;
        Trend.NodesReadInCycle.clear();
    }
    // While the keypad has the turn the loop sleeps until its poll (a timer) comes.
    if (ScreenMayRead())
        m_host.processEvents();
    else
        m_host.waitForEvents();
    // A stop clicked while messages were handled: no read is started for it.
    if (Trend.StopRequested)
        return Exit::Stopped;
    const double now = m_host.now();
    const bool myTurn = ScreenMayRead();
    bool sample = true;

    // A read refused unsent gave way to the user's command: the step comes again, nothing
    // sampled and nothing failed.
    const auto deferStep = [] {
        Trend.Step = Trend.Step == 1 ? TrendChannelCount : Trend.Step - 1;
        return Exit::Running;
    };
    if (Trend.Trigger.armed && myTurn) {
        bool read = true;
        for (int n = 1; n <= TrendChannelCount && read; ++n)
            read = readChannelValues(n);
        if (!read && m_gaveWay)
            return deferStep();
        sample = read && Trend.Trigger.decide(channelValue(Trend.Trigger.channel));
        if (!read)
            stopWhenLinkLost();
    }
    if (!Trend.Window.contains(now)) {
        sample = false;
        Trend.Trigger.outsideWindow();
    }
    if (myTurn && Trend.Step == 1) {
        if (sample) {
            if (!m_cycleHeld)
                m_host.beginCycle();
            m_cycleHeld = true;
            if (newPointDue(now))
                addChartPoint(now);
        }
        if (Trend.ChartIndex >= TrendSampleCapacity) {
            m_host.clearChart();
            addChartPoint(now);
            Trend.Divider.reset();
        }
    }

    const int n = Trend.Step;
    const bool selected = Trend.Channels[size_t(n - 1)].SignalNumber > 0;
    if (!sample) {
        // The channel's value stays that of an earlier step.
        m_stale[size_t(n - 1)] = selected;
    } else if (!selected) {
        Trend.CurrentValues[size_t(n - 1)] = Currency();
    } else if (!myTurn) {
        // Repeated at the next pass; a deferred first step starts the cycle again.
        Trend.Step = n == 1 ? TrendChannelCount : n - 1;
    } else if (readChannelValues(n)) {
        if (Trend.StopRequested) {
            m_stoppedAt = n;
            finishPoint(n);
            return Exit::AfterRead;
        }
        const Currency value = channelValue(n);
        Trend.CurrentValues[size_t(n - 1)] = value;
        m_stale[size_t(n - 1)] = false;
        m_host.plot(n, value);
    } else if (m_gaveWay) {
        return deferStep();
    } else {
        stopWhenLinkLost();
    }
    // A deferred pass appends its row as well, and a deferred first step counts toward the
    // divider. A row with a value not read at its channel's last step is left out (a failed
    // read, the link gone): the memory and the recording keep a gap in time instead.
    if (sample && valuesRead()) {
        Trend.Samples.append({Trend.CurrentValues, now});
        if (Trend.Step == TrendChannelCount && m_host.recordingOn() && Trend.Divider.cycle(Trend.SampleDivider))
            m_host.writeRecordRow(Trend.CurrentValues, Trend.Trigger.triggered, now);
    }
    if (Trend.Step == TrendChannelCount) {
        if (m_cycleHeld)
            m_host.endCycle();
        m_cycleHeld = false;
        SynchronizeWithKeypad(Trend.KeypadRequest);
    }
    return Exit::Running;
}

void TrendAcquisition::stopWhenLinkLost()
{
    if (m_host.linkOnline())
        return;
    m_host.showInformation(CommunicationLostMessage);
    Trend.StopRequested = true;
}

TrendAcquisition::Exit TrendAcquisition::run()
{
    Exit exit = Exit::Running;
    while (exit == Exit::Running && !Trend.StopRequested)
        exit = step();
    if (exit != Exit::AfterRead) {
        exit = Exit::Stopped;
        finishPoint(1);
    }
    return exit;
}

void TrendAcquisition::finishPoint(int fromChannel)
{
    // The point the stop cut short keeps the lines whole, but for a channel whose read failed:
    // its line ends at its last value read. A read the stop itself cut short failed nothing.
    if (Trend.ChartIndex > 0) {
        for (int n = fromChannel; n <= int(Trend.Channels.size()); ++n) {
            const int signal = Trend.Channels[size_t(n - 1)].SignalNumber;
            if (signal > 0 && SignalDivisor(SignalList, signal).raw > 0 && !Trend.ReadFailed[size_t(n - 1)])
                m_host.repeatPreviousPoint(n);
        }
    }
    if (m_cycleHeld)
        m_host.endCycle();
    m_cycleHeld = false;
}
