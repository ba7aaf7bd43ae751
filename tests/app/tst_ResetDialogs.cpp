/*
 * Drives the factory reset dialog (TInitMode) and the clock dialog (TInitMode2) through their
 * buttons, checking the globals they leave behind: ResetCode for the reset, and
 * ClockDialogCancelled with the Clock* fields for the clock. The fixture's messages object records
 * every question or notice and hands back the answer queued with answer(). Each case builds a
 * fresh dialog and clears the recorded messages. The steps run in a fixed order: show the dialog,
 * which resets its state, then choose, queue the answer, and click.
 */
#include "AppTestSupport.h"
#include "InitF.h"
#include "InitF2.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace {

using ResetDialogs = AppTest;

TEST_F(ResetDialogs, FactoryResetChoices)
{
    // Each case names a radio button through a pointer to member, the answer queued for the
    // confirmation, and the ResetCode expected afterwards. For example, S3 with Yes gives 1150,
    // while S3 with No gives 0, the value set by show.
    const struct {
        QRadioButton *TInitMode::*choice;
        MessageButton answer;
        const char *question; // nullptr: nothing asked
        int16_t code;
    } cases[] = {
        {&TInitMode::S3, MessageButton::Yes, "Initialize to factory setting (50Hz)?", 1150},
        {&TInitMode::S3, MessageButton::No, "Initialize to factory setting (50Hz)?", 0},
        {&TInitMode::S2, MessageButton::Yes, "Initialize to factory setting (60Hz)?", 1160},
        {&TInitMode::S1, MessageButton::Yes, "Reserved?", 1},
        {&TInitMode::S0, MessageButton::Yes, nullptr, 0},
    };
    for (const auto &c : cases) {
        messages.clear();
        // A value other than 0 before show makes the next check prove that showing the dialog
        // clears ResetCode, rather than the previous case leaving it at 0.
        ResetCode = 77;
        TInitMode dialog;
        dialog.show();
        EXPECT_EQ(ResetCode, 0);
        EXPECT_TRUE(dialog.S0->isChecked());
        (dialog.*c.choice)->setChecked(true);
        // The answer is queued before the click because the confirmation is asked during the
        // click.
        messages.answer(c.answer);
        dialog.AcceptButton->click();
        EXPECT_EQ(ResetCode, c.code);
        // Only S0 asks nothing; its code stays at the 0 that show set.
        if (c.question) {
            ASSERT_EQ(messages.requests().size(), 1);
            EXPECT_EQ(messages.requests()[0].text, c.question);
            EXPECT_EQ(messages.requests()[0].kind, MessageKind::Confirmation);
        } else {
            EXPECT_TRUE(messages.requests().isEmpty());
        }
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(dialog.S0->isChecked()); // "No Reset" again after closing
    }
}

TEST_F(ResetDialogs, FactoryResetCancelAndTexts)
{
    TInitMode dialog;
    EXPECT_EQ(dialog.windowTitle(), "System Clear / Factory Reset");
    EXPECT_EQ(dialog.S0->text(), "No Reset");
    // S1 is hidden but still works when checked in code: its case above gives code 1 after
    // "Reserved?".
    EXPECT_TRUE(dialog.S1->isHidden());
    EXPECT_EQ(dialog.findChild<QLabel *>()->text(), "Note: All drive parameters will be set to factory default.");
    EXPECT_EQ(dialog.AcceptButton->toolTip(), "Accept selection");
    EXPECT_EQ(dialog.CancelButton->toolTip(), "Cancel operation");

    dialog.show();
    dialog.S2->setChecked(true);
    dialog.CancelButton->click();
    // Cancel with S2 chosen asks nothing and leaves the code at 0.
    EXPECT_EQ(ResetCode, 0);
    EXPECT_TRUE(messages.requests().isEmpty());
    EXPECT_TRUE(dialog.S0->isChecked());
}

TEST_F(ResetDialogs, ClockDateRange)
{
    const QString outside =
        "The year selected falls outside the specified range (2000 - 2047). Please select a different year.";
    // Dates at and just past both ends of the 2000 to 2047 range.
    const struct {
        QDate date;
        bool accepted;
    } cases[] = {
        {QDate(2048, 1, 1), false},
        {QDate(1999, 12, 31), false},
        {QDate(2047, 12, 31), true},
        {QDate(2000, 1, 1), true},
    };
    for (const auto &c : cases) {
        messages.clear();
        TInitMode2 dialog;
        dialog.show();
        // Before any choice the dialog counts as cancelled with year 2000, so a rejected date can
        // be told apart from an accepted one.
        EXPECT_TRUE(ClockDialogCancelled);
        EXPECT_EQ(ClockYear, 2000);
        EXPECT_EQ(dialog.Date1->date(), QDate::currentDate());
        dialog.Date1->setDate(c.date);
        dialog.Time1->setTime(QTime(23, 59, 59));
        dialog.SetButton->click();
        // A rejected year shows one notice and keeps the dialog open and cancelled.
        EXPECT_EQ(ClockDialogCancelled, !c.accepted) << c.date.toString().toStdString();
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(messages.requests().isEmpty());
            EXPECT_EQ(ClockYear, c.date.year());
            EXPECT_EQ(ClockMonth, c.date.month());
            EXPECT_EQ(ClockDay, c.date.day());
            EXPECT_EQ(ClockHour, 23);
            EXPECT_EQ(ClockMinute, 59);
            EXPECT_EQ(ClockSecond, 59);
        } else {
            EXPECT_EQ(messages.texts(), QStringList{outside});
            EXPECT_EQ(messages.requests()[0].kind, MessageKind::Information);
            dialog.close(); // the window's close button: still cancelled
            EXPECT_TRUE(ClockDialogCancelled);
            EXPECT_EQ(ClockYear, 2000);
        }
    }
}

TEST_F(ResetDialogs, ClockCancelAndTexts)
{
    TInitMode2 dialog;
    EXPECT_EQ(dialog.windowTitle(), "Set System Real Time Clock");
    EXPECT_EQ(dialog.SetButton->text(), "&Set");
    EXPECT_EQ(dialog.SetButton->toolTip(), "Accept selection");
    QStringList labels;
    for (const QLabel *l : dialog.findChildren<QLabel *>())
        labels << l->text();
    // findChildren returns the labels in creation order, so this also checks that Date comes
    // before Time.
    EXPECT_EQ(labels, (QStringList{"Date:", "Time:"}));
    dialog.show();
    dialog.Date1->setDate(QDate(2030, 5, 6));
    dialog.CancelButton->click();
    EXPECT_TRUE(ClockDialogCancelled);
    EXPECT_EQ(ClockYear, 2000);
}

} // namespace
