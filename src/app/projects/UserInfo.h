#pragma once
// The "Project Information" dialog.
//
// Project name, user name and the 20 information lines that project files carry and reports
// print. In view-only form it shows the information read-only with a Close button. The
// entries refuse what a project file cannot hold (FileTextEntry.h).

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Set when the dialog is shown, cleared by Accept (and Close); still set after Cancel or the
// window's close box.
extern bool ProjectInfoCancelled;
// The next show is view-only (the main window sets it after opening a project).
extern bool ProjectInfoViewOnly;

inline constexpr int ProjectInfoMaxCharacters = 1600;

class TUserInformation : public QDialog {
    Q_OBJECT
public:
    explicit TUserInformation(QWidget *parent = nullptr);

    // Memo := the 20 information lines, the edits := project and user name.
    void FillProjectInformationForm();
    // The memo's first 20 lines and the two names become the project's; further lines are
    // dropped. True when anything changed.
    bool StoreProjectInformation();

    QLineEdit *ProjectName;
    QLineEdit *username;
    QPlainTextEdit *USERBLOCK;
    QPushButton *F3OK;
    QPushButton *ESCCANCEL;
    QPushButton *CloseB;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OKBTNClick();
    void CANCELClick();
};

// The one instance, created with the main window (nullptr before).
extern TUserInformation *UserInformation;

// Shows the dialog modally for editing (the instance, or a temporary one); true when the
// user accepted. Accepted changes mark the project modified.
bool EditProjectInformation(QWidget *parent = nullptr);
