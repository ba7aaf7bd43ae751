#pragma once
// The one drive link shared by a running real-time screen (Monitor Panel, Status screen, trend
// recorder) and the open keypad, by turns through KeypadTurn: ScreenTurn lets the screen read,
// KeypadsTurn the keypad. A screen reads only on its turn and hands the turn over after every
// step; the keypad polls once on its turn and hands it back, so the two alternate. Closing the
// keypad gives the screen the link for itself again. No widgets: the keypad window registers
// what the protocol asks of it.
//
// A screen's loop:
//     StartScreenLoop(MonitorActive);
//     while (!stop) {
//         process window messages;           // the keypad's timer polls in here on its turn
//         if (ScreenMayRead())
//             read the drive;                // else repeat this step at the next pass
//         SynchronizeWithKeypad(MonitorKeypadRequest);
//     }
//     MonitorActive = false;
// Its "Keypad" menu calls DigitalOperator1Click(MonitorActive, MonitorKeypadRequest), and
// HideKeypad() when the screen closes or stops.

#include <functional>

inline constexpr int ScreenTurn = 1;   // the running screen may read
inline constexpr int KeypadsTurn = 2;  // the keypad may read

// What the protocol asks of the keypad window. Unset hooks do nothing.
struct TKeypadWindowHooks {
    std::function<void()> showNonModal;  // shown beside the running screen
    std::function<void()> bringToFront;
    std::function<void()> stopPolling;   // its poll timer off
    std::function<void()> close;         // its close steps run (KeypadClosed)
};
// Installs the hooks and returns the previous ones.
TKeypadWindowHooks SetKeypadWindowHooks(TKeypadWindowHooks hooks);

// A real-time screen's loop runs (MonitorActive, StatusActive or TrendActive).
bool RealTimeScreenRunning();

// --- The screen's side -------------------------------------------------------------------

// The loop starts: sets the screen's active flag; with the keypad open the keypad reads first.
void StartScreenLoop(bool &activeFlag);
// The screen may read the drive in this step.
bool ScreenMayRead();
// After every step of the loop: opens the keypad when the screen's request flag asks for it,
// hands an open keypad the turn, or gives the link back to the screen alone.
void SynchronizeWithKeypad(bool &panelTrigger);
// The screen's "Keypad" menu: an open keypad comes to the front; while the loop runs the
// request flag is set and the loop opens the keypad after its step; else it opens at once
// with the first turn.
void DigitalOperator1Click(bool callerIsActive, bool &panelTrigger);
// The screen closes or stops: the keypad stops polling and closes.
void HideKeypad();

// --- The keypad's side -------------------------------------------------------------------

// The keypad opens: KeypadActive set; while a screen runs without handing over, messages are
// processed until it stops or hands the keypad the turn.
void KeypadOpened(const std::function<void()> &processMessages);
// One tick of the keypad's poll timer: without a running screen the poll runs at every tick;
// beside one it runs only on the keypad's turn and hands the turn back. True when it ran.
bool KeypadTick(const std::function<void()> &poll);
// The keypad's next poll comes before the screen's next read (a pending command waits).
void GiveKeypadTheTurn();
// The keypad closes (also by its close box): the screen reads alone from now on.
void KeypadClosed();
