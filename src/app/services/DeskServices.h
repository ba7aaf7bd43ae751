#pragma once
// The services the subsystems lend one another, installed by the composition root.
//
// The composition root gathers them in one TDeskServices (each subsystem adds its part with
// one registration call) and installs them for as long as the program runs
// (TDeskInstallation). Every layer then reaches what it needs from above through its own part:
// the drive model through ModelServices(), the link through LinkServices(), the application
// shell through ShellServices(). An unset entry does nothing (a command whose screen is not
// registered stays disabled).

#include "LinkView.h"
#include "VarDrive.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

class TCustomHelp;

// The automatic update: the notice in the status bar and the splash label ask it; without
// one there is never an update to show.
class TUpdateNotifier {
public:
    virtual ~TUpdateNotifier() = default;
    // The user wants to hear about updates (the splash says it checks).
    virtual bool NotificationEnabled() const = 0;
    // One check at start; true when an update is available.
    virtual bool CheckForUpdateAuto(bool silent) = 0;
    virtual void ShowUpdateDialog() = 0;
};

// What Program Properties uses of the automatic update; an empty entry falls back to the
// settings store (the notification flag) or does nothing (the proxy settings link).
struct TUpdateSettingsAccess {
    std::function<bool()> notificationEnabled;
    std::function<void(bool)> setCheckForUpdateFlag;
    std::function<void()> showProxySettingDialog;
};

// The real-time screens the main window starts.
enum class TDeskScreen { MonitorPanel, TrendRecorder, Diagnostics, KeypadControl, KeypadDemo };
inline constexpr int DeskScreenCount = 5;

// What a real-time screen hands the shell.
struct TScreenServices {
    std::function<void()> show;  // its start command
};

// What the PLC editor hands the shell. The hand-over state it works with is PlcHandOver.
struct TPlcEditorServices {
    std::function<void()> showModal;           // PLCForm1 shown modally
    std::function<void()> disposeRecentFiles;  // once, when the main window closes
    std::function<void(const TOnlineButtonState &)> setOnlineButton;  // its OLN button
};

// What the application shell uses of its own parts and of the subsystems above it.
struct TShellServices {
    // --- The shell's own steps (RegisterShell); tests put their doubles here ---
    // The file named on the command line (project or PLC file).
    std::function<void(const QString &fileName)> openFileByName;
    // "Save As..."; true only when the project was written.
    std::function<bool()> saveProjectAs;
    // The model and software selection, shown modally; false when cancelled.
    std::function<bool()> driveSelection;
    // Reads the drive's model and software and adopts them; false when that failed.
    std::function<bool()> scanDriveAndAdopt;
    // The backup question (kind 0 parameters, 1 PLC logic); true when answered Yes.
    std::function<bool(int kind)> backupQuestion;
    std::function<void()> backupDriveToFile;
    // The start-up wizard command.
    std::function<void()> quickSetup;
    // The network scan (rebuilding the main window's tree); the node picker of the network
    // tree (-1: none chosen).
    std::function<void()> scanNetwork;
    std::function<int()> selectNetworkNode;
    // The "Connected?" question: 0 closed without a choice, 1 No, 2 Yes.
    std::function<int(const QString &question, const QString &hint)> connectedQuestion;
    // The main window's Communication Setup command (the selection dialog's button uses it).
    std::function<void()> communicationSetup;
    std::shared_ptr<TUpdateNotifier> updateNotifier;
    TUpdateSettingsAccess updateSettings;
    // --- The subsystems above the shell ---
    TPlcEditorServices plcEditor;
    std::array<TScreenServices, DeskScreenCount> screens;
};
const TShellServices &ShellServices();
// Installs the shell's part alone and returns the previous one (TDeskInstallation installs
// every part; tests of one dialog install only what it uses).
TShellServices InstallShellServices(TShellServices services);
const TScreenServices &ScreenServices(TDeskScreen screen);

// Everything the subsystems lend one another.
struct TDeskServices {
    TModelServices model;
    TLinkServices link;
    TShellServices shell;
    TCustomHelp *help = nullptr;  // the program's help, for every window's Help button
};

// Installs each part in the layer that uses it for its lifetime (the PLC editor's OLN
// button goes to the link); the previous parts come back afterwards.
class TDeskInstallation {
public:
    explicit TDeskInstallation(const TDeskServices &services);
    ~TDeskInstallation();
    TDeskInstallation(const TDeskInstallation &) = delete;
    TDeskInstallation &operator=(const TDeskInstallation &) = delete;

private:
    TModelServices m_model;
    TLinkServices m_link;
    TShellServices m_shell;
    TCustomHelp *m_help = nullptr;
};
