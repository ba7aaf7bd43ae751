#pragma once
// The event handling inside the program's waits. Everything runs in the UI thread, and the
// waits (WaitMilliseconds, a link port's wait for an answer) let the event loop run, so that
// Abort and Cancel answer and windows repaint during a transfer.
//
// A poll of the drive that no user started just now (the heartbeat, the keypad's poll, a
// real-time screen's rounds, the PLC editor's status pass) runs as a background task
// (BackgroundTask.h): its waits suspend it and return to the event loop, which routes the
// user's input as it comes. A command the input starts runs on the program's own stack, never
// inside the poll; its request that finds the poll's on the wire waits for that answer, and
// the poll's next request gives way to it (TBackgroundWork::gaveWay, LinkHold.h).

// Lets the event loop run once. Inside a background task it suspends the task until the event
// loop has run once.
void ProcessWaitEvents();
// The same, but blocks until an event comes (at most a few milliseconds): for a wait on
// something only an event can end (a background task's request on the wire).
void WaitForEvents();
