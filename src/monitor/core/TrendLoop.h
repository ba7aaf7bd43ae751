#pragma once
// The trend recorder's acquisition loop without widgets: a cycle of six steps, one per
// channel, that reads each node once per cycle, gates sampling on the trigger and the
// long-term window, adds a chart point per cycle (fewer on a fast link), fills the sample
// memory and hands every n-th cycle to the recording. A row holds only values read: while a
// channel's value is not one read at its last step (its read failed, its step was not
// sampled, the run has not read it yet) no row is kept, in the memory or the recording. It
// takes turns with the keypad through KeypadSharing. The screen and the link are reached
// through TrendLoopHost; the state lives in Trend.

#include "ReadPlan.h"
#include "TrendData.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// What the loop asks of the screen and the link.
class TrendLoopHost {
public:
    virtual ~TrendLoopHost() = default;
    // Window messages: buttons, timers and the keypad's poll run in here.
    virtual void processEvents() = 0;
    // The same, waiting for the next message first (the keypad's turn).
    virtual void waitForEvents() { processEvents(); }
    // The monitor blocks of mask from a node, with Trend.StopRequested as cancel flag.
    virtual bool readMonitorBlocks(uint16_t node, uint16_t mask) = 0;
    // Asked after a failed read; a link its transport closed is taken offline here.
    virtual bool linkOnline() const = 0;
    // Current time (days since 30 December 1899).
    virtual double now() const = 0;
    // The chart: painting held for a cycle, a new point (its index), cleared when full.
    virtual void beginCycle() = 0;
    virtual void endCycle() = 0;
    virtual int addChartPoint(double time) = 0;
    virtual void clearChart() = 0;
    // Channel 1..6 has a new actual value at the current point (both banks and the labels).
    virtual void plot(int channel, Currency value) = 0;
    // The read of channel 1..6 failed on a link still open, or succeeds again after that
    // (Trend.ReadFailed); its label keeps the last value read.
    virtual void showReadFailed(int channel, bool failed) = 0;
    // Both banks of a channel take the previous point's value at the current point where it
    // has none (a channel whose value was read at its last step).
    virtual void repeatPreviousPoint(int channel) = 0;
    // A recorded round at the time of its last step; only called while recording is on.
    virtual bool recordingOn() const = 0;
    virtual void writeRecordRow(const std::array<Currency, TrendChannelCount> &values, bool triggered,
                                double time) = 0;
    virtual void showInformation(const QString &text) = 0;
};

inline const QString CommunicationLostMessage = QStringLiteral("Communication has been lost.");

// The channels of a run: the node and signal of each selected channel (an unselected one
// gives signal -1), as the screen's lists hold them.
std::vector<ReadSlot> TrendReadPlan(const std::array<ReadRequest, TrendChannelCount> &requests);

class TrendAcquisition {
public:
    explicit TrendAcquisition(TrendLoopHost &host) : m_host(host) {}

    // How a run ended.
    enum class Exit {
        Running,     // not yet
        AfterRead,   // the stop was seen right after the read of channel stoppedAt()
        Stopped,     // any other stop
    };
    // Starts a run on Trend.Channels: the sample memory emptied, the first step next. The
    // caller has armed the trigger and set the long-term window.
    void begin();
    // One pass of the loop (one step, or a step deferred to the keypad's turn).
    Exit step();
    // Steps until Trend.StopRequested; fills the open chart point on the way out.
    Exit run();
    int stoppedAt() const { return m_stoppedAt; }

    // Reads channel n unless its node was read in this cycle; every channel of the same
    // node takes its value from that read.
    bool readChannelValues(int n);
    // The value of channel n's own node (several channels may show one signal of
    // different nodes); 0 for a channel without a signal.
    Currency channelValue(int n) const;

private:
    // True when this cycle starts a chart point of its own (see TrendChartPointSpacing).
    bool newPointDue(double now) const;
    void addChartPoint(double now);
    void finishPoint(int fromChannel);
    // After a failed read: with the link gone, "Communication has been lost." and a stop.
    void stopWhenLinkLost();
    void setReadFailed(int n, bool failed);
    // No selected channel's value is stale: a row may be kept.
    bool valuesRead() const;

    TrendLoopHost &m_host;
    bool m_cycleHeld = false;  // painting held since this cycle's first step
    bool m_gaveWay = false;    // the last read was refused unsent, to let the user's command go first
    // Channels whose current value was not read at their last step (or not yet in this run).
    std::array<bool, TrendChannelCount> m_stale{};
    int m_stoppedAt = 0;
    double m_pointTime = 0;  // of the newest chart point of the run; not a number before it
};
