#pragma once
// The program's main window: the ribbon with its backstage view, the three pages (Welcome,
// Parameters, Help and Documentation), the status bar, the heartbeat, the start-up questions
// and the update notice, and the steps that every command shares (busy guard, node choice,
// status bar refresh). Screens that other units build are reached through
// TMainFormServices; a command whose screen does not exist yet stays disabled.

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QStackedWidget;
class QTimer;
class QToolBar;
class QToolButton;
class TBackstageFilePage;
class TBackstageView;
class THelp;
class TLedIndicator;
class TReg;
class TRibbon;
class TStatusPanel;
class TWelcomePage;

#include "LinkView.h" // LogActivity, the activity-log entry point of every unit

// Busy-text entry point that every unit calls ("Opening K730 File..." or empty); shows nothing.
void ShowBusyText(const QString &text);

// The automatic update (built separately): the notice in the status bar and the splash
// label ask it; without one there is never an update to show.
class TUpdateNotifier {
public:
    virtual ~TUpdateNotifier() = default;
    // The user wants to hear about updates (the splash says it checks).
    virtual bool NotificationEnabled() const = 0;
    // One check at start; true when an update is available.
    virtual bool CheckForUpdateAuto(bool silent) = 0;
    virtual void ShowUpdateDialog() = 0;
};

// Screens and steps of other units that the main window starts. An unset entry keeps its
// command disabled, and a step of the start-up questions that needs it is left out.
struct TMainFormServices {
    // The file named on the command line (project or PLC file).
    std::function<void(const QString &fileName)> openFileByName;
    // "Save As..."; true only when the project was written.
    std::function<bool()> saveProjectAs;
    // The model and software selection, shown modally; false when cancelled.
    std::function<bool()> driveSelection;
    // Reads the drive's model and software and adopts them; false when that failed.
    std::function<bool()> scanDriveAndAdopt;
    // Replaces the backup question in its parameter mode (tests); true when answered Yes.
    std::function<bool()> backupQuestion;
    std::function<void()> backupDriveToFile;
    // The start-up wizard command.
    std::function<void()> quickSetup;
    // The network scan dialog; the node picker of the network tree (-1: none chosen).
    std::function<void()> scanNetwork;
    std::function<int()> selectNetworkNode;
    // Replaces the "Connected?" window (tests): 0 closed without a choice, 1 No, 2 Yes.
    std::function<int(const QString &question, const QString &hint)> connectedQuestion;
};

// Creates a window of the program when it is first needed, as a child of owner, and keeps
// its global instance variable valid (cleared when the owner takes the window with it).
template <typename W>
W *EnsureWindow(W *&instance, QWidget *owner)
{
    if (!instance) {
        instance = new W(owner);
        QObject::connect(instance, &QObject::destroyed, [&instance] { instance = nullptr; });
    }
    return instance;
}

// Raises BusyCount for its lifetime (atomic), so that the heartbeat keeps off the link.
class TBusyGuard {
public:
    TBusyGuard();
    ~TBusyGuard();
    TBusyGuard(const TBusyGuard &) = delete;
    TBusyGuard &operator=(const TBusyGuard &) = delete;
};

inline constexpr int HeartbeatInterval = 2500;
inline constexpr int StartupQuestionsDelay = 500;
inline constexpr int UpdateNoticeInterval = 750;
inline constexpr const char *ProgramVersionText = "1.8.0.1";
inline constexpr const char *MakerWebSite = "https://www.kapo.example/";

// Ribbon texts from templates: %p1%, %p2% ... (any letter case) become the arguments; the
// result goes to caption and hint, or to the hint alone. An empty text changes nothing.
void SetRibbonItemTemplate(QAction *item, const QString &templ, const QStringList &arguments, bool hintOnly);
bool SetRibbonItemText(QAction *item, const QString &text, bool hintOnly);

// Left position of a welcome-page hot spot and its top for the picture offset t, with the
// 1000 x 590 picture centred in a W x H control (halves round to even).
QPoint WelcomeHotSpotPosition(int width, int height, int top);

class TParameterOverview;
class TMainCommands;
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // --- Services of other units -------------------------------------------------------
    void setServices(TMainFormServices services);
    const TMainFormServices &services() const { return m_services; }
    void setUpdateNotifier(std::shared_ptr<TUpdateNotifier> notifier);

    // --- Shared steps ------------------------------------------------------------------
    void UpdateStatusBar();
    void HideStatusLed(TLedIndicator *led);
    // Shows the help topic (topic + ".htm" of the program's help).
    void GetHelp(const QString &topic);
    void ScanNetworkClick();
    // The "Connected?" question; its answer (0 none, 1 No, 2 Yes).
    int ShowConnectedMessage();
    // On a multi-drop link: the scan question when needed and the node picker; false when
    // the command must end. Sets DriveAddress to the chosen node. True on a single link.
    bool ChooseNetworkNode();

    // --- Timers (public so that tests can tick them) -------------------------------------
    void Timer1Timer();       // start-up questions, once
    void Timer2Timer();       // heartbeat
    void UpdateTimerTimer();  // update notice blink
    void PollDriveNode(uint8_t address);
    void setHeartbeatInterval(int milliseconds);
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *UpdateTimer = nullptr;

    // --- Commands ----------------------------------------------------------------------
    void OLNClick();
    void SerialSetup1Click();
    void GoNetworkClick();
    // Drive address of a network-tree entry ("012: Parameters" -> 12); -1 unless 1..254.
    static int NetworkEntryAddress(const QString &text);
    void Contents1Click();
    void CheckforUpdatesClick();
    void OpenProgramDocument(const QString &fileName);
    // The program-memory overview: the Parameters page in its program view.
    void MemorySettings1Click();
    void ShowWelcomeScreen();
    void ShowParametersScreen();
    void ShowHelpScreen();
    void MainPageControlChange();
    void Programsetup1Click();
    void UserInformation1Click();
    // The project information window, modal; ProjectInfoViewOnly decides its buttons.
    void ShowProjectInformation();
    void Drive_Selection_Click();
    // The start-up wizard ("Basic Startup Wizard", start-up questions) and the terminal
    // connection examples ("Drive Setup Examples").
    void QuickClick();
    // "Search": the search prompt, then the overview filtered by the text.
    void SearchClick();
    void Visualprogramming1Click();
    // "PLC Editor" (and the welcome page's PLC picture): the PLC editor, modally.
    void btnPLCClick();
    // "Monitor Panel" (and "Go!" on a node's monitor entry): the Monitor Panel, modally, set
    // up for offline use when the link is closed.
    void MonitorPanelClick();
    // "Diagnostics" (and the network bar's ": Diagnostics" entries): the Status and Fault
    // Diagnoses screen, modally, set up for offline use when the link is closed.
    void DiagnosticsClick();
    void ShowBackstage(bool show);
    bool isBackstageShown() const;

    // The project save used by the close question (true when saved).
    bool SaveProjectAs();

    // --- Life cycle --------------------------------------------------------------------
    void FormShow();
    // false keeps the window open.
    bool FormCloseQuery();
    void FormClose();

    // --- Controls ----------------------------------------------------------------------
    TRibbon *RibbonMenu = nullptr;
    TBackstageView *BackstageView = nullptr;
    TBackstageFilePage *BackstageOpenPage = nullptr;
    TBackstageFilePage *BackstageSaveAsPage = nullptr;
    QStackedWidget *MainPageControl = nullptr;
    TWelcomePage *WelcomePage = nullptr;
    QToolBar *NetworkBar = nullptr;
    QComboBox *Network = nullptr;
    TParameterOverview *Overview = nullptr; // the Parameters page
    // The drive and file commands of the ribbon.
    TMainCommands &driveCommands() { return *m_driveCommands; }
    TStatusPanel *StatusPanel1 = nullptr;
    TStatusPanel *StatusPanel2 = nullptr;
    TStatusPanel *StatusPanel3 = nullptr;
    TStatusPanel *Image2 = nullptr;
    TStatusPanel *STATUSPANEL4 = nullptr;
    TLedIndicator *ilrAlrm = nullptr;
    TLedIndicator *HEARTBEAT = nullptr;
    TLedIndicator *ilrTrip = nullptr;
    TReg *REGIST = nullptr;
    THelp *hlpHelp = nullptr;

    // Commands by their caption as the ribbon shows it ("&Read from Drive"), or nullptr.
    QAction *command(const QString &caption) const;
    QList<QAction *> commands() const { return m_commands; }
    QAction *OLN = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void BuildRibbon();
    void BuildPages();
    void BuildBackstage();
    void BackstageViewTabChanged(int index);
    void BuildStatusBar();
    void BuildNetworkBar();
    void addUpdateButton(QAbstractButton *button);
    QAction *addCommand(const QString &caption, int icon, const QString &hint,
                        std::function<void()> handler = {}, const QKeySequence &shortcut = {});
    void refreshCommandStates();
    void setOnlineButton(const TOnlineButtonState &state);
    bool driveSelectionStep();
    bool identifyDrive(int connectedAnswer);
    void offerNetworkScan();
    void runStartupConnection();
    void setNetworkBarVisible(bool visible);
    bool isMultiDrop() const;

    std::unique_ptr<TMainCommands> m_driveCommands;
    TMainFormServices m_services;
    std::shared_ptr<TUpdateNotifier> m_updateNotifier;
    QList<QAction *> m_commands;
    QWidget *m_mainArea = nullptr;
    QStackedWidget *m_centralStack = nullptr;
    bool m_firstShowDone = false;
    bool m_inFirstShow = false;
    bool m_closeDeferred = false;
    bool m_closing = false;
    bool m_setupConnected = false;

    // Commands that wait for another unit: the service that enables each.
    struct PendingCommand {
        QAction *action;
        std::function<bool(const TMainFormServices &)> available;
    };
    QList<PendingCommand> m_pending;
    QAction *m_welcomeAction = nullptr;
    QAction *m_checkForUpdatesAction = nullptr;
    QList<QAbstractButton *> m_updateButtons; // the help pages' "Check for Update"
    QAction *m_parametersAction = nullptr;
    QAction *m_helpPageAction = nullptr;
    QAction *m_helpContentsAction = nullptr;
    QAction *m_propertiesAction = nullptr;
};

extern TMainForm *MainForm;
