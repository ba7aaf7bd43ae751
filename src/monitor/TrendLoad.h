#pragma once
// The progress window of a trend-file load: a bar and "&Abort", which stops the load at its
// next line.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TLoadTrendWindow : public QDialog {
    Q_OBJECT
public:
    explicit TLoadTrendWindow(QWidget *parent = nullptr);

    // Shown (not modally) with the bar at 0 / closed with the default cursor back.
    void ShowLoad();
    void CloseLoad();
    void setProgress(int percent);
    // Sets Trend.LoadAborted and closes.
    void AbortClick();

    QLabel *Message = nullptr;
    QProgressBar *LoadBar = nullptr;
    QPushButton *AbortButton = nullptr;

protected:
    void reject() override;
};
