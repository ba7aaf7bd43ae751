#pragma once
// The progress window of a trend-file load: a bar and "&Abort", which stops the load at its
// next progress report.

#include <QDialog>
#include <QElapsedTimer>

// A file load shows its progress and answers Abort at this pace; its window appears only once
// it has run this long.
inline constexpr int TrendLoadProgressMs = 50;
inline constexpr int TrendLoadWindowDelayMs = 100;

class QLabel;
class QProgressBar;
class QPushButton;

class TLoadTrendWindow : public QDialog {
    Q_OBJECT
public:
    explicit TLoadTrendWindow(QWidget *parent = nullptr);

    // A load begins: not aborted, the events handled at its first report.
    void BeginLoad();
    // The window with its bar at 0 is due: it appears (not modally) at the first report once
    // the load has run ShowDelayMs from here, so that a quick load shows none. Closed with
    // the default cursor back.
    void ShowLoad();
    void CloseLoad();
    // A report of the load's progress (0..100). At most every ReportMs the bar follows, the
    // window appears when due and the application's events are handled (Abort among them):
    // handled at every report they would cost more than the reading. False once aborted.
    bool ReportProgress(int percent);
    void setProgress(int percent);
    // Sets Trend.LoadAborted and closes.
    void AbortClick();

    int ShowDelayMs = TrendLoadWindowDelayMs;
    int ReportMs = TrendLoadProgressMs;

    QLabel *Message = nullptr;
    QProgressBar *LoadBar = nullptr;
    QPushButton *AbortButton = nullptr;

protected:
    void reject() override;

private:
    QElapsedTimer m_reported; // since the last events were handled
    QElapsedTimer m_due;      // since the window was due; invalid when it is not
};
