#pragma once
// The "Scan Results" window: the model and software version of the drive at DriveAddress
// after an automatic drive scan, shown while the program option "show scan info" (PRG L12)
// is set; its "Hide Dialog" check box switches that option.

#include "uReg.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TWinV : public QDialog {
    Q_OBJECT
public:
    explicit TWinV(QWidget *parent = nullptr);

    // Stores the opposite of "Hide Dialog" as PRG L12 and in OptionShowScanInfo, then closes.
    void CloseBClick();
    // Shown as a window of the main window, over its middle.
    void setVisible(bool visible) override;

    QLabel *DTLABEL = nullptr; // model rating text
    QLabel *FVLABEL = nullptr; // software version text
    QCheckBox *ShowDialog = nullptr;
    QPushButton *CloseB = nullptr;
    TReg *REGIST = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// The single instance, created on first use.
TWinV *WinV();

// Fills "Scan Results" with a drive's software version and model and shows it modally while
// OptionShowScanInfo is set (the drive scan's ShowDriveScanResults calls it).
void ShowScanResultsWindow(int softwareVersion, int modelNumber);
