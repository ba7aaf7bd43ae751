/*
 * Checks the access-password rules and the password dialog. It covers the built-in password of
 * each access kind, which password each setting of the two mode flags accepts, and how the dialog
 * looks and behaves for OK, Enter and Cancel. It also checks that a replacement password is kept
 * in the settings as a salted hash, and that unusable settings fall back to the built-in one. The
 * tests call CheckAccessPassword and AccessPasswordAccepted directly, and drive TPasswordDlg
 * through its widgets while reading the global PasswordAccepted.
 */
#include "AppTestSupport.h"
#include "Passw.h"
#include "TypedLength.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

// The built-in defaults; the program itself holds only their hashes.
const struct {
    AccessPassword kind;
    const char *password;
} kDefaults[] = {
    {AccessPassword::First, "k7Zp7CjB1jUw1LzP7tIi"},
    {AccessPassword::Second, "KAPO@K#DRIVE@SET#"},
    {AccessPassword::Default, "Q7XK3M9PL2"},
    {AccessPassword::Master, "K7304419"},
};

// The text of the warning shown for each refused password; the dialog test expects one copy per
// wrong attempt.
const QString kWrongPassword = "The password that you entered is not correct. Please try again.";

// Both mode flags are globals. Clearing them after each test returns the next test to the mode
// where neither is set, which is the mode whose own password the dialog tests type.
class PasswordDialog : public AppTest {
protected:
    void TearDown() override
    {
        PasswordModeFirst = PasswordModeSecond = false;
    }
};

// A built-in password must match exactly: the same text lower-cased, with one extra trailing
// character, or empty is refused, so the check is case sensitive and is no prefix match.
TEST_F(PasswordDialog, BuiltInPasswordsFromAnEmptyStore)
{
    for (const auto &d : kDefaults) {
        EXPECT_TRUE(CheckAccessPassword(d.kind, d.password)) << d.password;
        EXPECT_FALSE(CheckAccessPassword(d.kind, QString(d.password).toLower())) << d.password;
        EXPECT_FALSE(CheckAccessPassword(d.kind, QString(d.password) + "X")) << d.password;
        EXPECT_FALSE(CheckAccessPassword(d.kind, "")) << d.password;
    }
}

// Each row gives the two mode flags, the password that mode owns and one that mode must refuse.
// The master password is accepted in every row, and with both flags set the first mode's password
// is the one taken.
TEST_F(PasswordDialog, EachModeTakesItsOwnPasswordOrTheMaster)
{
    const struct {
        bool first, second;
        const char *own;
        const char *other;
    } cases[] = {
        {false, false, "Q7XK3M9PL2", "k7Zp7CjB1jUw1LzP7tIi"},
        {true, false, "k7Zp7CjB1jUw1LzP7tIi", "Q7XK3M9PL2"},
        {false, true, "KAPO@K#DRIVE@SET#", "Q7XK3M9PL2"},
        {true, true, "k7Zp7CjB1jUw1LzP7tIi", "KAPO@K#DRIVE@SET#"}, // the first mode wins
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(AccessPasswordAccepted(c.first, c.second, c.own)) << c.own;
        EXPECT_TRUE(AccessPasswordAccepted(c.first, c.second, "K7304419"));
        EXPECT_FALSE(AccessPasswordAccepted(c.first, c.second, c.other)) << c.other;
    }
}

TEST_F(PasswordDialog, AcceptsTheDefaultPasswordAndRefusesAWrongOne)
{
    TPasswordDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Password Dialog");
    EXPECT_EQ(dialog.findChild<QLabel *>()->text(), "PASSWORD (case sensitive):");
    // The edit takes at most 20 typed characters, which is the length of the longest built-in
    // password.
    EXPECT_EQ(TypedLengthLimit(dialog.Password), 20);
    EXPECT_EQ(dialog.Password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.Password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, dialog.Password),
              '*');
    EXPECT_FALSE(PasswordAccepted);

    // Wrong text, including the default password in lower case, keeps the dialog open with
    // PasswordAccepted false and shows the warning once per attempt.
    for (const char *wrong : {"q7xk3m9pl2", "nonsense"}) {
        dialog.Password->setText(wrong);
        dialog.OKBtn->click();
        EXPECT_FALSE(PasswordAccepted);
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_EQ(messages.texts(), (QStringList{kWrongPassword, kWrongPassword}));
    EXPECT_EQ(messages.requests()[0].kind, MessageKind::Warning);

    dialog.Password->setText("Q7XK3M9PL2");
    dialog.OKBtn->click();
    EXPECT_TRUE(PasswordAccepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.Password->text().isEmpty()); // nothing left behind in the edit
}

// Return is sent straight to the edit as a key press carrying "\r", so accepting here shows the
// dialog treats it like OK; the master password is used.
TEST_F(PasswordDialog, EnterInTheEditActsAsOk)
{
    TPasswordDlg dialog;
    dialog.show();
    dialog.Password->setText("K7304419");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(dialog.Password, &enter);
    EXPECT_TRUE(PasswordAccepted);
    EXPECT_FALSE(dialog.isVisible());
}

// Even a correct password in the edit leaves PasswordAccepted false when Cancel is clicked, and
// the dialog ends as Rejected.
TEST_F(PasswordDialog, CancelLeavesItRefused)
{
    TPasswordDlg dialog;
    dialog.show();
    dialog.Password->setText("Q7XK3M9PL2");
    dialog.CancelBtn->click();
    EXPECT_FALSE(PasswordAccepted);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(PasswordDialog, PasswordSettingCanBeChanged)
{
    SetAccessPassword(AccessPassword::Default, "NEW4PASS01");
    EXPECT_TRUE(CheckAccessPassword(AccessPassword::Default, "NEW4PASS01"));
    EXPECT_FALSE(CheckAccessPassword(AccessPassword::Default, "Q7XK3M9PL2"));
    EXPECT_TRUE(CheckAccessPassword(AccessPassword::Master, "K7304419")); // others unchanged

    // Stored as a salted hash, not as the text.
    TReg reg;
    reg.setPath(PasswordSettingsPath);
    const QString stored = reg.ReadString(PasswordSettingsSection, "MODE0", "");
    EXPECT_TRUE(stored.startsWith("PBKDF2-SHA256$"));
    EXPECT_FALSE(stored.contains("NEW4PASS01"));
    SetAccessPassword(AccessPassword::Default, "NEW4PASS01");
    EXPECT_NE(reg.ReadString(PasswordSettingsSection, "MODE0", ""), stored); // a new salt each time

    TPasswordDlg dialog;
    dialog.show();
    dialog.Password->setText("NEW4PASS01");
    dialog.OKBtn->click();
    EXPECT_TRUE(PasswordAccepted);

    SetAccessPassword(AccessPassword::Default, ""); // back to the built-in one
    EXPECT_TRUE(CheckAccessPassword(AccessPassword::Default, "Q7XK3M9PL2"));
}

// None of these stored values can be used as a hash: a bare password, two strings with the hash
// tag whose fields do not work, and empty text. In each case the built-in default password must
// work, and typing the stored text itself must not.
TEST_F(PasswordDialog, MalformedSettingMeansTheBuiltInPassword)
{
    TReg reg;
    reg.setPath(PasswordSettingsPath);
    for (const char *stored : {"Q7XK3M9PL2", "PBKDF2-SHA256$1$00$00", "PBKDF2-SHA256$x$y$z", ""}) {
        reg.WriteString(PasswordSettingsSection, "MODE0", stored);
        EXPECT_TRUE(CheckAccessPassword(AccessPassword::Default, "Q7XK3M9PL2")) << stored;
        EXPECT_FALSE(CheckAccessPassword(AccessPassword::Default, "PBKDF2-SHA256$1$00$00")) << stored;
    }
}

} // namespace
