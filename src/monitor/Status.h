#pragma once
// The "Status and Fault Diagnoses" screen: status lamps, main signals, the active fault,
// inputs, relays and analog inputs of one drive, refreshed by a loop that reads the drive in
// rounds (StatusLoop.h) and takes turns with the keypad; a demonstration without a drive; the
// event log; the status report with its exports and mail. The logic lives in the core
// (StatusDisplay.h, StatusLoop.h, EventLog.h); this window shows it and forwards the user's
// commands.

#include "BackgroundTask.h"
#include "EventLog.h"
#include "StatusLoop.h"
#include "StatusReport.h"

#include <QDialog>
#include <QMap>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class TLed;

class TStatFault : public QDialog {
    Q_OBJECT
public:
    explicit TStatFault(QWidget *parent = nullptr);
    ~TStatFault() override;

    // --- Handlers ------------------------------------------------------------------------
    void FormShow();
    void FormClose();
    // "Diagnostics On": starts the loop as a background task and returns; a loop that is still
    // ending goes on instead.
    void StartStatClick();
    void STOPBClick();
    void DemoModeClick();
    void DemoTimerTimer();
    void Timer1Timer();
    void CommLostTimerTimer();
    void CloseBClick();
    void ScanNetwClick();
    void SHOWNWClick();
    void Node1Change();
    void DigitalOperator1Click();
    void HELPClick();
    void SetActiveTab(int tag);

    // --- Report ---------------------------------------------------------------------------
    TStatusReportData reportData() const;
    ZorReportResult PreviewClick();
    ZorReportResult PrintClick();
    ZorReportResult ExportClick(ZorExportFormat format, ZorExportOptions options = {});
    ZorReportResult CreateMailClick();

    // --- State ----------------------------------------------------------------------------
    bool demoRunning() const;
    // The display from the values held; demo asks for demonstration values.
    void RefreshDisplay(bool demo);
    // Marks the values as read by the last round, or as no longer current.
    void ShowValuesCurrent(bool current);
    const TEventLog &eventLog() const { return m_eventLog; }
    // What the loop uses of the link and of this window; tests may wrap entries.
    StatusLoopHooks &loopHooks() { return m_hooks; }
    // The loop's task has started and not ended.
    bool LoopTaskRunning() const;

    // Lamps and labels by control name (hidden ones included); nullptr when none.
    TLed *led(const QString &name) const { return m_leds.value(name); }
    QLabel *label(const QString &name) const { return m_labels.value(name); }

    // --- Controls ---------------------------------------------------------------------------
    QAction *StartB = nullptr;
    QAction *StopB = nullptr;
    QAction *DemoMode = nullptr;
    QAction *Keypad = nullptr;
    QAction *PrintPreview = nullptr;
    QAction *PrintReport = nullptr;
    QAction *Exit = nullptr;
    QAction *ScanNetw = nullptr;
    QAction *SHOWNW = nullptr;
    QAction *HELP = nullptr;
    QPushButton *StartB1 = nullptr;
    QPushButton *StopB1 = nullptr;
    QPushButton *DemoButton = nullptr;
    QPushButton *PreviewButton = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *ExportButton = nullptr;
    QPushButton *CloseB = nullptr;
    QComboBox *Node1 = nullptr;
    QTabWidget *MonitorSelection = nullptr;
    QLabel *COMMLOSTLABEL = nullptr;
    QPlainTextEdit *InfoCenter = nullptr;
    QLabel *StatusPanel1 = nullptr;
    QLabel *StatusPanel2 = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QLabel *MAILSTAT = nullptr;
    QPushButton *CreateMail = nullptr;
    QMap<ZorExportFormat, QPushButton *> ExportButtons;
    QTimer *Timer1 = nullptr;
    QTimer *DemoTimer = nullptr;
    QTimer *CommLostTimer = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void buildWindow();
    QWidget *buildStatusPage();
    QWidget *buildExportPage();
    void installLoopHooks();
    // After the loop's last step, on the stack that ran it.
    void loopEnded();
    // What the window shows once the loop has ended.
    void showLoopEnded();
    // Stops the loop and ends its task at once; nothing of it reaches the window afterwards.
    // True when a loop was running.
    bool endLoopTask();
    void setLoopCommands(bool running);
    void setNetworkCommands(bool enabled);
    void fillScannedNodes();
    void scanNetwork();
    // Shows the preview or the print dialog, unless one of them is open already.
    ZorReportResult showReportWindow(const std::function<ZorReportResult()> &show);

    QMap<QString, TLed *> m_leds;
    QMap<QString, QLabel *> m_labels;
    StatusLoopHooks m_hooks;
    TPollTask m_loopTask;
    TEventLog m_eventLog;
    ZorReportAttachment m_attachment;
    bool m_openPdfAfterExport = false;
    // The preview or the print dialog is open. The second click of a quick double-click on the
    // menu item reaches the menu before it is gone and is carried out inside the open one's
    // loop: it opens no second one.
    bool m_reportOpen = false;
};

extern TStatFault *StatFault;

// The screen, created with the main window as parent on first use.
TStatFault *StatusScreenWindow();
