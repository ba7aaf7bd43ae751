#pragma once
// The Monitor Panel: up to four live drive signals, each on a meter drawn as angular gauge,
// sliding scale, LED display, strip chart or linear gauge, on one drive or on the nodes of a
// multi-drop line; set-up files, the monitor report and the demonstration. The logic lives
// in the core (MonitorMeters, MonitorLoop, MonitorSettings, MonitorFile); this window shows
// it; "Monitor On" starts the polling loop as a background task beside the user's input.

#include "MonitorLoop.h"
#include "ScreenLoopTask.h"
#include "MonitorFile.h"
#include "MonitorReport.h"

#include <QDialog>
#include <QLabel>

#include <array>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolBar;
class TAngularGauge;
class TLedBar;
class TLinearGauge;
class TReg;
class TSevenSegmentDisplay;
class TSlidingScale;
class TStripChart;

// The numeric value display of a meter: the value with its precision and the unit text.
class TValueDisplay : public QLabel {
    Q_OBJECT
public:
    explicit TValueDisplay(QWidget *parent = nullptr);
    double value() const { return m_value; }
    void setValue(double value);
    int precision() const { return m_precision; }
    void setPrecision(int decimals);
    // Shown after the value; it begins with a blank (" Hz").
    QString unitsText() const { return m_unitsText; }
    void setUnitsText(const QString &text);

private:
    void refresh();
    double m_value = 0;
    int m_precision = 0;
    QString m_unitsText;
};

// The controls of one meter: one component of each kind, of which the kind's is visible.
struct TMeterControls {
    QGroupBox *Box = nullptr;                 // "Meter n"
    TAngularGauge *L = nullptr;               // kind 0, with the maximum needle
    TSlidingScale *LS = nullptr;              // kind 1
    QWidget *DIGP = nullptr;                  // kind 2: the panel of DIG and DIGB
    TSevenSegmentDisplay *DIG = nullptr;
    TLedBar *DIGB = nullptr;
    TStripChart *CHART = nullptr;             // kind 3
    TLinearGauge *LN = nullptr;               // kind 4
    QPushButton *btnResetMax = nullptr;       // "Reset Max", kind 0 only
    QPushButton *SetScale = nullptr;          // "Set Scale"
    QPushButton *btnMeterType = nullptr;      // "Type"
    QComboBox *MonSig = nullptr;              // the signal list
    QComboBox *Node = nullptr;                // the node list
    TValueDisplay *V = nullptr;
    QLabel *LNLabel = nullptr;                // hidden: the unit text
};

class TMoni : public QDialog {
    Q_OBJECT
public:
    explicit TMoni(QWidget *parent = nullptr);
    ~TMoni() override;

    // Meter 1..4 (another number gives meter 1's).
    TMeterControls &meter(int n);
    const TMeterControls &meter(int n) const;

    // --- Screen ---
    void FormShow();
    void ExitButtonClick();
    void HELPClick();
    void Timer1Timer();
    // The signal number chosen in signal list 1..4; -1 for nothing chosen or another index.
    int GetNum(int signalIndex) const;
    // A signal above position 0 ("NOT USED") is chosen in list 1..4.
    bool SignalIsSelected(int signalIndex) const;
    // The Modbus address meter 1..5 reads: DriveAddress on a single drive, else the node of
    // its list; 0 for a list without a node.
    uint16_t MeterNodeAddress(int meter) const;
    // Shows the Meter Selection dialog for meter n (unless a set-up file applies kinds), then
    // stores and applies its settings.
    void MonitorSetup(int meter);
    void ScaleClick(int meter);
    void MonSigChange(int meter);
    void ScanNetwClick();
    void SHOWNWClick();

    // --- Polling loop and demonstration ---
    void StartBClick();
    void STOPBClick();
    // The polling loop runs, or starts again once the ending run has ended.
    bool LoopRunning() const;
    void DemoModeClick();
    void DemoTimerTimer();
    void DigitalOperator1Click();

    // --- Meter drawing ---
    void ShowMeterValue(int meter, const MeterReading &reading);
    void btnResetMaxClick(int meter);
    void ResetAllGauges();

    // --- Set-up files ---
    void Savesetup1Click();
    void Loadsetup1Click();
    ::MonitorSetup CurrentSetup() const;

    // --- Report ---
    TMonitorReportData ReportData() const;
    // Each takes the screen as it is now; failures are shown and come back as the result.
    ZorReportResult PreviewClick();
    ZorReportResult print1Click();
    ZorReportResult ExportClick(ZorExportFormat format);
    ZorReportResult CreateMailClick();
    // Not wired to a control: the Report Information dialog for editing.
    void Comments1Click();
    // A PDF export opens its file once a mail has been created.
    bool opensPdfAfterExport() const { return m_openPdfAfterExport; }

    // The reads of the polling loop: the transfer engine's unless a test replaces them.
    TMonitorReads reads;

    // --- Controls ---
    QMenuBar *MainMenu = nullptr;
    QToolBar *ToolBar = nullptr;
    QAction *Start1 = nullptr;        // "Monitor On" (tool bar and menu, F6)
    QAction *Stop1 = nullptr;         // "Monitor Off" (F7)
    QAction *OpenFile = nullptr;
    QAction *SaveFile = nullptr;
    QAction *Preview = nullptr;       // tool bar
    QAction *Print = nullptr;         // tool bar
    QAction *PrintPreview1 = nullptr; // menu "Print preview"
    QAction *Print1 = nullptr;        // menu "Print..."
    QAction *DemoButton = nullptr;    // tool bar "Demo On/Off"
    QAction *DemoMode = nullptr;      // menu "Demo Mode"
    QAction *CloseButton = nullptr;
    QAction *HelpButton = nullptr;
    QAction *Exit1 = nullptr;
    QAction *DigitalOperator1 = nullptr; // "&Keypad"
    QAction *ScanNetw = nullptr;
    QAction *ShowNW = nullptr;
    QAction *Help1 = nullptr;
    QTabWidget *PageControl = nullptr;
    QWidget *MonitorPage = nullptr;
    QWidget *ExportPage = nullptr;
    QWidget *PidPage = nullptr;
    QComboBox *TIMEBASE = nullptr;    // the hidden PID chart's span
    QComboBox *Node5 = nullptr;       // the hidden PID chart's node
    QLabel *HintLabel = nullptr;
    QMap<ZorExportFormat, QPushButton *> ExportButtons;
    QPushButton *CreateMail = nullptr;
    QLabel *MAILSTAT = nullptr;
    QLabel *StatusPanel1 = nullptr;
    QLabel *StatusPanel2 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *DemoTimer = nullptr;
    TReg *REGIST = nullptr;

    // Fields of a mail that only code sets (empty: not given).
    QString EmailSubject, EmailBody, EmailFormAddr;

public slots:
    // Each opening sets the window's height; it opens inside the screen it starts on (see
    // FitWindowToScreen).
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public:
    void done(int result) override;

private:
    void BuildControls();
    QWidget *BuildMeter(int n);
    QWidget *BuildSignalsTab();
    QWidget *BuildExportPage();
    void FormClose();
    void FillNodeLists(bool fromShow);
    void SetSignalListsEnabled(bool enabled);
    void ApplyMeterKindVisibility(int meter);
    void SetChartSpans();
    void SetUnitTexts(int meter, const QString &unit);
    void StopMonitorOnCommFailure();
    // After a failed read: what the meters keep of the last reading is greyed.
    void ShowReadingsNotCurrent();
    // The loop's task: the scale reads, then the passes until the stop flag.
    void RunLoop();
    // Monitor Off's steps, also when the loop ends by itself.
    void StopMonitor();
    void EndLoop(bool runStop);
    void SelectDemoSignals();
    void ApplyMeterColours(int meter);

    std::array<TMeterControls, 4> m_meters;
    ZorReportAttachment m_attachment;
    bool m_openPdfAfterExport = false;
    bool m_closing = false;
    TScreenLoopTask m_loopTask;
};

// The one instance, created with the main window as parent on first use.
extern TMoni *Moni;
TMoni *MonitorPanelWindow();
