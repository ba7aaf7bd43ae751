#pragma once
// A mail program that holds its hand-over until the test lets it go.

#include "OutlookMail.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// For as long as it lives: "xdg-email" on a search path of the test's own (its folder first) is
// a script that notes each start and its arguments, then waits until it is let go and ends with
// the exit code it was given. The program looks the mail program up by that name, as it does on
// a user's machine. Copies are numbered from 1 in the order they started; a test that ends one
// copy alone starts the next only once the earlier ones are counted in started().
// With leaveClients(), each copy first starts a mail client of its own, in the background, that
// runs until it is let go too, however the copy ends: as xdg-email leaves a mail client running.
class ScopedWaitingMailProgram {
public:
    ScopedWaitingMailProgram()
    {
        EXPECT_TRUE(m_dir.isValid());
        QFile script(m_dir.filePath(QStringLiteral("xdg-email")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // A copy or client also ends once the test program that wrote it has ended: it runs in
        // a session of its own, which whatever ends a hung test does not reach.
        script.write("#!/bin/sh\n"
                     "here=\"${0%/*}\"\n"
                     "owner=" + QByteArray::number(QCoreApplication::applicationPid()) + "\n"
                     "waits() { kill -0 \"$owner\" 2>/dev/null && [ ! -e \"$here/release\" ] && [ ! -e \"$1\" ]; }\n"
                     // The number is taken before the start is noted, and once for good: a copy
                     // that counted the starts later could take the number of the next one.
                     "copy=1\n"
                     "while ! mkdir \"$here/copy-$copy\" 2>/dev/null; do copy=$((copy + 1)); done\n"
                     "echo started >> \"$here/starts\"\n"
                     "echo $$ > \"$here/pid-$copy\"\n"
                     "printf '%s\\n' \"$@\" > \"$here/args-$copy.part\"\n"
                     "mv \"$here/args-$copy.part\" \"$here/args-$copy\"\n"
                     "if [ -e \"$here/leave-clients\" ]; then\n"
                     "  echo started >> \"$here/clients\"\n"
                     "  (while waits \"$here/client-end-$copy\"; do sleep 0.01; done\n"
                     "   echo ended >> \"$here/client-ends\") &\n"
                     "fi\n"
                     "while waits \"$here/end-$copy\"; do sleep 0.01; done\n"
                     "code=0\n"
                     "if [ -e \"$here/end-$copy\" ]; then code=$(cat \"$here/end-$copy\"); fi\n"
                     "echo ended >> \"$here/ends\"\n"
                     "exit \"$code\"\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
        m_program = SetMailProgram(QString());
    }
    ~ScopedWaitingMailProgram()
    {
        release();
        // Every copy and client ends before its folder goes, and the program has seen them end.
        EXPECT_TRUE(WaitUntil([this] {
            return ended() >= started() && lines(QStringLiteral("client-ends")) >= lines(QStringLiteral("clients"))
                   && MailProgramsRunning() == 0;
        })) << started() << " started, " << ended() << " ended, " << MailProgramsRunning() << " seen running";
        SetMailProgram(m_program);
        qputenv("PATH", m_path);
    }
    ScopedWaitingMailProgram(const ScopedWaitingMailProgram &) = delete;
    ScopedWaitingMailProgram &operator=(const ScopedWaitingMailProgram &) = delete;

    // How many copies of the mail program have started, and how many have ended.
    int started() const { return lines(QStringLiteral("starts")); }
    int ended() const { return lines(QStringLiteral("ends")); }
    // Every copy, running or started later, ends with success.
    void release() { QFile(m_dir.filePath(QStringLiteral("release"))).open(QIODevice::WriteOnly); }
    // The copy (1 for the first that started) ends with exitCode, the others wait on.
    void end(int copy, int exitCode = 0)
    {
        // Written whole before the name appears: the copy reads the code as soon as it sees the file.
        QSaveFile file(m_dir.filePath(QStringLiteral("end-%1").arg(copy)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(exitCode)) > 0 && file.commit());
    }
    // Copies started from now on leave a mail client running; endClient ends the copy's.
    void leaveClients() { QFile(m_dir.filePath(QStringLiteral("leave-clients"))).open(QIODevice::WriteOnly); }
    void endClient(int copy)
    {
        QFile(m_dir.filePath(QStringLiteral("client-end-%1").arg(copy))).open(QIODevice::WriteOnly);
    }
    // The attachment the copy was handed; empty until it has noted its arguments.
    QString attachment(int copy) const
    {
        QFile file(m_dir.filePath(QStringLiteral("args-%1").arg(copy)));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QStringList arguments = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        const qsizetype at = arguments.indexOf(QStringLiteral("--attach"));
        return at < 0 ? QString() : arguments.value(at + 1);
    }
    // The copy's process id, once it has noted its arguments (0 before).
    qint64 processId(int copy) const
    {
        if (attachment(copy).isEmpty())
            return 0;
        return ReadFileBytes(m_dir.filePath(QStringLiteral("pid-%1").arg(copy))).trimmed().toLongLong();
    }
    // The folder the copies note their starts in.
    QString folder() const { return m_dir.path(); }

private:
    int lines(const QString &name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }

    QTemporaryDir m_dir;
    QByteArray m_path;
    QString m_program;
};
