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

void TLoadTrendWindow::ShowLoad()
{
    LoadBar->setValue(0);
    show();
    raise();
}

void TLoadTrendWindow::CloseLoad()
{
    hide();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TLoadTrendWindow::setProgress(int percent)
{
    LoadBar->setValue(std::clamp(percent, 0, 100));
}

void TLoadTrendWindow::AbortClick()
{
    Trend.LoadAborted = true;
    hide();
}

void TLoadTrendWindow::reject()
{
    AbortClick();
}
