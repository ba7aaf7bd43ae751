#pragma once
// The "Data Transfer" window: one line of text, a progress bar in percent and an Abort
// button, above the other windows while a parameter transfer runs. It owns the abort flag
// of the transfers, which they pass as the cancel flag of every request.

#include <QWidget>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

// Set by Abort, by closing the window and by a confirmed "Abort Data Transfer?"; cleared by
// the transfer that starts; also set by a transfer that fails.
extern bool TransferAborted;

class TStatusWin : public QWidget {
    Q_OBJECT
public:
    explicit TStatusWin(QWidget *parent = nullptr);

    void SetStatusMinMax(uint16_t max1);
    // Position := bar / maximum x 100 (halves to even); nothing while the maximum is 0.
    void SetBar(uint16_t bar1);
    void SetInfo(const QString &inf);
    void AbortClick();
    // The window lost activation: unless the program hid it or shows a message of its own,
    // come to the front again and ask whether to abort.
    void FormDeactivate();

    QLabel *Transfer_Label = nullptr;
    QProgressBar *ProgressBAR1 = nullptr;
    QPushButton *Cancel = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    uint16_t m_barMaximum = 0;
};

// The single instance, created on first use.
TStatusWin *StatusWin();
void ShowStatusWindow();
void HideStatusWindow();
bool StatusWindowClosedByProgram();

// While one of these lives, the program shows a message of its own (a warning of the
// transfer, the error dialog): the window losing activation to it asks nothing.
class ScopedProgramMessage {
public:
    ScopedProgramMessage();
    ~ScopedProgramMessage();
    ScopedProgramMessage(const ScopedProgramMessage &) = delete;
    ScopedProgramMessage &operator=(const ScopedProgramMessage &) = delete;
};
