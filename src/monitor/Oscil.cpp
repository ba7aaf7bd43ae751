// The trend recorder's form: creation, showing and closing, the channels, the settings, the
// network node lists, the status line and the clock.
#include "Oscil.h"

#include "KeypadSharing.h"
#include "Knob.h"
#include "Led.h"
#include "LinkView.h"
#include "Menu2.h"
#include "Messages.h"
#include "ModalMinimize.h"
#include "NetwTree.h"
#include "OscSig.h"
#include "PrmEdit.h"
#include "ProgramFiles.h"
#include "Sampler.h"
#include "Serial.h"
#include "SevenSegmentDisplay.h"
#include "StripChart.h"
#include "TrendDisplay.h"
#include "TrendLoad.h"
#include "Trigger.h"
#include "VarDriveTexts.h"
#include "WindowOnScreen.h"
#include "ZorUiHelper.h"
#include "uReg.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

// The single recorder window. TrendRecorderWindow sets it on first use, and the destructor clears
// it.
TTrender *Trender = nullptr;

TTrender *TrendRecorderWindow()
{
    // Created with MainForm as its parent on the first call; later calls return the same window
    // until it is destroyed.
    if (!Trender)
        Trender = new TTrender(MainForm);
    return Trender;
}

QString TrendRecordingFolder()
{
    return WritableFilePath(QStringLiteral("Trend"));
}

namespace {

void SetListColour(QComboBox *box, bool selected)
{
    // Yellow for a channel with a signal, pale blue without, as the lists have always shown.
    QPalette palette = box->palette();
    const QColor colour = selected ? QColor(0xFF, 0xFF, 0x00) : QColor(0xD9, 0xEA, 0xFB);
    // All three colour groups get the colour, so an inactive or disabled list keeps it. Both
    // Button and Base are set so that the colour shows however the style paints the box.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Button, colour);
        palette.setColor(group, QPalette::Base, colour);
    }
    box->setPalette(palette);
}

} // namespace

TTrender::TTrender(QWidget *parent) : QDialog(parent)
{
    // BuildForm runs first because every following line uses controls it creates.
    BuildForm();
    // Minimising the modal recorder minimises the program.
    InstallModalMinimize(this);
    REGIST = new TReg(this);
    REGIST->setPath(TrendSettingsPath);
    LoadTrendWindow = new TLoadTrendWindow(this);
    // The acquisition loop is given this window as its host and is owned through m_loop.
    m_loop = std::make_unique<TrendAcquisition>(static_cast<TrendLoopHost &>(*this));

    // Each trend channel has two chart channels, one for each value mode (see m_channelBase). All
    // of them start hidden until a signal is chosen and shown.
    OSC1->setChannelCount(2 * TrendChannelCount);
    OSC1->setXDateTime(true);
    OSC1->setXTitle(QStringLiteral("Time"));
    OSC1->setXMajorTickCount(6);
    OSC1->setYMajorTickCount(TrendYMajorTicks);
    OSC1->setLegendWidth(150);
    OSC1->setLegendVisible(false);
    OSC1->setToolTip(QStringLiteral("Click here to activate cursor, right button to hide cursor"));
    for (int c = 0; c < 2 * TrendChannelCount; ++c)
        OSC1->setChannelVisible(c, false);

    Timer1 = new QTimer(this);
    // Timer1 starts at 250 ms, and CloseBClick sets it back to 250 so the next showing starts the
    // same way.
    Timer1->setInterval(250);
    Elapsedtime = new QTimer(this);
    Elapsedtime->setInterval(1000);
    DemoTimer = new QTimer(this);
    DemoTimer->setInterval(100);
    Timer2 = new QTimer(this);
    Timer2->setInterval(500);
    m_frameTimer = new QTimer(this);
    m_frameTimer->setInterval(TrendFrameMs);
    connect(Timer1, &QTimer::timeout, this, &TTrender::Timer1Timer);
    connect(Elapsedtime, &QTimer::timeout, this, &TTrender::ElapsedtimeTimer);
    connect(DemoTimer, &QTimer::timeout, this, &TTrender::DemoTimerTimer);
    connect(Timer2, &QTimer::timeout, this, &TTrender::Timer2Timer);
    // The timer fires inside a cycle's reads: a frame then waits for the cycle's end, so the
    // chart never shows a point half filled.
    connect(m_frameTimer, &QTimer::timeout, this, [this] {
        // Ticks outside a held paint do nothing. Otherwise the frame is marked due, and it is
        // drawn now only if no cycle is between its reads (m_updateCounter is zero).
        if (!m_paintHeld)
            return;
        m_frameDue = true;
        if (m_updateCounter == 0)
            ShowFrame();
    });

    connect(START1, &QPushButton::clicked, this, &TTrender::StartBClick);
    connect(STOP1, &QPushButton::clicked, this, &TTrender::StopBClick);
    connect(PlayBack1, &QPushButton::clicked, this, &TTrender::PlaybackClick);
    connect(SaveRecord1, &QPushButton::clicked, this, &TTrender::SaveRecordClick);
    connect(DemoMode, &QPushButton::clicked, this, &TTrender::DemoModeClick);
    connect(CLEAR1, &QPushButton::clicked, this, &TTrender::ClearBClick);
    connect(Preview, &QPushButton::clicked, this, &TTrender::PreviewClick);
    connect(Print1, &QPushButton::clicked, this, &TTrender::Print1Click);
    connect(HelpButton, &QPushButton::clicked, this, &TTrender::HELPClick);
    connect(CloseButton, &QPushButton::clicked, this, &TTrender::CloseBClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TTrender::BitBtn2Click);

    connect(FastReverse1, &QToolButton::clicked, this, &TTrender::FASTREVERSE);
    connect(Reverse1, &QToolButton::clicked, this, &TTrender::REVNORMAL);
    connect(Forward1, &QToolButton::clicked, this, &TTrender::FWDNORMAL);
    connect(FastForward1, &QToolButton::clicked, this, &TTrender::FASTFORWARD);
    connect(HOMEStartPoint1, &QToolButton::clicked, this, &TTrender::HOME);
    connect(AutomaticPlayback1, &QToolButton::clicked, this, &TTrender::AUTOMATIC);
    connect(PLAYBACKBAR, &QSlider::valueChanged, this, &TTrender::PLAYBACKBARChange);
    connect(NormalModeOn1, &QToolButton::clicked, this, &TTrender::NormalModeOn1Click);
    connect(CursorModeOn1, &QToolButton::clicked, this, &TTrender::CursorModeOn1Click);
    connect(ScrollModeOn1, &QToolButton::clicked, this, &TTrender::ScrollModeOn1Click);
    connect(ZoomModeOn1, &QToolButton::clicked, this, &TTrender::ZoomModeOn1Click);
    connect(bibMeasMode, &QToolButton::clicked, this, &TTrender::bibMeasModeClick);
    connect(bibMeasMode_Calc, &QPushButton::clicked, this, &TTrender::bibMeasMode_CalcClick);
    connect(bibMeasMode_Cncl, &QPushButton::clicked, this, &TTrender::bibMeasMode_CnclClick);
    connect(spbMeasMode_Curs1, &QToolButton::clicked, this, &TTrender::spbMeasMode_Curs1Click);
    connect(spbMeasMode_Curs2, &QToolButton::clicked, this, &TTrender::spbMeasMode_Curs2Click);
    connect(OSC1, &TStripChart::chartPressed, this, &TTrender::OSC1MouseDown);
    connect(OSC1, &TStripChart::cursorMoved, this, &TTrender::OSC1CursorChange);

    connect(TimeBase, &QComboBox::currentIndexChanged, this, &TTrender::TIMEBASEChange);
    connect(PKNOB, &TKnob::valueChanged, this, &TTrender::TIMEBASEChange);
    connect(TimeSelect, &QComboBox::currentIndexChanged, this, &TTrender::TimeSelectChange);
    connect(CSRCLR, &TColorSquare::pressed, this, &TTrender::CSRCLRMouseDown);
    connect(AMPM, &QCheckBox::clicked, this, &TTrender::AMPMClick);
    connect(Showlegend1, &QCheckBox::clicked, this, &TTrender::Showlegend1Click);
    connect(GridSelect, &QComboBox::currentIndexChanged, this, &TTrender::GridSelectChange);
    connect(YAXISRANGING, &QComboBox::currentIndexChanged, this, &TTrender::YAXISRANGINGChange);
    // All three scale boxes share one handler.
    for (QCheckBox *box : {AutoScaleCheckBox, MaxScaleAdjust, MinScaleAdjust})
        connect(box, &QCheckBox::clicked, this, &TTrender::AutoScaleCheckBoxClick);
    connect(RealVal, &QCheckBox::clicked, this, &TTrender::REALVALClick);

    connect(SampleBox, &QComboBox::currentIndexChanged, this, &TTrender::SampleBoxChange);
    connect(CustRate, &QPushButton::clicked, this, &TTrender::CustRateClick);
    connect(Recording1, &QToolButton::clicked, this, &TTrender::RecordingClick);
    connect(Recording_Off1, &QToolButton::clicked, this, &TTrender::Turn_record_off);
    connect(btnLongTermFile, &QPushButton::clicked, this, &TTrender::btnLongTermFileClick);
    // The three long-term start/stop options share one handler.
    for (QRadioButton *option : {optLongTermStatStop_Disa, optLongTermStatStop_Stat, optLongTermStatStop_StatStop})
        connect(option, &QRadioButton::clicked, this, &TTrender::LongTermStartStopClick);
    connect(cdeLongTermStat, &QDateTimeEdit::dateTimeChanged, this, &TTrender::cdeLongTermStatChanged);
    connect(cdeLongTermStop, &QDateTimeEdit::dateTimeChanged, this, &TTrender::cdeLongTermStopChanged);
    connect(CSV, &QPushButton::clicked, this, &TTrender::CSVClick);
    connect(CreateMail, &QPushButton::clicked, this, &TTrender::CreateMailClick);

    // Start-up state of the screen.
    Trigger1->Triggerchannel->setCurrentIndex(0);
    Trigger1->Edge->setCurrentIndex(0);
    Trigger1->ShowLevel();
    SampleBox->setCurrentIndex(0);
    CustRate->setEnabled(false);
    TimeSelect->setCurrentIndex(0);
    OSC1->setCursorChannel(0);
    TimeBase->setCurrentIndex(TrendDefaultTimeBase);
    PKNOB->setValue(TrendDefaultKnob);
    Trend.PercentFullScale = 100;
    setWindowTitle(TrendCaption + QStringLiteral(" : "));
    cboLongTermFreq->setCurrentIndex(0);
    Trend.DemoRunning = false;
    CSRCLR->setColor(OSC1->cursorColor());
    // Every list starts pale blue, which means no signal.
    for (int n = 1; n <= TrendChannelCount; ++n)
        SetListColour(Signal[size_t(n - 1)], false);
}

TTrender::~TTrender()
{
    // A run on its way ends first; its requests are refused from now on.
    Trend.StopRequested = true;
    m_loopTask.End();
    // Hidden while still whole: hiding moves the focus, and a scale edit that loses it runs its
    // handler on this window, which QDialog's own destructor would run on a half-destroyed one.
    hide();
    // The global is cleared only while it still points at this window.
    if (Trender == this)
        Trender = nullptr;
}

// --- Showing and closing -----------------------------------------------------------------------

void TTrender::setVisible(bool visible)
{
    // The window is fitted to the screen only on a change from hidden to shown, so showing a
    // window that is already visible does not move it.
    if (visible && !isVisible())
        FitWindowToScreen(this);
    QDialog::setVisible(visible);
}

void TTrender::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore from minimised, skips these steps, so the timers are
    // not restarted and the elapsed start is not reset.
    if (!event->spontaneous()) {
        FormShow();
        FormActivate();
    }
}

// Runs on each non-spontaneous show. It starts the timers and resets the elapsed clock, and then
// resets the screen only when no run is active.
void TTrender::FormShow()
{
    Trend.ElapsedStart = now();
    Trend.ScreenShown = false;
    MainPageControl->setCurrentIndex(0);
    OSC1->setXMaximum(now());
    LogActivity(QStringLiteral("Trend Recorder: ACTIVATED"));
    Timer1->start();
    Elapsedtime->start();
    Timer2->start();
    DigitalOperator1->setEnabled(false);
    // The time base is applied three times in this method: here, after ReadSettings (which blocks
    // the time base's signals), and at the end after the node lists.
    TIMEBASEChange();

    // A run that is still active keeps its data, settings and captions; only an idle screen is
    // reset and reads its stored settings.
    if (!TrendActive) {
        Trend.DemoRunning = false;
        DemoTimer->stop();
        Trend.ShowingFile = false;
        ReadSettings();
        TIMEBASEChange();
        Trend.ScreenShown = true;
        POSREADOUT->setValue(Trend.Recorder.rows());
        setWindowTitle(TrendCaption);
        Osc1_ClearData();
        // When opened offline, only playback is possible: saving and copying are off, and the
        // playback bar and speed bar are enabled.
        if (TrendOpenedOffline) {
            SaveRecord1->setEnabled(false);
            CopytoClipboard1->setEnabled(false);
            PLAYBACKBAR->setEnabled(true);
            Speedbar->setEnabled(true);
            Trend.AutoPlayback = false;
        } else {
            SaveRecord1->setEnabled(true);
            CopytoClipboard1->setEnabled(true);
        }
        // The last recording is kept between runs and can be saved or played back.
        const bool exists = QFileInfo::exists(recordingFile());
        Trend.Recorder.setRecordFileExists(exists);
        if (exists)
            Trend.Recorder.setRecordingAvailable(true);
        raise();
        for (int n = 1; n <= TrendChannelCount; ++n) {
            SC[size_t(n - 1)]->setText(QStringLiteral("%1:").arg(n));
            SIGSCALE[size_t(n - 1)]->setText(QStringLiteral("-"));
        }
        Timedisplay->setText(QStringLiteral("-"));
    }
    // The node lists are refilled on every show, active run or not, and this may ask whether to
    // scan the network.
    FillNodeLists();
    UpdateYAxis(true);
    TIMEBASEChange();
}

void TTrender::FormActivate()
{
    // Nothing changes during a run, so activations while recording or trending leave the controls
    // alone.
    if (TrendActive)
        return;
    DigitalOperator1->setEnabled(false);
    const bool offline = TrendOpenedOffline;
    Trigger1->setEnabled(!offline);
    SampleBox->setEnabled(!offline);
    // Item 5 of the sample list is the custom rate, and only it enables the rate button.
    CustRate->setEnabled(!offline && SampleBox->currentIndex() == 5);
    // When the drive's signal set (FlashIndex) is the same as at the last fill, the lists are
    // refilled and keep their choices. Otherwise every channel is reset to no signal and its show
    // box is cleared.
    if (Trend.SignalsVersion == FlashIndex) {
        FillSignalLists(true);
    } else {
        Trend.SignalsVersion = uint16_t(FlashIndex);
        for (int n = 1; n <= TrendChannelCount; ++n) {
            SC[size_t(n - 1)]->setText(QStringLiteral("-"));
            SIGSCALE[size_t(n - 1)]->setText(QStringLiteral("-"));
            SCC[size_t(n - 1)]->setChecked(false);
        }
        FillSignalLists(false);
        // An empty first list means there are no signals to record. The lists, Print and Clear
        // stay disabled, and the recording buttons are left as they were.
        if (Signal[0]->count() == 0) {
            Print1->setEnabled(false);
            CLEAR1->setEnabled(false);
            for (QComboBox *box : Signal)
                box->setEnabled(false);
            return;
        }
    }
    CLEAR1->setEnabled(!offline);
    for (QComboBox *box : Signal)
        box->setEnabled(!offline);
    Print1->setEnabled(true);
    // Activation comes back after every question and file dialog of the screen, "Save
    // previous recording?" among them: a recording begun meanwhile keeps running.
    const bool recording = Trend.Recorder.isRecording();
    SetLongTermControlsEnabled(!offline && !recording);
    Recording1->setEnabled(!offline && !recording);
    Recording_Off1->setEnabled(recording);
    if (recording) {
        for (QComboBox *box : Signal)
            box->setEnabled(false);
    }
}

bool TTrender::event(QEvent *event)
{
    // Each time the screen becomes active again (the show handler runs one of its own).
    if (event->type() == QEvent::WindowActivate && isVisible() && !m_closing)
        FormActivate();
    return QDialog::event(event);
}

void TTrender::FillSignalLists(bool keepSelection)
{
    // The positions are saved before the refill, and the lists' signals are blocked so that
    // filling them runs no change handler.
    std::array<int, TrendChannelCount> positions{};
    for (int k = 0; k < TrendChannelCount; ++k)
        positions[size_t(k)] = Signal[size_t(k)]->currentIndex();
    QList<QComboBox *> boxes(Signal.begin(), Signal.end());
    for (QComboBox *box : boxes)
        box->blockSignals(true);
    FillSignalComboBoxes(boxes, true);
    for (int k = 0; k < TrendChannelCount; ++k) {
        QComboBox *box = Signal[size_t(k)];
        const int position = keepSelection ? positions[size_t(k)] : 0;
        // A saved position outside the new list falls back to 0. For example, position 7 in a list
        // that now has 5 items becomes "no signal". A position that did not survive runs
        // SignalChange, which also ticks or clears the show box.
        box->setCurrentIndex(position >= 0 && position < box->count() ? position : 0);
        box->blockSignals(false);
        // A kept selection keeps its on/off box as the user left it.
        if (box->currentIndex() == positions[size_t(k)])
            SetListColour(box, channelSelected(k + 1));
        else
            SignalChange(k + 1);
    }
}

void TTrender::reject()
{
    // Escape goes through the same close path as the Close button.
    CloseBClick();
}

void TTrender::closeEvent(QCloseEvent *event)
{
    // Once the close steps are running the event is passed on. Otherwise it is ignored and
    // replaced by CloseBClick, so the title bar's close button takes the same path.
    if (m_closing) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    CloseBClick();
}

void TTrender::CloseBClick()
{
    // Guards against a second close while the first one is asking its questions; it is cleared at
    // the end so that a later showing can close again.
    if (m_closing)
        return;
    m_closing = true;
    // A file load under way ends at its next line, and nothing waits for its end.
    Trend.LoadAborted = true;
    m_afterLoad = nullptr;
    HOME();
    TrendActive = false;
    Timer1->setInterval(250);
    Trend.StopRequested = true;
    // The run ends now, before any question of the close: its waits end and its requests are
    // refused.
    m_loopTask.Abandon();
    // A recording that is running at close is stopped whatever the answer; the answer decides only
    // whether it is saved.
    if (Trend.Recorder.isRecording()) {
        const bool save = ShowMessageDialog(TrendSaveRecorderQuestion, MessageKind::Information,
                                            MessageButton::Yes | MessageButton::No) == MessageButton::Yes;
        RecordingStopped();
        if (save) {
            // Saving needs recorded data; without it the user is told that nothing was recorded.
            if (Trend.Recorder.recordingAvailable())
                SaveScopeFile1();
            else
                ShowMessageDialog(TrendNoDataRecordedMessage, MessageKind::Information);
        }
    }
    // The settings are written by FormClose before done() hides the window.
    FormClose();
    done(QDialog::Rejected);
    m_closing = false;
}

// The order is: stop the run, leave measuring mode, hide the keypad, stop every timer, close the
// load window, and then store the controls' current settings.
void TTrender::FormClose()
{
    StopBClick();
    if (PageControlSignal->currentWidget() == ctsMeasMode)
        bibMeasMode_CnclClick();
    Trend.StopRequested = true;
    TrendActive = false;
    HideKeypad();
    SetToolBarMode(0);
    Timer1->stop();
    DemoTimer->stop();
    Elapsedtime->stop();
    Timer2->stop();
    LoadTrendWindow->CloseLoad();
    WriteTrendSettings(*REGIST, currentSettings());
}

void TTrender::HELPClick()
{
    if (MainForm)
        MainForm->GetHelp(QStringLiteral("Trend_Recorder"));
}

void TTrender::DigitalOperator1Click()
{
    ::DigitalOperator1Click(TrendActive, Trend.KeypadRequest);
}

void TTrender::Export1Click()
{
    MainPageControl->setCurrentWidget(cxTabSheet6);
}

void TTrender::BitBtn2Click()
{
    MainPageControl->setCurrentWidget(cxTabSheet1);
}

// --- Settings ----------------------------------------------------------------------------------

void TTrender::ReadSettings()
{
    const TrendSettings s = ReadTrendSettings(*REGIST);
    // The time base and knob stay blocked until the function returns, so their change handler does
    // not run while the settings are only half applied.
    const QSignalBlocker blockTimeBase(TimeBase), blockKnob(PKNOB);
    Showlegend1->setChecked(s.legend);
    OSC1->setLegendVisible(s.legend);
    AMPM->setChecked(s.ampm);
    ApplyXFormat();
    GridSelect->setCurrentIndex(s.grid);
    ApplyGridStyle();
    YAXISRANGING->setCurrentIndex(s.yScale);
    TimeBase->setCurrentIndex(s.timeBase);
    PKNOB->setValue(s.knob);
    AutoScaleCheckBox->setChecked(s.autoScale);
    MaxScaleAdjust->setChecked(s.maximumAdjust);
    MinScaleAdjust->setChecked(s.minimumAdjust);
    RealVal->setChecked(s.realValues);
    // Real values use the first set of chart channels (base 0), and other values use the second
    // set (base TrendChannelCount).
    m_channelBase = s.realValues ? 0 : TrendChannelCount;
    OSC1->setYTitle(Trend.YAxis.title(axisOptions()));
    for (int n = 1; n <= TrendChannelCount; ++n) {
        const size_t k = size_t(n - 1);
        const QColor colour = ColourOfValue(s.colours[k]);
        // Each colour goes to both chart channels of the channel, so a switch of value mode keeps
        // its colour.
        OSC1->setChannelColor(n - 1, colour);
        OSC1->setChannelColor(n + 5, colour);
        SIGCOLOR[k]->setColor(colour);
        W[k]->setCurrentIndex(s.lineWidths[k]);
        // Applies the width that was just set to both chart channels.
        WChange(n);
        // The scale limits are kept in Trend as well as shown in the edits, because the exit
        // handlers check new entries against the stored pair.
        Trend.ScaleMinimum[k] = s.scaleMinimum[k];
        Trend.ScaleMaximum[k] = s.scaleMaximum[k];
        MINL[k]->setText(FormatScaledValue(0, 2, false, s.scaleMinimum[k]));
        MAXL[k]->setText(FormatScaledValue(0, 2, false, s.scaleMaximum[k]));
        CB[k]->setChecked(s.scaleActive[k]);
        SIGUNIT[k]->setText(s.scaleUnits[k]);
    }
    chkLongTerm->setChecked(s.longTerm);
    lblLongTermFile_Valu->setText(s.longTermFile);
    CxComboBoxSelectValue(cboLongTermFreq, s.longTermFrequency);
}

TrendSettings TTrender::currentSettings() const
{
    // Most values are read from the controls, but the scale limits come from Trend, which holds
    // only entries that passed their check.
    TrendSettings s;
    s.legend = Showlegend1->isChecked();
    s.ampm = AMPM->isChecked();
    s.grid = GridSelect->currentIndex();
    s.yScale = YAXISRANGING->currentIndex();
    s.timeBase = TimeBase->currentIndex();
    s.knob = int(PKNOB->value());
    s.autoScale = AutoScaleCheckBox->isChecked();
    s.maximumAdjust = MaxScaleAdjust->isChecked();
    s.minimumAdjust = MinScaleAdjust->isChecked();
    s.realValues = RealVal->isChecked();
    for (int k = 0; k < TrendChannelCount; ++k) {
        s.colours[size_t(k)] = ValueOfColour(SIGCOLOR[size_t(k)]->color());
        s.lineWidths[size_t(k)] = W[size_t(k)]->currentIndex();
        s.scaleMinimum[size_t(k)] = Trend.ScaleMinimum[size_t(k)];
        s.scaleMaximum[size_t(k)] = Trend.ScaleMaximum[size_t(k)];
        s.scaleActive[size_t(k)] = CB[size_t(k)]->isChecked();
        s.scaleUnits[size_t(k)] = SIGUNIT[size_t(k)]->text();
    }
    s.longTerm = chkLongTerm->isChecked();
    s.longTermFile = lblLongTermFile_Valu->text();
    // -1 is passed as the default for the frequency list.
    s.longTermFrequency = CxComboBoxSelectedValue(cboLongTermFreq, -1);
    return s;
}

// --- Node lists --------------------------------------------------------------------------------

void TTrender::FillNodeLists()
{
    const bool multiDrop = multiDropLink();
    ScanNetw->setEnabled(multiDrop);
    SHOWNW->setEnabled(multiDrop);
    // The && order means the question is shown only on a multi-drop link whose network is
    // unscanned while the drive is online, and a scan follows only a Yes.
    if (multiDrop && !NetworkScanned && DriveOnline
        && ShowMessageDialog(TrendScanQuestion, MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
               == MessageButton::Yes
        && MainForm)
        MainForm->ScanNetworkClick();
    for (QComboBox *box : Node) {
        // Blocked so that clearing and filling do not run NodeChange.
        const QSignalBlocker block(box);
        box->clear();
        if (multiDrop && NetworkScanned) {
            // Addresses 1 to NetworkNodeCount are listed, each only when its NODE_ID is non-zero;
            // entry 0 of NetworkNodes is never listed.
            for (int address = 1; address <= NetworkNodeCount; ++address) {
                if (NetworkNodes[size_t(address)].NODE_ID)
                    box->addItem(NodeListText(address));
            }
            const int at = box->findText(NodeListText(DriveAddress));
            // The drive's own address is selected when it is listed; otherwise the first node is.
            box->setCurrentIndex(at >= 0 ? at : 0);
        }
        // A list left empty gets the "no network" placeholder, which channelNode reads as no node.
        if (box->count() == 0)
            box->addItem(TrendNoNetworkText);
        box->setEnabled(multiDrop);
    }
}

void TTrender::ScanNetwClick()
{
    // Timer1 is stopped for the scan and started again afterwards.
    Timer1->stop();
    for (QComboBox *box : Node)
        box->setEnabled(false);
    if (MainForm)
        MainForm->ScanNetworkClick();
    if (NetworkScanned) {
        for (QComboBox *box : Node) {
            const QSignalBlocker block(box);
            box->clear();
            for (int address = 1; address <= NetworkNodeCount; ++address) {
                if (NetworkNodes[size_t(address)].NODE_ID)
                    box->addItem(NodeListText(address));
            }
            if (box->count() == 0)
                box->addItem(TrendNoNetworkText);
            const int at = box->findText(NodeListText(DriveAddress));
            box->setCurrentIndex(at >= 0 ? at : 0);
        }
    }
    // The lists are enabled again after the scan whatever it found, even when it found nothing.
    for (QComboBox *box : Node)
        box->setEnabled(true);
    Timer1->start();
}

void TTrender::SHOWNWClick()
{
    NodeSelectMode = false;
    // The network tree is shown modally with NodeSelectMode cleared.
    NwT()->exec();
}

// --- Channels ----------------------------------------------------------------------------------

bool TTrender::channelSelected(int channel) const
{
    // Index 0 of each list means no signal. Channel numbers outside 1 to TrendChannelCount count
    // as not selected.
    return channel >= 1 && channel <= TrendChannelCount && Signal[size_t(channel - 1)]->currentIndex() > 0;
}

int TTrender::channelSignal(int channel) const
{
    if (!channelSelected(channel))
        return -1;
    bool isNumber = false;
    // The signal number is the item's data. Data that is not a number, or a number that is not
    // valid in SignalList, gives -1.
    const int number = Signal[size_t(channel - 1)]->currentData().toInt(&isNumber);
    return isNumber && IsValidSignalIndex(SignalList, number) ? number : -1;
}

bool TTrender::multiDropLink()
{
    return SerialSetup && SerialSetup->IsMultiDrop();
}

uint16_t TTrender::channelNode(int channel) const
{
    // On a link that is not multi-drop, every channel reads the drive's own address.
    if (!multiDropLink())
        return DriveAddress;
    // "No Network" or an empty list names no node: the channel is not read.
    return channel >= 1 && channel <= TrendChannelCount ? NodeAddressFromText(Node[size_t(channel - 1)]->currentText())
                                                        : 0;
}

QString TTrender::channelUnit(int channel) const
{
    const size_t k = size_t(channel - 1);
    // A channel with no signal passes -1 to TrendChannelUnit.
    return TrendChannelUnit(channelSignal(channel), CB[k]->isChecked(), SIGUNIT[k]->text());
}

void TTrender::SignalChange(int channel)
{
    const size_t k = size_t(channel - 1);
    // Choosing a signal enables and ticks the channel's show box; clearing it disables and unticks
    // the box. The list colour follows the choice.
    const bool selected = channelSelected(channel);
    SC[k]->setEnabled(selected);
    SCC[k]->setEnabled(selected);
    SCC[k]->setChecked(selected);
    SetListColour(Signal[k], selected);
}

void TTrender::NodeChange(int)
{
    // The node is taken at the next start.
}

void TTrender::WChange(int channel)
{
    // The width list's index is turned into pixels and applied to both chart channels of the
    // channel.
    const int width = LineWidthPixels(W[size_t(channel - 1)]->currentIndex());
    OSC1->setChannelLineWidth(channel - 1, width);
    OSC1->setChannelLineWidth(channel + 5, width);
}

void TTrender::SCCClick(int channel)
{
    ApplyChannelVisibility(channel);
    // In cursor mode the readout is refreshed so that it follows the change in visibility.
    if (OSC1->mode() == TStripChart::Mode::Cursor)
        OSC1CursorChange();
}

void TTrender::ApplyChannelVisibility(int channel)
{
    // The chart channel of the current value mode is shown and the other one is hidden. For
    // example, with base 0, channel 2 shows chart channel 1 and hides chart channel 7.
    const int shown = channel - 1 + m_channelBase;
    const int partner = m_channelBase == 0 ? channel + 5 : channel - 1;
    // A channel is shown only when it has a signal and its show box is ticked.
    OSC1->setChannelVisible(shown, channelSelected(channel) && SCC[size_t(channel - 1)]->isChecked());
    OSC1->setChannelVisible(partner, false);
}

void TTrender::SigColorxMouseDown(int channel, TColorSquare *square)
{
    const int shown = channel - 1 + m_channelBase;
    // The question starts from the colour of the chart channel on view; a cancel changes nothing.
    const std::optional<QColor> chosen = AskColor(this, OSC1->channel(shown).color);
    if (!chosen)
        return;
    OSC1->setChannelColor(channel - 1, *chosen);
    OSC1->setChannelColor(channel + 5, *chosen);
    square->setColor(*chosen);
    // The colour is stored at once, not only when the window closes.
    WriteTrendColour(*REGIST, channel, ValueOfColour(*chosen));
}

void TTrender::SetSignalColorsClick()
{
    TSigColor dialog(this);
    std::array<int, 6> colours{};
    for (size_t k = 0; k < colours.size(); ++k)
        colours[k] = ValueOfColour(SIGCOLOR[k]->color());
    // The dialog is seeded from the squares. A cancel changes nothing; on OK each colour goes to
    // the chart, its square and the store.
    dialog.setColours(colours);
    if (dialog.exec() != QDialog::Accepted)
        return;
    colours = dialog.colours();
    for (int n = 1; n <= TrendChannelCount; ++n) {
        const QColor colour = ColourOfValue(colours[size_t(n - 1)]);
        OSC1->setChannelColor(n - 1, colour);
        OSC1->setChannelColor(n + 5, colour);
        SIGCOLOR[size_t(n - 1)]->setColor(colour);
        WriteTrendColour(*REGIST, n, colours[size_t(n - 1)]);
    }
}

void TTrender::MINLExit(int channel)
{
    const size_t k = size_t(channel - 1);
    // Text that does not read as a value leaves the limit unchanged. Otherwise CheckScaleLimitEdit
    // judges the entry against both stored limits, and a rejected entry shows its warning.
    if (const std::optional<Currency> value = TextToScaledValue(MINL[k]->text(), false)) {
        const ScaleLimitEdit edit = CheckScaleLimitEdit(*value, true, Trend.ScaleMinimum[k], Trend.ScaleMaximum[k]);
        if (edit.accepted)
            Trend.ScaleMinimum[k] = edit.value;
        else
            ShowMessageDialog(edit.warning, MessageKind::Warning);
    }
    // The edit is always rewritten from the stored limit, so a rejected or unreadable entry goes
    // back to the last accepted value.
    SetControlText(MINL[k], FormatScaledValue(0, 2, false, Trend.ScaleMinimum[k]));
}

void TTrender::MAXLExit(int channel)
{
    const size_t k = size_t(channel - 1);
    // The same steps as MINLExit, checking the maximum instead of the minimum.
    if (const std::optional<Currency> value = TextToScaledValue(MAXL[k]->text(), false)) {
        const ScaleLimitEdit edit = CheckScaleLimitEdit(*value, false, Trend.ScaleMinimum[k], Trend.ScaleMaximum[k]);
        if (edit.accepted)
            Trend.ScaleMaximum[k] = edit.value;
        else
            ShowMessageDialog(edit.warning, MessageKind::Warning);
    }
    SetControlText(MAXL[k], FormatScaledValue(0, 2, false, Trend.ScaleMaximum[k]));
}

void TTrender::SampleBoxChange()
{
    const int item = SampleBox->currentIndex();
    CustRate->setEnabled(item == 5);
    // The divider is derived from the chosen item, and the custom item uses TrendCustomRate.
    Trend.SampleDivider = SampleDividerForItem(item, TrendCustomRate);
}

void TTrender::CustRateClick()
{
    TSmp dialog(this);
    dialog.exec();
    // The rate is read from CustomSampleRate and clamped after the dialog closes, however it was
    // closed. It takes effect now only when the custom item is selected; otherwise it is kept for
    // later.
    TrendCustomRate = ClampSampleRate(CustomSampleRate);
    if (SampleBox->currentIndex() == 5)
        Trend.SampleDivider = TrendCustomRate;
}

// --- Status line and clock ---------------------------------------------------------------------

void TTrender::Timer2Timer()
{
    // Runs every 500 ms and refreshes the link state and the run state.
    SetLabelCaption(StatusPanel1, LinkStatusText(DriveOnline));
    SetLabelCaption(StatusPanel2, RealTimeStateText(DemoTimer->isActive(), TrendActive, DriveOnline,
                                                    QStringLiteral("trend-recorder")));
}

void TTrender::ElapsedtimeTimer()
{
    // While idle, the start keeps moving to now, so a run's elapsed time counts from its start.
    // Only the first eight characters of the period text are shown.
    if (TrendActive)
        SetLabelCaption(Timelabel, MeasurePeriodText(Trend.ElapsedStart, now()).left(8));
    else
        Trend.ElapsedStart = now();
}

// --- Control groups ----------------------------------------------------------------------------

void TTrender::Disable_control()
{
    PlayBack1->setEnabled(false);
    for (QComboBox *box : Signal)
        box->setEnabled(false);
    Scaling->setEnabled(false);
}

void TTrender::Enable_control()
{
    // While the loop runs it reads what the lists held at its start: they stay locked.
    PlayBack1->setEnabled(!TrendActive);
    Scaling->setEnabled(true);
    // The lists and the trigger are editable only online and between runs.
    const bool lists = !TrendOpenedOffline && !TrendActive;
    for (QComboBox *box : Signal)
        box->setEnabled(lists);
    Trigger1->setEnabled(!TrendOpenedOffline && !TrendActive);
}

void TTrender::SetModeButtonsEnabled(bool enabled)
{
    for (QToolButton *button : {NormalModeOn1, CursorModeOn1, ScrollModeOn1, ZoomModeOn1, bibMeasMode})
        button->setEnabled(enabled);
}

void TTrender::SetPlaybackControlsEnabled(bool enabled)
{
    for (QToolButton *button : {FastReverse1, Reverse1, AutomaticPlayback1, Forward1, FastForward1, HOMEStartPoint1})
        button->setEnabled(enabled);
    PLAYBACKBAR->setEnabled(enabled);
}

void TTrender::SetLongTermControlsEnabled(bool enabled)
{
    btnLongTermFile->setEnabled(enabled);
    cboLongTermFreq->setEnabled(enabled);
    chkLongTerm->setEnabled(enabled);
}

void TTrender::SetRecordingButtonsAfterStop()
{
    // After a stop, a recording that is still running keeps only its off button enabled. Otherwise
    // recording and the long-term controls are enabled again, along with saving and copying.
    const bool recording = Trend.Recorder.isRecording();
    Recording1->setEnabled(!recording);
    SetLongTermControlsEnabled(!recording);
    Recording_Off1->setEnabled(recording);
    if (!recording) {
        SaveRecord1->setEnabled(true);
        CopytoClipboard1->setEnabled(true);
    }
}

int TTrender::visibleChannelCount() const
{
    int count = 0;
    // A channel counts only when it has a signal and its show box is ticked, the same test
    // ApplyChannelVisibility uses.
    for (int n = 1; n <= TrendChannelCount; ++n)
        count += channelSelected(n) && SCC[size_t(n - 1)]->isChecked() ? 1 : 0;
    return count;
}
