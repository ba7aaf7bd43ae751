#pragma once
// Program Properties: the user's program options, loaded at start and edited here.
//
// LoadProgramOptions reads them from the settings store into the option globals (VarDrive.h);
// the dialog edits them on four pages and writes them back on Accept.

#include <QDialog>
#include <QHash>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TLink;

inline constexpr const char *SetupSettingsPath = "SOFTWARE\\KAPO\\K730\\SETUP";
inline constexpr const char *ProgramOptionsSection = "PRG";
inline constexpr int DefaultMaxScanNode = 16;
inline constexpr int MinScanNode = 1;
inline constexpr int MaxScanNode = 254;

// Form state of the dialog's handlers.
extern bool SetupLoaded;            // false while the dialog fills its controls
extern bool FactoryPasswordPrompt;  // false only while the dialog sets "Factory mode" itself
extern bool StandardSoftwareAtShow; // "Standard software" when the dialog was last shown

// Reads every program option into its global, with the defaults for missing values and
// the scan-node count limited to 1..254. Needs no dialog: the program calls it at start
// before any screen, and the dialog after Accept.
void LoadProgramOptions();


class TPSetup : public QDialog {
    Q_OBJECT
public:
    explicit TPSetup(QWidget *parent = nullptr);

    // The option check box of a settings value name ("L2", "L1A" for L1, "L60" for the
    // update check); nullptr for an unknown name.
    QCheckBox *optionBox(const QString &valueName) const;

    QTabWidget *SetupTabs = nullptr;
    QRadioButton *L24 = nullptr;
    QRadioButton *L25 = nullptr;
    QCheckBox *L60 = nullptr;
    QLineEdit *SCANNODE = nullptr;
    TLink *URL = nullptr;
    QPushButton *NextStepButton = nullptr;
    QPushButton *BackStepButton = nullptr;
    QPushButton *HelpButton = nullptr;
    QPushButton *CancelSetup = nullptr;
    QPushButton *SaveSetup = nullptr;

    void FormShow();
    void SaveSetupClick();
    void CancelSetupClick();
    void HelpClick();
    void NextStepButtonClick();
    void BackStepButtonClick();
    void URLClick();
    void SCANNODEExit();

signals:
    // Accept changed "Standard software" and the user wants to select the drive model now.
    void driveSelectionRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void L1Click();
    void L5Click();
    void L6Click();
    void L15Click();
    QWidget *buildPage(int page);
    void stepPage(int direction);

    QHash<QString, QCheckBox *> m_boxes; // by value name, case as in the table
};

extern TPSetup *PSetup;
