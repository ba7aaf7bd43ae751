#pragma once
// What the link asks of the layers above it: the main window (its ONLINE/OFFLINE button,
// the status bar and the activity log), the PLC editor's OLN button, the question before a
// new drive selection replaces the program settings, and the link's own windows ("Error
// Detected", "Data Transfer", "Scan Results"). The composition root installs them once;
// unset entries do nothing, so the link runs headless in tests and tools.

#include <QString>
#include <functional>

class TTransferProgress;

// Caption, hint and large image of an ONLINE/OFFLINE bar button.
struct TOnlineButtonState {
    QString Caption;
    QString Hint;
    int LargeImageIndex = 0;

    bool operator==(const TOnlineButtonState &) const = default;
};

// The button state for an open (online) or closed link.
TOnlineButtonState OnlineButtonState(bool online);

struct TLinkServices {
    // The main window.
    std::function<void(const TOnlineButtonState &)> setMainOnlineButton;
    std::function<void()> updateStatusBar;
    std::function<void(const QString &text)> logActivity;
    // The PLC editor's OLN button (the editor shows OnlineButtonState(DriveOnline) when it is
    // made).
    std::function<void(const TOnlineButtonState &)> setPlcOnlineButton;
    // Asked before a change of model or software replaces the program settings (the main
    // window offers to save them); false keeps the current selection. Unset: go ahead.
    std::function<bool()> askSaveBeforeSelectionChange;
    // "Error Detected": shows the text and leaves the answer in ErrorRetry and ErrorIgnore.
    // Unset: both stay false, the request is aborted.
    std::function<void(const QString &text, bool allowIgnore)> askError;
    // "Data Transfer"; null: transfers show no progress.
    TTransferProgress *transferProgress = nullptr;
    // "Scan Results" for the drive's software version and model (the window decides
    // whether it shows).
    std::function<void(int softwareVersion, int modelNumber)> showScanResults;
};
// Installs the services and returns the previous ones.
TLinkServices InstallLinkServices(TLinkServices services);
const TLinkServices &LinkServices();

// Relabels both OLN buttons, logs the change and refreshes the status bar.
void ShowOnlineState();
void ShowOfflineState();

// The activity-log and busy-text entry points every unit calls ("Opening K730 File..." or
// an empty text); activity lines go through the services, busy texts show nothing.
void LogActivity(const QString &text);
void ShowBusyText(const QString &text);
