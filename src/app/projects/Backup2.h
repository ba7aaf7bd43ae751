#pragma once
// The "Backup Parameters" question: make a backup copy before continuing?

#include <QDialog>

class QLabel;
class QPushButton;

// What the question is about: 0 the drive parameters, 1 the PLC program; other values keep
// the form's own text.
extern int BackupKind;
// The answer of the last question.
extern bool BackupRequested;

class TBackupView : public QDialog {
    Q_OBJECT
public:
    explicit TBackupView(QWidget *parent = nullptr);

    QLabel *Label5;
    QPushButton *CloseB;     // "&Yes"
    QPushButton *ESCCANCEL;  // "&No"

protected:
    void showEvent(QShowEvent *event) override;
};

// Sets BackupKind, shows the question modally and returns BackupRequested.
bool AskForBackup(int kind, QWidget *parent = nullptr);
