#include "TestSupport.h"

#include "uReg.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

QByteArray HexBytes(const char *hex)
{
    QByteArray digits;
    for (const char *p = hex; *p; ++p) {
        if (*p != ' ')
            digits.append(*p);
    }
    return QByteArray::fromHex(digits);
}

QString ToHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QByteArray ReadFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray RunTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        const std::string command = (QStringList{program} + arguments).join(QLatin1Char(' ')).toStdString();
        if (process.error() == QProcess::FailedToStart) {
            ADD_FAILURE() << "the tool could not be started: " << command;
        } else {
            ADD_FAILURE() << "the tool did not finish within " << QString::number(timeoutMs / 1000.0).toStdString()
                          << " s: " << command;
            process.kill();
            process.waitForFinished(LoadedMachineWaitMs);
        }
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

QString WriteFakeMailProgram(const QString &folder, int exitCode)
{
    QFile script(QDir(folder).filePath(QStringLiteral("fake-mail-program")));
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    script.write(QStringLiteral("#!/bin/sh\n"
                                "out=\"$(dirname \"$0\")/args.txt\"\n"
                                ": > \"$out\"\n"
                                "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                                "exit %1\n")
                     .arg(exitCode)
                     .toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return script.fileName();
}

void WriteTestStartSettings(const QString &settingsFolder)
{
    std::optional<ScopedSettingsStoreRoot> root;
    if (!settingsFolder.isEmpty())
        root.emplace(settingsFolder);
    TReg store;
    store.setPath(QStringLiteral("SOFTWARE\\KAPO\\K730\\SETUP"));
    store.WriteBoolean(QStringLiteral("AutomaticUpdate\\UpdateNotification"), QStringLiteral("UpdateNotification"),
                       false);
}

void PrepareTestProcess()
{
    // Tests talk to child processes (the drive simulator, socat) through pipes; a child that
    // has gone must fail the test, not kill the whole test program with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // Settings and files that the code under test keeps per user never touch the real user's
    // and never leak between test programs running side by side.
    static QTemporaryDir home;
    if (!home.isValid())
        return;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toLocal8Bit());
    WriteTestStartSettings();
}

quint16 UnusedLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

bool WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    // An event loop of its own: the wait sleeps between events instead of spinning, and so
    // leaves the processor to the drive simulator on a busy machine.
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    // Met once is met: events the loop still hands out after quit() (a timer of the program's
    // that starts its next pass) may undo the condition before exec() returns.
    bool met = false;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        met = met || done();
        if (met || deadline.hasExpired())
            loop.quit();
    });
    check.start();
    loop.exec();
    return met || done();
}
