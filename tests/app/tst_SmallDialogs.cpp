/*
 * Drives the application's small dialogs on real widgets: the keypad warning, the "Connected?"
 * question, the Configuration dialog and the two note windows. Each answer test builds a dialog,
 * clicks a button or closes the window, then checks the globals the dialog leaves its answer in
 * (WarningAccepted, OptionKeypadWarning, ConnectedAnswer, ConfigurationResult) and, for the
 * warning, the stored setting. The text tests compare titles, window flags, label captions and
 * tooltips with fixed strings. labelTexts gathers every label caption of a dialog so that its
 * whole wording can be compared in one list.
 */
#include "AppTestSupport.h"
#include "Dlg.h"
#include "Setup.h"
#include "VarDrive.h"
#include "WinMsg.h"
#include "WinView2.h"
#include "WinView3.h"
#include "WinView4.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

class SmallDialogs : public AppTest {
protected:
    // Returns the text of every QLabel below w, searched recursively, in the order findChildren
    // yields them, so comparing with a fixed list also checks that order.
    static QStringList labelTexts(const QWidget &w)
    {
        QStringList texts;
        for (const QLabel *label : w.findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }
};

TEST_F(SmallDialogs, KeypadWarningAnswersAndHideDialog)
{
    // Opened at the setup path so the test can read back what the dialog stored under key "L28".
    TReg reg;
    reg.setPath(SetupSettingsPath);
    // One row per run: the option before showing, whether Hide dialog is ticked before the click,
    // Accept or Cancel, then the expected answer, option and stored value. For example, row 2 (on,
    // ticked, Accept) gives accepted true, option off and "0" stored.
    const struct {
        bool warningBefore;
        bool tickHide;
        bool accept;
        bool accepted;
        bool warningAfter;
    } cases[] = {
        {true, false, true, true, true},
        {true, true, true, true, false},
        {true, true, false, false, false}, // Cancel with "Hide dialog" still turns it off
        {true, false, false, false, true},
        {false, false, true, true, true},  // shown with the box ticked; unticking turns it on
    };
    for (const auto &c : cases) {
        // Set before the dialog is built, because showing it ticks Hide dialog as the inverse of
        // this option.
        OptionKeypadWarning = c.warningBefore;
        TWarning dialog;
        dialog.show();
        EXPECT_EQ(dialog.HideDialog->isChecked(), !c.warningBefore);
        // Still false after an earlier row accepted, so showing the dialog clears the previous
        // answer.
        EXPECT_FALSE(WarningAccepted);
        dialog.HideDialog->setChecked(c.tickHide);
        (c.accept ? dialog.AcceptButton : dialog.CancelButton)->click();
        EXPECT_EQ(WarningAccepted, c.accepted);
        EXPECT_EQ(OptionKeypadWarning, c.warningAfter);
        // Stored as "1" or "0", and written on Cancel as well as on Accept, as rows 3 and 4 show.
        EXPECT_EQ(reg.ReadString(ProgramOptionsSection, "L28", ""), c.warningAfter ? "1" : "0");
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(SmallDialogs, KeypadWarningTexts)
{
    TWarning dialog;
    EXPECT_EQ(dialog.windowTitle(), "Warning");
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(labelTexts(dialog),
              (QStringList{"Warning",
                           "Make sure it is safe to control the connected drive(s) with this program. Click Accept "
                           "to continue or Cancel to go back to the previous window.",
                           "Make sure drive communication fault parameters are enabled (see drive manual).",
                           "Make sure there is no motor/drive interference affecting communication.",
                           "Do not use this function for critical or emergency applications."}));
    EXPECT_EQ(dialog.HideDialog->text(), "Hide dialog");
    EXPECT_EQ(dialog.HideDialog->toolTip(), "Check to hide dialog next time.");
    EXPECT_EQ(dialog.AcceptButton->toolTip(), "Continue");
}

TEST_F(SmallDialogs, ConnectedQuestionAnswers)
{
    const struct {
        // Pointer to the button member to click; the null row closes the window instead.
        QPushButton *TConnectedWindow::*button; // nullptr: closed by the window's close button
        int answer;
    } cases[] = {{&TConnectedWindow::YesButton, 2}, {&TConnectedWindow::NoButton, 1}, {nullptr, 0}};
    for (const auto &c : cases) {
        ConnectedQuestion = DriveConnectedQuestion();
        ConnectedHint = "hint";
        // Set to 99 so that the check after show proves showing resets the answer to 0.
        ConnectedAnswer = 99;
        TConnectedWindow dialog;
        dialog.show();
        EXPECT_EQ(ConnectedAnswer, 0);
        EXPECT_EQ(dialog.Comment->text(), ConnectedQuestion);
        EXPECT_EQ(dialog.Comment2->text(), "hint");
        // The hint is loaded into Comment2 but stays hidden.
        EXPECT_TRUE(dialog.Comment2->isHidden());
        if (c.button)
            (dialog.*c.button)->click();
        else
            dialog.close();
        // Yes leaves 2, No leaves 1 and closing the window leaves 0.
        EXPECT_EQ(ConnectedAnswer, c.answer);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(SmallDialogs, ConnectedQuestionTexts)
{
    TConnectedWindow dialog;
    EXPECT_EQ(dialog.windowTitle(), "Connected?");
    EXPECT_EQ(dialog.YesButton->text(), "&Yes");
    EXPECT_EQ(dialog.YesButton->toolTip(), "Continue and start scanning...");
    EXPECT_EQ(dialog.NoButton->toolTip(), "No, continue to selection window");
    EXPECT_EQ(DriveConnectedQuestion(), "Is your K730 connected to this computer?\n\n"
                                        "Make sure the following has been done:\n\n"
                                        "* Serial cable connected to the K730\n"
                                        "* Main power supply connected and turned ON\n"
                                        "* Communication parameters setup correctly (09-00 ~ 09-04)?");
}

TEST_F(SmallDialogs, ConfigurationDialog)
{
    TDlg1 dialog;
    EXPECT_EQ(dialog.windowTitle(), "Configuration");
    // Fills the three value labels next to the fixed captions; the loop finds all six among the
    // label texts.
    dialog.set_Header("DI1", "Run forward", "PLC");
    const QStringList texts = labelTexts(dialog);
    for (const char *text : {"Terminal: ", "Description:", "Programmed for: ", "DI1", "Run forward", "PLC"})
        EXPECT_TRUE(texts.contains(text)) << text;
    EXPECT_EQ(dialog.ModifyButton->toolTip(), "Edit configuration in parameter table");
    // Shown again before each click because each button hides the dialog; Modify leaves 1, Close
    // leaves 0.
    dialog.show();
    dialog.ModifyButton->click();
    EXPECT_EQ(ConfigurationResult, 1);
    dialog.show();
    dialog.CloseButton->click();
    EXPECT_EQ(ConfigurationResult, 0);
}

TEST_F(SmallDialogs, NoteWindows)
{
    TShowMessageZr note;
    EXPECT_EQ(note.Action->text(), "Action");
    EXPECT_EQ(note.CloseButton->text(), "&Close");
    EXPECT_TRUE(note.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    TWinV2 tool;
    EXPECT_EQ(tool.ActionLabel->text(), "Action:");
    // The note window is a Qt::Tool window, and its title is compared only after show().
    EXPECT_EQ(tool.windowType(), Qt::Tool);
    tool.show();
    EXPECT_EQ(tool.windowTitle(), "KAPO K730 Desk Software");
}

} // namespace
