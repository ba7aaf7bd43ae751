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
