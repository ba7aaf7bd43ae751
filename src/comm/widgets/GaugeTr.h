#pragma once
// The "Data Transfer" window: one line of text, a progress bar in percent and an Abort
// button, above the other windows while a parameter transfer runs. Its Abort sets the abort
// flag of the transfers (TransferAborted), which they pass as the cancel flag of every
// request; the transfers reach it through TransferProgress().

#include "TransferProgress.h"

#include <QWidget>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

class TStatusWin : public QWidget, public TTransferProgress {
    Q_OBJECT
public:
    explicit TStatusWin(QWidget *parent = nullptr);

    void SetStatusMinMax(uint16_t max1) override;
    // Position := bar / maximum x 100 (halves to even); nothing while the maximum is 0.
    void SetBar(uint16_t bar1) override;
    void SetInfo(const QString &inf) override;
    void ShowWindow() override;
    void HideWindow() override;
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
