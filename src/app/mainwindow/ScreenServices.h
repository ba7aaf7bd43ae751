#pragma once
// The real-time screens live in the monitor library above this one: each installs how it is
// shown when the program is built. A screen that is not installed keeps its command disabled.

#include <functional>

struct TRealTimeScreenHooks {
    std::function<void()> showStatusScreen;    // "Status and Fault Diagnoses", modally
    std::function<void()> closeKeypad;         // the Keypad closed, so its close steps reset the flags
    std::function<void()> showKeypadModal;     // the Keypad, modally
    std::function<void()> showKeypadDemoModal; // the offline keypad and motor demonstration, modally
};
// Installs the hooks and returns the previous ones.
TRealTimeScreenHooks SetRealTimeScreenHooks(TRealTimeScreenHooks hooks);
const TRealTimeScreenHooks &RealTimeScreenHooks();
