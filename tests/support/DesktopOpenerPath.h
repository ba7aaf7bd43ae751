#pragma once
// The desktop's opener there or not, on a search path of the test's own.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// For as long as it lives the search path is an empty folder of the test's own, which holds
// "xdg-open" (a script that opens nothing) only while the opener is present. A test that has
// the opener present installs a ScopedUrlOpenRecorder too, so that the script is never run.
class ScopedDesktopOpenerPath {
public:
    explicit ScopedDesktopOpenerPath(bool present)
    {
        EXPECT_TRUE(m_dir.isValid());
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_dir.path()));
        setPresent(present);
    }
    ~ScopedDesktopOpenerPath() { qputenv("PATH", m_path); }
    ScopedDesktopOpenerPath(const ScopedDesktopOpenerPath &) = delete;
    ScopedDesktopOpenerPath &operator=(const ScopedDesktopOpenerPath &) = delete;

    void setPresent(bool present)
    {
        QFile opener(m_dir.filePath(QStringLiteral("xdg-open")));
        if (!present) {
            opener.remove();
            return;
        }
        EXPECT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nexit 0\n");
        opener.close();
        opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};
