#pragma once
// A button's mnemonic (Alt and its letter) or shortcut clicks it at once, as a mouse click
// does, rather than after the button's 100 ms press animation: the command runs when the key
// comes, before anything the program does next.

#include <memory>

class QAbstractButton;
class QAction;
class QObject;

// For the program's run: made after the application object and gone before it (the
// composition root, the test programs).
class TMnemonicClicksInstallation {
public:
    TMnemonicClicksInstallation();
    ~TMnemonicClicksInstallation();
    TMnemonicClicksInstallation(const TMnemonicClicksInstallation &) = delete;
    TMnemonicClicksInstallation &operator=(const TMnemonicClicksInstallation &) = delete;

private:
    std::unique_ptr<QObject> m_filter;
};

// While button is shown its mnemonic is the key of the button alone: command (a window-wide
// shortcut on the same key) lets go of the key, and takes it back when the button hides.
// Qt finds a key claimed twice ambiguous and runs neither; the button on the page the user
// sees comes first. The lending ends with the button.
void LendShortcutToMnemonic(QAction *command, QAbstractButton *button);
