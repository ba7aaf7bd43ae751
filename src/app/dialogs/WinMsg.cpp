/*
 * Builds the note as a word-wrapped action label above one button row whose Close button accepts
 * the dialog. The global pointer stays null until the program creates the window.
 */
#include "WinMsg.h"

#include "DialogParts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TShowMessageZr *ShowMessageZr = nullptr;

TShowMessageZr::TShowMessageZr(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    // The label starts with the text "Action" until a caller sets its own text.
    Action = new QLabel(QStringLiteral("Action"), this);
    Action->setWordWrap(true);
    CloseButton = NewButton(this, QStringLiteral("&Close"));
    auto *buttons = ButtonRow({CloseButton});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Action);
    layout->addLayout(buttons);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
}
