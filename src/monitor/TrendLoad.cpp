#include "TrendLoad.h"

#include "TrendData.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TLoadTrendWindow::TLoadTrendWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Trend Recorder"));
    Message = new QLabel(QStringLiteral("Please wait loading Trend Recorder file..."), this);
    LoadBar = new QProgressBar(this);
    LoadBar->setRange(0, 100);
    AbortButton = new QPushButton(QStringLiteral("&Abort"), this);
    connect(AbortButton, &QPushButton::clicked, this, &TLoadTrendWindow::AbortClick);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Message);
    layout->addWidget(LoadBar);
    layout->addWidget(AbortButton, 0, Qt::AlignHCenter);
    setMinimumWidth(360);
}

void TLoadTrendWindow::BeginLoad()
{
    Trend.LoadAborted = false;
    // The first report handles what the user did as the load started, before the load has
    // changed what the screen shows: a file read in less than a report interval would
    // otherwise end first and bring the chart's page over the control the user clicked.
    m_reported.invalidate();
}

void TLoadTrendWindow::ShowLoad()
{
    LoadBar->setValue(0);
    m_due.start();
}

void TLoadTrendWindow::CloseLoad()
{
    m_due.invalidate();
    hide();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

bool TLoadTrendWindow::ReportProgress(int percent)
{
    if (m_reported.isValid() && m_reported.elapsed() < ReportMs)
        return !Trend.LoadAborted;
    setProgress(percent);
    if (m_due.isValid() && m_due.elapsed() >= ShowDelayMs) {
        m_due.invalidate();
        show();
        raise();
    }
    // The user's clicks and keys too, where they land: a load is a command of the user's, and
    // closing the recorder meanwhile ends it.
    QCoreApplication::processEvents();
    m_reported.start();
    return !Trend.LoadAborted;
}

void TLoadTrendWindow::setProgress(int percent)
{
    LoadBar->setValue(std::clamp(percent, 0, 100));
}

void TLoadTrendWindow::AbortClick()
{
    Trend.LoadAborted = true;
    m_due.invalidate();
    hide();
}

void TLoadTrendWindow::reject()
{
    AbortClick();
}
