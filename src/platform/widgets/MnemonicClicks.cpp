/*
 * Catches shortcut keys meant for buttons and clicks those buttons at once. An event filter
 * installed on the application object by TMnemonicClicksInstallation looks at every Shortcut
 * event, and the installation object owns that filter. A separate lender object, parented to a
 * button, clears a command's shortcut while the button is shown and restores the saved key when
 * the button hides.
 */
#include "MnemonicClicks.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcutEvent>

namespace {

class TMnemonicClicks final : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        const auto *shortcut = static_cast<const QShortcutEvent *>(event);
        // Non-buttons, ambiguous keys and keys that are neither the button's mnemonic nor its own
        // shortcut are left to Qt's normal handling.
        if (!button || shortcut->isAmbiguous()
            || (shortcut->key() != QKeySequence::mnemonic(button->text()) && shortcut->key() != button->shortcut()))
            return false;
        // The event is consumed even for a disabled button, so the key never reaches the button's
        // delayed press.
        if (button->isEnabled()) {
            // A checkable button that takes focus on click gets focus here, just as a mouse click
            // would give it.
            if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus))
                button->setFocus(Qt::ShortcutFocusReason);
            button->click();
        }
        return true;
    }
};

// Watches the button's showing and hiding (its page's too: Qt tells a widget's children).
class TShortcutLender final : public QObject {
public:
    // m_key is the command's shortcut as it was when the lender was made. It is the key given back
    // on every lend(false).
    TShortcutLender(QAction *command, QAbstractButton *button)
        : QObject(button), m_command(command), m_key(command->shortcut())
    {
        button->installEventFilter(this);
        lend(button->isVisible());
    }
    // The lender is a child of the button, so it dies with the button, and the command then gets
    // its key back.
    ~TShortcutLender() override { lend(false); }
    TShortcutLender(const TShortcutLender &) = delete;
    TShortcutLender &operator=(const TShortcutLender &) = delete;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            lend(true);
        // A minimised window hides its widgets spontaneously; they are still its own.
        else if (event->type() == QEvent::Hide && !event->spontaneous())
            lend(false);
        return false;
    }

private:
    void lend(bool buttonShown)
    {
        if (m_command)
            m_command->setShortcut(buttonShown ? QKeySequence() : m_key);
    }

    // If the command is deleted first, the QPointer becomes null and lend does nothing.
    QPointer<QAction> m_command;
    QKeySequence m_key;
};

} // namespace

TMnemonicClicksInstallation::TMnemonicClicksInstallation() : m_filter(std::make_unique<TMnemonicClicks>())
{
    QCoreApplication::instance()->installEventFilter(m_filter.get());
}

TMnemonicClicksInstallation::~TMnemonicClicksInstallation() = default;

void LendShortcutToMnemonic(QAction *command, QAbstractButton *button)
{
    if (command && button)
        new TShortcutLender(command, button);
}
