#pragma once
// The transfer's side of the "Data Transfer" window: the abort flag every transfer passes
// as the cancel flag of its requests, the calls that show its progress, and the routines
// that show and hide it. The window installs itself (LinkServices().transferProgress);
// without it nothing is shown.

#include <QString>
#include <cstdint>

// Set by Abort, by closing the window and by a confirmed "Abort Data Transfer?"; cleared by
// the transfer that starts; also set by a transfer that fails.
extern bool TransferAborted;

class TTransferProgress {
public:
    virtual ~TTransferProgress() = default;
    // The count that stands for 100 %.
    virtual void SetStatusMinMax(uint16_t max1) = 0;
    virtual void SetBar(uint16_t bar1) = 0;
    virtual void SetInfo(const QString &inf) = 0;
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
};

// The installed window, or one that shows nothing.
TTransferProgress &TransferProgress();
// Closed-by-program cleared, the window shown and brought to the front.
void ShowStatusWindow();
// Closed-by-program set, the window hidden.
void HideStatusWindow();
bool StatusWindowClosedByProgram();
// What every transfer does first: bar at 0, window shown, maximum and text set.
void StartTransferProgress(uint16_t count, const QString &info);

// While one of these lives, the program shows a message of its own (a warning of the
// transfer, the error dialog): the window losing activation to it asks nothing.
class ScopedProgramMessage {
public:
    ScopedProgramMessage();
    ~ScopedProgramMessage();
    ScopedProgramMessage(const ScopedProgramMessage &) = delete;
    ScopedProgramMessage &operator=(const ScopedProgramMessage &) = delete;
};
bool ProgramMessageShown();
