#pragma once
// "Sample Rate": the custom recording divider (1 of every n cycles is recorded), 1..9,999.

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;

// The rate the dialog holds; 10 at program start.
extern uint16_t CustomSampleRate;

class TSmp : public QDialog {
    Q_OBJECT
public:
    explicit TSmp(QWidget *parent = nullptr);

    // The rate is remembered and shown (0 becomes 1).
    void FormShow();
    // Every way a typed rate is taken (Enter, leaving the edit, Accept) clamps it to 1..9,999.
    void TakeTypedRate();
    void AcceptClick();
    // The remembered rate comes back.
    void CancelClick();

    QLineEdit *SAMPLER = nullptr;
    QPushButton *AcceptButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    uint16_t m_remembered = 10;
};
