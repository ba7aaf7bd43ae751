#pragma once
// The real-time screens live in a library above this one: each installs how the main window
// opens it. An unset hook keeps its command disabled.

#include <functional>

struct TScreenHooks {
    std::function<void()> showMonitorPanel;  // the Monitor Panel, shown modally
};
// Installs the hooks and returns the previous ones.
TScreenHooks SetScreenHooks(TScreenHooks hooks);
const TScreenHooks &ScreenHooks();
