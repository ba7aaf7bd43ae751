#pragma once
// The trend recorder: six channels of drive signals (one drive or nodes of a multi-drop
// line) sampled as fast as the link allows, drawn on a strip chart with time base, cursors,
// zoom and measurement, recorded to trend files, played back, exported and printed. The
// logic lives in the widget-free core (TrendData, TrendLoop, TrendFile, TrendRead,
// TrendDisplay, TrendSettings, state in Trend); this window holds the controls.

#include "ScreenLoopTask.h"
#include "TrendLoop.h"
#include "TrendRead.h"
#include "TrendSettings.h"
#include "ZorReportExport.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class TColorSquare;
class TKnob;
class TLed;
class TLoadTrendWindow;

// While the loop runs the chart is painted at most every TrendFrameMs, so that painting never
// holds back a fast link.
inline constexpr int TrendFrameMs = 40;
// A cycle at least this long is shown at its end whatever the frame timer says.
inline constexpr int TrendSlowCycleMs = 8;
class TReg;
class TSevenSegmentDisplay;
class TStripChart;
class TTriggerPanel;

// The folder of the recording file: per user, owner access only, kept between runs.
QString TrendRecordingFolder();


class TTrender : public QDialog, private TrendLoopHost {
    Q_OBJECT
public:
    explicit TTrender(QWidget *parent = nullptr);
    ~TTrender() override;

    // --- Form ------------------------------------------------------------------------------
    void FormShow();
    void FormActivate();
    void FormClose();
    void CloseBClick();
    void HELPClick();
    void ScanNetwClick();
    void SHOWNWClick();
    void DigitalOperator1Click();
    void Export1Click();
    void BitBtn2Click();
    void Timer2Timer();
    void ElapsedtimeTimer();

    // --- Channels --------------------------------------------------------------------------
    void SignalChange(int channel);
    void NodeChange(int channel);
    void WChange(int channel);
    void SCCClick(int channel);
    void SigColorxMouseDown(int channel, TColorSquare *square);
    void SetSignalColorsClick();
    void MINLExit(int channel);
    void MAXLExit(int channel);
    void CustRateClick();
    void SampleBoxChange();
    // Channel 1..6 shows a signal (its list is past "NOT USED").
    bool channelSelected(int channel) const;
    // Signal number of channel 1..6; -1 when none is chosen.
    int channelSignal(int channel) const;
    // The node a channel reads: its node list on a multi-drop line, else DriveAddress.
    uint16_t channelNode(int channel) const;
    // The link is a multi-drop line (channels name their nodes).
    static bool multiDropLink();
    // The unit the channel's labels and the recording use.
    QString channelUnit(int channel) const;

    // --- Acquisition ----------------------------------------------------------------------
    void StartBClick();
    void StopBClick();
    // The acquisition loop runs, or starts again once the ending run has ended.
    bool LoopRunning() const;
    void ClearBClick();
    void DemoModeClick();
    void DemoTimerTimer();
    void Disable_control();
    void Enable_control();

    // --- Display ---------------------------------------------------------------------------
    void TIMEBASEChange();
    void Plot_Array(int Mode, Currency YMin, Currency YMax, Currency Vl, int SigSel, int M1);
    void UpdateYAxis(bool reset);
    bool MaxScaleAdjustEnabled() const;
    bool MinScaleAdjustEnabled() const;
    double Osc1_MinorRange(int bank) const;
    void Osc1_BeginUpdate();
    void Osc1_EndUpdate();
    void Osc1_ClearData();
    double ChannelValueAt(int channel, int index) const;
    void OSC1MouseDown(Qt::MouseButton button);
    void OSC1CursorChange();
    void NormalModeOn1Click();
    void CursorModeOn1Click();
    void ScrollModeOn1Click();
    void ZoomModeOn1Click();
    void bibMeasModeClick();
    void bibMeasMode_CalcClick();
    void bibMeasMode_CnclClick();
    void spbMeasMode_Curs1Click();
    void spbMeasMode_Curs2Click();
    void TimeSelectChange();
    void CSRCLRMouseDown();
    void AMPMClick();
    void Showlegend1Click();
    void GridSelectChange();
    void YAXISRANGINGChange();
    void AutoScaleCheckBoxClick();
    void REALVALClick();
    void CopytoClipboard1Click();
    int channelBase() const { return m_channelBase; }

    // --- Recording and playback ---------------------------------------------------------------
    void RecordingClick();
    void Turn_record_off();
    void SaveRecordClick();
    // Saves what was recorded under a chosen name; false when nothing was written.
    bool SaveScopeFile1();
    void btnLongTermFileClick();
    void LongTermStartStopClick();
    void cdeLongTermStatChanged();
    void cdeLongTermStopChanged();
    void PlaybackClick();
    bool LoadPlaybackFile(const QString &fileName, bool showProgress);
    bool ActivateFileDrive();
    void FASTREVERSE();
    void REVNORMAL();
    void FWDNORMAL();
    void FASTFORWARD();
    void HOME();
    void AUTOMATIC();
    void PLAYBACKBARChange();
    void Timer1Timer();
    void CSVClick();
    // The recording file of this run ("K730OSC.TMP" in TrendRecordingFolder()).
    QString recordingFile() const;

    // --- Report ----------------------------------------------------------------------------
    void Comments1Click();
    // Each shows its own failure and returns it.
    ZorReportResult PreviewClick();
    ZorReportResult Print1Click();
    ZorReportResult ExportClick(ZorExportFormat format, ZorExportOptions options = {});
    ZorReportResult CreateMailClick();
    // The one-page report as it would print now (the chart as the screen shows it).
    void BuildTrendReport(ZorReport &report);
    QImage chartPicture() const;

    // --- Controls ---------------------------------------------------------------------------
    QPushButton *START1 = nullptr, *STOP1 = nullptr, *PlayBack1 = nullptr, *SaveRecord1 = nullptr,
                *DemoMode = nullptr, *HelpButton = nullptr, *Preview = nullptr, *Print1 = nullptr,
                *CloseButton = nullptr, *CLEAR1 = nullptr;
    QMenuBar *MainMenu = nullptr;
    QAction *TrenderOn1 = nullptr, *TrenderOff1 = nullptr, *PrintPreview1 = nullptr, *Print2 = nullptr,
            *DemoMode1 = nullptr, *Comments1 = nullptr, *Exit1 = nullptr, *SignalColors1 = nullptr,
            *CopytoClipboard1 = nullptr, *Export1 = nullptr, *DigitalOperator1 = nullptr, *ScanNetw = nullptr,
            *SHOWNW = nullptr, *HELP = nullptr;
    QTabWidget *MainPageControl = nullptr;
    QWidget *cxTabSheet1 = nullptr, *cxTabSheet2 = nullptr, *cxTabSheet6 = nullptr;

    TStripChart *OSC1 = nullptr;
    QWidget *Panel2 = nullptr;
    QToolButton *FastReverse1 = nullptr, *Reverse1 = nullptr, *AutomaticPlayback1 = nullptr, *Forward1 = nullptr,
                *FastForward1 = nullptr, *HOMEStartPoint1 = nullptr;
    QToolButton *NormalModeOn1 = nullptr, *CursorModeOn1 = nullptr, *ScrollModeOn1 = nullptr,
                *ZoomModeOn1 = nullptr, *bibMeasMode = nullptr;
    QSlider *PLAYBACKBAR = nullptr;
    TLed *RECORDLED = nullptr, *TRGLED = nullptr;
    TSevenSegmentDisplay *POSREADOUT = nullptr;
    QComboBox *TimeBase = nullptr;
    TKnob *PKNOB = nullptr;
    QLabel *MinTime_Label = nullptr, *Timebase_label = nullptr;
    QStackedWidget *PageControlSignal = nullptr;
    QWidget *cxTabSheet3 = nullptr, *ctsMeasMode = nullptr;

    std::array<QComboBox *, 6> Signal{}, Node{}, W{};
    std::array<QCheckBox *, 6> SCC{};
    std::array<QLabel *, 6> SC{}, SIGSCALE{};
    std::array<TColorSquare *, 6> SIGCOLOR{};
    QGroupBox *Scaling = nullptr;
    std::array<QCheckBox *, 6> CB{};
    std::array<QLineEdit *, 6> MINL{}, MAXL{}, SIGUNIT{};

    QToolButton *spbMeasMode_Curs1 = nullptr, *spbMeasMode_Curs2 = nullptr;
    QLineEdit *edtMeasMode_Curs1 = nullptr, *edtMeasMode_Curs2 = nullptr, *edtMeasMode_TimePeriod = nullptr;
    std::array<QLabel *, 6> lblMeasMode_Sgnl{};
    std::array<QLineEdit *, 6> edtMeasMode_Sgnl{};
    std::array<TColorSquare *, 6> shpMeasMode_Sgnl{};
    QRadioButton *optMeasMode_Mean = nullptr, *optMeasMode_Min = nullptr, *optMeasMode_Max = nullptr,
                 *optMeasMode_PeakToPeak = nullptr;
    QPushButton *bibMeasMode_Calc = nullptr, *bibMeasMode_Cncl = nullptr;

    TTriggerPanel *Trigger1 = nullptr;
    QGroupBox *Panel4 = nullptr, *Panel6 = nullptr, *pnlLongTerm = nullptr;
    QCheckBox *Showlegend1 = nullptr, *AMPM = nullptr, *AutoScaleCheckBox = nullptr, *MaxScaleAdjust = nullptr,
              *MinScaleAdjust = nullptr, *RealVal = nullptr;
    QComboBox *GridSelect = nullptr, *YAXISRANGING = nullptr, *TimeSelect = nullptr;
    TColorSquare *CSRCLR = nullptr;
    QComboBox *SampleBox = nullptr;
    QPushButton *CustRate = nullptr;
    QToolButton *Recording1 = nullptr, *Recording_Off1 = nullptr;
    QSlider *Speedbar = nullptr;
    QCheckBox *chkLongTerm = nullptr;
    QComboBox *cboLongTermFreq = nullptr;
    QLabel *lblLongTermFile_Valu = nullptr;
    QPushButton *btnLongTermFile = nullptr;
    QRadioButton *optLongTermStatStop_Disa = nullptr, *optLongTermStatStop_Stat = nullptr,
                 *optLongTermStatStop_StatStop = nullptr;
    QDateTimeEdit *cdeLongTermStat = nullptr, *cdeLongTermStop = nullptr;
    QPushButton *BitBtn2 = nullptr;

    std::array<QPushButton *, 8> ExportButtons{};  // PDF, XLS, RTF, HTM, JPG, GIF, BMP, TIFF
    QPushButton *CSV = nullptr, *CreateMail = nullptr;
    QLabel *MAILSTAT = nullptr;

    QLabel *StatusPanel1 = nullptr, *StatusPanel2 = nullptr, *Timedisplay = nullptr, *Datedisplay = nullptr,
           *Timelabel = nullptr;
    QTimer *Timer1 = nullptr, *Elapsedtime = nullptr, *DemoTimer = nullptr, *Timer2 = nullptr;
    TReg *REGIST = nullptr;
    TLoadTrendWindow *LoadTrendWindow = nullptr;

public slots:
    // The window opens inside the screen it starts on (see FitWindowToScreen).
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // Form building (OscilLayout.cpp).
    void BuildForm();
    QWidget *BuildTrenderPage();
    QWidget *BuildSetupPage();
    QWidget *BuildExportPage();
    void BuildMenu();

    // Settings and channel set-up.
    void ReadSettings();
    TrendSettings currentSettings() const;
    void FillNodeLists();
    void FillSignalLists(bool keepSelection);
    void ApplyChannelVisibility(int channel);
    void SetupChannels(bool checkSelected, bool rangesFromSignals);
    void ShowChannelValue(int channel, Currency value, Currency maximum);
    // The value labels the run left for the next frame.
    void ShowHeldChannelValues();
    // One frame of the running chart: held labels shown, one paint asked for.
    void ShowFrame();
    // One value into both banks at the current point (Plot_Array without the labels).
    void PlotPoint(const TrendAxisOptions &options, int minorTicks, Currency YMin, Currency YMax, Currency Vl,
                   int SigSel);
    void ApplyXFormat();
    void ApplyGridStyle();
    TrendAxisOptions axisOptions() const;
    void SetModeButtonsEnabled(bool enabled);
    void SetPlaybackControlsEnabled(bool enabled);
    void SetLongTermControlsEnabled(bool enabled);
    void SetRecordingButtonsAfterStop();
    void RestoreAfterRun(bool playbackAndTrigger);
    // Plot mode and an X window from now on, remembered as the home window.
    void StartLiveWindow();
    void SetToolBarMode(int mode);
    void UpdateChartHint();
    void UpdateMeasureCursor();
    void ChooseMeasureCursor(int cursor);
    void ShowMeasureState();
    void ShowMeasureRows();
    QString measureUnit(int channel) const;
    int visibleChannelCount() const;

    // Recording.
    bool BeginRecording(const QString &fileName);
    void RecordingNotStarted();
    TrendFileHeader recordingHeader() const;
    TrendScaling recordingScaling() const;
    void ShowRecorderMessages(const QStringList &messages);
    void RecordingStopped();
    void AfterCancelledSave();

    // Playback.
    bool AdoptFileInformation(const TrendFileCheck &check);
    // Shows the file the reader has checked, its samples loaded as they are read; false when
    // they could not all be.
    bool DisplayFile(const TrendLoadProgress &progress);
    void EndAutomaticPlayback();
    // While a file loads (it handles the user's input as it reads), a command that would put
    // other data on the chart is kept and runs once the load has ended; true when kept.
    bool RunAfterLoad(void (TTrender::*command)());
    // The loop's task: the scale reads, the loop until the stop flag, the controls after it.
    void RunLoop();
    // Trender Off's steps, also when the loop ends by itself.
    void StopRecorder();

    // TrendLoopHost
    void processEvents() override;
    void waitForEvents() override;
    bool readMonitorBlocks(uint16_t node, uint16_t mask) override;
    bool linkOnline() const override;
    double now() const override;
    void beginCycle() override;
    void endCycle() override;
    int addChartPoint(double time) override;
    void clearChart() override;
    void plot(int channel, Currency value) override;
    void showReadFailed(int channel, bool failed) override;
    void repeatPreviousPoint(int channel) override;
    bool recordingOn() const override;
    void writeRecordRow(const std::array<Currency, TrendChannelCount> &values, bool triggered, double time) override;
    void showInformation(const QString &text) override;

    std::unique_ptr<TrendAcquisition> m_loop;
    int m_channelBase = 6;         // 0: actual values shown, 6: percent
    int m_updateCounter = 0;       // Osc1_BeginUpdate nesting
    bool m_paintHeld = false;      // the run holds painting between frames
    bool m_frameDue = false;       // the frame timer fired inside a cycle
    QElapsedTimer m_cycleClock;    // since the last cycle's end
    struct HeldValue {
        bool pending = false;
        Currency value, maximum;
        std::optional<bool> readFailed; // the label greyed or shown again
    };
    std::array<HeldValue, 6> m_heldValues{}; // value labels shown at the next frame
    QTimer *m_frameTimer = nullptr;
    QElapsedTimer m_eventClock;           // since the loop last handled messages
    mutable qint64 m_offsetCheckedAt = -1; // when now() last looked up the local offset
    mutable qint64 m_utcOffsetMs = 0;
    bool m_timerPhase = false;
    bool m_chartHintOn = true;     // the chart shows the hint of its mode
    bool m_measureHint = true;
    int m_measureToolBarMode = 0;
    int m_measureCursorIndex = -1;
    int m_measureIndex[2] = {-1, -1};
    double m_measureTime[2] = {0, 0};
    int m_activeMeasureCursor = 0;
    bool m_mailOpensPdf = false;
    ZorReportAttachment m_attachment;
    TrendFileReader m_reader;
    // The samples of the last load; their memory is kept for the next one.
    TrendLoadResult m_loadResult;
    QString m_loadedFile;
    TrendFileDrive m_fileDrive;
    QString m_recordingTarget;     // file being recorded
    QString m_lastRecording;       // what the last recording wrote (its last file)
    bool m_lastWasLongTerm = false;
    bool m_closing = false;
    bool m_loading = false;
    void (TTrender::*m_afterLoad)() = nullptr;
    TScreenLoopTask m_loopTask;
};

// The one instance; created on first use with the main window as parent.
extern TTrender *Trender;
TTrender *TrendRecorderWindow();
