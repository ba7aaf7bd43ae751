#pragma once
// "Set System Real Time Clock": the choice of a date and time for the drive clock.
//
// The user picks a date (years 2000 to 2047, the drive clock's range) and a time; the dialog
// leaves them in the six Clock numbers. No command shows it yet.

#include <QDialog>
#include <cstdint>

class QDateEdit;
class QPushButton;
class QTimeEdit;

extern bool ClockDialogCancelled;
extern uint16_t ClockYear, ClockMonth, ClockDay, ClockHour, ClockMinute, ClockSecond;

inline constexpr int ClockFirstYear = 2000;
inline constexpr int ClockLastYear = 2047;

class TInitMode2 : public QDialog {
    Q_OBJECT
public:
    explicit TInitMode2(QWidget *parent = nullptr);

    QDateEdit *Date1 = nullptr;
    QTimeEdit *Time1 = nullptr;
    QPushButton *SetButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void SetButtonClick();
    void CancelButtonClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TInitMode2 *InitMode2;
