#pragma once
// The network scan of a multi-drop line ("Scan Network..."): probes the addresses 1 to the
// maximum scan node one after the other, records every drive that answers in NetworkNodes
// and rebuilds the main window's network tree (MainNetworkTree). NetworkScanned tells
// afterwards whether the table holds a drive.

#include <QDialog>

class QLabel;
class QLCDNumber;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

// Cancel flag of the running scan, passed to its probe requests.
extern bool ScanCancelled;

// The highest address a scan probes: OptionMaxScanNode held to 1..254, so that the scan
// never probes the broadcast address 0 nor runs past the node table.
int ScanNodeLimit();

class TNetwScan : public QDialog {
    Q_OBJECT
public:
    explicit TNetwScan(QWidget *parent = nullptr);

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

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override; // Escape is Cancel

private:
    bool m_busyHeld = false;
};

// Creates the scan window, shows it modally until the scan ends or is cancelled, frees it.
// The main window's "Scan Network" command.
void ScanNetwork();
