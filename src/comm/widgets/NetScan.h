#pragma once
// The "Scan Network..." window of a multi-drop line: runs the scan (ScanNetworkNodes) a
// second after it shows, lists the drives found and rebuilds the network tree it was given
// (the main window's) as they come.

#include "NetworkScan.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLCDNumber;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class TNetworkTree;

class TNetwScan : public QDialog {
    Q_OBJECT
public:
    // tree: the network tree the scan rebuilds, or null.
    explicit TNetwScan(TNetworkTree *tree = nullptr, QWidget *parent = nullptr);

    // The scan (first tick of Timer1, a second after showing).
    void Timer1Timer();
    void ESCCANCELClick();

    QLCDNumber *NodeAddressDisplay = nullptr;
    QLabel *LabelMaxNode = nullptr;
    QLabel *lblFond_Valu = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QListWidget *lstNode = nullptr;
    QPushButton *ESCCANCEL = nullptr;
    QTimer *Timer1 = nullptr;

    // Shown as a window of the main window, over its middle.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override; // Escape is Cancel

private:
    QPointer<TNetworkTree> m_tree;
};

// Creates the scan window, shows it modally until the scan ends or is cancelled, frees it;
// the tree (the main window's, when it starts the scan) is rebuilt by the scan.
void ScanNetwork(TNetworkTree *tree = nullptr);
