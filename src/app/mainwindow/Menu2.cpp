#include "CtrlSel.h"
#include "MainCommands.h"
#include "Menu2.h"
#include "PrmOverview.h"
#include "TerminalConnect.h"

#include "Default.h"
#include "LoadScr.h"
#include "Messages.h"
#include "NetwTree.h"
#include "PlcServices.h"
#include "ScreenServices.h"
#include "Ribbon.h"
#include "RibbonIcons.h"
#include "SeachIt.h"
#include "Serial.h"
#include "StatusPanels.h"
#include "Setup.h"
#include "Skin.h"
#include "Transmit.h"
#include "WinView4.h"
#include "Backup2.h"
#include "UserInfo.h"
#include "DesktopUrl.h"
#include "ProgramFiles.h"
#include "uHelp.h"
#include "VarDrive.h"
#include "uReg.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

TMainForm *MainForm = nullptr;

namespace {

const QString SetupPath = QStringLiteral("SOFTWARE\\KAPO\\K730\\SETUP");
const QString UpdateAvailableText = QStringLiteral("UPDATE AVAILABLE");
const QString ClickToUpdateText = QStringLiteral("CLICK HERE TO UPDATE");
const QString ScanQuestion = QStringLiteral(
    "Network has not been scanned!, would you like to scan the K730 Network now?\r"
    "NOTE: It is not possible to use this feature when the K730 Network has not been scanned.");

} // namespace

void ShowBusyText(const QString &)
{
}

TBusyGuard::TBusyGuard()
{
    ++BusyCount;
}

TBusyGuard::~TBusyGuard()
{
    --BusyCount;
}

// --- Creation ----------------------------------------------------------------------------

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent)
    , m_driveCommands(std::make_unique<TMainCommands>())
{
    MainForm = this;
    FormCreate();
    m_driveCommands->setAccess(MainFormAccess(this));
    m_driveCommands->LoadRecentDocuments();
}

TMainForm::~TMainForm()
{
    m_driveCommands->SaveRecentDocuments();
    if (ProgramHelp() == hlpHelp)
        SetProgramHelp(nullptr);
    // The hooks are this window's only while it is the program's main window.
    if (MainForm == this) {
        SetDriveTablesHooks({});
        SetLinkViewHooks({});
        SetSelectionSaveQuestion({});
        MainForm = nullptr;
    }
}

void TMainForm::FormCreate()
{
    InstallExceptionHandler(QString::fromLatin1(ExceptionEnding));
    setWindowTitle(QStringLiteral("Controller for Windows"));
    resize(1180, 780);
    setMinimumSize(900, 620);

    REGIST = new TReg(this);
    REGIST->setPath(SetupPath);
    hlpHelp = new THelp(this);
    hlpHelp->setChmFile(QString::fromLatin1(ApplicationHelpFile));
    SetProgramHelp(hlpHelp);

    Timer1 = new QTimer(this);
    Timer1->setInterval(StartupQuestionsDelay);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setInterval(HeartbeatInterval);
    connect(Timer2, &QTimer::timeout, this, &TMainForm::Timer2Timer);
    UpdateTimer = new QTimer(this);
    UpdateTimer->setInterval(UpdateNoticeInterval);
    connect(UpdateTimer, &QTimer::timeout, this, &TMainForm::UpdateTimerTimer);

    BuildRibbon();
    BuildNetworkBar();
    BuildPages();
    BuildBackstage();
    BuildStatusBar();
    refreshCommandStates();

    DriveTablesHooks hooks;
    hooks.setCaption = [this](const QString &caption) { setWindowTitle(caption); };
    hooks.refreshParameterViews = [this] { Overview->RefreshAfterTableRebuild(); };
    SetDriveTablesHooks(hooks);

    // The one link of the program lives in the Communication Setup window.
    if (!SerialSetup)
        new TSerialSetup(this);
    TLinkViewHooks linkHooks;
    linkHooks.setMainOnlineButton = [this](const TOnlineButtonState &state) { setOnlineButton(state); };
    linkHooks.updateStatusBar = [this] { UpdateStatusBar(); };
    SetLinkViewHooks(linkHooks);
}

void TMainForm::setOnlineButton(const TOnlineButtonState &state)
{
    OLN->setText(state.Caption);
    OLN->setIconText(RibbonLargeCaption(RibbonCaption(state.Caption)));
    OLN->setToolTip(state.Hint);
    OLN->setIcon(K730Icon(state.LargeImageIndex == OnlineButtonState(true).LargeImageIndex ? TK730Icon::Online
                                                                                             : TK730Icon::Offline));
}

void TMainForm::setServices(TMainFormServices services)
{
    m_services = std::move(services);
    refreshCommandStates();
}

void TMainForm::setUpdateNotifier(std::shared_ptr<TUpdateNotifier> notifier)
{
    m_updateNotifier = std::move(notifier);
    if (m_checkForUpdatesAction)
        m_checkForUpdatesAction->setEnabled(m_updateNotifier != nullptr);
    for (QAbstractButton *button : std::as_const(m_updateButtons))
        button->setEnabled(m_updateNotifier != nullptr);
}

void TMainForm::refreshCommandStates()
{
    for (const PendingCommand &pending : m_pending)
        pending.action->setEnabled(pending.available(m_services));
}

QAction *TMainForm::command(const QString &caption) const
{
    for (QAction *action : m_commands) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

// --- First show --------------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_firstShowDone) {
        m_firstShowDone = true;
        m_inFirstShow = true;
        FormShow();
        m_inFirstShow = false;
        // A close asked for while the start steps waited (the update check pumps events)
        // comes now, after the tables it would free were built.
        if (m_closeDeferred)
            QTimer::singleShot(0, this, &QWidget::close);
    }
}

void TMainForm::FormShow()
{
    RibbonMenu->setCurrentIndex(RibbonMenu->indexOfTab(QStringLiteral("HOME")));
    SelectProgramSkin();
    UpdateStatusBar();
    setWindowTitle(QString::fromLatin1(ApplicationTitle));
    RibbonMenu->setCurrentIndex(RibbonMenu->indexOfTab(QStringLiteral("HOME")));
    Network->setEditText(QStringLiteral("K730 Network"));
    if (SerialSetup)
        SerialSetup->Load_Baud();

    ShowWelcomeScreen();

    // Update notice: the splash says it checks only when the user wants to hear of updates.
    if (Loading)
        Loading->setUpdateLabelVisible(m_updateNotifier && m_updateNotifier->NotificationEnabled());
    STATUSPANEL4->setText(UpdateAvailableText);
    const bool updateFound = m_updateNotifier && m_updateNotifier->CheckForUpdateAuto(true);
    STATUSPANEL4->setVisible(updateFound);
    if (updateFound)
        UpdateTimer->start();

    setNetworkBarVisible(isMultiDrop());

    REGIST->Open();
    SearchHistory = REGIST->ReadString(QStringLiteral("FHIS"), QStringLiteral("SF"), QString());
    REGIST->WriteString(QStringLiteral("PROGRAM"), QStringLiteral("INSTALLPATH"), ProgramFolder);
    REGIST->WriteString(QStringLiteral("PROGRAM"), QStringLiteral("VERSION"),
                        QString::fromLatin1(ProgramVersionText));
    OptionStandardSoftware = REGIST->ReadBoolean(QStringLiteral("PRG"), QStringLiteral("L1A"), false);

    if (OptionStandardSoftware) {
        FlashIndex = 0;
        SelectedSoftwareVersion = 0;
    } else {
        FlashIndex = 6;
        SelectedSoftwareVersion = 1870;
    }
    ProjectModified = false;
    BuildDriveTables(RebuildMode);
    UpdateStatusBar();
    REGIST->Close();

    CommandLineFileExists = !CommandLineFile.isEmpty() && QFileInfo::exists(CommandLineFile);
    if (CommandLineFileExists) {
        if (m_services.openFileByName)
            m_services.openFileByName(CommandLineFile);
        UpdateStatusBar();
    } else if (OptionShowWelcome) {
        StartupQuestionsDone = true;
    } else if (!StartupQuestionsDone) {
        StartupQuestionsDone = true;
        Timer1->start();
    }

    Timer2->start();
    if (Loading)
        Loading->hide();
}

void TMainForm::setHeartbeatInterval(int milliseconds)
{
    Timer2->setInterval(milliseconds);
}

// --- Close -------------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    if (m_inFirstShow) {
        m_closeDeferred = true;
        event->ignore();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    m_closing = true;
    FormClose();
    event->accept();
}

bool TMainForm::FormCloseQuery()
{
    bool canClose = true;
    if (ShowMessageDialog(QStringLiteral("End Software?"), MessageKind::Confirmation,
                          MessageButton::Ok | MessageButton::Cancel) != MessageButton::Ok) {
        canClose = false;
    } else if (ProjectModified) {
        // Closing after Yes only when the project was really saved: a cancelled or failed
        // save keeps the window, so no changes are lost.
        if (ShowMessageDialog(QStringLiteral("Save K730 active parameter settings?"),
                              MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
                == MessageButton::Yes
            && !SaveProjectAs())
            canClose = false;
    }
    QCoreApplication::processEvents();
    QThread::msleep(100);
    QCoreApplication::processEvents();
    return canClose;
}

bool TMainForm::SaveProjectAs()
{
    return m_services.saveProjectAs && m_services.saveProjectAs();
}

void TMainForm::FormClose()
{
    Timer1->stop();
    Timer2->stop();
    UpdateTimer->stop();
    // The settings of the close reach the file together.
    REGIST->Open();
    if (SerialSetup)
        SerialSetup->Save_Baud();
    REGIST->WriteString(QStringLiteral("FHIS"), QStringLiteral("SF"), SearchHistory);
    REGIST->Close();
    if (CommunicationOpened && SerialSetup)
        SerialSetup->Close_Communications();
    DisposePlcRecentFiles();
    FreeDriveTables();
}

// --- Shared steps ------------------------------------------------------------------------

bool TMainForm::isMultiDrop() const
{
    return SerialSetup && SerialSetup->IsMultiDrop();
}

void TMainForm::HideStatusLed(TLedIndicator *led)
{
    if (!led)
        return;
    led->setVisible(false);
    if (led == HEARTBEAT)
        led->setOn(false);
}

void TMainForm::UpdateStatusBar()
{
    QString link = DriveOnline ? QStringLiteral("ONLINE, ") : QStringLiteral("OFFLINE, ");
    if (!DriveOnline) {
        HideStatusLed(HEARTBEAT);
        HideStatusLed(ilrAlrm);
        HideStatusLed(ilrTrip);
    }
    link += isMultiDrop() ? QStringLiteral("NETWORK") : QStringLiteral("SINGLE");
    StatusPanel1->setText(u' ' + link);

    const QString rating = DriveModelRatingText(DriveModelCode);
    StatusPanel2->setText(u' ' + rating);
    StatusPanel2->setToolTip(rating + QStringLiteral(" (Click to change)"));

    const bool validIndex = FlashIndex >= 0 && FlashIndex < MaxFlashCount && FlashList[size_t(FlashIndex)];
    const QString display = validIndex ? FlashList[size_t(FlashIndex)]->FlashVersionDisplay : QString();
    StatusPanel3->setText(QStringLiteral(" Software: ") + display);
}

void TMainForm::GetHelp(const QString &topic)
{
    hlpHelp->HelpTopic(topic);
}

void TMainForm::ScanNetworkClick()
{
    if (m_services.scanNetwork)
        m_services.scanNetwork();
}

int TMainForm::ShowConnectedMessage()
{
    if (m_services.connectedQuestion)
        return m_services.connectedQuestion(DriveConnectedQuestion(), QStringLiteral("-"));
    ConnectedQuestion = DriveConnectedQuestion();
    ConnectedHint = QStringLiteral("-");
    EnsureWindow(ConnectedWindow, this)->exec();
    return ConnectedAnswer;
}

void TMainForm::UserInformation1Click()
{
    ProjectInfoViewOnly = false;
    ShowBusyText(QString());
    ShowProjectInformation();
}

void TMainForm::ShowProjectInformation()
{
    EnsureWindow(UserInformation, this)->exec();
}

void TMainForm::Programsetup1Click()
{
    TPSetup *setup = EnsureWindow(PSetup, this);
    if (!m_setupConnected) {
        m_setupConnected = true;
        connect(setup, &TPSetup::driveSelectionRequested, this, [this] { Drive_Selection_Click(); });
    }
    ShowBackstage(false);
    setup->exec();
    UpdateStatusBar();
}

void TMainForm::Drive_Selection_Click()
{
    ShowBusyText(QString());
    if (DriveOnline && !ChooseNetworkNode())
        return;
    if (m_services.driveSelection)
        m_services.driveSelection();
    UpdateStatusBar();
}

bool TMainForm::ChooseNetworkNode()
{
    if (!isMultiDrop())
        return true;
    offerNetworkScan();
    if (!NetworkScanned || !m_services.selectNetworkNode)
        return false;
    const int node = m_services.selectNetworkNode();
    if (node < 0)
        return false;
    DriveAddress = uint16_t(node);
    return true;
}

// --- Timers ------------------------------------------------------------------------------

void TMainForm::Timer2Timer()
{
    if (!DriveOnline) {
        HEARTBEAT->setOn(false);
        UpdateStatusBar();
        return;
    }
    if (MonitorActive || TrendActive || KeypadActive || StatusActive || PlcFormActive || BusyCount > 0)
        return;
    TBusyGuard busy;
    HEARTBEAT->setVisible(true);
    HEARTBEAT->setOn(!HEARTBEAT->isOn());
    if (!isMultiDrop()) {
        PollDriveNode(uint8_t(DriveAddress & 0xFF));
    } else {
        for (int node = 1; node <= NetworkNodeCount; ++node) {
            if (NetworkNodes[size_t(node)].NODE_ID)
                PollDriveNode(uint8_t(node));
        }
    }
}

void TMainForm::PollDriveNode(uint8_t address)
{
    uint16_t version = 0;
    if (!ReadNodeSoftwareVersion(address, version) && DriveOnline && SerialSetup && !SerialSetup->IsConnected())
        OLNClick(); // the link dropped: show the program offline
}

void TMainForm::Timer1Timer()
{
    if (!Timer1->isActive())
        return;
    Timer1->stop();
    if (OptionStartupQuestions)
        runStartupConnection();
    else
        UpdateStatusBar();
}

// The connection part of the start-up questions, then the Quick setup question.
void TMainForm::runStartupConnection()
{
    if (ShowConnectedMessage() == 2) {
        SerialSetup1Click();
        if (!OptionAutoScanDriveType) {
            if (isMultiDrop())
                offerNetworkScan();
            else if (!identifyDrive(ShowConnectedMessage()))
                return;
        }
    }
    UpdateStatusBar();
    if ((!isMultiDrop() || NetworkScanned) && OptionStartupQuestions && m_services.quickSetup
        && ShowMessageDialog(QStringLiteral("Open the K730 Quick setup?"), MessageKind::Confirmation,
                             MessageButton::Yes | MessageButton::No)
               == MessageButton::Yes)
        QuickClick();
    UpdateStatusBar();
}

void TMainForm::QuickClick()
{
    if (!m_services.quickSetup)
        return;
    LogActivity(QStringLiteral("Quick setup activated"));
    ShowBusyText(QString());
    if (!DriveOnline) {
        if (ShowMessageDialog(QStringLiteral("Please select a K730 model for the K730 Startup Wizard in the next screen."),
                              MessageKind::Information, MessageButton::Ok | MessageButton::Abort)
            != MessageButton::Ok)
            return;
        ShowBusyText(QString());
        const bool selected = m_services.driveSelection && m_services.driveSelection();
        UpdateStatusBar();
        if (!selected)
            return;
    } else if (!ChooseNetworkNode()) {
        return;
    }
    ShowBusyText(QString());
    m_services.quickSetup();
    Overview->RefreshChangedRows();
    UpdateStatusBar();
}

void TMainForm::SearchClick()
{
    EnsureWindow(SearchIt, this)->exec();
    if (!SearchRequested)
        return;
    ShowParametersScreen();
    Overview->SearchFor(SearchHistory);
}

void TMainForm::Visualprogramming1Click()
{
    EnsureWindow(TerminalConnections, this)->exec();
}

void TMainForm::btnPLCClick()
{
    if (const TPlcEditorHooks &editor = PlcEditorHooks(); editor.showModal)
        editor.showModal();
}

namespace {
// The screen opens in its offline mode when the link is closed.
void ShowRealTimeScreen(const std::function<void()> &show)
{
    if (!show)
        return;
    ShowBusyText(QString());
    OpenedOffline = !DriveOnline;
    show();
}
} // namespace

void TMainForm::MonitorPanelClick()
{
    ShowRealTimeScreen(RealTimeScreenHooks().showMonitorPanel);
}

void TMainForm::DiagnosticsClick()
{
    ShowRealTimeScreen(RealTimeScreenHooks().showStatusScreen);
}

void TMainForm::offerNetworkScan()
{
    if (!NetworkScanned
        && ShowMessageDialog(ScanQuestion, MessageKind::Information, MessageButton::Yes | MessageButton::No)
               == MessageButton::Yes)
        ScanNetworkClick();
}

// After the connection question: No (1) opens the selection; any other answer scans the
// drive, offers the backup when that worked and falls back to the selection when it failed.
// False when the selection was cancelled (the command ends).
bool TMainForm::identifyDrive(int connectedAnswer)
{
    if (connectedAnswer != 1 && m_services.scanDriveAndAdopt && m_services.scanDriveAndAdopt()) {
        UpdateStatusBar();
        // The question only where a backup can follow its Yes.
        if (OptionOfferBackup && m_services.backupDriveToFile
            && (m_services.backupQuestion ? m_services.backupQuestion() : AskForBackup(0, this)))
            m_services.backupDriveToFile();
        return true;
    }
    return driveSelectionStep();
}

// The model and software selection, then the status bar; false when it was cancelled (or
// does not exist).
bool TMainForm::driveSelectionStep()
{
    const bool accepted = m_services.driveSelection && m_services.driveSelection();
    UpdateStatusBar();
    return accepted;
}

void TMainForm::UpdateTimerTimer()
{
    STATUSPANEL4->setText(STATUSPANEL4->text() != UpdateAvailableText ? UpdateAvailableText
                                                                      : ClickToUpdateText);
}

void TMainForm::CheckforUpdatesClick()
{
    if (!m_updateNotifier)
        return;
    UpdateTimer->stop();
    STATUSPANEL4->setText(UpdateAvailableText);
    ShowBackstage(false);
    m_updateNotifier->ShowUpdateDialog();
}

// --- Link commands -----------------------------------------------------------------------

void TMainForm::SerialSetup1Click()
{
    TBusyGuard busy;
    ShowBusyText(QString());
    SerialSetup->exec();
    setNetworkBarVisible(isMultiDrop());
    if (DriveOnline && OptionAutoScanDriveType) {
        if (isMultiDrop()) {
            ScanNetworkClick();
        } else if (m_services.scanDriveAndAdopt) {
            m_services.scanDriveAndAdopt();
        }
    }
    UpdateStatusBar();
}

void TMainForm::OLNClick()
{
    TBusyGuard busy;
    ShowBusyText(QString());
    if (DriveOnline) {
        SerialSetup->Close_Communications();
        setNetworkBarVisible(false);
    } else {
        SerialSetup1Click();
        setNetworkBarVisible(isMultiDrop());
    }
    OLN->setChecked(DriveOnline);
    if (DriveOnline && !OptionAutoScanDriveType) {
        if (isMultiDrop()) {
            offerNetworkScan();
        } else {
            const int answer = ShowConnectedMessage();
            if (answer == 0 || !identifyDrive(answer))
                return;
        }
    }
    UpdateStatusBar();
}

int TMainForm::NetworkEntryAddress(const QString &text)
{
    bool ok = false;
    const int address = text.left(3).trimmed().toInt(&ok);
    return ok && address >= 1 && address <= NetworkNodeCount ? address : -1;
}

void TMainForm::GoNetworkClick()
{
    const QString text = Network->currentText();
    if (text.isEmpty() || Network->currentIndex() < 0)
        return;
    // The entry's address is taken only when it is a node address.
    const int address = NetworkEntryAddress(text);
    const TNetworkEntry entry = NetworkEntryOfText(text);
    if (entry == TNetworkEntry::Diagnostics || entry == TNetworkEntry::MonitorPanel) {
        const TRealTimeScreenHooks &screens = RealTimeScreenHooks();
        const std::function<void()> &show =
            entry == TNetworkEntry::Diagnostics ? screens.showStatusScreen : screens.showMonitorPanel;
        // A screen that is not installed leaves even the address alone.
        if (address < 0 || !show)
            return;
        DriveAddress = uint16_t(address);
        ShowRealTimeScreen(show); // the screen checks the link itself
        return;
    }
    if (entry != TNetworkEntry::Parameters)
        return; // the other real-time screens open from their own commands
    // The read runs only online and under the busy guard, so that the heartbeat keeps off
    // the link meanwhile.
    if (address < 0)
        return;
    TBusyGuard busy;
    if (!DriveOnline) {
        ShowMessageDialog(QStringLiteral("You are currently offline, please go online to read all parameters from the K730."),
                          MessageKind::Warning, MessageButton::Ok);
        return;
    }
    DriveAddress = uint16_t(address);
    if (!m_services.scanDriveAndAdopt || !m_services.scanDriveAndAdopt())
        return;
    UpdateStatusBar();
    if (ReceiveAllParameters(ParameterList, 0)) {
        AdoptDriveSettings();
        MemorySettings1Click();
    }
}

void TMainForm::setNetworkBarVisible(bool visible)
{
    NetworkBar->setVisible(visible);
}

// --- Pages -------------------------------------------------------------------------------

void TMainForm::MemorySettings1Click()
{
    Overview->MemorySettings1Click(); // asks for the Parameters page itself
}

void TMainForm::ShowWelcomeScreen()
{
    MainPageControl->setCurrentIndex(0);
    MainPageControlChange();
}

void TMainForm::ShowParametersScreen()
{
    MainPageControl->setCurrentIndex(1);
    MainPageControlChange();
}

void TMainForm::ShowHelpScreen()
{
    MainPageControl->setCurrentIndex(2);
    MainPageControlChange();
}

void TMainForm::MainPageControlChange()
{
    const int page = MainPageControl->currentIndex();
    m_welcomeAction->setEnabled(page != 0);
    m_parametersAction->setEnabled(page != 1);
    m_helpPageAction->setEnabled(page != 2);
}

void TMainForm::Contents1Click()
{
    GetHelp(QStringLiteral("contents"));
}

void TMainForm::OpenProgramDocument(const QString &fileName)
{
    const QString path = LocateReadOnlyFile(fileName);
    if (path.isEmpty()) {
        ShowMessageDialog(QStringLiteral("PDF File not found!"), MessageKind::Error, MessageButton::Ok);
        return;
    }
    // The desktop refuses a document it has no viewer for.
    if (!OpenDesktopUrl(QUrl::fromLocalFile(path))) {
        ShowMessageDialog(QStringLiteral("This option requires a PDF viewer to be installed on your PC."),
                          MessageKind::Information, MessageButton::Ok);
        return;
    }
    LogActivity(QStringLiteral("PDF File opened: ") + path);
}
