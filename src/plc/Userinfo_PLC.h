#pragma once
// The "PLC Project Information" dialog: the PLC project's name, user name and 20 information
// lines, which the PLC project file carries and the PLC report prints. The file is
// Windows-1252 without quoting: the entries refuse characters it cannot hold as they are
// typed or pasted, and the dialog refuses a text that the file's reader would take for one
// of its section headers. An exception in one of its handlers is shown; it never ends the program.

#include "VarPlc.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPushButton;
class QTextEdit;

// Runs one handler of the dialog: an exception is shown as "EXCEPTION ERROR : " and its
// message, and the program goes on.
void RunInfoDialogHandler(const std::function<void()> &handler);

// Characters the memo takes, line ends not counted: 20 lines of 80.
inline constexpr int PlcInfoMemoMaxCharacters = 1600;

class TUserInformation_PLC : public QDialog {
    Q_OBJECT
public:
    explicit TUserInformation_PLC(Plc::TVarPlc &model = Plc::VarPlc, QWidget *parent = nullptr);

    // Closed with "&Cancel" (or Esc) at its last showing; the window's close box keeps the
    // texts for a file being saved, but changes nothing in the program.
    bool PlcInfoCancelled() const { return m_cancelled; }
    // The dialog's texts as a file carries them: both names in full, the memo's lines as shown.
    Plc::PlcProjectSections sections() const;
    // The first of the dialog's texts a file could not hold; empty when all can be saved.
    QString refusedText() const;

    void FormShow();
    void OKBTNClick();
    void CANCELClick();

    QLineEdit *ProjectName = nullptr;
    QLineEdit *username = nullptr;
    QTextEdit *USERBLOCK = nullptr;
    QPushButton *F3OK = nullptr;
    QPushButton *ESCCANCEL = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Shows why a text is refused; false when one is.
    bool checkTexts();

    Plc::TVarPlc &m_model;
    bool m_cancelled = false;
};

// The editor's instance (nullptr until the editor creates it).
extern TUserInformation_PLC *UserInformation_PLC;
