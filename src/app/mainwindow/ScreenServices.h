#pragma once
// The real-time screens the main window starts. Each screen's library registers its start
// command when the program starts; the main window enables a screen's ribbon command once it
// is there. An unset start does nothing.

#include <functional>

enum class TDeskScreen { MonitorPanel, TrendRecorder, Diagnostics, KeypadControl, KeypadDemo };

// Installs a screen's start command and returns the previous one.
std::function<void()> SetScreenStart(TDeskScreen screen, std::function<void()> show);
const std::function<void()> &ScreenStart(TDeskScreen screen);
