#pragma once
// "Trend File": where a playback comes from, the last recording or a file from disk.

#include <QDialog>

class QPushButton;

// The dialog's answer: 0 cancelled, 1 the last recording, 2 a file from disk.
extern int TrendFileChoice;

class TOscTransfer : public QDialog {
    Q_OBJECT
public:
    explicit TOscTransfer(QWidget *parent = nullptr);

    QPushButton *OpenFromDisk = nullptr;   // result 2
    QPushButton *LastRecording = nullptr;  // result 1
    QPushButton *CancelButton = nullptr;   // result 0
};

// Shows the dialog modally and returns TrendFileChoice.
int ChooseTrendFile(QWidget *parent);
