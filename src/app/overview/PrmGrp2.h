#pragma once
// The parameter edit dialog.
//
// One parameter, the one chosen in the overview, on a page titled with its group. Input works
// in the edit column (9) only; the program settings change when the user saves, and "&Cancel"
// leaves them as they were.

#include "PrmEdit.h"

#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;

// What writing a parameter to the drive came to.
enum class TDriveWriteResult {
    Written,  // the drive took every value
    Refused,  // the drive refused the parameter (not active, or not while running)
    Failed,   // the link or the preparation failed; already reported to the user
};
// Writes the dialog's parameter (its edit-column value, and the parameters it depends on) to
// the drive. The default goes through the transfer engine (TransmitSingleParameter); tests
// install their own. An empty writer restores the default; the previous one is returned.
using TParameterDriveWriter = std::function<TDriveWriteResult(int parameter)>;
TParameterDriveWriter SetParameterDriveWriter(TParameterDriveWriter writer);

class TGroupPrm2 : public QDialog {
    Q_OBJECT
public:
    explicit TGroupPrm2(QWidget *parent = nullptr);

    // Builds the page for parameter ParameterNumber (Highlight is not used).
    void FillControls(int ParameterNumber, int Highlight);

    // Buttons.
    void SavePrmButtonClick();
    void WriteToDriveClick();
    void ESCCANCELClick();
    void btnDefaultClick();
    // Prints the form's picture on the printer the user picks.
    void Print_ButtonClick();

    // Stores the page's control into the program settings (after the temperature-unit step).
    void SaveControls();

    QTabWidget *ParameterTabs = nullptr;
    QPushButton *SavePrmButton = nullptr;
    QPushButton *WriteToDrive = nullptr;
    QPushButton *btnDefault = nullptr;
    QPushButton *ESCCANCEL = nullptr;
    QPushButton *Help_Button = nullptr;
    QPushButton *BitBtn1 = nullptr;  // print

    QList<TPrmEdit> PrmEdits;  // at most one
    int PrmEditCount() const { return int(PrmEdits.size()); }
    int EditedParameter = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CheckRange(QLineEdit *edit);
    void CheckRange_ComboBox();
    void UpdateDependencies();
    void TemperatureUnitsStep();
    bool ConfirmChange();
};

// The one instance, created with the main window (nullptr before).
extern TGroupPrm2 *GroupPrm2;

// Opens the edit dialog for parameter n modally (the instance, or a temporary one).
void OpenParameterEditor(int n, QWidget *parent);
