#pragma once
// Drive-model tests that write and read files in a private folder, with a pinned header
// date and the en_US number style unless a test picks another locale.

#include "DriveModelFixture.h"
#include "FileDrive.h"
#include "Messages.h"
#include "Win1252.h"

#include <QFile>
#include <QTemporaryDir>

class FileTest : public DriveModelTest {
protected:
    void SetUp() override
    {
        DriveModelTest::SetUp();
        m_previousLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        InitNumberFormatFrom(QLocale());
        m_previousDate = SetFileDateSource([] { return QDate(2026, 3, 14); });
    }
    void TearDown() override
    {
        SetFileDateSource(m_previousDate);
        InstallModelServices({});
        QLocale::setDefault(m_previousLocale);
        for (auto &line : ProjectInfoLines)
            line.LINE.clear();
        CurrentProjectName.clear();
        CurrentUserName.clear();
        DriveModelTest::TearDown();
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Writes lines as the program's files are: Windows-1252, CR LF.
    static void WriteLines(const QString &fileName, const QStringList &lines)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString &line : lines)
            file.write(ToWin1252(line) + "\r\n");
    }
    static QByteArray ReadBytes(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QByteArray DataFile(const char *name)
    {
        return ReadBytes(QStringLiteral(K730_MODEL_TEST_DATA "/") + QLatin1String(name));
    }

    QTemporaryDir m_dir;
    FileDateSource m_previousDate;
    QLocale m_previousLocale;
};
