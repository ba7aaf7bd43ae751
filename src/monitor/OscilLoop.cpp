// The trend recorder's acquisition: start and stop, the loop's link to the screen, clear and
// the offline demonstration.
#include "Oscil.h"

#include "KeypadSharing.h"
#include "LinkView.h"
#include "Menu2.h"
#include "Messages.h"
#include "Serial.h"
#include "SevenSegmentDisplay.h"
#include "StripChart.h"
#include "Transmit.h"
#include "TrendDisplay.h"
#include "Trigger.h"
#include "VarDriveTexts.h"
#include "WaitEvents.h"
#include "ZorUiHelper.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <optional>

namespace {

double EditorTime(const QDateTimeEdit *editor)
{
    // The editor's lowest value stands for an empty editor.
    if (editor->dateTime() <= editor->minimumDateTime())
        return -1;
    return TrendTimeOf(editor->dateTime());
}

} // namespace

// --- Start and stop ----------------------------------------------------------------------------

void TTrender::StartBClick()
{
    if (TrendActive || RunAfterLoad(&TTrender::StartBClick))
        return;
    // Trender Off a moment ago: the last run still ends (its read waits for the drive) and its
    // stop flag must stay set until it has. The recorder starts again once it has ended.
    if (m_loopTask.KeepWhileEnding())
        return;
    MainPageControl->setCurrentWidget(cxTabSheet1);
    if (!DriveOnline) {
        ShowMessageDialog(TrendOfflineMessage, MessageKind::Confirmation, MessageButton::Ok);
        return;
    }
    if (multiDropLink() && !NetworkScanned) {
        ShowMessageDialog(TrendScanFirstMessage, MessageKind::Information);
        return;
    }
    if (Trend.AutoPlayback)
        HOME();
    HideKeypad();
    if (TrendOpenedOffline) {
        ShowMessageDialog(TrendPlaybackOnlyMessage, MessageKind::Information);
        return;
    }
    if (PageControlSignal->currentWidget() == ctsMeasMode)
        bibMeasMode_CnclClick();

    for (int n = 1; n <= TrendChannelCount; ++n) {
        SC[size_t(n - 1)]->setText(QStringLiteral("%1: ").arg(n));
        SIGSCALE[size_t(n - 1)]->setText(QStringLiteral("-"));
    }
    Trend.Trigger.channel = Trigger1->Triggerchannel->currentIndex();
    Trigger1->TRIGGERLEVExit();
    SampleBox->setEnabled(false);
    CustRate->setEnabled(false);
    Disable_control();
    Speedbar->setEnabled(false);
    RealVal->setEnabled(false);
    SetModeButtonsEnabled(false);
    SetPlaybackControlsEnabled(false);
    Print1->setEnabled(false);
    m_chartHintOn = false;
    UpdateChartHint();
    CLEAR1->setEnabled(false);
    Recording1->setEnabled(false);
    SetLongTermControlsEnabled(false);
    Recording_Off1->setEnabled(false);
    SaveRecord1->setEnabled(false);
    CopytoClipboard1->setEnabled(false);
    Trend.StopRequested = false;

    std::array<bool, TrendChannelCount> selected{};
    for (int n = 1; n <= TrendChannelCount; ++n)
        selected[size_t(n - 1)] = channelSelected(n);
    const QString triggerMessage = Trend.Trigger.arm(selected);
    if (!triggerMessage.isEmpty()) {
        const QSignalBlocker block(Trigger1->Triggerchannel);
        Trigger1->Triggerchannel->setCurrentIndex(0);
        ShowMessageDialog(triggerMessage, MessageKind::Information);
    }
    Trigger1->setEnabled(false);

    const LongTermStart mode = optLongTermStatStop_StatStop->isChecked() ? LongTermStart::StartAndStop
                               : optLongTermStatStop_Stat->isChecked()   ? LongTermStart::Start
                                                                         : LongTermStart::Disabled;
    Trend.Window = MakeLongTermWindow(chkLongTerm->isChecked(), mode, EditorTime(cdeLongTermStat),
                                      EditorTime(cdeLongTermStop));

    std::array<ReadRequest, TrendChannelCount> requests;
    for (int n = 1; n <= TrendChannelCount; ++n)
        requests[size_t(n - 1)] = {channelNode(n), channelSignal(n)};
    Trend.Channels = TrendReadPlan(requests);

    Trend.ChartIndex = 0;
    Osc1_ClearData();
    if (std::find(selected.begin(), selected.end(), true) == selected.end()) {
        ShowMessageDialog(TrendNoSignalsMessage, MessageKind::Information);
        Trend.StopRequested = true;
        Trend.Trigger.armed = false;
        Trend.Window = LongTermWindow();
        RestoreAfterRun(true);
        return;
    }

    StartLiveWindow();
    LogActivity(QStringLiteral("Start Trend Recorder"));

    // TrendActive keeps the heartbeat off the link while the loop runs; the loop's reads are a
    // poll, which lets a command the user clicks meanwhile go first.
    StartScreenLoop(TrendActive);
    // The chart was cleared for the run: the screen shows the running recorder from this click
    // on, not once the ratings have come.
    Trend.ShowingFile = false;
    Timer2Timer();
    // The loop runs beside the user's input; this click returns at once.
    m_loopTask.Start([this] { RunLoop(); }, this, [this] { StartBClick(); });
}

bool TTrender::LoopRunning() const
{
    return m_loopTask.Running();
}

void TTrender::RunLoop()
{
    // The window is closing: the run ends without showing anything.
    const auto closing = [] { return TBackgroundTask::Current()->Abandoned(); };
    const bool singleDrive = !multiDropLink();
    for (const ReadSlot &channel : Trend.Channels) {
        const int n = int(&channel - Trend.Channels.data()) + 1;
        if (!channel.Active)
            continue;
        const bool read = ReadUnlessGivingWay(
            [&] { return ReadScaleParameters(uint8_t(channel.NodeAddress), n, singleDrive, &Trend.StopRequested); },
            Trend.StopRequested);
        if (!read) {
            // Trender Off (or closing) while the ratings were read cancelled the read: no failure.
            const bool stopped = Trend.StopRequested;
            Trend.StopRequested = true;
            TrendActive = false;
            if (closing())
                return;
            RestoreAfterRun(true);
            DigitalOperator1->setEnabled(false);
            Timer2Timer();
            if (!stopped)
                ShowMessageDialog(TrendCommFailedMessage, MessageKind::Warning);
            return;
        }
    }

    SetupChannels(false, true);
    DigitalOperator1->setEnabled(true);
    for (int n = 1; n <= TrendChannelCount; ++n)
        ApplyChannelVisibility(n);
    if (Trend.Trigger.armed)
        OSC1->addPoint(now());

    m_loop->begin();
    Timer2Timer(); // the status line follows at once, not at its next tick
    m_paintHeld = true;
    m_frameDue = false;
    m_cycleClock.invalidate();
    OSC1->beginUpdate();
    m_frameTimer->start();
    const TrendAcquisition::Exit exit = m_loop->run();
    m_frameTimer->stop();
    m_paintHeld = false;
    m_frameDue = false;
    ShowHeldChannelValues();
    OSC1->endUpdate();

    Trend.KeypadRequest = false;
    TrendActive = false;
    // The window's close handles the controls, the recording and the keypad itself.
    if (closing())
        return;
    if (exit == TrendAcquisition::Exit::AfterRead) {
        RestoreAfterRun(false);
    } else {
        if (KeypadActive)
            GiveKeypadTheTurn();
        RestoreAfterRun(true);
        StopRecorder();
    }
    Timer2Timer();
}

void TTrender::StartLiveWindow()
{
    SetToolBarMode(0);
    const double start = now();
    OSC1->setXDateTime(true);
    OSC1->setXRange(start, start + Trend.TimeSpan);
    Trend.HomeStart = OSC1->xMinimum();
    Trend.HomeEnd = OSC1->xMaximum();
}

void TTrender::RestoreAfterRun(bool playbackAndTrigger)
{
    Trend.KeypadRequest = false;
    const bool offline = TrendOpenedOffline;
    CLEAR1->setEnabled(!offline);
    SampleBox->setEnabled(!offline);
    CustRate->setEnabled(!offline && SampleBox->currentIndex() == 5);
    Trend.Trigger.armed = false;
    Trend.Window = LongTermWindow();
    Print1->setEnabled(true);
    m_chartHintOn = true;
    UpdateChartHint();
    Speedbar->setEnabled(true);
    RealVal->setEnabled(true);
    SetModeButtonsEnabled(true);
    SetPlaybackControlsEnabled(true);
    Scaling->setEnabled(true);
    DigitalOperator1->setEnabled(false);
    if (playbackAndTrigger) {
        PlayBack1->setEnabled(true);
        Trigger1->setEnabled(!offline);
        for (QComboBox *box : Signal)
            box->setEnabled(!offline);
    }
    SetRecordingButtonsAfterStop();
}

void TTrender::StopBClick()
{
    // The user's Off wins over an On clicked while the last run was ending or a file loads.
    m_loopTask.DropKept();
    if (m_afterLoad == &TTrender::StartBClick) {
        m_afterLoad = nullptr;
        // The load shows its file first; Off's steps come after it, as they would have.
        if (RunAfterLoad(&TTrender::StopBClick))
            return;
    }
    StopRecorder();
}

void TTrender::StopRecorder()
{
    if (DemoTimer->isActive()) {
        DemoTimer->stop();
        TrendActive = false;
        SetModeButtonsEnabled(true);
        SetPlaybackControlsEnabled(true);
        Timer2Timer();
        return;
    }
    DemoTimer->stop();
    LogActivity(QStringLiteral("Stop Trend Recorder"));
    TrendActive = false;
    Trend.StopRequested = true;
    // The status line says Off at the click, not once the run's last answer has come.
    Timer2Timer();
    Enable_control();
    Print1->setEnabled(true);
    if (!TrendOpenedOffline) {
        CLEAR1->setEnabled(true);
        if (Trend.Recorder.isRecording())
            Turn_record_off();
        else
            SetRecordingButtonsAfterStop();
    }
    HideKeypad();
}

void TTrender::ClearBClick()
{
    UpdateYAxis(true);
    if (Trend.AutoPlayback)
        HOME();
    Osc1_ClearData();
    Trend.Samples.clear();
}

void TTrender::SetupChannels(bool checkSelected, bool rangesFromSignals)
{
    for (int n = 1; n <= TrendChannelCount; ++n) {
        const size_t k = size_t(n - 1);
        const bool selected = channelSelected(n);
        const int signal = channelSignal(n);
        SCC[k]->setEnabled(selected);
        SC[k]->setEnabled(selected);
        if (checkSelected)
            SCC[k]->setChecked(selected);
        const QString title = selected && signal > 0 ? SignalList[signal]->Title : QStringLiteral("-");
        OSC1->setChannelTitle(n - 1, title);
        OSC1->setChannelTitle(n + 5, title);
        OSC1->setChannelVisible(n - 1 + m_channelBase, selected);
        OSC1->setChannelVisible(m_channelBase == 0 ? n + 5 : n - 1, false);
        if (rangesFromSignals) {
            Trend.RangeMinimum[k] = selected ? SignalMinimum(SignalList, signal) : Currency();
            Trend.RangeMaximum[k] = selected ? SignalMaximum(SignalList, signal) : Currency();
        }
    }
}

// --- The loop's link to the screen -------------------------------------------------------------

void TTrender::processEvents()
{
    // The loop gives way to the event loop at most every millisecond: on a fast link a pass
    // at every step costs more than the reads themselves (each of which lets it run as well),
    // and the window stays just as responsive.
    if (m_eventClock.isValid() && m_eventClock.nsecsElapsed() < 1'000'000)
        return;
    ProcessWaitEvents();
    m_eventClock.start();
}

void TTrender::waitForEvents()
{
    // The keypad's turn: its poll timer runs meanwhile.
    WaitForEvents();
}

bool TTrender::readMonitorBlocks(uint16_t node, uint16_t mask)
{
    return node < 256 && ReadMonitorBlocks(uint8_t(node), mask, &Trend.StopRequested);
}

bool TTrender::linkOnline() const
{
    // A link its transport closed is lost, not slow: the program goes offline as the
    // heartbeat would take it, and the loop stops.
    if (DriveLinkDropped())
        TakeLinkOffline();
    return DriveOnline;
}

double TTrender::now() const
{
    // The local offset is looked up once a second: the time-zone lookup of every local
    // time would otherwise cost more than a read on a fast link.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms < m_offsetCheckedAt || ms - m_offsetCheckedAt >= 1000) {
        m_utcOffsetMs = qint64(QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc()) * 1000;
        m_offsetCheckedAt = ms;
    }
    constexpr double UnixEpochDay = 25569; // 1 January 1970 in days since 30 December 1899
    return double(ms + m_utcOffsetMs) / 86'400'000.0 + UnixEpochDay;
}

void TTrender::beginCycle()
{
    Osc1_BeginUpdate();
}

void TTrender::endCycle()
{
    Osc1_EndUpdate();
    // On a slow link every cycle is shown (at 19,200 baud the smallest read takes 8 ms); on
    // a fast one the frame timer sets the pace.
    const bool slowCycle = m_cycleClock.isValid() && m_cycleClock.elapsed() >= TrendSlowCycleMs;
    m_cycleClock.start();
    if ((m_frameDue || slowCycle) && m_paintHeld && m_updateCounter == 0)
        ShowFrame();
}

int TTrender::addChartPoint(double time)
{
    return OSC1->addPoint(time);
}

void TTrender::clearChart()
{
    Osc1_ClearData();
}

void TTrender::plot(int channel, Currency value)
{
    const int signal = Trend.Channels.size() >= size_t(channel) ? Trend.Channels[size_t(channel - 1)].SignalNumber
                                                                 : channelSignal(channel);
    Plot_Array(1, SignalMinimum(SignalList, signal), SignalMaximum(SignalList, signal), value, channel, 0);
}

void TTrender::showReadFailed(int channel, bool failed)
{
    // Greyed as the Status screen greys its values: the label keeps the last value read. While
    // the run holds painting, it changes with the values in the next frame.
    HeldValue &held = m_heldValues[size_t(channel - 1)];
    held.readFailed = failed;
    if (!m_paintHeld)
        ShowHeldChannelValues();
}

void TTrender::repeatPreviousPoint(int channel)
{
    for (const int chart : {channel - 1, channel + 5}) {
        // A point that earlier cycles plotted into keeps their newer value.
        if (OSC1->data().hasValue(chart, Trend.ChartIndex))
            continue;
        bool ok = false;
        const double previous = OSC1->value(chart, Trend.ChartIndex - 1, &ok);
        if (ok)
            OSC1->setValue(chart, Trend.ChartIndex, previous);
    }
}

bool TTrender::recordingOn() const
{
    return Trend.Recorder.isRecording();
}

void TTrender::writeRecordRow(const std::array<Currency, TrendChannelCount> &values, bool triggered, double time)
{
    // The row carries the time of the cycle it records, the time its last value was read.
    const TrendRecordWriter::RowResult result = Trend.Recorder.writeRow(values, triggered, Trend.Trigger.mark,
                                                                        recordingScaling(), DateTimeOfTrendTime(time));
    POSREADOUT->setValue(Trend.Recorder.rows());
    m_lastRecording = Trend.Recorder.currentFile();
    ShowRecorderMessages(result.messages);
    if (result.stopRecorder) {
        Trend.StopRequested = true;
        if (!Trend.Recorder.isRecording()) {
            Recording1->setEnabled(true);
            SetLongTermControlsEnabled(true);
            Recording_Off1->setEnabled(false);
        }
    }
}

void TTrender::showInformation(const QString &text)
{
    ShowMessageDialog(text, MessageKind::Information);
}

// --- Demonstration -----------------------------------------------------------------------------

void TTrender::DemoModeClick()
{
    if (RunAfterLoad(&TTrender::DemoModeClick))
        return;
    if (!DriveOnline && Trend.ShowingFile) {
        HOME();
        Trend.ShowingFile = false;
        StopBClick();
    }
    if (DriveOnline) {
        ShowMessageDialog(TrendDemoOfflineMessage, MessageKind::Information);
        return;
    }
    const TDependencyIndex demo[4] = {deiDemoMode1, deiDemoMode2, deiDemoMode3, deiDemoMode4};
    for (int n = 1; n <= TrendChannelCount; ++n) {
        QComboBox *box = Signal[size_t(n - 1)];
        const int position = n <= 4 ? CxComboBoxIndexOfValue(box, DependencySignalMap[size_t(demo[n - 1])]) : 0;
        box->setCurrentIndex(position > 0 ? position : 0);
    }
    Trend.DemoRunning = true;

    if (DemoTimer->isActive()) {
        StopBClick();
    } else {
        DemoTimer->start();
        Osc1_ClearData();
        SelectScaleSet(1);
        ResetScaleSet();
        Trend.ChartIndex = 0;
        StartLiveWindow();
        SetupChannels(true, true);
        for (QCheckBox *box : CB)
            box->setChecked(false);
        SetModeButtonsEnabled(false);
        SetPlaybackControlsEnabled(false);
        Trend.FileSampleCount = 0;
    }
    Timer2Timer();
    MainPageControl->setCurrentWidget(cxTabSheet1);
}

void TTrender::DemoTimerTimer()
{
    TrendActive = true;
    Osc1_BeginUpdate();
    Trend.ChartIndex = OSC1->addPoint(now());
    ResetScaleSet();
    for (int n = 1; n <= 4; ++n) {
        const int signal = channelSignal(n);
        if (!IsValidSignalIndex(SignalList, signal))
            continue;
        Plot_Array(1, SignalMinimum(SignalList, signal), SignalMaximum(SignalList, signal),
                   SignalValue(SignalList, signal, true), n, 0);
    }
    Osc1_EndUpdate();
}
