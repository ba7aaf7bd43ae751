#pragma once
// The program's main window: ribbon, pages, status bar, timers and the steps commands share.
//
// The ribbon with its backstage view, the three pages (Welcome, Parameters, Help and
// Documentation), the status bar, the heartbeat, the start-up questions and the update notice,
// and the steps that every command shares (link hold, node choice, status bar refresh).
// Screens of other units are reached through ShellServices(); a command whose screen is not
// registered stays disabled.

#include "DeskServices.h"
#include "LinkView.h" // LogActivity and ShowBusyText, the entry points of every unit

#include "BackgroundTask.h"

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
class TDriveLink;
class THelp;
class TLedIndicator;
class TNetworkTree;
class TReg;
class TRibbon;
class TStatusPanel;
class TWelcomePage;
struct TMainWindowAccess;

inline constexpr int HeartbeatInterval = 2500;
inline constexpr int StartupQuestionsDelay = 500;
inline constexpr int UpdateNoticeInterval = 750;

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
    // When the window makes its Communication Setup: with the window, or once the window has
    // first been painted (the program's start: nothing of it shows before).
    enum class CommunicationSetupMade { WithTheWindow, AfterFirstPaint };
    // The window's Communication Setup opens and closes the link. The shell services are
    // installed before the window is made (see TDeskInstallation).
    explicit TMainForm(TDriveLink &link, QWidget *parent = nullptr,
                       CommunicationSetupMade setupMade = CommunicationSetupMade::WithTheWindow);
    ~TMainForm() override;

    // Enables the commands whose screens are registered in ShellServices().
    void refreshCommandStates();
    // What the window lends its drive and file commands.
    TMainWindowAccess commandAccess();

    // --- Shared steps ------------------------------------------------------------------
    void UpdateStatusBar();
    // The ONLINE/OFFLINE button shows the link's state.
    void setOnlineButton(const TOnlineButtonState &state);
    void HideStatusLed(TLedIndicator *led);
    // Shows the help topic (topic + ".htm" of the program's help).
    void GetHelp(const QString &topic);
    void ScanNetworkClick();
    // The "Connected?" question (the main window's text when `question` is empty); its
    // answer (0 none, 1 No, 2 Yes).
    int ShowConnectedMessage(const QString &question = {});
    // The questions after the link was opened without the automatic drive scan: the network
    // scan offer on a multi-drop line; on a single drive the connected question, then the
    // drive scan (the selection when it fails or the answer was No) and, when it worked, the
    // backup question of `backupKind` (0 parameters, 1 PLC logic) whose Yes runs `backup`.
    // False when the connected window was closed without a choice. Empty texts are the main
    // window's own.
    struct OnlineQuestionTexts {
        QString connected, networkScan;
    };
    bool AskOnlineQuestions(int backupKind, const std::function<void()> &backup,
                            const OnlineQuestionTexts &texts = {});
    // On a multi-drop link: the scan question when needed and the node picker; false when
    // the command must end. Sets DriveAddress to the chosen node. True on a single link.
    bool ChooseNetworkNode();

    // --- Timers (public so that tests can tick them) -------------------------------------
    void Timer1Timer();       // start-up questions, once
    void Timer2Timer();       // heartbeat: starts a pass unless one runs
    void UpdateTimerTimer();  // update notice blink
    // A heartbeat pass is on its way (it runs as a background task).
    bool HeartbeatPassRunning() const;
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
    // The real-time screens and the PLC editor, as their subsystems registered them.
    void MonitorPanelClick();
    // "Diagnostics" (and the network bar's ": Diagnostics" entries): the Status and Fault
    // Diagnoses screen, modally, set up for offline use when the link is closed.
    void DiagnosticsClick();
    // The ribbon's Diagnostics: refused, and the user told why, while the link is busy.
    void DiagnosticsCommand();
    void TrendRecorderClick();
    void dlbStat_KeypClick();
    void btnSimClick();
    void btnPLCClick();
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
    // The network bar (shown on a multi-drop line); its Network box is made when first
    // needed (nullptr before).
    QToolBar *NetworkBar = nullptr;
    QComboBox *Network = nullptr;
    TNetworkTree *NetworkTree = nullptr; // the tree of Network, rebuilt by every network scan
    // The Network box and its tree, made now when they were not yet.
    QComboBox *networkBox();
    TNetworkTree *networkTree();
    // The Parameters page's overview, made with its page when first needed (nullptr before).
    TParameterOverview *Overview = nullptr;
    // The overview, its page made now when it was not yet.
    TParameterOverview *overview();
    // After the drive tables were rebuilt: the overview anew (once it is made).
    void RefreshParameterViews();
    // The overview's rows of changed parameters.
    void RefreshChangedParameterRows();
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

public slots:
    // The window opens inside the screen it starts on (see FitWindowToScreen).
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // One heartbeat pass over the drives; it waits with the event loop running.
    void heartbeatPass();
    // No screen polls the drive itself and no command of the user holds the link.
    bool heartbeatMayPoll() const;
    TPollTask m_heartbeatTask;

    void FormCreate();
    void BuildRibbon();
    void BuildPages();
    // The Parameters and Help pages are made when first opened (MainPageControl index).
    void ensurePage(int index);
    void BuildParametersPage();
    void BuildHelpPage();
    // The backstage's commands are made with the window; its view and pages when first shown.
    void BuildBackstageCommands();
    void BuildBackstage();
    void BackstageViewTabChanged(int index);
    void BuildStatusBar();
    void BuildNetworkBar();
    void ensureNetworkBox();
    void addUpdateButton(QAbstractButton *button);
    QAction *addCommand(const QString &caption, int icon, const QString &hint,
                        std::function<void()> handler = {}, const QKeySequence &shortcut = {});
    // A user command that uses the link: refused, and the user told why, while something
    // else holds the link; otherwise run under a hold.
    std::function<void()> holdingLink(void (TMainForm::*command)());
    void showScreen(TDeskScreen screen);
    bool driveSelectionStep();
    bool identifyDrive(int connectedAnswer, int backupKind, const std::function<void()> &backup);
    void offerNetworkScan(const QString &question = {});
    void runStartupConnection();
    void setNetworkBarVisible(bool visible);
    bool isMultiDrop() const;
    // The Communication Setup, made now with the stored settings when it was left for later.
    void ensureCommunicationSetup();

    TDriveLink &m_link;
    std::unique_ptr<TMainCommands> m_driveCommands;
    QList<QAction *> m_commands;
    QWidget *m_mainArea = nullptr;
    QStackedWidget *m_centralStack = nullptr;
    QWidget *m_parametersPage = nullptr;
    QWidget *m_helpPage = nullptr;
    // Refreshes that came while the overview was not made yet, replayed when it is made:
    // the drive tables were rebuilt; rows changed after that.
    bool m_overviewRebuildPending = false;
    bool m_overviewRowsPending = false;
    bool m_firstShowDone = false;
    bool m_inFirstShow = false;
    bool m_closeDeferred = false;
    bool m_closing = false;
    bool m_setupConnected = false;
    // The Communication Setup waits for the first paint (CommunicationSetupMade).
    bool m_communicationSetupPending = false;

    // Commands that wait for another unit: the service that enables each.
    struct PendingCommand {
        QAction *action;
        std::function<bool(const TShellServices &)> available;
    };
    QList<PendingCommand> m_pending;
    QAction *m_welcomeAction = nullptr;
    QAction *m_goAction = nullptr;
    QAction *m_checkForUpdatesAction = nullptr;
    QList<QAbstractButton *> m_updateButtons; // the help pages' "Check for Update"
    QAction *m_parametersAction = nullptr;
    QAction *m_helpPageAction = nullptr;
    QAction *m_helpContentsAction = nullptr;
    QAction *m_propertiesAction = nullptr;
    QAction *m_printAction = nullptr;
};

extern TMainForm *MainForm;

// A link that its transport closed under a running screen is lost, not a slow drive.
// DriveLinkDropped: the program still shows online but the link is no longer connected.
// TakeLinkOffline: while the program shows online, it goes offline as the heartbeat would
// take it (the main window's offline command; without a main window the link is closed).
bool DriveLinkDropped();
void TakeLinkOffline();
