#pragma once
// The "Signal Scaling" dialog: manual scaling of one meter of the Monitor Panel on or off and
// the maximum it scales to (1.00 .. 2000.00). It works on Monitor.ScaleSignalIndex; Accept
// stores the maximum in Monitor and in the settings store, where the next program start
// finds it, while scaling itself starts off at every program start.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TReg;

class TScale : public QDialog {
    Q_OBJECT
public:
    explicit TScale(QWidget *parent = nullptr);
    ~TScale() override;

    void FormShow();
    // Only backspace, Enter, digits and the locale's decimal separator are typed; Enter shows
    // the value again, within its limits.
    void MaxLKeyPress(QChar &key);
    void MaxLExit();
    void BitBtn1Click(); // Accept
    void BitBtn2Click(); // Cancel

    QLineEdit *MaxL = nullptr;
    QLabel *Comment = nullptr;
    QCheckBox *CB1 = nullptr;
    QPushButton *OKBTN = nullptr;
    QPushButton *CANCEL = nullptr;
    TReg *REGIST = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ShowFieldValue();
};

// The one dialog, created on first use.
TScale *SignalScalingDialog(QWidget *parent);
