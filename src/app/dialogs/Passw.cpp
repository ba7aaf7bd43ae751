/*
 * Checks, stores and asks for the access passwords. Each kind maps through kPasswords to a
 * settings value name and a compiled-in hash. hashOf reads the stored text, parses it as
 * tag$iterations$salt$key, and falls back to the built-in entry when parsing fails. A check
 * derives a PBKDF2-HMAC-SHA256 key from the UTF-8 text with that salt and iteration count and
 * compares it with equalConstantTime. SetAccessPassword writes a fresh salted hash in the same
 * format. The dialog checks the typed text and reports through the global PasswordAccepted.
 */
#include "Passw.h"

#include "DialogParts.h"
#include "Messages.h"
#include "TypedLength.h"
#include "uReg.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageAuthenticationCode>
#include <QProxyStyle>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

bool PasswordAccepted = false;
bool PasswordModeFirst = false;
bool PasswordModeSecond = false;
TPasswordDlg *PasswordDlg = nullptr;

namespace {

struct PasswordSetting {
    AccessPassword kind;
    const char *valueName;
    const char *builtInHash; // "PBKDF2-SHA256$iterations$salt$key", hex
};

constexpr PasswordSetting kPasswords[] = {
    {AccessPassword::First, "MODE1",
     "PBKDF2-SHA256$10000$ebde5529bac0c31a3cfc5cfe973adfae$"
     "b0d39aa9698b67e67794cac0b22fddada8a1c30eaee43579f721be42789770ac"},
    {AccessPassword::Second, "MODE2",
     "PBKDF2-SHA256$10000$fcbcc474f8e784d1e7a721e0bc5f640c$"
     "d91bd49ec59248b825d5b3923e1a63ab6b200eccca21fc78f481f970f3f9af5e"},
    {AccessPassword::Default, "MODE0",
     "PBKDF2-SHA256$10000$4f004e5963891e60c0b7de829df36f70$"
     "3c41d76892a31163c1f3fa9e99c014ac0efd96842241759a85751b948c925155"},
    {AccessPassword::Master, "MASTER",
     "PBKDF2-SHA256$10000$6ec7aa588924f8aeccdf99a8a8f0d011$"
     "e83b86ed2eae05a785b176291cec75d3ba6885edc0ffc0502f647c247745af78"},
};

constexpr int NewHashIterations = 10000;
// Bounds on a stored iteration count, so that an edited settings file can neither weaken
// the hash to nothing nor stall the dialog.
constexpr int MinIterations = 1000;
constexpr int MaxIterations = 1000000;
constexpr int KeyLength = 32;

// A kind with no entry in the table gets the third entry, the Default password.
const PasswordSetting &settingOf(AccessPassword kind)
{
    for (const PasswordSetting &s : kPasswords)
        if (s.kind == kind)
            return s;
    return kPasswords[2];
}

// PBKDF2 with HMAC-SHA256, one block (the key is as long as the hash).
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations)
{
    // The password is the HMAC key. The first message is the salt followed by the big-endian block
    // index 1, so u starts as U1 and key accumulates U1 ^ U2 ^ ... ^ Un. For iterations = 3 the
    // result is U1^U2^U3. A value of 1 or less returns U1 alone. The output is one 32-byte SHA-256
    // block, which matches KeyLength.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray key = u;
    for (int i = 1; i < iterations; ++i) {
        // reset() drops the message data but keeps the password as the key, so each round computes
        // HMAC(password, previous U).
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int j = 0; j < key.size(); ++j)
            key[j] = char(key[j] ^ u[j]);
    }
    return key;
}

struct StoredHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool parseHash(const QString &text, StoredHash &hash)
{
    const QStringList parts = text.split(QLatin1Char('$'));
    // The text must split into exactly four fields with the exact tag. An empty setting splits
    // into one field and fails here.
    if (parts.size() != 4 || parts[0] != QLatin1String("PBKDF2-SHA256"))
        return false;
    bool ok = false;
    hash.iterations = parts[1].toInt(&ok);
    hash.salt = QByteArray::fromHex(parts[2].toLatin1());
    hash.key = QByteArray::fromHex(parts[3].toLatin1());
    // A parsed value counts only if its iteration count is within the bounds, its salt is at least
    // 8 bytes and its key is 32 bytes. Anything else makes hashOf use the built-in hash.
    return ok && hash.iterations >= MinIterations && hash.iterations <= MaxIterations
           && hash.salt.size() >= 8 && hash.key.size() == KeyLength;
}

StoredHash hashOf(AccessPassword kind)
{
    const PasswordSetting &setting = settingOf(kind);
    TReg reg;
    reg.setPath(QString::fromLatin1(PasswordSettingsPath));
    const QString stored = reg.ReadString(QString::fromLatin1(PasswordSettingsSection),
                                          QString::fromLatin1(setting.valueName), QString());
    StoredHash hash;
    // A missing value reads as an empty string and fails parseHash, so a missing setting and a
    // malformed one both use the built-in hash. The second parse overwrites every field the failed
    // first one left behind.
    if (!parseHash(stored, hash))
        parseHash(QString::fromLatin1(setting.builtInHash), hash);
    return hash;
}

// Compares every byte whatever the first difference, so the time says nothing about the text.
bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Only the lengths can end the check early. A parsed key is 32 bytes, and so is every derived
    // key.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Typed characters show as "*" whatever the style's own password character.
class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // QLineEdit asks its style for this hint to choose its masking character.
        if (hint == QStyle::SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

bool CheckAccessPassword(AccessPassword kind, const QString &text)
{
    const StoredHash hash = hashOf(kind);
    return equalConstantTime(pbkdf2Sha256(text.toUtf8(), hash.salt, hash.iterations), hash.key);
}

bool AccessPasswordAccepted(bool modeFirst, bool modeSecond, const QString &text)
{
    // modeFirst wins over modeSecond. With both flags true the First password is checked, and with
    // both false the Default one.
    const AccessPassword mode = modeFirst    ? AccessPassword::First
                                : modeSecond ? AccessPassword::Second
                                             : AccessPassword::Default;
    // Both checks always run.
    const bool modeMatches = CheckAccessPassword(mode, text);
    const bool masterMatches = CheckAccessPassword(AccessPassword::Master, text);
    // Bitwise | is used rather than || so that neither call is skipped. This keeps the time the
    // same whichever password matches.
    return modeMatches | masterMatches;
}

void SetAccessPassword(AccessPassword kind, const QString &password)
{
    TReg reg;
    reg.setPath(QString::fromLatin1(PasswordSettingsPath));
    const QString section = QString::fromLatin1(PasswordSettingsSection);
    const QString valueName = QString::fromLatin1(settingOf(kind).valueName);
    // Deleting the value makes hashOf fall back to the built-in hash.
    if (password.isEmpty()) {
        reg.DeleteValue(section, valueName);
        return;
    }
    QByteArray salt(16, Qt::Uninitialized);
    // The 16 salt bytes are filled as four 32-bit words from the system generator. The string
    // written below matches the format parseHash expects, with an iteration count inside its
    // bounds.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    const QByteArray key = pbkdf2Sha256(password.toUtf8(), salt, NewHashIterations);
    reg.WriteString(section, valueName,
                    QStringLiteral("PBKDF2-SHA256$%1$%2$%3")
                        .arg(NewHashIterations)
                        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex())));
}

// --- Dialog ------------------------------------------------------------------------------

TPasswordDlg::TPasswordDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Password Dialog"));
    auto *label = new QLabel(QStringLiteral("PASSWORD (case sensitive):"), this);
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    LimitTypedLength(Password, 20);
    Password->setEchoMode(QLineEdit::Password);
    auto *starStyle = new StarPasswordStyle;
    // setStyle does not take ownership of the style, so the dialog becomes its parent and it is
    // freed along with the dialog.
    starStyle->setParent(this);
    Password->setStyle(starStyle);
    label->setBuddy(Password);
    OKBtn = NewButton(this, QStringLiteral("&Ok"));
    CancelBtn = NewButton(this, QStringLiteral("&Cancel"));
    OKBtn->setDefault(true);

    auto *buttons = ButtonRow({OKBtn, CancelBtn});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Password);
    layout->addLayout(buttons);
    setMinimumWidth(280);

    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TPasswordDlg::~TPasswordDlg()
{
    Password->clear();
}

void TPasswordDlg::showEvent(QShowEvent *event)
{
    // Cleared on every show, so a cancelled dialog never leaves an earlier acceptance behind.
    PasswordAccepted = false;
    QDialog::showEvent(event);
}

void TPasswordDlg::OKBtnClick()
{
    if (AccessPasswordAccepted(PasswordModeFirst, PasswordModeSecond, Password->text())) {
        PasswordAccepted = true;
        Password->clear();
        accept();
        return;
    }
    // After a mismatch the dialog stays open with the text kept for another try. Only Cancel or
    // closing the window ends it unaccepted.
    QApplication::beep();
    ShowMessageDialog(QStringLiteral("The password that you entered is not correct. Please try again."),
                      MessageKind::Warning, MessageButton::Ok);
}

void ShowPasswordDialog(bool modeFirst, bool modeSecond)
{
    PasswordModeFirst = modeFirst;
    PasswordModeSecond = modeSecond;
    // The dialog lives on the stack for the modal exec() only. PasswordDlg points at it just
    // during that call and is null afterwards.
    TPasswordDlg dialog(QApplication::activeWindow());
    PasswordDlg = &dialog;
    dialog.exec();
    PasswordDlg = nullptr;
}
