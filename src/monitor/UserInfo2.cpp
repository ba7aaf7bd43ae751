/*
 * Builds the single "Report Information" dialog and the helpers a screen uses to open it. Every
 * show that is not spontaneous refreshes the dialog from ReportInfo. The read-only flag picks
 * either Accept and Cancel or Close, and the memo is reloaded when its text differs. done writes
 * the memo back into ReportInfo.Text, and every button ends there. UserInformation2 keeps the one
 * instance behind a QPointer. ShowReportInformation sets the caption and runs the dialog modally.
 * ReportInformationCommand wraps that in a QAction that clears read-only first.
 */
#include "UserInfo2.h"

#include "Memo.h"
#include "TypedLength.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// An empty caption given to setCaption falls back to this text.
const QString kDefaultCaption = QStringLiteral("Report Information");
}

TUserInformation2::TUserInformation2(QWidget *parent)
    : QDialog(parent)
    , m_caption(kDefaultCaption)
{
    setObjectName(QStringLiteral("UserInformation2"));
    setWindowTitle(QStringLiteral("Report Info"));
    F3OK = new QPushButton(QStringLiteral("&Accept"), this);
    F3OK->setObjectName(QStringLiteral("F3OK"));
    F3OK->setToolTip(QStringLiteral("Accept user information"));
    ESCCANCEL = new QPushButton(QStringLiteral("&Cancel"), this);
    ESCCANCEL->setObjectName(QStringLiteral("ESCCANCEL"));
    CloseB = new QPushButton(QStringLiteral("&Close"), this);
    CloseB->setObjectName(QStringLiteral("CloseB"));
    // With no auto-default button, Enter does not trigger Accept or Close through the dialog's
    // default-button handling.
    for (QPushButton *button : {F3OK, ESCCANCEL, CloseB})
        button->setAutoDefault(false);
    USERBLOCK = new TMemo<QPlainTextEdit>(this);
    USERBLOCK->setObjectName(QStringLiteral("USERBLOCK"));
    USERBLOCK->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves the focus on instead of putting a tab character into the text.
    USERBLOCK->setTabChangesFocus(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(F3OK);
    buttons->addWidget(ESCCANCEL);
    buttons->addWidget(CloseB);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("Information"), this));
    layout->addWidget(USERBLOCK, 1);
    resize(520, 360);

    connect(F3OK, &QPushButton::clicked, this, &TUserInformation2::OKBTNClick);
    // Close takes the same path as Accept, so the read-only view also ends with an accepted
    // result.
    connect(CloseB, &QPushButton::clicked, this, &TUserInformation2::OKBTNClick);
    connect(ESCCANCEL, &QPushButton::clicked, this, &TUserInformation2::CANCELClick);
    // The memo takes at most ReportInfoMaxCharacters characters.
    LimitTypedLength(USERBLOCK, ReportInfoMaxCharacters);
}

void TUserInformation2::setCaption(const QString &caption)
{
    m_caption = caption.isEmpty() ? kDefaultCaption : caption;
    // A hidden dialog takes the caption at its next show, when FormShow sets the title.
    if (isVisible())
        setWindowTitle(m_caption);
}

void TUserInformation2::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system (for example a restore from minimized), so
    // it does not reload the memo over text being typed.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TUserInformation2::FormShow()
{
    setWindowTitle(m_caption);
    const bool readOnly = ReportInfo.ReportInfoReadOnly;
    F3OK->setVisible(!readOnly);
    ESCCANCEL->setVisible(!readOnly);
    CloseB->setVisible(readOnly);
    USERBLOCK->setReadOnly(readOnly);
    // The text is replaced only when it differs, so an unchanged memo keeps its cursor and undo
    // history.
    if (USERBLOCK->toPlainText() != ReportInfo.Text)
        USERBLOCK->setPlainText(ReportInfo.Text);
    USERBLOCK->setFocus();
}

void TUserInformation2::OKBTNClick()
{
    accept();
}

void TUserInformation2::CANCELClick()
{
    reject();
}

void TUserInformation2::done(int result)
{
    // Every way out keeps what the memo holds; Cancel restores no earlier text.
    ReportInfo.Text = USERBLOCK->toPlainText();
    QDialog::done(result);
}

TUserInformation2 *UserInformation2(QWidget *parent)
{
    // The QPointer turns null once the dialog is destroyed, for example together with its parent,
    // and the next call makes a new one. While the dialog lives, the parent of later calls is
    // ignored.
    static QPointer<TUserInformation2> dialog;
    if (!dialog)
        dialog = new TUserInformation2(parent);
    return dialog;
}

void ShowReportInformation(QWidget *parent, const QString &caption)
{
    TUserInformation2 *dialog = UserInformation2(parent);
    dialog->setCaption(caption);
    // exec returns only after done has already written the memo into ReportInfo.Text.
    dialog->exec();
}

QAction *ReportInformationCommand(QWidget *owner, const QString &caption, const QKeySequence &shortcut)
{
    auto *action = new QAction(caption, owner);
    action->setShortcut(shortcut);
    QObject::connect(action, &QAction::triggered, owner, [owner] {
        // Cleared so that this command always opens the dialog editable, even after a read-only
        // show.
        ReportInfo.ReportInfoReadOnly = false;
        ShowReportInformation(owner);
    });
    return action;
}
