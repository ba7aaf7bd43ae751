#pragma once
// The "Start-up Wizard".
//
// Six steps that set the most important drive parameters in the program settings (application
// and V/f pattern, run/stop and frequency sources, limits and ramps, digital input functions,
// jog and preset frequencies, save). Every control is bound to a drive quantity by its
// dependency index; edits go to the edit column and only "Save" takes them into the program
// settings. The wizard sends nothing to the drive, online or not: the user writes the settings
// with "Write to Drive" when they are wanted there.

#include "PrmEdit.h"
#include "VarDrive.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TOptionLabel;

inline constexpr int WizardStepCount = 6;

// The applications of the list "APP", in their order.
const QStringList &WizardApplications();
// The centrifugal blower, fans, fresh water pumps and centrifugal pumps.
bool IsVariableTorqueApplication(int applicationIndex);

// How the V/f pattern is chosen (the radio buttons APPSELECT0..3).
enum TApplicationChoice : int {
    acApplicationSpecific, acConstantTorque, acVariableTorque, acCustom, acChoiceCount
};
inline constexpr int ConstantTorqueVfSelection = 9;
inline constexpr int VariableTorqueVfSelection = 13;
// The V/f selection a choice stands for; customValue is the V/f list's value for "Custom".
int ChoiceVfSelection(TApplicationChoice choice, int applicationIndex, int customValue);

// One control bound to a drive quantity, in the order the wizard loads them.
struct TWizardBinding {
    const char *name;  // object name of the control
    TDependencyIndex index;
    bool combo;
    int step;          // 1..6
};
const QList<TWizardBinding> &WizardBindings();
// Every dependency the wizard sets: the bindings and the run and frequency sources.
QList<TDependencyIndex> WizardDependencies();

class TQuickSetup : public QDialog {
public:
    explicit TQuickSetup(QWidget *parent = nullptr);

    // iemPrmToEdit binds and loads the controls; iemEditToPrm takes the edit column of every
    // bound parameter into the program settings.
    void Set_Fields(TInitializeEditMode mode);

    // True once "Save" took the settings into the program during the current (or last) show.
    bool SettingsSaved() const { return m_saved; }

    // The control bound to a dependency, nullptr for none.
    QWidget *boundControl(TDependencyIndex index) const;

    // --- Handlers ---
    // Shown: the first application entry, Step 1, the fields loaded. The window holds the
    // link while it is shown.
    void FormShow();
    void NextPageClick();
    void BackStepButtonClick();
    void WizardPagesChange();
    void SpeedButton36Click();
    void HelpClick();
    void F3OKClick();
    void TransferClick();
    void APPChange();
    void APPSELECTClick(TApplicationChoice choice);

    QList<TPrmEdit> WizardEdits;
    int WizardEditCount = 0;

    // --- Controls ---
    QStackedWidget *WizardPages = nullptr;
    QLabel *StepTitle = nullptr;
    QComboBox *APP = nullptr;
    QRadioButton *APPSELECT[acChoiceCount] = {};
    QGroupBox *VFPanel = nullptr;
    QRadioButton *RUNSTOP[3] = {};
    TOptionLabel *RunStopLabels[3] = {};
    QRadioButton *REFERENCE[7] = {};
    TOptionLabel *ReferenceLabels[7] = {};
    QPushButton *NextPage = nullptr;
    QPushButton *BackStepButton = nullptr;
    QPushButton *SpeedButton36 = nullptr;  // print
    QPushButton *Help = nullptr;
    QPushButton *F3OK = nullptr;           // close
    QPushButton *Transfer = nullptr;       // "Save"
    QWidget *ButtonBar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildPage(int step);
    void addBoundRow(QGridLayout *grid, int row, const TWizardBinding &binding);
    void bindSourceButtons(TDependencyIndex index, QRadioButton *const *buttons, TOptionLabel *const *labels,
                           int count);
    void applyChoices();
    void applyValue(TDependencyIndex index, int value);
    void stepPage(int direction);

    struct BoundControl {
        TWizardBinding binding;
        TPrmEdit edit;
    };
    QList<BoundControl> m_bound;
    bool m_saved = false;
};

extern TQuickSetup *QuickSetup;

