/*
 * Runs the Monitor Panel's polling loop over the global Monitor state. BeginMonitorLoop builds
 * MeterSlots from the four requests and resets Step and NodesReadInCycle. ReadMeterScale is then
 * called per meter, and RunMonitorPass is called repeatedly: it advances Step through 1..4, reads
 * and draws that one meter, then hands the link to the keypad. Every read goes through the
 * TMonitorReads callbacks, with Monitor.MonitorStopRequested passed as the cancel flag, so a stop
 * request can cut a read short.
 */
#include "MonitorLoop.h"

#include "KeypadSharing.h"
#include "LinkHold.h"
#include "VarDrive.h"

namespace {

// Maps a 1-based meter to its slot. Returns null for a meter outside the plan, and for every meter
// while MeterSlots is still empty before BeginMonitorLoop.
ReadSlot *SlotOf(int meter)
{
    if (meter < 1 || meter > int(Monitor.MeterSlots.size()))
        return nullptr;
    return &Monitor.MeterSlots[size_t(meter - 1)];
}

} // namespace

void BeginMonitorLoop(const std::array<ReadRequest, MeterCount> &requests)
{
    Monitor.MeterSlots = BuildReadPlan({requests.begin(), requests.end()}, SignalList, MonitorBlockRanges);
    Monitor.NodesReadInCycle.clear();
    Monitor.Step = 0;
}

bool ReadMeterScale(int meter, const TMonitorReads &reads, bool multiDrop)
{
    const ReadSlot *slot = SlotOf(meter);
    if (!slot || !slot->Active)
        return true;
    // The scale is copied to the following rows only on a single drive (!multiDrop). A missing
    // readScale callback counts as a failure.
    return reads.readScale && reads.readScale(slot->NodeAddress, meter, !multiDrop, &Monitor.MonitorStopRequested);
}

bool ReadMeterSignals(int meter, const TMonitorReads &reads)
{
    // The meter's values are scaled by its own drive's ratings.
    SelectScaleSet(meter);
    // The shared NodesReadInCycle set lets a node that serves several meters be requested only
    // once per cycle.
    return ReadSlotNode(Monitor.MeterSlots, Monitor.NodesReadInCycle, meter, SignalList,
                        [&reads](uint16_t node, uint16_t mask) {
                            return reads.readBlocks && reads.readBlocks(node, mask, &Monitor.MonitorStopRequested);
                        });
}

MeterReading MeterSlotReading(int meter)
{
    const ReadSlot *slot = SlotOf(meter);
    if (!slot || !slot->Active)
        return {};
    return MeterReadingOf(SignalList, slot->SignalNumber, slot->Value);
}

MonitorPass RunMonitorPass(const TMonitorReads &reads,
                           const std::function<void(int meter, const MeterReading &reading)> &draw)
{
    // Step 0 after BeginMonitorLoop makes the first pass meter 1. After meter 4 the cycle restarts
    // at 1, and the node set is cleared so every node is read again.
    if (Monitor.Step >= MeterCount) {
        Monitor.Step = 1;
        Monitor.NodesReadInCycle.clear();
    } else {
        ++Monitor.Step;
    }
    MonitorPass pass;
    pass.meter = Monitor.Step;
    // The stop check comes after the step advances, so pass.meter still names the step's meter
    // when the result is Stop.
    if (Monitor.MonitorStopRequested) {
        pass.result = MonitorPassResult::Stop;
        return pass;
    }
    const ReadSlot *slot = SlotOf(Monitor.Step);
    // A meter without a node or a signal is neither read nor drawn: it keeps its drawing.
    if (slot && slot->Active) {
        const TBackgroundWork poll;
        if (!ScreenMayRead()) {
            pass.result = MonitorPassResult::KeypadsTurn;
        } else if (ReadMeterSignals(Monitor.Step, reads)) {
            pass.result = MonitorPassResult::Drawn;
            if (draw)
                draw(Monitor.Step, MeterSlotReading(Monitor.Step));
        } else if (poll.gaveWay()) {
            pass.result = MonitorPassResult::GaveWay;
        } else {
            pass.result = MonitorPassResult::ReadFailed;
            Monitor.MonitorStopRequested = true;
        }
        // Steps back so the next pass's increment lands on the same meter. From meter 1 it goes to
        // 4, so the next pass wraps to 1 and also clears the node set.
        if (pass.result == MonitorPassResult::KeypadsTurn || pass.result == MonitorPassResult::GaveWay)
            Monitor.Step = Monitor.Step == 1 ? MeterCount : Monitor.Step - 1;
    }
    // The keypad hand-over happens on every pass, including passes whose meter reads nothing.
    SynchronizeWithKeypad(Monitor.MonitorKeypadRequest);
    return pass;
}

int NextDemoMeter()
{
    // An out-of-range index restarts at 1. With index 4 this returns 4 and stores 4 % 4 + 1 = 1.
    const int meter = Monitor.DemoMeterIndex < 1 || Monitor.DemoMeterIndex > MeterCount ? 1 : Monitor.DemoMeterIndex;
    Monitor.DemoMeterIndex = meter % MeterCount + 1;
    return meter;
}
