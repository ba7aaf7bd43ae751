/*
 * Builds the Configuration dialog: a form of three labels shows a terminal, its description and
 * what it is programmed for, filled in by set_Header, above a right-aligned row holding Modify
 * Setting and Close. Both buttons accept the dialog. Callers can tell the two choices apart only
 * through the global ConfigurationResult, which they read after the dialog closes.
 */
#include "Dlg.h"

#include "DialogParts.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Each button click sets this just before accept(). Escape or the window's close button rejects
// the dialog and leaves the last value in place.
int ConfigurationResult = 0;
TDlg1 *Dlg1 = nullptr;

TDlg1::TDlg1(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Configuration"));
    TerminalValue = new QLabel(this);
    DescriptionValue = new QLabel(this);
    ProgrammedForValue = new QLabel(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Terminal: "), TerminalValue);
    form->addRow(QStringLiteral("Description:"), DescriptionValue);
    form->addRow(QStringLiteral("Programmed for: "), ProgrammedForValue);
    CloseButton = NewButton(this, QStringLiteral("&Close"));
    ModifyButton = NewButton(this, QStringLiteral("Modify Setting"), QStringLiteral("Edit configuration in parameter table"));
    auto *buttons = ButtonRow({ModifyButton, CloseButton});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(CloseButton, &QPushButton::clicked, this, [this] {
        ConfigurationResult = 0;
        accept();
    });
    connect(ModifyButton, &QPushButton::clicked, this, [this] {
        ConfigurationResult = 1;
        accept();
    });
}

void TDlg1::set_Header(const QString &terminal, const QString &description, const QString &programmedFor)
{
    TerminalValue->setText(terminal);
    DescriptionValue->setText(description);
    ProgrammedForValue->setText(programmedFor);
}
