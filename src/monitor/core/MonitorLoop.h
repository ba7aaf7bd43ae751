#pragma once
// The Monitor Panel's polling loop without widgets: the read plan of the four meters, the
// scale reads at start, and one pass of the loop (the next meter's read on the screen's turn
// of the link, then the hand-over to the keypad). The window processes its messages before
// each pass and draws what a pass hands it; the reads themselves are the transfer engine's,
// passed in, so that the loop never builds a request.
//
//   BeginMonitorLoop(requests);
//   for every meter n: ReadMeterScale(n, reads, multiDrop)   // false: stop, nothing polled
//   while (true) {
//       process window messages;
//       if (RunMonitorPass(reads, draw).result == MonitorPassResult::Stop) break;
//   }

#include "MonitorMeters.h"

#include <functional>

// The transfer engine's reads the loop makes; each takes the loop's stop flag as its cancel
// flag.
struct TMonitorReads {
    // The drive's ratings into row 1..6 of the signal scale table (and the rows after it).
    std::function<bool(uint16_t node, int row, bool copyToFollowingRows, const volatile bool *cancel)> readScale;
    // The monitor register blocks of mask, one request per block.
    std::function<bool(uint16_t node, uint16_t mask, const volatile bool *cancel)> readBlocks;
};

// "Monitor On": the slots of the four meters from what each asks for (node 0: none, signal
// -1: none), the nodes-read set cleared and the step before the first meter.
void BeginMonitorLoop(const std::array<ReadRequest, MeterCount> &requests);

// Row n of the signal scale table from meter n's drive; on a single drive the rows after it
// too. True for a meter that reads nothing.
bool ReadMeterScale(int meter, const TMonitorReads &reads, bool multiDrop);

// Selects row n of the scale table; reads meter n's node unless it has been read in this
// cycle, and then stores the value of every slot that read serves in that slot. True for a
// meter that reads nothing and for a node already read.
bool ReadMeterSignals(int meter, const TMonitorReads &reads);

// Meter n's own value (its slot's, whatever another node's read left in the signal table)
// with its signal's range and decimals; an empty text for a meter that reads nothing.
MeterReading MeterSlotReading(int meter);

enum class MonitorPassResult {
    Stop,          // the stop flag was set: leave the loop
    Drawn,         // a meter was read and drawn
    NothingToRead, // the step's meter has no node or no signal
    KeypadsTurn,   // the keypad has the link: the same meter comes again at the next pass
    GaveWay,       // the read was refused unsent (the user's command comes first): the same
                   // meter comes again, nothing drawn, nothing failed
    ReadFailed,    // the read failed; the stop flag is now set
};
struct MonitorPass {
    MonitorPassResult result = MonitorPassResult::NothingToRead;
    int meter = 0; // the step's meter, 1..4
};

// One pass: the next step (a new cycle after meter 4), the stop check, meter step's read on
// the screen's turn and its drawing (draw gets the meter and its reading), then the hand-over
// to the keypad.
MonitorPass RunMonitorPass(const TMonitorReads &reads,
                           const std::function<void(int meter, const MeterReading &reading)> &draw);

// The demonstration's next meter: 1, 2, 3, 4, 1 ... (Monitor.DemoMeterIndex).
int NextDemoMeter();
