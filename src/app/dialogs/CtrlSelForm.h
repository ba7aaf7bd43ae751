#pragma once
// The "Selection" dialog: the drive model and software version the program works with.
//
// They are chosen by hand or read from the connected drive ("Scan"). The reading and the
// rebuild behind it are in CtrlSel.h (the link library), where the transfer engine reaches
// them.

#include "CtrlSel.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class TCtrlMeth : public QDialog {
    Q_OBJECT
public:
    explicit TCtrlMeth(QWidget *parent = nullptr);

    // Mode 0 (the Scan button) shows the drive's model and software in the lists; mode 1
    // only sets ScannedModelIndex and ScannedSoftwareIndex. True when the drive answered
    // and both are in the lists; otherwise the lists are left as they were.
    bool scandriveprocedure(uint16_t mode);
    // Adopts ScannedModelIndex and ScannedSoftwareIndex (the tables are rebuilt only when
    // they differ from the selection in force). False when the new software's flash file
    // cannot be used; the previous selection stays.
    bool Transfer_ScanData_to_Table();
    // Applies the selection the lists show; false (the lists back on the previous
    // selection) when the flash file of the software cannot be used.
    bool Update_Control_Table_and_Default_settings();
    // Puts the lists on a selection the program adopted by itself.
    void RememberSelection(int modelIndex, int softwareIndex);

    void CTRLOKClick();
    void CANCELClick();
    void SCANDRIVEClick();
    void HELPClick();

    QLabel *Label1 = nullptr;
    QLabel *SoftwareLabel = nullptr;
    QComboBox *DriveType = nullptr;
    QComboBox *FLASHNO = nullptr;
    QPushButton *ScanDrive = nullptr;
    QPushButton *CtrlOK = nullptr;
    QPushButton *Cancel = nullptr;
    QPushButton *Help = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // Escape and the close button are Cancel

private:
    void SetButtonsEnabled(bool enabled);
};

// The single instance, created on first use.
TCtrlMeth *CtrlMeth();
