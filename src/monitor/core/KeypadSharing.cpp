/*
 * Holds the turn-taking state of the shared drive link in the globals KeypadTurn and KeypadActive,
 * reads the screens' MonitorActive, StatusActive and TrendActive flags, and reaches the keypad
 * window only through one process-wide hook set. The screen side moves KeypadTurn to KeypadsTurn
 * after its steps while the keypad is active, and KeypadTick moves it back to ScreenTurn after
 * each poll it runs beside a screen.
 */
#include "KeypadSharing.h"

#include "VarDrive.h"

#include <utility>

namespace {

TKeypadWindowHooks &Hooks()
{
    // This is a function-local static, so there is one hook set for the whole program, built on
    // first use and replaced by SetKeypadWindowHooks.
    static TKeypadWindowHooks hooks;
    return hooks;
}

void Call(const std::function<void()> &hook)
{
    if (hook)
        hook();
}

} // namespace

TKeypadWindowHooks SetKeypadWindowHooks(TKeypadWindowHooks hooks)
{
    return std::exchange(Hooks(), std::move(hooks));
}

bool RealTimeScreenRunning()
{
    return MonitorActive || StatusActive || TrendActive;
}

// --- The screen's side -------------------------------------------------------------------

void StartScreenLoop(bool &activeFlag)
{
    activeFlag = true;
    if (KeypadActive)
        KeypadTurn = KeypadsTurn;
}

bool ScreenMayRead()
{
    return KeypadTurn == ScreenTurn;
}

void SynchronizeWithKeypad(bool &panelTrigger)
{
    if (!KeypadActive) {
        // A request made while the loop was reading opens the keypad here, once, with the first
        // turn, and the flag is cleared so it does not open again.
        if (panelTrigger) {
            KeypadTurn = KeypadsTurn;
            panelTrigger = false;
            Call(Hooks().showNonModal);
        } else {
            KeypadTurn = ScreenTurn;
        }
        return;
    }
    // Any value not above ScreenTurn becomes KeypadsTurn, not only ScreenTurn itself.
    if (KeypadTurn <= ScreenTurn)
        KeypadTurn = KeypadsTurn;
}

void DigitalOperator1Click(bool callerIsActive, bool &panelTrigger)
{
    if (KeypadActive) {
        Call(Hooks().bringToFront);
    } else if (callerIsActive) {
        panelTrigger = true;
    } else {
        KeypadTurn = KeypadsTurn;
        Call(Hooks().showNonModal);
    }
}

void HideKeypad()
{
    Call(Hooks().stopPolling);
    if (KeypadActive)
        Call(Hooks().close);
}

// --- The keypad's side -------------------------------------------------------------------

void KeypadOpened(const std::function<void()> &processMessages)
{
    KeypadActive = true;
    // The wait ends when the turn arrives, when no screen runs any more, or at once when
    // processMessages is unset.
    while (KeypadTurn != KeypadsTurn && RealTimeScreenRunning() && processMessages)
        processMessages();
}

bool KeypadTick(const std::function<void()> &poll)
{
    if (!RealTimeScreenRunning()) {
        poll();
        return true;
    }
    if (KeypadTurn != KeypadsTurn)
        return false;
    poll();
    KeypadTurn = ScreenTurn;
    return true;
}

void GiveKeypadTheTurn()
{
    KeypadTurn = KeypadsTurn;
}

void KeypadClosed()
{
    KeypadActive = false;
    KeypadTurn = ScreenTurn;
}
