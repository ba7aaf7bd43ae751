#pragma once
// One tick of the main window's heartbeat, run to its end: the pass it starts waits for the
// drive with the event loop running, so the tick itself returns at once.

#include "TestSupport.h"

template <typename MainForm>
bool HeartbeatTick(MainForm &main)
{
    main.Timer2Timer();
    return WaitUntil([&main] { return !main.HeartbeatPassRunning(); });
}

// The heartbeat's own timer stopped and a pass it had started run to its end: from here on only
// the test's ticks poll (on a loaded machine the timer may have fired meanwhile).
template <typename MainForm>
bool StopHeartbeat(MainForm &main)
{
    main.Timer2->stop();
    return WaitUntil([&main] { return !main.HeartbeatPassRunning(); });
}
