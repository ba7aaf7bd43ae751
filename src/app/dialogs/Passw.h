#pragma once
// The access password dialog of "Factory mode" and the access passwords.
//
// The passwords are settings (sub-key "PASSW" of the program's SETUP key) kept as salted
// PBKDF2 hashes; a missing or malformed setting means the built-in default, which is itself
// compiled in only as a hash. Passwords are compared in constant time and are never logged or
// shown.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// Results and inputs of the dialog (the caller reads PasswordAccepted after ShowPasswordDialog).
extern bool PasswordAccepted;
extern bool PasswordModeFirst;
extern bool PasswordModeSecond;

enum class AccessPassword { First, Second, Default, Master };

// Whether text is the stored password of that kind (case-sensitive).
bool CheckAccessPassword(AccessPassword kind, const QString &text);
// What the dialog accepts for the given mode flags: the mode's own password or the master.
bool AccessPasswordAccepted(bool modeFirst, bool modeSecond, const QString &text);
// Stores a new password of that kind (salted hash); an empty text restores the built-in default.
void SetAccessPassword(AccessPassword kind, const QString &password);

inline constexpr const char *PasswordSettingsPath = "SOFTWARE\\KAPO\\K730\\SETUP";
inline constexpr const char *PasswordSettingsSection = "PASSW";

class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget *parent = nullptr);
    ~TPasswordDlg() override;

    QLineEdit *Password = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TPasswordDlg *PasswordDlg;

// Stores the mode flags, shows a TPasswordDlg modally and frees it; then read PasswordAccepted.
void ShowPasswordDialog(bool modeFirst, bool modeSecond);
