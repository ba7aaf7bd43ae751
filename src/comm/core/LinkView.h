#pragma once
// What the link asks of the windows that show it: the ONLINE/OFFLINE bar buttons of the
// main window and of the PLC editor, the status bar and the activity log.
// The main window and the editor are built later and above this library, so they install
// hooks here; unset hooks do nothing and the link runs headless.

#include <QString>
#include <functional>

// Caption, hint and large image of an ONLINE/OFFLINE bar button.
struct TOnlineButtonState {
    QString Caption;
    QString Hint;
    int LargeImageIndex = 0;

    bool operator==(const TOnlineButtonState &) const = default;
};

// The button state for an open (online) or closed link.
TOnlineButtonState OnlineButtonState(bool online);

struct TLinkViewHooks {
    std::function<void(const TOnlineButtonState &)> setMainOnlineButton; // main window's OLN
    std::function<void()> updateStatusBar;
    std::function<void(const QString &text)> logActivity;
};
// Installs the hooks and returns the previous ones.
TLinkViewHooks SetLinkViewHooks(TLinkViewHooks hooks);

// The PLC editor's OLN button. Until the editor exists this record is its stand-in: the
// link writes the state here, and the editor, once built, takes it over at creation and
// installs its setter, which is called from then on as well.
extern TOnlineButtonState PlcEditorOnlineButton;
using TOnlineButtonSetter = std::function<void(const TOnlineButtonState &)>;
TOnlineButtonSetter SetPlcEditorOnlineButtonSetter(TOnlineButtonSetter setter);

// Relabels both OLN buttons, logs the change and refreshes the status bar.
void ShowOnlineState();
void ShowOfflineState();

// Activity lines through the hooks.
void LogActivity(const QString &text);
