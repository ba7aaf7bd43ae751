#pragma once
// Points ProgramFolder at a temporary folder for one test, with Qt's per-user folders in
// their test locations; restores the program folder afterwards.

#include "ProgramFiles.h"

#include <QStandardPaths>
#include <QTemporaryDir>

class ScopedProgramFolder {
public:
    ScopedProgramFolder()
        : m_saved(ProgramFolder)
    {
        QStandardPaths::setTestModeEnabled(true);
        ProgramFolder = m_dir.path();
    }
    ~ScopedProgramFolder() { ProgramFolder = m_saved; }
    ScopedProgramFolder(const ScopedProgramFolder &) = delete;
    ScopedProgramFolder &operator=(const ScopedProgramFolder &) = delete;

    QString path() const { return m_dir.path(); }

private:
    QString m_saved;
    QTemporaryDir m_dir;
};
