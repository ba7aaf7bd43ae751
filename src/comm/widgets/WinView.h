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

    QLabel *DTLABEL = nullptr; // model rating text
    QLabel *FVLABEL = nullptr; // software version text
    QCheckBox *ShowDialog = nullptr;
    QPushButton *CloseB = nullptr;
    TReg *REGIST = nullptr;
};

// The single instance, created on first use.
TWinV *WinV();

// Reads the software version and the model (the highest code of its list entry, 0 for a
// code in no entry) of the drive at DriveAddress; both -1 when either read fails.
// Otherwise shows them in "Scan Results" while OptionShowScanInfo is set.
void ShowDriveScanResults(int &softwareVersion, int &modelNumber);
