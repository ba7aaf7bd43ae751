/*
 * Builds and runs the status and fault diagnosis window. Every lamp and value label is created
 * from the shared rule tables and kept by object name in m_leds and m_labels. This lets
 * RefreshDisplay, ShowValuesCurrent and reportData reach them by name, whether or not they are
 * shown. Live values come from a status loop run as a background task through the hook set filled
 * in installLoopHooks. Its end goes through loopEnded, which also runs any command deferred until
 * then. Demo mode instead refreshes from demo data on a 500 ms timer. A blinking label marks
 * values that are no longer current. Closing ends the loop, the timers and the keypad, and saves
 * the event log.
 */
#include "Status.h"

#include "BackgroundTask.h"
#include "KeypadSharing.h"
#include "Led.h"
#include "LinkView.h"
#include "LoadScr.h"
#include "DialogParts.h"
#include "Menu2.h"
#include "Messages.h"
#include "ModalMinimize.h"
#include "MonitorMeters.h"
#include "NetScan.h"
#include "NetwTree.h"
#include "ProgramFiles.h"
#include "Serial.h"
#include "StatusDisplay.h"
#include "Transmit.h"
#include "VarDrive.h"
#include "ZorShared.h"
#include "uHelp.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// Filled by StatusScreenWindow through EnsureWindow, with the main window as parent.
TStatFault *StatFault = nullptr;

namespace {

const QColor kGreen(0, 200, 0);
const QColor kRed(230, 0, 0);
const QColor kYellow(240, 200, 0);

// The lamp colours: faults in red, stop in yellow, everything else green.
QColor LedColour(const QString &name)
{
    if (name == QLatin1String("FAULT") || name == QLatin1String("ERRLED"))
        return kRed;
    if (name == QLatin1String("STOP"))
        return kYellow;
    return kGreen;
}

// Table names become both object names and the keys of m_leds and m_labels, so they must stay
// identical in both uses.
QString ControlName(const char *name) { return QString::fromLatin1(name); }

} // namespace

TStatFault::TStatFault(QWidget *parent) : QDialog(parent)
{
    InstallExceptionHandler(QString::fromLatin1(ScreenExceptionEnding));
    InstallModalMinimize(this);
    setObjectName(QStringLiteral("StatFault"));
    setWindowTitle(QStringLiteral("Status and Fault Diagnoses"));
    buildWindow();
    installLoopHooks();

    // Timer1 runs for the window's whole life and keeps the status bar current every 500 ms. The
    // demo and blink timers are created stopped.
    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TStatFault::Timer1Timer);
    Timer1->start();
    DemoTimer = new QTimer(this);
    DemoTimer->setInterval(500);
    connect(DemoTimer, &QTimer::timeout, this, &TStatFault::DemoTimerTimer);
    CommLostTimer = new QTimer(this);
    CommLostTimer->setInterval(500);
    connect(CommLostTimer, &QTimer::timeout, this, &TStatFault::CommLostTimerTimer);
}

TStatFault::~TStatFault()
{
    // The hooks capture this, so the loop task is ended before the window's widgets go away.
    endLoopTask();
}

// --- Building ------------------------------------------------------------------------------

void TStatFault::buildWindow()
{
    auto *menu = new QMenuBar(this);
    QMenu *control = menu->addMenu(QStringLiteral("&Control"));
    StartB = control->addAction(QStringLiteral("Diagnostics On"), this, &TStatFault::StartStatClick);
    StartB->setShortcut(QKeySequence(Qt::Key_F6));
    StartB->setToolTip(QStringLiteral("Start Diagnostics"));
    StopB = control->addAction(QStringLiteral("Diagnostics Off"), this, &TStatFault::STOPBClick);
    StopB->setShortcut(QKeySequence(Qt::Key_F7));
    StopB->setToolTip(QStringLiteral("Stop Diagnostics"));
    DemoMode = control->addAction(QStringLiteral("Demo Mode"), this, &TStatFault::DemoModeClick);
    DemoMode->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
    control->addSeparator();
    Keypad = control->addAction(QStringLiteral("&Keypad"), this, &TStatFault::DigitalOperator1Click);
    Keypad->setShortcut(QKeySequence(Qt::ALT | Qt::Key_K));
    control->addSeparator();
    PrintPreview = control->addAction(QStringLiteral("Print preview"), this, [this] { PreviewClick(); });
    PrintReport = control->addAction(QStringLiteral("Print..."), this, [this] { PrintClick(); });
    PrintReport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    control->addSeparator();
    Exit = control->addAction(QStringLiteral("E&xit"), this, &TStatFault::CloseBClick);
    QMenu *network = menu->addMenu(QStringLiteral("&Network"));
    ScanNetw = network->addAction(QStringLiteral("&Scan Network"), this, &TStatFault::ScanNetwClick);
    SHOWNW = network->addAction(QStringLiteral("Network &Tree"), this, &TStatFault::SHOWNWClick);
    QMenu *help = menu->addMenu(QStringLiteral("&Help"));
    HELP = help->addAction(QStringLiteral("Help"), this, &TStatFault::HELPClick);
    HELP->setShortcut(QKeySequence(Qt::Key_F1));
    for (QAction *action : {StartB, StopB, DemoMode, Keypad, PrintPreview, PrintReport, Exit, HELP})
        addAction(action); // shortcuts work wherever the focus is
    // No loop runs yet, so only "On" starts enabled; setLoopCommands keeps the menu and button
    // pairs in step from here on.
    StopB->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->setContentsMargins(6, 4, 6, 0);

    // Command bar; the node list at its right.
    auto *bar = new QHBoxLayout;
    const auto button = [this, bar](const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setToolTip(hint);
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    StartB1 = button(QStringLiteral("Diagnostics On"), QStringLiteral("Start Diagnostics"));
    connect(StartB1, &QPushButton::clicked, this, &TStatFault::StartStatClick);
    StopB1 = button(QStringLiteral("Diagnostics Off"), QStringLiteral("Stop Diagnostics"));
    connect(StopB1, &QPushButton::clicked, this, &TStatFault::STOPBClick);
    StopB1->setEnabled(false);
    DemoButton = button(QStringLiteral("Demo On/Off"), QStringLiteral("Run Demo Mode"));
    connect(DemoButton, &QPushButton::clicked, this, &TStatFault::DemoModeClick);
    bar->addSpacing(8);
    PreviewButton = button(QStringLiteral("Print preview"), QStringLiteral("Status Report Preview"));
    connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewClick(); });
    PrintButton = button(QStringLiteral("Print..."), QStringLiteral("Print Report"));
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintClick(); });
    ExportButton = button(QStringLiteral("Export / E-Mail"), {});
    // The tag is the index of the Export / E-Mail tab (Status 0, Event History 1, Event Log 2,
    // Export 3), read back by SetActiveTab.
    ExportButton->setProperty("tag", 3);
    connect(ExportButton, &QPushButton::clicked, this, [this] { SetActiveTab(ExportButton->property("tag").toInt()); });
    bar->addSpacing(8);
    CloseB = button(QStringLiteral("Close"), {});
    connect(CloseB, &QPushButton::clicked, this, &TStatFault::CloseBClick);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("Network:"), this));
    Node1 = new QComboBox(this);
    Node1->setToolTip(QStringLiteral("Select"));
    Node1->setMinimumWidth(120);
    Node1->addItem(QStringLiteral("No Network"));
    // Refills done by the program are wrapped in QSignalBlocker, so only the user's choices reach
    // Node1Change this way.
    connect(Node1, &QComboBox::currentIndexChanged, this, [this] { Node1Change(); });
    bar->addWidget(Node1);
    layout->addLayout(bar);

    MonitorSelection = new QTabWidget(this);
    MonitorSelection->addTab(buildStatusPage(), QStringLiteral("Status"));
    MonitorSelection->addTab(new QWidget(MonitorSelection), QStringLiteral("Event History"));
    InfoCenter = new QPlainTextEdit(MonitorSelection);
    InfoCenter->setReadOnly(true);
    MonitorSelection->addTab(InfoCenter, QStringLiteral("Event Log"));
    MonitorSelection->addTab(buildExportPage(), QStringLiteral("Export / E-Mail"));
    // The history and log tabs stay hidden, although FormShow still fills the log text.
    MonitorSelection->setTabVisible(1, false);
    MonitorSelection->setTabVisible(2, false);
    layout->addWidget(MonitorSelection, 1);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    StatusPanel1 = new QLabel(QStringLiteral("OFFLINE"), status);
    StatusPanel1->setMinimumWidth(80);
    StatusPanel2 = new QLabel(QStringLiteral("STATUS: -"), status);
    Gauge1 = new QProgressBar(status);
    Gauge1->setTextVisible(false);
    Gauge1->setFixedWidth(120);
    // A starting range only; the progress hook sets the real maximum on each call.
    Gauge1->setRange(0, 2);
    Gauge1->setValue(0);
    status->addWidget(StatusPanel1);
    status->addWidget(StatusPanel2, 1);
    status->addPermanentWidget(Gauge1);
    layout->addWidget(status);
    resize(900, 500);
}

QWidget *TStatFault::buildStatusPage()
{
    auto *page = new QWidget(MonitorSelection);
    auto *grid = new QGridLayout(page);
    grid->setSpacing(8);

    COMMLOSTLABEL = new QLabel(QStringLiteral("Communication Lost"), page);
    COMMLOSTLABEL->setObjectName(QStringLiteral("COMMLOSTLABEL"));
    COMMLOSTLABEL->setAlignment(Qt::AlignCenter);
    COMMLOSTLABEL->setStyleSheet(QStringLiteral("color: #d00000; font-weight: bold;"));
    QSizePolicy keep = COMMLOSTLABEL->sizePolicy();
    keep.setRetainSizeWhenHidden(true); // blinking must not move the page
    COMMLOSTLABEL->setSizePolicy(keep);
    COMMLOSTLABEL->hide();
    grid->addWidget(COMMLOSTLABEL, 0, 0, 1, 2);

    // Each lamp is registered under its object name, which is the key RefreshDisplay and
    // reportData look it up by.
    const auto makeLed = [this, page](const QString &name, const QString &hint) {
        auto *l = new TLed(LedColour(name), page);
        l->setObjectName(name);
        l->setFixedSize(18, 18);
        if (!hint.isEmpty())
            l->setToolTip(hint);
        m_leds.insert(name, l);
        return l;
    };
    const auto makeValue = [this, page](const QString &name) {
        // The placeholder text shows until the first refresh writes a value.
        auto *l = new QLabel(QString::fromLatin1(StatusInitialText), page);
        l->setObjectName(name);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(80);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_labels.insert(name, l);
        return l;
    };
    const auto makeUnit = [this, page](const char *name, const char *unit) {
        auto *l = new QLabel(QString::fromLatin1(unit), page);
        l->setObjectName(ControlName(name));
        m_labels.insert(ControlName(name), l);
        return l;
    };
    // Every rule gets a lamp, hidden ones included, so name lookups find them; the rule's shown
    // flag only sets visibility.
    for (const StatusLedRule &rule : StatusLedRules()) {
        TLed *l = makeLed(ControlName(rule.control), QString::fromLatin1(rule.hint));
        l->setVisible(rule.shown);
    }
    // Unused lamps are created hidden so that their names still exist in m_leds.
    for (const char *name : UnusedStatusLeds())
        makeLed(ControlName(name), {})->hide();
    for (const StatusTextRule &rule : StatusTextRules()) {
        QLabel *value = makeValue(ControlName(rule.control));
        // A rule with an empty unitLabel gets no unit label; the unit follows its value's
        // visibility.
        if (*rule.unitLabel)
            makeUnit(rule.unitLabel, rule.unit)->setVisible(rule.shown);
        value->setVisible(rule.shown);
    }
    // These panels are hidden children with no layout, so they never appear on the page.
    for (const char *panel : {"Panel_AO1", "Panel_AO2"}) {
        auto *hidden = new QWidget(page);
        hidden->setObjectName(ControlName(panel));
        hidden->hide();
    }

    // Drive status lamps, two to a row.
    auto *statusBox = new QGroupBox(QStringLiteral("Drive Status"), page);
    auto *statusGrid = new QGridLayout(statusBox);
    const std::pair<const char *, const char *> lamps[] = {
        {"READY", "Ready"}, {"FAULT", "Fault"}, {"STOP", "Stop"}, {"RUN", "Run"}, {"FWD", "Forward"}, {"REV", "Reverse"},
    };
    // Two lamps to a row, each followed by its caption. For example, i = 3 ("RUN") lands in row 1,
    // column 2, with its caption in column 3.
    for (int i = 0; i < 6; ++i) {
        statusGrid->addWidget(m_leds.value(ControlName(lamps[i].first)), i / 2, (i % 2) * 2);
        statusGrid->addWidget(new QLabel(QString::fromLatin1(lamps[i].second), statusBox), i / 2, (i % 2) * 2 + 1);
    }
    statusGrid->setColumnStretch(1, 1);
    statusGrid->setColumnStretch(3, 1);
    grid->addWidget(statusBox, 1, 0);

    // Main signals: caption, value, unit.
    auto *signalBox = new QGroupBox(QStringLiteral("Main Signals"), page);
    auto *signalGrid = new QGridLayout(signalBox);
    int row = 0;
    for (const StatusTextRule &rule : StatusTextRules()) {
        // Hidden values, values without a unit and the AI values are skipped; the AI values get
        // their own box below.
        if (!rule.shown || !*rule.unitLabel || QByteArray(rule.control).startsWith("AI"))
            continue;
        signalGrid->addWidget(new QLabel(QString::fromLatin1(rule.caption), signalBox), row, 0);
        signalGrid->addWidget(m_labels.value(ControlName(rule.control)), row, 1);
        signalGrid->addWidget(m_labels.value(ControlName(rule.unitLabel)), row, 2);
        ++row;
    }
    signalGrid->setColumnStretch(0, 1);
    grid->addWidget(signalBox, 1, 1);

    // The active fault across the page.
    auto *faultBox = new QGroupBox(QStringLiteral("Active Fault"), page);
    auto *faultRow = new QHBoxLayout(faultBox);
    faultRow->addWidget(m_leds.value(QStringLiteral("ERRLED")));
    QLabel *fault = m_labels.value(QStringLiteral("FLTCODE"));
    fault->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    faultRow->addWidget(fault, 1);
    grid->addWidget(faultBox, 2, 0, 1, 2);

    // Digital inputs and relay outputs.
    auto *ioBox = new QGroupBox(QStringLiteral("Digital Inputs / Relay Outputs"), page);
    auto *ioGrid = new QGridLayout(ioBox);
    const char *const terminals[] = {"S1", "S2", "S3", "S4", "S5", "S6", "R1A", "R1B", "R2A"};
    for (int i = 0; i < 9; ++i) {
        // Inputs take columns 0 to 5 and relays columns 7 to 9; column 6 stays empty at its 16 px
        // minimum width.
        const int column = i < 6 ? i : i + 1; // a gap between inputs and relays
        auto *caption = new QLabel(QString::fromLatin1(terminals[i]), ioBox);
        caption->setAlignment(Qt::AlignCenter);
        ioGrid->addWidget(caption, 0, column, Qt::AlignHCenter);
        ioGrid->addWidget(m_leds.value(ControlName(terminals[i])), 1, column, Qt::AlignHCenter);
    }
    ioGrid->setColumnMinimumWidth(6, 16);
    grid->addWidget(ioBox, 3, 0);

    // Analog inputs in %, V and mA.
    auto *analogBox = new QGroupBox(QStringLiteral("Analog Inputs"), page);
    auto *analogGrid = new QGridLayout(analogBox);
    // One row per terminal: each value goes in column 1 + 2k and its unit in 2 + 2k. For example,
    // AI2_MA lands in row 1, column 5, with L7 in column 6.
    const char *const analog[2][3] = {{"AI1_PCT", "AI1_V", "AI1_MA"}, {"AI2_PCT", "AI2_V", "AI2_MA"}};
    const char *const units[2][3] = {{"L1", "L5", "L3"}, {"L2", "L6", "L7"}};
    for (int terminal = 0; terminal < 2; ++terminal) {
        analogGrid->addWidget(new QLabel(QStringLiteral("AI%1").arg(terminal + 1), analogBox), terminal, 0);
        for (int k = 0; k < 3; ++k) {
            analogGrid->addWidget(m_labels.value(ControlName(analog[terminal][k])), terminal, 1 + 2 * k);
            analogGrid->addWidget(m_labels.value(ControlName(units[terminal][k])), terminal, 2 + 2 * k);
        }
    }
    grid->addWidget(analogBox, 3, 1);
    // The empty row below takes the spare height, so the boxes stay at the top.
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget *TStatFault::buildExportPage()
{
    auto *page = new QWidget(MonitorSelection);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Select format to export status and diagnostics overview"), page));
    auto *formats = new QHBoxLayout;
    // Each format button calls ExportClick with its own format.
    ExportButtons = AddReportExportButtons(formats, page, [this](ZorExportFormat format) { ExportClick(format); });
    formats->addStretch();
    layout->addLayout(formats);
    layout->addSpacing(16);
    layout->addWidget(
        new QLabel(QStringLiteral("Click on create e-mail to send the report as a PDF attachment to recipient."), page));
    auto *mail = new QHBoxLayout;
    CreateMail = new QPushButton(QStringLiteral("Create &E-Mail"), page);
    CreateMail->setAutoDefault(false);
    connect(CreateMail, &QPushButton::clicked, this, [this] { CreateMailClick(); });
    mail->addWidget(CreateMail);
    mail->addSpacing(12);
    mail->addWidget(new QLabel(QStringLiteral("Status:"), page));
    MAILSTAT = new QLabel(QStringLiteral("-"), page);
    MAILSTAT->setObjectName(QStringLiteral("MAILSTAT"));
    mail->addWidget(MAILSTAT);
    mail->addStretch();
    layout->addLayout(mail);
    layout->addStretch();
    return page;
}

void TStatFault::installLoopHooks()
{
    StatusLoopHooks &h = m_hooks;
    // The loop runs as a background task: a step lets the event loop run once. Off its turn
    // the screen has nothing to do until the keypad's poll: it looks again a little later
    // instead of spinning.
    h.processMessages = [] {
        if (!TBackgroundTask::Suspend(ScreenMayRead() ? 0 : 5))
            QCoreApplication::processEvents(ScreenMayRead() ? QEventLoop::AllEvents
                                                            : QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    };
    // The hooks are read when the loop calls them, not when they are set, so they always see the
    // current link state and node choice.
    h.online = [] { return DriveOnline; };
    h.multiDrop = [] { return SerialSetup && SerialSetup->IsMultiDrop(); };
    h.selectedNode = [this] { return Node1->currentText(); };
    h.readDependencies = [](uint16_t node, const volatile bool *cancel) {
        return ReadSignalDependencies(uint8_t(node), SignalList, ParameterList, cancel);
    };
    h.readBlocks = [](uint16_t node, uint16_t mask, const volatile bool *cancel) {
        return ReadMonitorBlocks(uint8_t(node), mask, cancel);
    };
    h.wait = [](int milliseconds, const volatile bool *cancel) { WaitMilliseconds(uint16_t(milliseconds), cancel); };
    h.linkDropped = &DriveLinkDropped;
    h.closeLink = &TakeLinkOffline;
    h.progress = [this](int maximum, int position) {
        Gauge1->setMaximum(maximum);
        Gauge1->setValue(position);
    };
    // Reads live values (not demo), then marks them current or not; "not current" greys the page
    // and starts the blink.
    h.refresh = [this](bool current) {
        RefreshDisplay(false);
        ShowValuesCurrent(current);
    };
    h.inform = [](const QString &text) { ShowMessageDialog(text, MessageKind::Information); };
}

// --- Showing and closing -------------------------------------------------------------------

void TStatFault::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system, such as restoring a minimized window, do not reset
    // the screen; only the program's own shows run FormShow.
    if (!event->spontaneous())
        FormShow();
}

void TStatFault::FormShow()
{
    LogActivity(QStringLiteral("Status and Fault Diagnoses: ACTIVATED"));
    // Errors of the event log are not shown; a log that could not be read is left alone.
    m_eventLog.open(WritableFilePath(QString::fromLatin1(EventLogFileName)),
                    ProgramFolder.isEmpty() ? QString() : QDir(ProgramFolder).filePath(QString::fromLatin1(EventLogFileName)),
                    QDate::currentDate());
    InfoCenter->setPlainText(m_eventLog.lines().join(QLatin1Char('\n')));

    MonitorSelection->setCurrentIndex(0);
    {
        // The list is refilled without signals, so Node1Change does not run and DriveAddress stays
        // unchanged.
        const QSignalBlocker quiet(Node1);
        Node1->clear();
        Node1->addItem(QStringLiteral("No Network"));
    }
    StatusScreen.NodeIndex = 0;
    Gauge1->setValue(0);
    KeypadTurn = ScreenTurn;
    DemoTimer->stop();
    // Shows the values as current and stops any blink left over from the last session.
    ShowValuesCurrent(true);
    setWindowTitle(StatusCaption(DriveOnline));
    // Fills the status bar at once instead of after Timer1's first 500 ms.
    Timer1Timer();

    // Opened offline: the network commands go off, but a multi-drop setup below turns them on
    // again.
    if (OpenedOffline)
        setNetworkCommands(false);
    if (!(SerialSetup && SerialSetup->IsMultiDrop())) {
        setNetworkCommands(false);
        return;
    }
    setNetworkCommands(true);
    // An earlier scan is reused. Otherwise the user is asked first, and the scan goes through the
    // main form when there is one.
    if (NetworkScanned) {
        fillScannedNodes();
    } else if (ShowMessageDialog(QString::fromLatin1(StatusScanQuestionText), MessageKind::Confirmation,
                                 MessageButton::Yes | MessageButton::No)
               == MessageButton::Yes) {
        if (MainForm)
            MainForm->ScanNetworkClick();
        else
            ScanNetwork();
        if (NetworkScanned)
            fillScannedNodes();
    }
    {
        // The saved node is selected silently, then Node1Change runs once so DriveAddress follows
        // the selection.
        const QSignalBlocker quiet(Node1);
        Node1->setCurrentIndex(StatusScreen.NodeIndex);
    }
    Node1Change();
}

void TStatFault::closeEvent(QCloseEvent *event)
{
    // Closing by the window frame also stops the loop; done() then runs FormClose for every way
    // the dialog ends.
    StopStatusLoop();
    QDialog::closeEvent(event);
}

void TStatFault::done(int result)
{
    // FormClose runs before QDialog::done, so the loop, timers and keypad end while the window and
    // its widgets still exist.
    FormClose();
    QDialog::done(result);
}

void TStatFault::FormClose()
{
    // A loop that ran ends here as at its own end; without one the Keypad menu stays as it was.
    if (endLoopTask())
        showLoopEnded();
    DemoTimer->stop();
    CommLostTimer->stop();
    HideKeypad();
    m_eventLog.save();
}

void TStatFault::CloseBClick()
{
    StopStatusLoop();
    // Cleared after the stop so that a closed window leaves no keypad request behind.
    StatusScreen.KeypadRequest = false;
    close();
}

// --- The loop ------------------------------------------------------------------------------

void TStatFault::setLoopCommands(bool running)
{
    StartB->setEnabled(!running);
    StartB1->setEnabled(!running);
    StopB->setEnabled(running);
    StopB1->setEnabled(running);
}

void TStatFault::StartStatClick()
{
    // AfterLoop means a command is waiting for the loop to end; starting now would delay that
    // command.
    if (StatusActive || StatusScreen.AfterLoop)
        return;
    if (!DriveOnline) {
        ShowMessageDialog(QString::fromLatin1(StatusOfflineText), MessageKind::Confirmation, MessageButton::Ok);
        return;
    }
    // STOPBClick only stops the demo here and returns, so live values never mix with demo values.
    if (demoRunning())
        STOPBClick();
    // On a multi-drop link the node list must come from a scan, so the loop refuses to start
    // without one.
    if (SerialSetup && SerialSetup->IsMultiDrop() && !NetworkScanned) {
        ShowMessageDialog(QString::fromLatin1(StatusScanFirstText), MessageKind::Information);
        return;
    }
    setLoopCommands(true);
    Keypad->setEnabled(true);
    Gauge1->setValue(0);
    // Off a moment ago, and that loop has not ended yet (it waits for the drive or for the
    // keypad's turn): it goes on.
    if (ResumeStatusLoop()) {
        Timer1Timer();
        return;
    }
    // A fresh loop must not see the stop request left from the previous run.
    StatusScreen.StopRequested = false;
    // StatusActive keeps the heartbeat off the link while the loop runs. The loop waits with
    // the event loop running: the user's commands run beside it, never inside it.
    m_loopTask.Start([this] { RunStatusLoop(m_hooks); }, [this] { loopEnded(); });
    Timer1Timer();
}

bool TStatFault::LoopTaskRunning() const
{
    return m_loopTask.Running();
}

void TStatFault::showLoopEnded()
{
    // Shared by the loop's own end and by FormClose: the Off and Keypad commands go off, the On
    // command comes back, and the gauge empties.
    StatusScreen.KeypadRequest = false;
    setLoopCommands(false);
    Keypad->setEnabled(false);
    Gauge1->setValue(0);
}

void TStatFault::loopEnded()
{
    showLoopEnded();
    Timer1Timer();
    // What the loop was stopped for (a network scan, the network tree) is the user's command:
    // it runs on the program's own stack, not on the ended task's.
    if (StatusScreen.AfterLoop) {
        QTimer::singleShot(0, this, [] {
            if (const std::function<void()> after = TakeStatusAfterLoop())
                after();
        });
    }
}

bool TStatFault::endLoopTask()
{
    // The order matters: request the stop, drop any deferred command (closing cancels it), and
    // note whether the task ran before End. The caller uses that result to decide whether to show
    // the loop as ended.
    StopStatusLoop();
    // Closing drops what waited for the loop's end.
    TakeStatusAfterLoop();
    const bool running = LoopTaskRunning();
    // From inside the loop's own step (a hook) it ends at the loop's next check.
    m_loopTask.End();
    return running;
}

void TStatFault::STOPBClick()
{
    // While the demo runs, Off stops only the demo; the live loop commands stay as they were.
    if (demoRunning()) {
        DemoTimer->stop();
        Timer1Timer();
        return;
    }
    // On works at once; pressed before this loop has unwound, it lets this loop go on rather
    // than start a second one on top of it.
    StopStatusLoop();
    setLoopCommands(false);
    Timer1Timer();
}

void TStatFault::DemoModeClick()
{
    // Three cases: with a live loop running, the loop stops and the demo starts; a running demo
    // stops; otherwise the demo starts.
    if (StatusActive) {
        STOPBClick();
        DemoTimer->start();
    } else if (demoRunning()) {
        DemoTimer->stop();
    } else {
        DemoTimer->start();
    }
    Timer1Timer();
}

bool TStatFault::demoRunning() const { return DemoTimer && DemoTimer->isActive(); }

void TStatFault::DemoTimerTimer()
{
    // Every 500 ms the demo reads values from demo data through the same display tables, after
    // ResetScaleSet.
    RefreshDisplay(true);
    ShowValuesCurrent(true);
}

void TStatFault::RefreshDisplay(bool demo)
{
    if (demo)
        ResetScaleSet();
    const StatusDisplay display = ReadStatusDisplay(SignalList, ParameterList, demo);
    // Only names with a widget are updated; any other key in the display is ignored.
    for (auto it = display.leds.cbegin(); it != display.leds.cend(); ++it) {
        if (TLed *l = m_leds.value(it.key()))
            l->setOn(it.value());
    }
    for (auto it = display.texts.cbegin(); it != display.texts.cend(); ++it) {
        QLabel *l = m_labels.value(it.key());
        // The text is set only when it changed, which avoids a relayout of unchanged labels on
        // every refresh.
        if (l && l->text() != it.value())
            l->setText(it.value());
    }
}

void TStatFault::ShowValuesCurrent(bool current)
{
    StatusScreen.ValuesCurrent = current;
    for (const StatusTextRule &rule : StatusTextRules()) {
        if (QLabel *l = m_labels.value(ControlName(rule.control)))
            l->setEnabled(current);
    }
    // The lamps too: a lamp kept lit would say the drive is still in that state.
    for (const StatusLedRule &rule : StatusLedRules()) {
        if (TLed *l = m_leds.value(ControlName(rule.control)))
            l->setEnabled(current);
    }
    if (current) {
        CommLostTimer->stop();
        COMMLOSTLABEL->hide();
    } else if (!CommLostTimer->isActive()) {
        COMMLOSTLABEL->show();
        CommLostTimer->start();
    }
}

void TStatFault::CommLostTimerTimer()
{
    // Toggling every 500 ms makes one on and off cycle per second; the retained size keeps the
    // page still.
    COMMLOSTLABEL->setVisible(!COMMLOSTLABEL->isVisible());
}

void TStatFault::Timer1Timer()
{
    StatusPanel1->setText(LinkStatusText(DriveOnline));
    StatusPanel2->setText(StatusStateText(demoRunning(), StatusActive, DriveOnline));
}

// --- Network and keypad --------------------------------------------------------------------

void TStatFault::setNetworkCommands(bool enabled)
{
    Node1->setEnabled(enabled);
    ScanNetw->setEnabled(enabled);
    SHOWNW->setEnabled(enabled);
    // Turning the commands off also resets the list to "No Network" without firing Node1Change.
    if (!enabled) {
        const QSignalBlocker quiet(Node1);
        Node1->clear();
        Node1->addItem(QStringLiteral("No Network"));
    }
}

void TStatFault::fillScannedNodes()
{
    int index = 0;
    // ScannedNodeEntries reports which entry matches DriveAddress, and that becomes the index
    // FormShow and scanNetwork select.
    const QStringList entries = ScannedNodeEntries(NetworkNodes, DriveAddress, &index);
    const QSignalBlocker quiet(Node1);
    Node1->clear();
    Node1->addItems(entries);
    StatusScreen.NodeIndex = index;
}

void TStatFault::Node1Change()
{
    // An empty list or a link that is not multi-drop leaves the node index and address unchanged.
    if (Node1->count() == 0 || !(SerialSetup && SerialSetup->IsMultiDrop()))
        return;
    // qMax turns the -1 that QComboBox gives with no selection into 0.
    StatusScreen.NodeIndex = qMax(0, Node1->currentIndex());
    // "No Network" and anything else that names no node leave the address as it is.
    if (const uint16_t address = NodeAddressFromText(Node1->currentText()))
        DriveAddress = address;
}

void TStatFault::scanNetwork()
{
    // Runs only after the loop has ended, so the loop commands return to their idle state first.
    setLoopCommands(false);
    if (MainForm)
        MainForm->ScanNetworkClick();
    else
        ScanNetwork();
    // If no scan completed, the list stays as it was.
    if (!NetworkScanned)
        return;
    fillScannedNodes();
    Node1->setEnabled(true);
    {
        const QSignalBlocker quiet(Node1);
        Node1->setCurrentIndex(StatusScreen.NodeIndex);
    }
    Node1Change();
}

void TStatFault::ScanNetwClick()
{
    // Deferred so that the scan runs only once a running status loop has ended, as loopEnded
    // describes.
    RunWhenStatusLoopEnded([this] { scanNetwork(); });
}

void TStatFault::SHOWNWClick()
{
    RunWhenStatusLoopEnded([] {
        NodeSelectMode = false;
        NwT()->exec();
    });
}

void TStatFault::DigitalOperator1Click()
{
    ::DigitalOperator1Click(StatusActive, StatusScreen.KeypadRequest);
}

void TStatFault::HELPClick()
{
    ShowHelpTopic(QString::fromLatin1(StatusHelpTopic));
}

void TStatFault::SetActiveTab(int tag)
{
    // A tag outside the tab range is ignored.
    if (tag >= 0 && tag < MonitorSelection->count())
        MonitorSelection->setCurrentIndex(tag);
}

// --- Report --------------------------------------------------------------------------------

TStatusReportData TStatFault::reportData() const
{
    TStatusReportData data;
    // The snapshot holds every lamp and label, hidden ones too, keyed by name, as they show now.
    for (auto it = m_leds.cbegin(); it != m_leds.cend(); ++it)
        data.leds.insert(it.key(), it.value()->isOn());
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it)
        data.texts.insert(it.key(), it.value()->text());
    data.onlineText = StatusReportOnlineText(DriveOnline, demoRunning());
    data.projectName = CurrentProjectName;
    data.userName = CurrentUserName;
    data.infoLines = ProjectInformationLines();
    data.footer = QString::fromLatin1(kStatusReportFooter);
    return data;
}

ZorReportResult TStatFault::showReportWindow(const std::function<ZorReportResult()> &show)
{
    // A second preview or print while one is open returns cancel. QScopedValueRollback clears the
    // flag however show() returns.
    if (m_reportOpen)
        return ZorReportResult::cancel();
    const QScopedValueRollback<bool> open(m_reportOpen, true);
    return show();
}

ZorReportResult TStatFault::PreviewClick()
{
    return showReportWindow([this] { return PreviewStatusReport(reportData(), this); });
}

ZorReportResult TStatFault::PrintClick()
{
    return showReportWindow([this] { return PrintStatusReport(reportData(), this); });
}

ZorReportResult TStatFault::ExportClick(ZorExportFormat format, ZorExportOptions options)
{
    // Once a report was mailed, PDF exports open the file they wrote.
    if (format == ZorExportFormat::Pdf && m_openPdfAfterExport)
        options.openAfterExport = true;
    return ExportStatusReport(reportData(), format, this, options);
}

ZorReportResult TStatFault::CreateMailClick()
{
    const auto mail = [this](ZorMailEnded ended) {
        const ZorReportResult result = MailStatusReport(reportData(), m_attachment, std::move(ended));
        // Set once MailStatusReport returns, whatever its result was.
        m_openPdfAfterExport = true;
        return result;
    };
    return RunMailCommand(m_attachment, {CreateMail, MAILSTAT, QStringLiteral("Opening email client...")}, mail);
}

// --- Installation --------------------------------------------------------------------------

TStatFault *StatusScreenWindow()
{
    // Creates the window on first use and returns the same one after that, through the StatFault
    // pointer.
    return EnsureWindow(StatFault, MainForm);
}
