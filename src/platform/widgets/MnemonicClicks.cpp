#include "MnemonicClicks.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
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
        if (!button || shortcut->isAmbiguous()
            || (shortcut->key() != QKeySequence::mnemonic(button->text()) && shortcut->key() != button->shortcut()))
            return false;
        if (button->isEnabled()) {
            if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus))
                button->setFocus(Qt::ShortcutFocusReason);
            button->click();
        }
        return true;
    }
};

} // namespace

TMnemonicClicksInstallation::TMnemonicClicksInstallation() : m_filter(std::make_unique<TMnemonicClicks>())
{
    QCoreApplication::instance()->installEventFilter(m_filter.get());
}

TMnemonicClicksInstallation::~TMnemonicClicksInstallation() = default;
