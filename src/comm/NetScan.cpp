/*
 * Scans the network for drives once the dialog is shown. showEvent takes a busy count, resets the
 * display and starts the timer, whose handler runs the whole scan synchronously. Between probes it
 * pumps events so that Cancel can set ScanCancelled. Each drive found is recorded in NetworkNodes,
 * the main network tree and the list. A finished scan accepts the dialog, while a cancelled one
 * has already rejected it. hideEvent gives the busy count back, and ScanNetwork runs the dialog
 * modally.
 */
#include "NetScan.h"

#include "LinkView.h"
#include "NetwTree.h"
#include "Transmit.h"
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

#include <algorithm>

// The scan loop passes its address to ProbeNetworkNode, so a cancel can also reach a probe that is
// still waiting.
bool ScanCancelled = false;

int ScanNodeLimit()
{
    // An option of 0 scans only node 1, and an option above NetworkNodeCount scans up to
    // NetworkNodeCount.
    return std::clamp(OptionMaxScanNode, 1, NetworkNodeCount);
}

TNetwScan::TNetwScan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NetwScan"));
    setWindowTitle(QStringLiteral("Scan Network..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    resize(415, 142);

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
    // Room for the longest line a node can give, beside a scroll bar.
    lstNode->setMinimumWidth(lstNode->fontMetrics().horizontalAdvance(NetworkScanLineText(254, 65535))
                             + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * lstNode->frameWidth() + 12);
    ESCCANCEL = new QPushButton(QStringLiteral("&Cancel"), this);
    ESCCANCEL->setObjectName(QStringLiteral("ESCCANCEL"));
    ESCCANCEL->setToolTip(QStringLiteral("Cancel operation"));
    // The scan starts one second after the dialog is shown, and Timer1Timer stops the timer at
    // once, so it runs one scan per show.
    Timer1 = new QTimer(this);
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
}

void TNetwScan::showEvent(QShowEvent *event)
{
    // With the flag, each increment is paired with exactly one decrement in hideEvent, even when
    // show events repeat.
    if (!m_busyHeld) {
        ++BusyCount;
        m_busyHeld = true;
    }
    LabelMaxNode->setText(QString::number(ScanNodeLimit()));
    lblFond_Valu->setText(QStringLiteral("0"));
    lstNode->clear();
    Timer1->start();
    // Clearing the flag here is early enough because the timer fires only from the event loop,
    // after this handler returns.
    ScanCancelled = false;
    QDialog::showEvent(event);
}

void TNetwScan::hideEvent(QHideEvent *event)
{
    Timer1->stop();
    if (m_busyHeld) {
        --BusyCount;
        m_busyHeld = false;
    }
    QDialog::hideEvent(event);
}

void TNetwScan::Timer1Timer()
{
    const int limit = ScanNodeLimit();
    ProgressBar1->setMaximum(limit);
    // The loop below pumps events, so a running timer could fire again and start a second scan
    // inside the first.
    Timer1->stop();
    LogActivity(QStringLiteral("Network scan activated"));

    // Every record is reset, including those above the limit and slot 0, which is never probed.
    for (STAT_REC &node : NetworkNodes)
        node = STAT_REC{};
    NodeAddressDisplay->display(0);

    TNetworkTree *tree = MainNetworkTree();
    if (tree)
        tree->ClearNetwork();
    int found = 0;
    for (int a = 1; a <= limit; ++a) {
        QCoreApplication::processEvents();
        if (ScanCancelled)
            break;
        NodeAddressDisplay->display(a);
        ProgressBar1->setValue(a);
        // A result of 0 or below is skipped as no drive found at this address.
        if (ProbeNetworkNode(uint8_t(a), &ScanCancelled) <= 0)
            continue;
        STAT_REC &node = NetworkNodes[size_t(a)];
        node.NODE_ID = true;
        node.SREV = ProbedSoftwareVersion;
        node.STR1 = ProbedModelText;
        // The tree may go with its window while the scan pumps events.
        if ((tree = MainNetworkTree()))
            tree->AddNode(a, ProbedModelText, ProbedSoftwareVersion, true);
        ++found;
        lblFond_Valu->setText(QString::number(found));
        lstNode->addItem(NetworkScanLineText(a, ProbedSoftwareVersion));
        lstNode->scrollToBottom();
    }
    // The table was cleared above: it now holds exactly the drives found.
    NetworkScanned = found > 0;
    ProgressBar1->setValue(0);
    // On cancel, ESCCANCELClick has already rejected the dialog, so accepting here would overwrite
    // that result.
    if (ScanCancelled)
        return;
    if ((tree = MainNetworkTree()))
        tree->Root()->setExpanded(true);
    LogActivity(QStringLiteral("Network scan succesful"));
    accept();
}

void TNetwScan::ESCCANCELClick()
{
    // The flag is set before the dialog is rejected, so a running scan loop stops at its next
    // check.
    ScanCancelled = true;
    QDialog::reject();
}

void TNetwScan::reject()
{
    // Esc and closing the window take this route too, so they stop the scan just as the Cancel
    // button does.
    ESCCANCELClick();
}

void ScanNetwork()
{
    // exec runs its own event loop until the dialog is accepted or rejected, and the dialog is
    // destroyed on return.
    TNetwScan window(QApplication::activeWindow());
    window.exec();
}
