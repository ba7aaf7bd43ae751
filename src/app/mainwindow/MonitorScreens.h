#pragma once
// What the main window uses of the real-time screens, which live in a library above this
// one: the Keypad and the Keypad Demo. The monitor library installs its hooks when the
// program is built; a command whose hook is unset stays disabled.

#include <functional>

struct TMonitorScreenHooks {
    std::function<void()> closeKeypad;         // OperatorPanel closed, so its close steps reset the flags
    std::function<void()> showKeypadModal;     // OperatorPanel shown modally
    std::function<void()> showKeypadDemoModal; // SimForm shown modally
};
// Installs the hooks and returns the previous ones.
TMonitorScreenHooks SetMonitorScreenHooks(TMonitorScreenHooks hooks);
const TMonitorScreenHooks &MonitorScreenHooks();
