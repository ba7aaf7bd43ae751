#pragma once
// The safety warning before the Keypad takes control of a drive.
//
// Its "Hide dialog" box turns the warning off for the next time (option L28), whichever way it
// closes.

#include <QDialog>

class QCheckBox;
class QPushButton;

extern bool WarningAccepted; // true when the warning was accepted

class TWarning : public QDialog {
    Q_OBJECT
public:
    explicit TWarning(QWidget *parent = nullptr);

    QCheckBox *HideDialog = nullptr;
    QPushButton *AcceptButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void AcceptButtonClick();
    void CancelButtonClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TWarning *Warning;
