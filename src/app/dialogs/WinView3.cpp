/*
 * Builds the keypad safety warning and ties its "Hide dialog" box to OptionKeypadWarning. Each
 * program-made show resets the box and WarningAccepted. The two buttons copy the box back into the
 * option. Every close passes through done, which writes the option to the settings store as value
 * L28.
 */
#include "WinView3.h"

#include "DialogParts.h"
#include "Setup.h"
#include "VarDrive.h"
#include "uReg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

bool WarningAccepted = false;
TWarning *Warning = nullptr;

TWarning::TWarning(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Warning"));
    auto *title = new QLabel(QStringLiteral("Warning"), this);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title->setFont(big);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    for (const char *text :
         {"Make sure it is safe to control the connected drive(s) with this program. Click Accept to continue or "
          "Cancel to go back to the previous window.",
          "Make sure drive communication fault parameters are enabled (see drive manual).",
          "Make sure there is no motor/drive interference affecting communication.",
          "Do not use this function for critical or emergency applications."}) {
        auto *label = new QLabel(QString::fromLatin1(text), this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    HideDialog = new QCheckBox(QStringLiteral("Hide dialog"), this);
    HideDialog->setToolTip(QStringLiteral("Check to hide dialog next time."));
    AcceptButton = NewButton(this, QStringLiteral("&Accept"), QStringLiteral("Continue"));
    CancelButton = NewButton(this, QStringLiteral("&Cancel"), QStringLiteral("Cancel operation"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(HideDialog);
    buttons->addStretch();
    buttons->addWidget(AcceptButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(AcceptButton, &QPushButton::clicked, this, &TWarning::AcceptButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TWarning::CancelButtonClick);
}

void TWarning::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, such as restoring a minimized window. Only a
    // show made by the program resets the box and the accepted flag, so a restore keeps what the
    // user has ticked.
    if (!event->spontaneous()) {
        HideDialog->setChecked(!OptionKeypadWarning);
        WarningAccepted = false;
    }
    QDialog::showEvent(event);
}

void TWarning::AcceptButtonClick()
{
    // A ticked box turns the warning off, so the option holds the inverse of the check state.
    OptionKeypadWarning = !HideDialog->isChecked();
    WarningAccepted = true;
    accept();
}

void TWarning::CancelButtonClick()
{
    // Cancel also keeps the box's state, but leaves WarningAccepted false.
    OptionKeypadWarning = !HideDialog->isChecked();
    reject();
}

// Both accept() and reject() end here, so the option is written once per close. Only the two
// buttons copy the box into OptionKeypadWarning; other ways of closing write the value the option
// already had.
void TWarning::done(int result)
{
    TReg reg;
    reg.setPath(QString::fromLatin1(SetupSettingsPath));
    reg.WriteBoolean(QString::fromLatin1(ProgramOptionsSection), QStringLiteral("L28"), OptionKeypadWarning);
    QDialog::done(result);
}
