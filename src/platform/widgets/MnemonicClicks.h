#pragma once
// A button's mnemonic (Alt and its letter) or shortcut clicks it at once, as a mouse click
// does, rather than after the button's 100 ms press animation: the command runs when the key
// comes, before anything the program does next.

#include <memory>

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
