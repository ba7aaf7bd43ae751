/*
 * Runs the Monitor Panel window. It has four meters, each with a signal list, a node list, a value
 * display and five alternative meter widgets, plus menus for start and stop, demo mode, set-up
 * files, reports and mail. Start builds one read request per meter and runs RunLoop as a
 * background task: RunLoop reads each meter's scaling, then polls through RunMonitorPass and draws
 * each result with ShowMeterValue. The run ends when Monitor.MonitorStopRequested is set, and that
 * flag is how Stop, Exit, closing and a failed scale read all end it. Demo mode instead draws from
 * DemoTimer ticks, and state is shared through the global Monitor structure and globals such as
 * MonitorActive and DriveOnline.
 */
#include "Monitor.h"

#include "AngularGauge.h"
#include "Default.h"
#include "KeypadSharing.h"
#include "LedBar.h"
#include "LinearGauge.h"
#include "LinkView.h"
#include "ExceptionHandler.h"
#include "Menu2.h"
#include "Messages.h"
#include "ModalMinimize.h"
#include "MoniSet.h"
#include "MonitorSettings.h"
#include "NetwTree.h"
#include "PrmEdit.h"
#include "SaveFileDialog.h"
#include "ScreenFiles.h"
#include "Scl.h"
#include "Serial.h"
#include "SevenSegmentDisplay.h"
#include "SlidingScale.h"
#include "StripChart.h"
#include "Transmit.h"
#include "UserInfo2.h"
#include "VarDrive.h"
#include "VarDriveTexts.h"
#include "WaitEvents.h"
#include "WindowOnScreen.h"
#include "ZorUiHelper.h"
#include "uHelp.h"
#include "uReg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

// Set by MonitorPanelWindow and cleared by the destructor of the window it points to.
TMoni *Moni = nullptr;

namespace {

const QColor kSelectedColour(255, 255, 0);
const QColor kUnselectedColour(217, 233, 251);
const QColor kUnselectedText(128, 128, 128);

// A missing serial set-up counts as a point-to-point link, so node lists and network scanning stay
// off.
bool IsMultiDropLink()
{
    return SerialSetup && SerialSetup->IsMultiDrop();
}

// Every colour group is set, Disabled included, so a disabled list or value display keeps its
// selection colour instead of the style's grey.
void Colour(QWidget *control, const QColor &background, const QColor &text)
{
    QPalette palette = control->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Button, background);
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::WindowText, text);
    }
    control->setPalette(palette);
}

// Binds the monitor's reads to the transfer engine functions. The 16-bit node address is passed on
// as its low byte.
TMonitorReads TransferEngineReads()
{
    TMonitorReads reads;
    reads.readScale = [](uint16_t node, int row, bool copy, const volatile bool *cancel) {
        return ReadScaleParameters(uint8_t(node), row, copy, cancel);
    };
    reads.readBlocks = [](uint16_t node, uint16_t mask, const volatile bool *cancel) {
        return ReadMonitorBlocks(uint8_t(node), mask, cancel);
    };
    return reads;
}

} // namespace

// --- Value display -------------------------------------------------------------------------

TValueDisplay::TValueDisplay(QWidget *parent)
    : QLabel(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAutoFillBackground(true);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    refresh();
}

void TValueDisplay::setValue(double value)
{
    m_value = value;
    refresh();
}

void TValueDisplay::setPrecision(int decimals)
{
    // Decimals are held to 0..9, so a request for 12 shows 9 and a negative one shows none.
    m_precision = std::clamp(decimals, 0, 9);
    refresh();
}

void TValueDisplay::setUnitsText(const QString &text)
{
    m_unitsText = text;
    refresh();
}

void TValueDisplay::refresh()
{
    // The text is the formatted value, then the units text, then one space that keeps the digits
    // off the sunken right frame.
    setText(FormatDoubleText(0, m_precision, 0, m_value) + m_unitsText + QLatin1Char(' '));
}

// --- Window --------------------------------------------------------------------------------

TMoni::TMoni(QWidget *parent)
    : QDialog(parent)
{
    BuildControls();
    InstallExceptionHandler(QString::fromLatin1(ScreenExceptionEnding));
    InstallModalMinimize(this);
    // REGIST is set to this path again before each later use (FormShow, MonitorSetup, FormClose)
    // rather than relying on this one call.
    REGIST->setPath(MonitorSettingsPath);
    reads = TransferEngineReads();

    // The scaling maxima are read once; scaling itself starts off at every program start.
    TReg scale;
    scale.setPath(ScaleSettingsPath);
    ReadScaleMaxima(scale);

    connect(Start1, &QAction::triggered, this, &TMoni::StartBClick);
    connect(Stop1, &QAction::triggered, this, &TMoni::STOPBClick);
    connect(OpenFile, &QAction::triggered, this, &TMoni::Loadsetup1Click);
    connect(SaveFile, &QAction::triggered, this, &TMoni::Savesetup1Click);
    for (QAction *preview : {Preview, PrintPreview1})
        connect(preview, &QAction::triggered, this, &TMoni::PreviewClick);
    for (QAction *print : {Print, Print1})
        connect(print, &QAction::triggered, this, &TMoni::print1Click);
    for (QAction *demo : {DemoButton, DemoMode})
        connect(demo, &QAction::triggered, this, &TMoni::DemoModeClick);
    for (QAction *exit : {CloseButton, Exit1})
        connect(exit, &QAction::triggered, this, &TMoni::ExitButtonClick);
    for (QAction *help : {HelpButton, Help1})
        connect(help, &QAction::triggered, this, &TMoni::HELPClick);
    connect(DigitalOperator1, &QAction::triggered, this, &TMoni::DigitalOperator1Click);
    connect(ScanNetw, &QAction::triggered, this, &TMoni::ScanNetwClick);
    connect(ShowNW, &QAction::triggered, this, &TMoni::SHOWNWClick);
    connect(CreateMail, &QPushButton::clicked, this, &TMoni::CreateMailClick);
    connect(Timer1, &QTimer::timeout, this, &TMoni::Timer1Timer);
    connect(DemoTimer, &QTimer::timeout, this, &TMoni::DemoTimerTimer);
    // Slot MeterCount, one past the four meters' slots, holds the span chosen in the panel's own
    // TIMEBASE list. The -1 a cleared list reports is ignored.
    connect(TIMEBASE, &QComboBox::currentIndexChanged, this, [](int index) {
        if (index >= 0)
            Monitor.MeterTimeSpans[MeterCount] = index;
    });
    for (int n = 1; n <= MeterCount; ++n) {
        TMeterControls &m = meter(n);
        // n is captured by value, so each meter's buttons and list call the shared handlers with
        // their own number 1..4.
        connect(m.btnResetMax, &QPushButton::clicked, this, [this, n] { btnResetMaxClick(n); });
        connect(m.SetScale, &QPushButton::clicked, this, [this, n] { ScaleClick(n); });
        connect(m.btnMeterType, &QPushButton::clicked, this, [this, n] { MonitorSetup(n); });
        connect(m.MonSig, &QComboBox::currentIndexChanged, this, [this, n] { MonSigChange(n); });
    }

    // Every meter starts drawn at 0 of 0..100.
    MeterReading start;
    start.text = QStringLiteral("0");
    start.maximum = 100;
    for (int n = 1; n <= MeterCount; ++n)
        ShowMeterValue(n, start);
    // Timer1 keeps the two status texts current through Timer1Timer for as long as the window
    // exists.
    Timer1->start();
    // Wide enough for the four meters at their full size where the screen has room.
    resize(qMax(1010, sizeHint().width()), 700);
}

TMoni::~TMoni()
{
    // A run on its way ends first; its requests are refused from now on.
    m_closing = true;
    Monitor.MonitorStopRequested = true;
    m_loopTask.End();
    if (Moni == this)
        Moni = nullptr;
}

TMeterControls &TMoni::meter(int n)
{
    // Out-of-range numbers are clamped rather than rejected: meter(0) gives meter 1 and meter(9)
    // gives meter 4. Handlers that must not touch a wrong meter check the range themselves first.
    return m_meters[size_t(std::clamp(n, 1, MeterCount) - 1)];
}

const TMeterControls &TMoni::meter(int n) const
{
    return m_meters[size_t(std::clamp(n, 1, MeterCount) - 1)];
}

// --- Showing and closing ---------------------------------------------------------------------

void TMoni::setVisible(bool visible)
{
    // Only a change from hidden to shown resets the height to 700 and fits the window to the
    // screen, so a window already shown keeps the size the user gave it.
    if (visible && !isVisible()) {
        resize(width(), 700);
        FitWindowToScreen(this);
    }
    QDialog::setVisible(visible);
}

void TMoni::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window restored from the task bar is shown again without a new opening.
    if (!event->spontaneous())
        FormShow();
}

void TMoni::FormShow()
{
    // Clears the flag FormClose set at the last close, so the next close runs FormClose again and
    // the loop's messages are allowed.
    m_closing = false;
    Monitor.MonitorDemoRunning = false;
    PageControl->setCurrentWidget(MonitorPage);
    REGIST->setPath(MonitorSettingsPath);
    LogActivity(QStringLiteral("Monitor Panel: ACTIVATED"));
    setWindowTitle(DriveOnline ? QStringLiteral("K730 Monitor Panel : ONLINE") : QStringLiteral("K730 Monitor Panel : OFFLINE"));

    // The four meter node lists and Node5 begin each showing with the single entry "No Network"; a
    // known or newly made scan refills them below.
    for (QComboBox *list : {meter(1).Node, meter(2).Node, meter(3).Node, meter(4).Node, Node5}) {
        list->clear();
        list->addItem(QStringLiteral("No Network"));
        list->setCurrentIndex(0);
    }
    if (IsMultiDropLink()) {
        ScanNetw->setEnabled(true);
        ShowNW->setEnabled(true);
        // A scan already made fills the lists at once. Otherwise an online user is offered a scan
        // through the main form, and the lists are filled only if that scan succeeded.
        if (NetworkScanned) {
            FillNodeLists(true);
        } else if (DriveOnline
                   && ShowMessageDialog(QStringLiteral("Network has not been scanned!, would you like to scan it now?"),
                                        MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
                          == MessageButton::Yes) {
            if (MainForm)
                MainForm->ScanNetworkClick();
            if (NetworkScanned)
                FillNodeLists(true);
        }
    } else {
        ScanNetw->setEnabled(false);
        ShowNW->setEnabled(false);
    }

    for (int n = 1; n <= MeterCount; ++n)
        meter(n).btnResetMax->setVisible(false);

    // Settings, meter kinds and signal lists are reloaded only when no monitoring is active.
    // Reopening the window during a run keeps the set-up the run is reading with.
    if (!MonitorActive) {
        REGIST->Open();
        ReadMeterSettings(*REGIST);
        REGIST->Close();
        for (int n = 1; n <= MeterCount; ++n) {
            ApplyMeterKindVisibility(n);
            ApplyMeterColours(n);
        }
        TIMEBASE->setCurrentIndex(Monitor.MeterTimeSpans[MeterCount]);
        Monitor.ScaleMode = 0;

        // The terminal and relay signals are offered too: set-up files name them.
        QList<QComboBox *> lists;
        for (int n = 1; n <= MeterCount; ++n)
            lists << meter(n).MonSig;
        // When the lists were last filled for this same software version, each meter's chosen
        // position is saved and restored after refilling. Otherwise every list starts at position
        // 0 and the version is recorded.
        if (SelectedSoftwareVersion == Monitor.MonitorSignalListVersion) {
            std::array<int, MeterCount> chosen{};
            for (int n = 1; n <= MeterCount; ++n)
                chosen[size_t(n - 1)] = meter(n).MonSig->currentIndex();
            if (FillSignalComboBoxes(lists, true) > 0) {
                for (int n = 1; n <= MeterCount; ++n)
                    meter(n).MonSig->setCurrentIndex(chosen[size_t(n - 1)]);
            }
        } else if (FillSignalComboBoxes(lists, true) == 0) {
            // With no signals to offer, the lists are disabled and the rest of the opening is
            // skipped. That includes units, the demo menu, the scale set, chart spans, status and
            // the MonSigChange colouring.
            SetSignalListsEnabled(false);
            return;
        } else {
            Monitor.MonitorSignalListVersion = SelectedSoftwareVersion;
            for (QComboBox *list : lists)
                list->setCurrentIndex(0);
        }
        SetSignalListsEnabled(true);
        for (int n = 1; n <= MeterCount; ++n)
            SetUnitTexts(n, QString());
        // Demo mode is offered only when the program was opened offline; online, the scale sets
        // are reset instead.
        DemoMode->setEnabled(OpenedOffline);
        if (!OpenedOffline)
            ResetScaleSet();
    }

    // Every showing restarts the charts' time axes at the present time.
    SetChartSpans();
    Timer1Timer();
    raise();
    activateWindow();
    // Running MonSigChange for each meter resets its maximum needle and colours its list and value
    // by whether a signal is chosen.
    for (int n = 1; n <= MeterCount; ++n)
        MonSigChange(n);
}

void TMoni::FillNodeLists(bool fromShow)
{
    const std::array<QComboBox *, MeterCount + 1> lists = {meter(1).Node, meter(2).Node, meter(3).Node,
                                                          meter(4).Node, Node5};
    for (QComboBox *list : lists) {
        list->clear();
        list->setEnabled(true);
    }
    bool found = false;
    for (int address = 1; address <= NetworkNodeCount; ++address) {
        // Only addresses 1..NetworkNodeCount with a non-zero NODE_ID are listed. Each such node
        // goes into all five lists, and the position where the drive's own address lands is
        // remembered in NodeListPositions for each list.
        if (!NetworkNodes[size_t(address)].NODE_ID)
            continue;
        for (size_t k = 0; k < lists.size(); ++k) {
            lists[k]->addItem(NodeListText(address));
            if (address == DriveAddress)
                Monitor.NodeListPositions[k] = lists[k]->count() - 1;
        }
        found = found || address == DriveAddress;
    }
    // After a scan in which the drive's own address was not found, the lists keep the selection
    // the refill left. Otherwise each list returns to its remembered position, for example
    // position 3 of a list now holding only 2 entries selects nothing.
    if (!fromShow && !found)
        return;
    // A remembered position beyond a shorter list leaves the list without a node.
    for (size_t k = 0; k < lists.size(); ++k)
        lists[k]->setCurrentIndex(Monitor.NodeListPositions[k] < lists[k]->count() ? Monitor.NodeListPositions[k] : -1);
}

void TMoni::SetSignalListsEnabled(bool enabled)
{
    for (int n = 1; n <= MeterCount; ++n)
        meter(n).MonSig->setEnabled(enabled);
}

// Exit sets the stop flag and clears MonitorActive before closing, so a running loop ends at its
// next check.
void TMoni::ExitButtonClick()
{
    Monitor.MonitorStopRequested = true;
    MonitorActive = false;
    HideKeypad();
    close();
}

void TMoni::closeEvent(QCloseEvent *event)
{
    // Closing during monitoring stops the reading at the loop's next check.
    Monitor.MonitorStopRequested = true;
    QDialog::closeEvent(event);
}

// Accept, reject, Escape and closing all pass through done, so FormClose runs on every way the
// window ends.
void TMoni::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TMoni::FormClose()
{
    // Guards against a second run when the window ends twice before it is shown again; FormShow
    // clears the flag.
    if (m_closing)
        return;
    m_closing = true;
    Monitor.MonitorDemoRunning = false;
    DemoTimer->stop();
    MonitorActive = false;
    Monitor.MonitorStopRequested = true;
    // The run ends now, before the window goes: its waits end and its requests are refused.
    m_loopTask.Abandon();
    HideKeypad();
    REGIST->setPath(MonitorSettingsPath);
    // The time span chosen in the panel's list is written to the settings on every close.
    WritePidTimeSpan(*REGIST);
}

void TMoni::HELPClick()
{
    ShowHelpTopic(QStringLiteral("Monitor_Panel"));
}

void TMoni::Timer1Timer()
{
    StatusPanel1->setText(LinkStatusText(DriveOnline));
    StatusPanel2->setText(RealTimeStateText(Monitor.MonitorDemoRunning, MonitorActive, DriveOnline,
                                            QStringLiteral("monitor")));
}

// Gives the selected signal's number through CxComboBoxSelectedValue, or -1 for a meter number
// outside 1..4 or no usable selection.
int TMoni::GetNum(int signalIndex) const
{
    if (signalIndex < 1 || signalIndex > MeterCount)
        return -1;
    return CxComboBoxSelectedValue(meter(signalIndex).MonSig, -1);
}

bool TMoni::SignalIsSelected(int signalIndex) const
{
    if (signalIndex < 1 || signalIndex > MeterCount)
        return false;
    // Position 0 of each signal list counts as no signal, so only a later entry colours the meter
    // as selected.
    return meter(signalIndex).MonSig->currentIndex() > 0;
}

uint16_t TMoni::MeterNodeAddress(int meterNumber) const
{
    if (!IsMultiDropLink())
        return DriveAddress;
    // Meter number MeterCount + 1 (that is 5) reads Node5, and any other number outside 1..4 gives
    // address 0. On a point-to-point link every meter reads DriveAddress whatever the lists show.
    const QComboBox *list = meterNumber == MeterCount + 1 ? Node5
                            : meterNumber >= 1 && meterNumber <= MeterCount ? meter(meterNumber).Node
                                                                            : nullptr;
    return list ? NodeAddressFromText(list->currentText()) : 0;
}

// --- Meter set-up ----------------------------------------------------------------------------

void TMoni::ApplyMeterKindVisibility(int n)
{
    TMeterControls &m = meter(n);
    const int kind = Monitor.MeterKinds[size_t(n - 1)];
    m.btnResetMax->setVisible(false);
    // An unknown kind only hides the reset button; the meter's widgets keep their previous
    // visibility.
    if (kind < 0 || kind >= MeterKindCount)
        return;
    // Position k in this array is shown for kind k, so the order must follow the numbering of the
    // mk kind constants.
    const std::array<QWidget *, MeterKindCount> components = {m.L, m.LS, m.DIGP, m.CHART, m.LN};
    for (int k = 0; k < MeterKindCount; ++k)
        components[size_t(k)]->setVisible(k == kind);
    // Only the angular gauge keeps a maximum needle, so only it offers the reset button.
    m.btnResetMax->setVisible(kind == mkAngularGauge);
}

void TMoni::ApplyMeterColours(int n)
{
    TMeterControls &m = meter(n);
    m.DIG->setColor(RgbColour(MeterLedColour(Monitor.MeterLedColors[size_t(n - 1)])));
    m.CHART->setChannelColor(0, RgbColour(MeterChannelColour(Monitor.MeterChannelColors[size_t(n - 1)])));
}

void TMoni::SetChartSpans()
{
    // All four charts take the same start time, each with its own span width and axis title from
    // its stored span.
    const double now = StripChartTime::now();
    for (int n = 1; n <= MeterCount; ++n) {
        const int span = Monitor.MeterTimeSpans[size_t(n - 1)];
        meter(n).CHART->setXRange(now, now + MeterTimeSpanWidth(span));
        meter(n).CHART->setXTitle(MeterTimeSpanTitle(span));
    }
}

void TMoni::MonitorSetup(int n)
{
    if (n < 1 || n > MeterCount)
        return;
    Monitor.MeterUnderSetup = n;
    // With ShowMeterSelection off, as while loading a set-up file, no dialog opens; the kind
    // already placed in Monitor.MeterKinds is stored and applied directly.
    if (Monitor.ShowMeterSelection)
        MeterSelectionDialog(this)->exec();
    // The settings are written after the dialog whichever button closed it, since Cancel has
    // already restored the kind.
    REGIST->setPath(MonitorSettingsPath);
    REGIST->Open();
    WriteMeterSettings(*REGIST, n);
    REGIST->Close();
    ApplyMeterColours(n);
    SetChartSpans();
    ApplyMeterKindVisibility(n);
}

void TMoni::ScaleClick(int n)
{
    if (n < 1 || n > MeterCount)
        return;
    // The scaling dialog learns its meter from Monitor.ScaleSignalIndex, so this must be set
    // before it opens.
    Monitor.ScaleSignalIndex = n;
    SignalScalingDialog(this)->exec();
}

void TMoni::MonSigChange(int n)
{
    if (n < 1 || n > MeterCount)
        return;
    // A new signal resets the meter's maximum needle, so a peak of the old signal is not carried
    // over.
    btnResetMaxClick(n);
    TMeterControls &m = meter(n);
    if (SignalIsSelected(n)) {
        Colour(m.MonSig, kSelectedColour, Qt::black);
        Colour(m.V, kSelectedColour, Qt::black);
    } else {
        Colour(m.MonSig, kUnselectedColour, kUnselectedText);
        Colour(m.V, kUnselectedColour, kUnselectedText);
    }
}

void TMoni::ScanNetwClick()
{
    const std::array<QComboBox *, MeterCount + 1> lists = {meter(1).Node, meter(2).Node, meter(3).Node,
                                                          meter(4).Node, Node5};
    // The lists stay disabled while the scan runs and are refilled only when it succeeded; either
    // way they are enabled again afterwards.
    for (QComboBox *list : lists)
        list->setEnabled(false);
    if (MainForm)
        MainForm->ScanNetworkClick();
    if (NetworkScanned)
        FillNodeLists(false);
    for (QComboBox *list : lists)
        list->setEnabled(true);
}

void TMoni::SHOWNWClick()
{
    NodeSelectMode = false;
    NwT()->exec();
}

// --- Polling loop ------------------------------------------------------------------------------

void TMoni::SetUnitTexts(int n, const QString &unit)
{
    // The unit goes to the angular gauge and to the linear gauge's label. ShowMeterValue later
    // reads it back from LNLabel for the other widgets.
    meter(n).L->setUnitText(unit);
    meter(n).LNLabel->setText(unit);
}

void TMoni::StartBClick()
{
    // Start during demo mode stops the demo first, so the two never draw at once.
    if (DemoTimer->isActive())
        STOPBClick();
    if (PageControl->currentWidget() == ExportPage)
        PageControl->setCurrentWidget(MonitorPage);
    // MonitorActive already set means a run is going, and a second Start does nothing.
    if (MonitorActive)
        return;
    // Monitor Off a moment ago: the last run still ends (its read waits for the drive) and its
    // stop flag must stay set until it has. The loop starts again once it has ended.
    if (m_loopTask.KeepWhileEnding())
        return;
    // Offline, Start only explains how to get online; the stop flag and lists are left untouched.
    if (!DriveOnline) {
        ShowMessageDialog(QStringLiteral("You are currently OFFLINE, in order to use the monitor panel real-time you "
                                         "must first establish communication with the unit.\rSelect the \"Go Online\" "
                                         "option from the main window to establish communication."),
                          MessageKind::Confirmation, MessageButton::Ok);
        return;
    }
    SetChartSpans();
    // On a multi-drop link the node lists are needed for the requests, so Start refuses until a
    // scan has filled them.
    if (IsMultiDropLink() && !NetworkScanned) {
        ShowMessageDialog(QStringLiteral("Please scan network first !"), MessageKind::Information, MessageButton::Ok);
        return;
    }
    // The stop flag is cleared only after every refusal above has passed, so an early return keeps
    // the previous stop state.
    Monitor.MonitorStopRequested = false;
    SetSignalListsEnabled(false);

    // Each meter's request pairs its node address with its signal number, which is -1 when no
    // signal is selected.
    std::array<ReadRequest, MeterCount> requests;
    for (int n = 1; n <= MeterCount; ++n)
        requests[size_t(n - 1)] = {MeterNodeAddress(n), GetNum(n)};
    BeginMonitorLoop(requests);
    // MonitorActive keeps the heartbeat off the link until the loop ends; the loop's reads are
    // a poll (RunMonitorPass), which lets a command the user clicks meanwhile go first.
    DigitalOperator1->setEnabled(true);
    StartScreenLoop(MonitorActive);
    Timer1Timer();

    // The loop runs beside the user's input; this click returns at once.
    m_loopTask.Start([this] { RunLoop(); }, this, [this] { StartBClick(); });
}

bool TMoni::LoopRunning() const
{
    return m_loopTask.Running();
}

void TMoni::RunLoop()
{
    // The link kind is read once, so the whole run uses the same addressing.
    const bool multiDrop = IsMultiDropLink();
    // The scaling of all four meters is read before any polling, in meter order; the first failed
    // read ends the run before anything is polled.
    for (int n = 1; n <= MeterCount; ++n) {
        const bool read = ReadUnlessGivingWay([this, n, multiDrop] { return ReadMeterScale(n, reads, multiDrop); },
                                              Monitor.MonitorStopRequested);
        if (!read) {
            // Monitor Off (or closing) while the ratings were read cancelled the read: no failure.
            if (Monitor.MonitorStopRequested) {
                DigitalOperator1->setEnabled(false);
                Timer1Timer();
            } else {
                StopMonitorOnCommFailure();
            }
            return;
        }
    }

    // Counts passes in a row that drew nothing. For example, with no meter holding a signal, the
    // fourth such pass and each one after it suspend the task, until a pass draws again.
    int quietPasses = 0;
    const auto draw = [this](int n, const MeterReading &reading) {
        ShowMeterValue(n, reading);
    };
    for (;;) {
        // The user's clicks and the keypad's timer run while the loop is suspended here.
        ProcessWaitEvents();
        // Unit texts are refreshed from the current signal choices before every pass.
        for (int n = 1; n <= MeterCount; ++n)
            SetUnitTexts(n, SignalUnitText(SignalList, GetNum(n), false));
        const MonitorPass pass = RunMonitorPass(reads, draw);
        // A Stop result resets gauges and frees the lists. Unlike the stop-flag branch below, it
        // does not call StopMonitor.
        if (pass.result == MonitorPassResult::Stop) {
            Monitor.MonitorKeypadRequest = false;
            // The keypad's menu serves a running loop only.
            DigitalOperator1->setEnabled(false);
            ResetAllGauges();
            SetSignalListsEnabled(true);
            break;
        }
        // A failed read does not end the loop. The readings are greyed, the link state is checked,
        // and polling carries on unless the stop flag is set.
        if (pass.result == MonitorPassResult::ReadFailed) {
            ShowReadingsNotCurrent();
            // A dropped link is noticed here, by the screen that holds it: the program goes
            // offline as the heartbeat would take it.
            if (DriveLinkDropped())
                TakeLinkOffline();
            // The lost-link message is held back while the window is closing, so no dialog appears
            // over a window that is going.
            if (!DriveOnline && !m_closing)
                ShowMessageDialog(QStringLiteral("Communication has been lost."), MessageKind::Information,
                                  MessageButton::Ok);
        }
        if (Monitor.MonitorStopRequested) {
            Monitor.MonitorKeypadRequest = false;
            DigitalOperator1->setEnabled(false);
            ResetAllGauges();
            SetSignalListsEnabled(true);
            StopMonitor();
            break;
        }
        // Nothing to read (no meter with a signal, or the keypad's turn): wait for events
        // instead of spinning.
        quietPasses = pass.result == MonitorPassResult::Drawn ? 0 : quietPasses + 1;
        // The keypad's turn always suspends, giving it the link, even when the quiet count is
        // still low.
        if (pass.result == MonitorPassResult::KeypadsTurn || quietPasses >= MeterCount)
            TBackgroundTask::Suspend(5);
    }
    // A new run started meanwhile keeps its flag (a restart waits for this one's end).
    MonitorActive = false;
    Timer1Timer();
}

// Called when a scale read fails with no stop requested. RunLoop returns without its own clean-up,
// so this sets the stop flag and clears MonitorActive itself before telling the user.
void TMoni::StopMonitorOnCommFailure()
{
    ResetAllGauges();
    ShowReadingsNotCurrent();
    Monitor.MonitorKeypadRequest = false;
    SetSignalListsEnabled(true);
    DigitalOperator1->setEnabled(false);
    Monitor.MonitorStopRequested = true;
    MonitorActive = false;
    Timer1Timer();
    ShowMessageDialog(QStringLiteral("Communication failed, monitor function stopped!, Press Start to Retry."),
                      MessageKind::Warning, MessageButton::Ok);
}

void TMoni::ShowReadingsNotCurrent()
{
    // The gauges back at 0 say the monitor is off; the linear gauge and the LED bar keep the
    // last reading, which a failed read ended: it stays, greyed, until the meter is drawn again.
    for (int n = 1; n <= MeterCount; ++n) {
        meter(n).LN->setEnabled(false);
        meter(n).DIGB->setEnabled(false);
    }
}

void TMoni::STOPBClick()
{
    // The user's Off wins over an On clicked while the last run was ending.
    m_loopTask.DropKept();
    StopMonitor();
}

void TMoni::StopMonitor()
{
    // A running demo is ended first; otherwise a run still marked active is flagged to stop. With
    // neither, only the status texts are refreshed.
    Monitor.MonitorDemoRunning = false;
    if (DemoTimer->isActive()) {
        DemoTimer->stop();
        ResetAllGauges();
        SetSignalListsEnabled(false);
    } else if (MonitorActive) {
        MonitorActive = false;
        Monitor.MonitorStopRequested = true;
        SetSignalListsEnabled(true);
        ResetAllGauges();
    }
    Timer1Timer();
}

// Forwards to the global function of the same name, the :: prefix, with the run state and the
// keypad request flag.
void TMoni::DigitalOperator1Click()
{
    ::DigitalOperator1Click(MonitorActive, Monitor.MonitorKeypadRequest);
}

void TMoni::SelectDemoSignals()
{
    // Demo meter n shows the signal that DependencySignalMap gives for its demo dependency index.
    const TDependencyIndex demo[MeterCount] = {deiDemoMode1, deiDemoMode2, deiDemoMode3, deiDemoMode4};
    for (int n = 1; n <= MeterCount; ++n) {
        QComboBox *list = meter(n).MonSig;
        const int signal = DependencySignalMap[demo[n - 1]];
        // A demo signal missing from a list falls back to the first entry, or to no selection for
        // an empty list.
        if (!CxComboBoxSelectValue(list, signal))
            list->setCurrentIndex(list->count() > 0 ? 0 : -1);
    }
}

void TMoni::DemoModeClick()
{
    // Demo mode always works on scale set 1, reset, with all unit texts cleared, whether it is
    // starting or stopping.
    SelectScaleSet(1);
    ResetScaleSet();
    for (int n = 1; n <= MeterCount; ++n)
        SetUnitTexts(n, QString());
    Monitor.DemoMeterIndex = 1;
    // The menu item toggles: a click while the demo runs stops it and frees the lists instead of
    // restarting it.
    if (DemoTimer->isActive()) {
        STOPBClick();
        SetSignalListsEnabled(true);
        return;
    }
    if (MonitorActive)
        STOPBClick();
    DemoTimer->start();
    Monitor.MonitorDemoRunning = true;
    SelectDemoSignals();
    Timer1Timer();
}

void TMoni::DemoTimerTimer()
{
    SetSignalListsEnabled(false);
    // Each tick draws at most one meter, the one NextDemoMeter picks, and only when that meter's
    // list holds a signal.
    const int k = NextDemoMeter();
    if (SignalIsSelected(k)) {
        const TDependencyIndex demo[MeterCount] = {deiDemoMode1, deiDemoMode2, deiDemoMode3, deiDemoMode4};
        const int signal = DependencySignalMap[demo[k - 1]];
        SetUnitTexts(k, SignalUnitText(SignalList, signal, true));
        ShowMeterValue(k, PrepareMeterValue(SignalList, signal, true));
    }
}

// --- Meter drawing -----------------------------------------------------------------------------

void TMoni::ShowMeterValue(int n, const MeterReading &reading)
{
    if (n < 1 || n > MeterCount)
        return;
    TMeterControls &m = meter(n);
    // Empty text means no reading. The value display, linear gauge and sliding scale are greyed,
    // and nothing else changes.
    if (reading.text.isEmpty()) {
        m.V->setEnabled(false);
        m.LN->setEnabled(false);
        m.LS->setEnabled(false);
        return;
    }
    const double v = reading.value.toDouble();
    const QString unit = m.LNLabel->text();
    m.V->setEnabled(true);
    m.V->setValue(v);
    m.V->setUnitsText(QLatin1Char(' ') + unit);
    m.L->setUnitText(unit);
    m.L->setValue(v); // raises the maximum needle when the value is above it
    m.DIG->setValue(v);
    // The precision is set after the value; setPrecision refreshes the text, so the display ends
    // with the reading's decimals.
    m.V->setPrecision(reading.decimals);
    m.LN->setEnabled(true);
    m.LN->setValue(v);
    m.LS->setEnabled(true);
    m.LS->setValue(v);
    m.LS->setUnitText(unit);
    m.CHART->beginUpdate();
    // Each reading adds one chart point stamped with the present time.
    m.CHART->setValue(0, m.CHART->addPointNow(), v);
    m.CHART->endUpdate();

    const MeterScaling &scaling = Monitor.Scaling[size_t(n - 1)];
    // The gauge's range comes from the meter's scaling, given the gauge's present minimum. The
    // chart's y range copies it so both share one scale.
    const MeterRange gauge = ScaledMeterRange(scaling, reading, m.L->minimum());
    m.L->setRange(gauge.minimum, gauge.maximum);
    m.CHART->setYRange(gauge.minimum, gauge.maximum);
    const MeterRange linear = ScaledMeterRange(scaling, reading, m.LN->minimum());
    m.LN->setRange(linear.minimum, linear.maximum);
    // The sliding scale gets a span rather than a range, worked out from the meter number, its
    // scaling and the reading's maximum.
    m.LS->setSpan(SlidingScaleSpan(n, scaling, reading.maximum));
    // The gauge's range, scaling included, rules the sections and the bar.
    const double minimum = m.L->minimum();
    const double maximum = m.L->maximum();
    m.DIG->setDecimals(reading.decimals);
    m.L->setDecimals(reading.decimals);
    QList<TScaleSection> sections;
    for (const MeterSection &section : LinearGaugeSections(minimum, maximum))
        sections.append({section.end, RgbColour(section.colour)});
    m.LN->setSections(sections);
    m.DIGB->setEnabled(true);
    // The LED bar shows the value as a percentage of the gauge's maximum, through LedBarPercent.
    m.DIGB->setValue(LedBarPercent(v, maximum));
}

void TMoni::btnResetMaxClick(int n)
{
    if (n < 1 || n > MeterCount)
        return;
    // Only the angular gauge's peak is reset; the other widgets hold no maximum.
    meter(n).L->resetPeak();
}

void TMoni::ResetAllGauges()
{
    // Only these four widgets are zeroed. The chart keeps its trace, and the linear gauge and LED
    // bar keep their last reading.
    for (int n = 1; n <= MeterCount; ++n) {
        TMeterControls &m = meter(n);
        m.L->setValue(0);
        m.LS->setValue(0);
        m.DIG->setValue(0);
        m.V->setValue(0);
    }
}

// --- Set-up files ------------------------------------------------------------------------------

::MonitorSetup TMoni::CurrentSetup() const
{
    ::MonitorSetup setup;
    // Each meter is saved by both names and numbers: signal and node as list texts, the signal's
    // file id, the node list position and the meter kind.
    for (int n = 1; n <= MeterCount; ++n) {
        const size_t i = size_t(n - 1);
        setup.signalTexts[i] = meter(n).MonSig->currentText();
        setup.nodeTexts[i] = meter(n).Node->currentText();
        setup.signalIds[i] = FileSignalId(SignalList, GetNum(n));
        setup.nodePositions[i] = meter(n).Node->currentIndex();
        setup.meterKinds[i] = Monitor.MeterKinds[i];
    }
    setup.driveModelName = DriveModelNameText(DriveModelCode);
    setup.softwareVersion = SelectedSoftwareVersion;
    return setup;
}

void TMoni::Savesetup1Click()
{
    // Any run or demo is stopped before the file dialog opens.
    STOPBClick();
    // The suggested name is the current file, else the project name, else a fixed default.
    QString suggested = !CurrentFileName.isEmpty() ? CurrentFileName
                        : !CurrentProjectName.isEmpty() ? CurrentProjectName
                                                        : QStringLiteral("K730PROJECT.K7M");
    const QString chosen = AskSaveFileName(this, {QStringLiteral("Save K730 Monitor Files"), suggested,
                                                  QtFileFilter(MonitorFileFilter)});
    if (chosen.isEmpty())
        return;
    const FixedFileName fixed = WithRequiredExtension(chosen, MonitorFileExtension);
    if (fixed.warn)
        ShowMessageDialog(MonitorExtensionWarning, MessageKind::Warning, MessageButton::Ok);
    // An existing file is overwritten only on an explicit Yes; No or closing the question keeps
    // it.
    if (QFileInfo::exists(fixed.name)
        && ShowMessageDialog(ReplaceQuestionText(fixed.name), MessageKind::Warning, MessageButton::Yes | MessageButton::No)
               != MessageButton::Yes)
        return;
    QString error;
    if (!WriteMonitorFile(fixed.name, CurrentSetup(), QDate::currentDate(), &error))
        ReportFileError(1, error);
}

void TMoni::Loadsetup1Click()
{
    // Only online is a run stopped before loading; offline, a running demo carries on.
    if (DriveOnline)
        STOPBClick();
    const QString fileName = AskOpenFileName(this, {QStringLiteral("Open File"), LastDialogFolder(),
                                                    QtFileFilter(MonitorFileFilter), QStringLiteral("*.K7M")});
    if (fileName.isEmpty())
        return;
    const MonitorFileResult result = ReadMonitorFile(fileName, SignalList);
    FileSoftwareVersion = result.content.softwareVersion;
    if (result.content.driveTypeRead)
        FileDriveModelCode = result.content.driveModelCode;
    // These globals are set after every read, whether or not the file was accepted.
    FileControlMode = 99;
    InfoLineCount = 0;
    if (!result.ok) {
        for (const QString &message : result.messages) {
            // Line errors come as OK/Cancel confirmations and all other messages as errors with
            // OK. The answers are not used: all messages are shown, then loading stops.
            const bool lineError = message.startsWith(QLatin1String("Error in line"));
            ShowMessageDialog(message, lineError ? MessageKind::Confirmation : MessageKind::Error,
                              lineError ? MessageButton::Ok | MessageButton::Cancel : MessageButtons(MessageButton::Ok));
        }
        return;
    }
    for (int n = 1; n <= MeterCount; ++n) {
        const int number = result.content.signalNumbers[size_t(n - 1)];
        // A number of 0 or below leaves that meter's list as it is, and so does a number that the
        // list does not hold.
        if (number > 0)
            CxComboBoxSelectValue(meter(n).MonSig, number);
    }
    if (result.content.meterTypesRead) {
        // With selection turned off, MonitorSetup stores and applies each loaded kind without
        // opening the dialog; it is turned back on afterwards. Kinds below 0 leave their meter
        // unchanged.
        Monitor.ShowMeterSelection = false;
        for (int n = 1; n <= MeterCount; ++n) {
            const int kind = result.content.meterKinds[size_t(n - 1)];
            if (kind >= 0) {
                Monitor.MeterKinds[size_t(n - 1)] = kind;
                MonitorSetup(n);
            }
        }
        Monitor.ShowMeterSelection = true;
    }
}

// --- Report ------------------------------------------------------------------------------------

TMonitorReportData TMoni::ReportData() const
{
    TMonitorReportData data;
    data.projectName = CurrentProjectName;
    data.userName = CurrentUserName;
    data.infoLines = ProjectInformationLines();
    data.multiDrop = IsMultiDropLink();
    for (int n = 1; n <= MeterCount; ++n) {
        const size_t i = size_t(n - 1);
        const TMeterControls &m = meter(n);
        data.signalTexts[i] = m.MonSig->currentText();
        data.valueTexts[i] = MonitorValueText(m.V->value(), m.V->precision(), m.V->unitsText());
        // Node texts are reported only on a multi-drop link; otherwise they stay empty.
        data.nodeTexts[i] = data.multiDrop ? m.Node->currentText() : QString();
    }
    data.onlineLabel = MonitorOnlineLabel(DriveOnline, DemoTimer->isActive());
    data.footer = QString::fromLatin1(kMonitorReportFooter);
    return data;
}

ZorReportResult TMoni::PreviewClick()
{
    return PreviewMonitorReport(ReportData(), this);
}

ZorReportResult TMoni::print1Click()
{
    // The report is built afresh from the screen, so a print never shows an older state.
    return PrintMonitorReport(ReportData(), this);
}

ZorReportResult TMoni::ExportClick(ZorExportFormat format)
{
    ZorExportOptions options;
    // A PDF export opens the file afterwards only once m_openPdfAfterExport is set, which the mail
    // step below does.
    options.openAfterExport = format == ZorExportFormat::Pdf && m_openPdfAfterExport;
    return ExportMonitorReport(ReportData(), format, this, options);
}

ZorReportResult TMoni::CreateMailClick()
{
    const auto mail = [this](ZorMailEnded ended) {
        const ZorReportResult result = MailMonitorReport(ReportData(), m_attachment,
                                                         {EmailFormAddr, EmailSubject, EmailBody}, std::move(ended));
        m_openPdfAfterExport = true;
        return result;
    };
    // RunMailCommand receives the mail button, status label and busy text. The lambda builds the
    // report at the moment it runs, so the mail carries the screen as it is then.
    return RunMailCommand(m_attachment, {CreateMail, MAILSTAT, QStringLiteral("Opening e-mail client...")}, mail);
}

void TMoni::Comments1Click()
{
    ReportInfo.ReportInfoReadOnly = false;
    ShowReportInformation(this);
}

// --- Instance ----------------------------------------------------------------------------------

TMoni *MonitorPanelWindow()
{
    // Created on first use with the main form as parent. Later calls return the same window until
    // it is destroyed and Moni is cleared.
    if (!Moni)
        Moni = new TMoni(MainForm);
    return Moni;
}

