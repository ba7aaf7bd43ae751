#include "Menu2.h"

#include "CtrlSel.h"
#include "CtrlSelForm.h"
#include "Default.h"
#include "DialogParts.h"
#include "DriveLink.h"
#include "LinkHold.h"
#include "LoadScr.h"
#include "MainCommands.h"
#include "Messages.h"
#include "NetScan.h"
#include "NetwTree.h"
#include "OnlineButton.h"
#include "PlcServices.h"
#include "PrmOverview.h"
#include "ProgramInfo.h"
#include "Ribbon.h"
#include "SeachIt.h"
#include "Serial.h"
#include "StatusPanels.h"
#include "Setup.h"
#include "Skin.h"
#include "TerminalConnect.h"
#include "Transmit.h"
#include "WinView3.h"
#include "WinView4.h"
#include "WindowOnScreen.h"
#include "Backup2.h"
#include "UserInfo.h"
#include "DesktopUrl.h"
#include "ProgramDocuments.h"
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

// --- Creation ----------------------------------------------------------------------------

TMainForm::TMainForm(TDriveLink &link, QWidget *parent, CommunicationSetupMade setupMade)
    : QMainWindow(parent)
    , m_link(link)
    , m_driveCommands(std::make_unique<TMainCommands>())
    , m_communicationSetupPending(setupMade == CommunicationSetupMade::AfterFirstPaint)
{
    MainForm = this;
    FormCreate();
    m_driveCommands->setAccess(commandAccess());
    m_driveCommands->LoadRecentDocuments();
}

TMainForm::~TMainForm()
{
    // A pass on its way ends first, showing nothing: its requests are refused from now on.
    m_heartbeatTask.End();
    // The services reach the window through MainForm: from here on they find none.
    if (MainForm == this)
        MainForm = nullptr;
    m_driveCommands->SaveRecentDocuments();
    if (ProgramHelp() == hlpHelp)
        SetProgramHelp(nullptr);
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
    BuildBackstageCommands();
    BuildStatusBar();
    refreshCommandStates();

    // The Communication Setup edits the settings of the program's one link and opens it.
    if (!m_communicationSetupPending)
        ensureCommunicationSetup();
}

void TMainForm::ensureCommunicationSetup()
{
    const bool pending = m_communicationSetupPending;
    m_communicationSetupPending = false;
    if (SerialSetup)
        return;
    new TSerialSetup(m_link, this);
    // Made after the first show: it takes the settings that show loaded from the store.
    if (pending && m_firstShowDone)
        SerialSetup->Load_Baud();
}

void TMainForm::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // The Communication Setup's window (a third of the main window's widgets) is made once
    // the main window is up, before anything can ask for it.
    if (m_communicationSetupPending && m_firstShowDone)
        QTimer::singleShot(0, this, [this] {
            if (m_communicationSetupPending)
                ensureCommunicationSetup();
        });
}

void TMainForm::setOnlineButton(const TOnlineButtonState &state)
{
    ShowOnlineButtonState(OLN, state);
}

TMainWindowAccess TMainForm::commandAccess()
{
    TMainForm *form = this;
    TMainWindowAccess access;
    access.updateStatusBar = [form] { form->UpdateStatusBar(); };
    access.chooseNetworkNode = [form] { return form->ChooseNetworkNode(); };
    access.communicationSetup = [form] { form->SerialSetup1Click(); };
    access.showParameterPage = [form] { form->ShowParametersScreen(); };
    access.showWelcomePage = [form] { form->ShowWelcomeScreen(); };
    access.setCaption = [form](const QString &caption) { form->setWindowTitle(caption); };
    access.caption = [form] { return form->windowTitle(); };
    access.driveSelection = [form] {
        if (ShellServices().driveSelection)
            return ShellServices().driveSelection();
        CtrlMeth()->exec();
        return !SelectionCancelled;
    };
    access.dialogParent = [form] { return static_cast<QWidget *>(form); };
    access.showProjectInformation = [form] { form->ShowProjectInformation(); };
    // The read-all refresh is the overview's program view without switching to its page.
    access.refreshProgramOverview = [form] { form->RefreshParameterViews(); };
    access.showDriveComparison = [form] {
        form->overview()->ShowComparison({ScannedModelCode, ScannedSoftwareVersion});
    };
    access.programMemoryOverview = [form] { form->overview()->MemorySettings1Click(); };
    return access;
}

void TMainForm::refreshCommandStates()
{
    for (const PendingCommand &pending : m_pending)
        pending.action->setEnabled(pending.available(ShellServices()));
    for (QAbstractButton *button : std::as_const(m_updateButtons))
        button->setEnabled(ShellServices().updateNotifier != nullptr);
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

void TMainForm::setVisible(bool visible)
{
    if (visible && !isVisible())
        FitWindowToScreen(this);
    QMainWindow::setVisible(visible);
}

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
    if (Network)
        Network->setEditText(QStringLiteral("K730 Network"));
    if (SerialSetup)
        SerialSetup->Load_Baud();
    else
        DriveAddress = TSerialSetup::StoredDriveAddress();

    ShowWelcomeScreen();

    // Update notice: the splash says it checks only when the user wants to hear of updates.
    const std::shared_ptr<TUpdateNotifier> &updates = ShellServices().updateNotifier;
    if (Loading)
        Loading->setUpdateLabelVisible(updates && updates->NotificationEnabled());
    STATUSPANEL4->setText(UpdateAvailableText);
    const bool updateFound = updates && updates->CheckForUpdateAuto(true);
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
        if (ShellServices().openFileByName)
            ShellServices().openFileByName(CommandLineFile);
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
    return ShellServices().saveProjectAs && ShellServices().saveProjectAs();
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
    if (!SerialSetup && m_communicationSetupPending)
        return TSerialSetup::StoredLinkIsMultiDrop();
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
    if (ShellServices().scanNetwork)
        ShellServices().scanNetwork();
    else
        ScanNetwork(networkTree());
}

int TMainForm::ShowConnectedMessage(const QString &question)
{
    const QString text = question.isEmpty() ? DriveConnectedQuestion() : question;
    if (ShellServices().connectedQuestion)
        return ShellServices().connectedQuestion(text, QStringLiteral("-"));
    ConnectedQuestion = text;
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
    if (ShellServices().driveSelection)
        ShellServices().driveSelection();
    UpdateStatusBar();
}

bool TMainForm::ChooseNetworkNode()
{
    if (!isMultiDrop())
        return true;
    offerNetworkScan();
    if (!NetworkScanned || !ShellServices().selectNetworkNode)
        return false;
    const int node = ShellServices().selectNetworkNode();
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
    // The real-time screens, the keypad and the PLC editor (its dialog's passes too) poll the
    // drive themselves; a command or window the user started holds the link.
    if (!heartbeatMayPoll()) {
        // A serial port whose device went away is lost whatever uses the link: beside the
        // keypad or a screen the tick takes the program offline as its own poll would.
        if (DriveLink() && DriveLink()->TransportLost())
            TakeLinkOffline();
        return;
    }
    // The last pass still waits for a silent drive: this tick starts none.
    if (HeartbeatPassRunning())
        return;
    m_heartbeatTask.Start([this] { heartbeatPass(); });
}

bool TMainForm::heartbeatMayPoll() const
{
    return DriveOnline && !(MonitorActive || TrendActive || KeypadActive || StatusActive || PlcFormActive
                            || PlcOutputDialogOpen || !TLinkHold::LinkIdle());
}

bool TMainForm::HeartbeatPassRunning() const
{
    return m_heartbeatTask.Running();
}

void TMainForm::heartbeatPass()
{
    // A request on the wire, or the user's command waiting for it: this tick shows nothing.
    const TLinkPoll poll;
    if (!poll)
        return;
    HEARTBEAT->setVisible(true);
    HEARTBEAT->setOn(!HEARTBEAT->isOn());
    if (!isMultiDrop()) {
        PollDriveNode(uint8_t(DriveAddress & 0xFF));
    } else {
        // A user's command that took the link meanwhile ends the pass: the next tick polls.
        for (int node = 1; node <= NetworkNodeCount && !poll.gaveWay() && heartbeatMayPoll(); ++node) {
            if (NetworkNodes[size_t(node)].NODE_ID)
                PollDriveNode(uint8_t(node));
        }
    }
}

bool DriveLinkDropped()
{
    return DriveOnline && DriveLink() && !DriveLink()->IsConnected();
}

void TakeLinkOffline()
{
    if (!DriveOnline)
        return;
    if (MainForm)
        MainForm->OLNClick();
    else if (DriveLink())
        DriveLink()->CloseLink();
}

void TMainForm::PollDriveNode(uint8_t address)
{
    uint16_t version = 0;
    const TBackgroundWork poll;
    if (!ReadNodeSoftwareVersion(address, version) && !poll.gaveWay() && DriveOnline && SerialSetup
        && !SerialSetup->IsConnected())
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
            else if (!identifyDrive(ShowConnectedMessage(), 0, ShellServices().backupDriveToFile))
                return;
        }
    }
    UpdateStatusBar();
    if ((!isMultiDrop() || NetworkScanned) && OptionStartupQuestions && ShellServices().quickSetup
        && ShowMessageDialog(QStringLiteral("Open the K730 Quick setup?"), MessageKind::Confirmation,
                             MessageButton::Yes | MessageButton::No)
               == MessageButton::Yes)
        QuickClick();
    UpdateStatusBar();
}

void TMainForm::QuickClick()
{
    if (!ShellServices().quickSetup)
        return;
    LogActivity(QStringLiteral("Quick setup activated"));
    ShowBusyText(QString());
    if (!DriveOnline) {
        if (ShowMessageDialog(QStringLiteral("Please select a K730 model for the K730 Startup Wizard in the next screen."),
                              MessageKind::Information, MessageButton::Ok | MessageButton::Abort)
            != MessageButton::Ok)
            return;
        ShowBusyText(QString());
        const bool selected = ShellServices().driveSelection && ShellServices().driveSelection();
        UpdateStatusBar();
        if (!selected)
            return;
    } else if (!ChooseNetworkNode()) {
        return;
    }
    ShowBusyText(QString());
    ShellServices().quickSetup();
    RefreshChangedParameterRows();
    UpdateStatusBar();
}

void TMainForm::SearchClick()
{
    EnsureWindow(SearchIt, this)->exec();
    if (!SearchRequested)
        return;
    ShowParametersScreen();
    overview()->SearchFor(SearchHistory);
}

void TMainForm::Visualprogramming1Click()
{
    EnsureWindow(TerminalConnections, this)->exec();
}

std::function<void()> TMainForm::holdingLink(void (TMainForm::*command)())
{
    return [this, command] {
        if (const std::optional<TLinkHold> hold = TLinkHold::ForCommand())
            (this->*command)();
    };
}

void TMainForm::showScreen(TDeskScreen screen)
{
    if (const TScreenServices &services = ScreenServices(screen); services.show)
        services.show();
}

void TMainForm::MonitorPanelClick()
{
    // The screens are modal: opened while another request waits for its answer (the
    // heartbeat's poll) they would run inside that wait, every request of theirs refused.
    if (!TLinkHold::ForCommand())
        return;
    ShowBusyText(QString());
    OpenedOffline = !DriveOnline;
    showScreen(TDeskScreen::MonitorPanel);
}

void TMainForm::DiagnosticsClick()
{
    ShowBusyText(QString());
    OpenedOffline = !DriveOnline;
    showScreen(TDeskScreen::Diagnostics);
}

void TMainForm::DiagnosticsCommand()
{
    // Only a check: the hold ForCommand would take goes at once.
    if (TLinkHold::ForCommand().has_value())
        DiagnosticsClick();
}

void TMainForm::TrendRecorderClick()
{
    if (!TLinkHold::ForCommand()) // as the Monitor Panel
        return;
    ShowBusyText(QString());
    TrendOpenedOffline = !DriveOnline;
    showScreen(TDeskScreen::TrendRecorder);
    UpdateStatusBar();
}

void TMainForm::dlbStat_KeypClick()
{
    const std::optional<TLinkHold> hold = TLinkHold::ForCommand();
    if (!hold)
        return;
    ShowBusyText(QString());
    OpenedOffline = !DriveOnline;
    if (DriveOnline && OptionKeypadWarning) {
        EnsureWindow(Warning, this)->exec();
        if (!WarningAccepted)
            return;
    }
    showScreen(TDeskScreen::KeypadControl);
}

void TMainForm::btnSimClick()
{
    showScreen(TDeskScreen::KeypadDemo);
}

void TMainForm::btnPLCClick()
{
    if (ShellServices().plcEditor.showModal && TLinkHold::ForCommand()) // as the Monitor Panel
        ShellServices().plcEditor.showModal();
}

void TMainForm::offerNetworkScan(const QString &question)
{
    if (!NetworkScanned
        && ShowMessageDialog(question.isEmpty() ? ScanQuestion : question, MessageKind::Information,
                             MessageButton::Yes | MessageButton::No)
               == MessageButton::Yes)
        ScanNetworkClick();
}

// After the connection question: No (1) opens the selection; any other answer scans the
// drive, offers the backup when that worked and falls back to the selection when it failed.
// False when the selection was cancelled (the command ends).
bool TMainForm::identifyDrive(int connectedAnswer, int backupKind, const std::function<void()> &backup)
{
    if (connectedAnswer != 1 && ShellServices().scanDriveAndAdopt && ShellServices().scanDriveAndAdopt()) {
        UpdateStatusBar();
        // The question only where a backup can follow its Yes.
        if (OptionOfferBackup && backup
            && (ShellServices().backupQuestion ? ShellServices().backupQuestion(backupKind)
                                               : AskForBackup(backupKind, this)))
            backup();
        return true;
    }
    return driveSelectionStep();
}

bool TMainForm::AskOnlineQuestions(int backupKind, const std::function<void()> &backup,
                                   const OnlineQuestionTexts &texts)
{
    if (isMultiDrop()) {
        offerNetworkScan(texts.networkScan);
        return true;
    }
    const int answer = ShowConnectedMessage(texts.connected);
    if (answer == 0)
        return false;
    identifyDrive(answer, backupKind, backup);
    return true;
}

// The model and software selection, then the status bar; false when it was cancelled (or
// does not exist).
bool TMainForm::driveSelectionStep()
{
    const bool accepted = ShellServices().driveSelection && ShellServices().driveSelection();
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
    const std::shared_ptr<TUpdateNotifier> updates = ShellServices().updateNotifier;
    if (!updates)
        return;
    UpdateTimer->stop();
    STATUSPANEL4->setText(UpdateAvailableText);
    ShowBackstage(false);
    updates->ShowUpdateDialog();
}

// --- Link commands -----------------------------------------------------------------------

void TMainForm::SerialSetup1Click()
{
    TLinkHold busy;
    ShowBusyText(QString());
    ensureCommunicationSetup();
    SerialSetup->exec();
    setNetworkBarVisible(isMultiDrop());
    if (DriveOnline && OptionAutoScanDriveType) {
        if (isMultiDrop()) {
            ScanNetworkClick();
        } else if (ShellServices().scanDriveAndAdopt) {
            ShellServices().scanDriveAndAdopt();
        }
    }
    UpdateStatusBar();
}

void TMainForm::OLNClick()
{
    TLinkHold busy;
    ShowBusyText(QString());
    if (DriveOnline) {
        ensureCommunicationSetup();
        SerialSetup->Close_Communications();
        setNetworkBarVisible(false);
    } else {
        SerialSetup1Click();
        setNetworkBarVisible(isMultiDrop());
    }
    OLN->setChecked(DriveOnline);
    if (DriveOnline && !OptionAutoScanDriveType && !AskOnlineQuestions(0, ShellServices().backupDriveToFile))
        return;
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
    ensureNetworkBox();
    const QString text = Network->currentText();
    if (text.isEmpty() || Network->currentIndex() < 0)
        return;
    // The entry's address is taken only when it is a node address.
    const int address = NetworkEntryAddress(text);
    const TNetworkEntry entry = NetworkEntryOfText(text);
    if (entry == TNetworkEntry::Diagnostics || entry == TNetworkEntry::MonitorPanel) {
        const bool diagnostics = entry == TNetworkEntry::Diagnostics;
        // A screen that is not registered leaves even the address alone.
        if (address < 0 || !ScreenServices(diagnostics ? TDeskScreen::Diagnostics : TDeskScreen::MonitorPanel).show)
            return;
        DriveAddress = uint16_t(address);
        // The screen checks the link itself.
        if (diagnostics)
            DiagnosticsClick();
        else
            MonitorPanelClick();
        return;
    }
    if (entry == TNetworkEntry::TrendRecorder) {
        if (address >= 0)
            DriveAddress = uint16_t(address);
        TrendRecorderClick();
        return;
    }
    if (entry != TNetworkEntry::Parameters)
        return; // the other real-time screens open from their own commands
    // The read runs only online and under the busy guard, so that the heartbeat keeps off
    // the link meanwhile.
    if (address < 0)
        return;
    const std::optional<TLinkHold> busy = TLinkHold::ForCommand();
    if (!busy)
        return;
    if (!DriveOnline) {
        ShowMessageDialog(QStringLiteral("You are currently offline, please go online to read all parameters from the K730."),
                          MessageKind::Warning, MessageButton::Ok);
        return;
    }
    DriveAddress = uint16_t(address);
    if (!ShellServices().scanDriveAndAdopt || !ShellServices().scanDriveAndAdopt())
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
    overview()->MemorySettings1Click(); // asks for the Parameters page itself
}

void TMainForm::ShowWelcomeScreen()
{
    MainPageControl->setCurrentIndex(0);
    MainPageControlChange();
}

void TMainForm::ShowParametersScreen()
{
    ensurePage(1); // made before it shows, not in its first paint
    MainPageControl->setCurrentIndex(1);
    MainPageControlChange();
}

void TMainForm::ShowHelpScreen()
{
    ensurePage(2); // made before it shows, not in its first paint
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
    const TDocumentLink link = FollowDocumentLink(fileName);
    if (link.path.isEmpty()) {
        ShowMessageDialog(link.message, link.kind, MessageButton::Ok);
        return;
    }
    // An opener that cannot be started is told by OpenDesktopUrl.
    if (!OpenDesktopUrl(QUrl::fromLocalFile(link.path)))
        return;
    LogActivity(QStringLiteral("PDF File opened: ") + link.path);
}
