/*
 * Builds the clock dialog: a date edit with a calendar popup and a time edit with seconds, both
 * primed with the current local time on every show the program asks for. Set checks the year
 * against ClockFirstYear..ClockLastYear. It then copies the date and time into the six global
 * Clock numbers, clears ClockDialogCancelled and accepts. showEvent puts the numbers back to the
 * first day of the first year at midnight and sets the cancelled flag. Any close other than a
 * valid Set therefore leaves the flag true.
 */
#include "InitF2.h"

#include "DialogParts.h"
#include "Messages.h"

#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTimeEdit>
#include <QVBoxLayout>

bool ClockDialogCancelled = true;
uint16_t ClockYear = ClockFirstYear, ClockMonth = 1, ClockDay = 1, ClockHour = 0, ClockMinute = 0,
         ClockSecond = 0;
TInitMode2 *InitMode2 = nullptr;

TInitMode2::TInitMode2(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Set System Real Time Clock"));
    Date1 = new QDateEdit(this);
    Date1->setCalendarPopup(true);
    // Years outside the clock's range can be picked and are refused on "&Set".
    Date1->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
    Time1 = new QTimeEdit(this);
    Time1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    SetButton = NewButton(this, QStringLiteral("&Set"), QStringLiteral("Accept selection"));
    CancelButton = NewButton(this, QStringLiteral("&Cancel"), QStringLiteral("Cancel operation"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Date:"), Date1);
    form->addRow(QStringLiteral("Time:"), Time1);
    auto *buttons = ButtonRow({SetButton, CancelButton});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(SetButton, &QPushButton::clicked, this, &TInitMode2::SetButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TInitMode2::CancelButtonClick);
}

void TInitMode2::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        ClockYear = ClockFirstYear;
        ClockMonth = ClockDay = 1;
        ClockHour = ClockMinute = ClockSecond = 0;
        const QDateTime now = QDateTime::currentDateTime();
        Date1->setDate(now.date());
        Time1->setTime(now.time());
        ClockDialogCancelled = true;
    }
    QDialog::showEvent(event);
}

void TInitMode2::SetButtonClick()
{
    const QDate date = Date1->date();
    // A year of 1999 or 2048, for example, shows the message. It then returns with the dialog
    // still open and the globals untouched.
    if (date.year() < ClockFirstYear || date.year() > ClockLastYear) {
        ShowMessageDialog(QString::asprintf("The year selected falls outside the specified range (%d - %d). "
                                            "Please select a different year.",
                                            ClockFirstYear, ClockLastYear),
                          MessageKind::Information);
        return;
    }
    const QTime time = Time1->time();
    // The year check above keeps every value within uint16_t; the largest is 2047.
    ClockYear = uint16_t(date.year());
    ClockMonth = uint16_t(date.month());
    ClockDay = uint16_t(date.day());
    ClockHour = uint16_t(time.hour());
    ClockMinute = uint16_t(time.minute());
    ClockSecond = uint16_t(time.second());
    ClockDialogCancelled = false;
    accept();
}

void TInitMode2::CancelButtonClick()
{
    // Escape and the window's close button reject without passing through here. They rely on the
    // flag already set in showEvent.
    ClockDialogCancelled = true;
    reject();
}
