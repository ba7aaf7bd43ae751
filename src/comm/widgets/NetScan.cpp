/*
 * Runs a network scan in a modal window and shows its progress and results. showEvent resets the
 * labels, list and cancel flag, then starts Timer1. The timer's first tick stops the timer and
 * calls ScanNetworkNodes with callbacks: each probed address moves the LCD and the progress bar,
 * and each found node is added to the list and to the tree. The tree is held through a QPointer
 * and checked before every use, because the events pumped during the scan can destroy it. Cancel,
 * Escape and the close box all set ScanCancelled and reject. When the scan returns, the window
 * accepts only if the scan was not cancelled, and ScanNetwork runs the whole window on the stack.
 */
#include "NetScan.h"

#include "LinkHoldWhileShown.h"
#include "MainWindowPlace.h"
#include "NetwTree.h"
#include "VarDrive.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

TNetwScan::TNetwScan(TNetworkTree *tree, QWidget *parent) : QDialog(parent), m_tree(tree)
{
    setObjectName(QStringLiteral("NetwScan"));
    setWindowTitle(QStringLiteral("Scan Network..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    resize(415, 142);

    // Three digits hold the highest address that the list width below is measured for, 254.
    NodeAddressDisplay = new QLCDNumber(3, this);
    NodeAddressDisplay->setObjectName(QStringLiteral("NodeAddressDisplay"));
    NodeAddressDisplay->setSegmentStyle(QLCDNumber::Flat);
    QPalette lime = NodeAddressDisplay->palette();
    lime.setColor(QPalette::WindowText, QColor(0, 255, 0));
    lime.setColor(QPalette::Window, Qt::black);
    NodeAddressDisplay->setPalette(lime);
    NodeAddressDisplay->setAutoFillBackground(true);
    NodeAddressDisplay->setMinimumSize(72, 30);
    LabelMaxNode = new QLabel(this);
    LabelMaxNode->setObjectName(QStringLiteral("LabelMaxNode"));
    lblFond_Valu = new QLabel(this);
    lblFond_Valu->setObjectName(QStringLiteral("lblFond_Valu"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    lstNode = new QListWidget(this);
    lstNode->setObjectName(QStringLiteral("lstNode"));
    // A found node's whole line, beside the scroll bar.
    lstNode->setMinimumWidth(lstNode->fontMetrics().horizontalAdvance(NetworkScanLineText(254, 65535))
                             + lstNode->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4 * lstNode->frameWidth()
                             + 8);
    ESCCANCEL = new QPushButton(QStringLiteral("&Cancel"), this);
    ESCCANCEL->setObjectName(QStringLiteral("ESCCANCEL"));
    ESCCANCEL->setToolTip(QStringLiteral("Cancel operation"));
    Timer1 = new QTimer(this);
    // The first tick comes one second after the window shows; Timer1Timer stops the timer, so the
    // scan starts once per showing.
    Timer1->setInterval(1000);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Node Address:"), this), 0, 0);
    grid->addWidget(NodeAddressDisplay, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Maximum Node to Scan:"), this), 1, 0);
    grid->addWidget(LabelMaxNode, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Nodes Found:"), this), 2, 0);
    grid->addWidget(lblFond_Valu, 2, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(grid);
    top->addWidget(lstNode, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ProgressBar1, 1);
    bottom->addWidget(ESCCANCEL);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(Timer1, &QTimer::timeout, this, &TNetwScan::Timer1Timer);
    connect(ESCCANCEL, &QPushButton::clicked, this, &TNetwScan::ESCCANCELClick);
    HoldLinkWhileShown(this);
}

void TNetwScan::setVisible(bool visible)
{
    // The window is attached before QDialog::setVisible shows it, so it is already a window of the
    // main window when it first appears; hiding leaves the parent as it is.
    if (visible)
        AttachToMainWindow(this);
    QDialog::setVisible(visible);
}

void TNetwScan::showEvent(QShowEvent *event)
{
    CentreOnMainWindow(this);
    // Everything is reset on each showing, because the same window object can be shown again.
    LabelMaxNode->setText(QString::number(ScanNodeLimit()));
    lblFond_Valu->setText(QStringLiteral("0"));
    lstNode->clear();
    Timer1->start();
    // Cleared here so that a cancel from an earlier showing does not stop this scan from
    // accepting.
    ScanCancelled = false;
    QDialog::showEvent(event);
}

void TNetwScan::hideEvent(QHideEvent *event)
{
    // Stopping the timer means a window hidden before its first tick never starts a scan later.
    Timer1->stop();
    QDialog::hideEvent(event);
}

void TNetwScan::Timer1Timer()
{
    const int limit = ScanNodeLimit();
    ProgressBar1->setMaximum(limit);
    // Stopped before the scan because pumpEvents delivers timer events while the scan runs; a
    // running timer would enter Timer1Timer again with each tick.
    Timer1->stop();
    NodeAddressDisplay->display(0);
    if (m_tree)
        m_tree->ClearNetwork();
    TNetworkScanEvents events;
    // Events are pumped during the scan, so the window repaints and a Cancel click is handled
    // while it runs.
    events.pumpEvents = [] { QCoreApplication::processEvents(); };
    events.probing = [this](int address) {
        NodeAddressDisplay->display(address);
        ProgressBar1->setValue(address);
    };
    int found = 0;
    // found is a local captured by reference; this holds because ScanNetworkNodes calls the
    // callbacks before it returns. For example, the third node found sets the label to "3".
    events.found = [this, &found](int address) {
        const STAT_REC &node = NetworkNodes[size_t(address)];
        // The tree may go with its window while the scan pumps events.
        if (m_tree)
            m_tree->AddNode(address, node.STR1, node.SREV, true);
        lblFond_Valu->setText(QString::number(++found));
        lstNode->addItem(NetworkScanLineText(address, node.SREV));
        lstNode->scrollToBottom();
    };
    ScanNetworkNodes(limit, events);
    ProgressBar1->setValue(0);
    // On cancel, ESCCANCELClick has already rejected the window; calling accept here would replace
    // that result.
    if (ScanCancelled)
        return;
    if (m_tree)
        m_tree->Root()->setExpanded(true);
    // accept ends the exec in ScanNetwork.
    accept();
}

void TNetwScan::ESCCANCELClick()
{
    // The flag is set before reject so that Timer1Timer sees it once the scan returns.
    ScanCancelled = true;
    QDialog::reject();
}

void TNetwScan::reject()
{
    // Escape and the close box go through the same path as the button, so they also set
    // ScanCancelled.
    ESCCANCELClick();
}

void ScanNetwork(TNetworkTree *tree)
{
    // The active window is only the first parent: setVisible reattaches the dialog to the shown
    // main window. The stack object is freed when exec returns.
    TNetwScan window(tree, QApplication::activeWindow());
    window.exec();
}
