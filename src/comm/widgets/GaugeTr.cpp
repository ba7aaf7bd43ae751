/*
 * Builds the "Data Transfer" window, a frameless-close dialog that stays on top, and keeps one
 * lazily created instance of it. Transfers set a maximum, then feed raw positions that SetBar
 * turns into percent. They show and hide the window around the work. Losing activation while it is
 * visible brings it back to the front and asks whether to abort. Abort, a Yes answer or closing
 * the window sets TransferAborted.
 */
#include "GaugeTr.h"

#include "MainWindowPlace.h"
#include "Messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Created on the first StatusWin call, without a parent, and then kept for the life of the
// program.
TStatusWin *g_statusWin = nullptr;

} // namespace

TStatusWin::TStatusWin(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("StatusWin"));
    setWindowTitle(QStringLiteral("Data Transfer"));
    setFixedSize(392, 125);

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setStyleSheet(QStringLiteral("QFrame { border-color: silver; }"));
    Transfer_Label = new QLabel(frame);
    Transfer_Label->setObjectName(QStringLiteral("Transfer_Label"));
    Transfer_Label->setStyleSheet(QStringLiteral("border: none;"));
    ProgressBAR1 = new QProgressBar(frame);
    ProgressBAR1->setObjectName(QStringLiteral("ProgressBAR1"));
    ProgressBAR1->setRange(0, 100);
    ProgressBAR1->setValue(0);
    ProgressBAR1->setTextVisible(false);
    // A disabled bar does not take focus or clicks, so it only shows progress.
    ProgressBAR1->setEnabled(false);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(Transfer_Label);
    frameLayout->addWidget(ProgressBAR1);

    auto *bottom = new QWidget(this);
    bottom->setAutoFillBackground(true);
    QPalette palette = bottom->palette();
    palette.setColor(QPalette::Window, Qt::white);
    bottom->setPalette(palette);
    Cancel = new QPushButton(QStringLiteral("&Abort"), bottom);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addStretch();
    bottomLayout->addWidget(Cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame, 1);
    layout->addWidget(bottom);

    connect(Cancel, &QPushButton::clicked, this, &TStatusWin::AbortClick);
}

void TStatusWin::SetStatusMinMax(uint16_t max1) { m_barMaximum = max1; }

void TStatusWin::SetBar(uint16_t bar1)
{
    // Guards the division; until SetStatusMinMax gives a nonzero maximum, the bar keeps its last
    // value.
    if (m_barMaximum == 0)
        return;
    // For example, bar 150 with maximum 300 gives 0.5 × 100 = 50 percent.
    ProgressBAR1->setValue(int(std::nearbyint(double(bar1) / m_barMaximum * 100.0)));
}

void TStatusWin::SetInfo(const QString &inf) { Transfer_Label->setText(inf); }

void TStatusWin::AbortClick() { TransferAborted = true; }

void TStatusWin::ShowWindow()
{
    CentreOnMainWindow(this);
    show();
    CentreOnMainWindow(this); // again with the frame it got on showing
    raise();
}

void TStatusWin::HideWindow() { hide(); }

void TStatusWin::FormDeactivate()
{
    // Without these checks, the deactivation caused by its own question or by another program
    // message would ask again.
    if (StatusWindowClosedByProgram() || ProgramMessageShown())
        return;
    raise();
    activateWindow();
    ScopedProgramMessage asking; // the question itself takes the activation
    if (ShowMessageDialog(QStringLiteral("Abort Data Transfer?"), MessageKind::Confirmation,
                          MessageButton::Yes | MessageButton::No)
        == MessageButton::Yes) {
        // On No the transfer goes on and the window stays shown.
        TransferAborted = true;
        hide();
    }
}

void TStatusWin::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The isVisible check stops hiding the window, which also changes activation, from raising the
    // abort question.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        FormDeactivate();
}

void TStatusWin::closeEvent(QCloseEvent *event)
{
    // Any close counts as an abort; accepting the event only hides the window, so the instance
    // stays in use.
    TransferAborted = true;
    QApplication::beep();
    ScopedProgramMessage telling;
    ShowMessageDialog(QStringLiteral("Data Transfer Aborted"), MessageKind::Confirmation, MessageButton::Ok);
    event->accept();
}

TStatusWin *StatusWin()
{
    if (!g_statusWin)
        g_statusWin = new TStatusWin();
    return g_statusWin;
}
