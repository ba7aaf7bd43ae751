#pragma once
// The real-time screens live in the monitor library above this one: each installs how it is
// shown when the program is built. A screen that is not installed keeps its command disabled.

#include <functional>

struct TRealTimeScreenHooks {
    std::function<void()> showStatusScreen; // "Status and Fault Diagnoses", modally
    std::function<void()> showMonitorPanel; // the Monitor Panel, modally
};
// Installs the hooks and returns the previous ones.
TRealTimeScreenHooks SetRealTimeScreenHooks(TRealTimeScreenHooks hooks);
const TRealTimeScreenHooks &RealTimeScreenHooks();
