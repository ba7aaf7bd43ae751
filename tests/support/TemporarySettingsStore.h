#pragma once
// The program's settings store in a temporary folder of the test's own, for as long as this
// lives (the store it replaced comes back after): no test reads another's settings or leaves
// its own behind. The folder can hold the test's other files too.

#include "uReg.h"

#include <QString>
#include <QTemporaryDir>

class TemporarySettingsStore {
public:
    TemporarySettingsStore() : m_root(m_folder.path()) {}
    TemporarySettingsStore(const TemporarySettingsStore &) = delete;
    TemporarySettingsStore &operator=(const TemporarySettingsStore &) = delete;

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }
    // Off: the folder stays after the test, for a person to look at.
    void setAutoRemove(bool remove) { m_folder.setAutoRemove(remove); }

private:
    QTemporaryDir m_folder;
    ScopedSettingsStoreRoot m_root;
};
