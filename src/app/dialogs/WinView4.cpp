/*
 * Implements the yes/no window that callers drive through globals. A caller sets ConnectedQuestion
 * and ConnectedHint before showing it. Each program-made show copies those texts in and resets
 * ConnectedAnswer to None. Yes and No store their answer and accept, so after the window closes
 * the caller reads Yes, No, or None if it closed another way.
 */
#include "WinView4.h"

#include "DialogParts.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

QString ConnectedQuestion;
QString ConnectedHint;
int ConnectedAnswer = ConnectedAnswerNone;
TConnectedWindow *ConnectedWindow = nullptr;

// Fixed text that callers can put into ConnectedQuestion; the parameter range in it is part of the
// text.
QString DriveConnectedQuestion()
{
    return QStringLiteral("Is your K730 connected to this computer?\n\n"
                          "Make sure the following has been done:\n\n"
                          "* Serial cable connected to the K730\n"
                          "* Main power supply connected and turned ON\n"
                          "* Communication parameters setup correctly (09-00 ~ 09-04)?");
}

TConnectedWindow::TConnectedWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Connected?"));
    Comment = new QLabel(this);
    Comment->setWordWrap(true);
    Comment2 = new QLabel(this);
    // The hint is still copied into this label at each show, but the label stays hidden.
    Comment2->setVisible(false);
    YesButton = NewButton(this, QStringLiteral("&Yes"), QStringLiteral("Continue and start scanning..."));
    NoButton = NewButton(this, QStringLiteral("&No"), QStringLiteral("No, continue to selection window"));
    auto *buttons = ButtonRow({YesButton, NoButton});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Comment);
    layout->addWidget(Comment2);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    // The answer is stored before accept() so it is already set when the caller resumes after the
    // window closes.
    connect(YesButton, &QPushButton::clicked, this, [this] {
        ConnectedAnswer = ConnectedAnswerYes;
        accept();
    });
    connect(NoButton, &QPushButton::clicked, this, [this] {
        ConnectedAnswer = ConnectedAnswerNo;
        accept();
    });
}

void TConnectedWindow::showEvent(QShowEvent *event)
{
    // Only program-made shows reload the texts and clear the answer. A restore by the window
    // system keeps the current texts and any answer already chosen.
    if (!event->spontaneous()) {
        Comment->setText(ConnectedQuestion);
        Comment2->setText(ConnectedHint);
        ConnectedAnswer = ConnectedAnswerNone;
        // The window was laid out for the texts of its last showing.
        adjustSize();
    }
    QDialog::showEvent(event);
}
