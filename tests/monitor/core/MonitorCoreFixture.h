#pragma once
// Tests of the screens' cores start from the program's start-up model (default drive, its
// signal table) and fresh screen state, and work in a private temporary folder.

#include "DriveSize.h"
#include "MonitorMeters.h"
#include "TrendData.h"
#include "VarDrive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class MonitorCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeDriveModel();
        Monitor = MonitorPanelState();
        Trend = TrendState();
        ASSERT_TRUE(m_folder.isValid());
    }
    void TearDown() override
    {
        Trend = TrendState();
        FreeDriveTables();
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    static void WriteBytes(const QString &fileName, const QByteArray &bytes)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray ReadBytes(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Lines joined with CR LF after each.
    static QByteArray Lines(const QStringList &lines)
    {
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += line.toLatin1() + "\r\n";
        return bytes;
    }
    static Currency Fx(double value) { return Currency::fromDouble(value); }

private:
    QTemporaryDir m_folder;
};
