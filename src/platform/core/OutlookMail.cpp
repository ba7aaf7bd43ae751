#include "OutlookMail.h"

#include "Messages.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>

namespace {

QString &configuredProgram()
{
    static QString program;
    return program;
}

// Exit codes of xdg-email and the mail result each stands for.
int resultOfExitCode(int exitCode)
{
    switch (exitCode) {
    case 0: return MailSuccess;
    case 1: return MailInvalidMessage;       // syntax error or bad option
    case 2: return MailAttachmentNotFound;   // a file does not exist
    case 3: return MailTypeNotSupported;     // no mail client found
    case 5: return MailAttachmentOpenFailure; // no permission to read a file
    default: return MailFailure;             // the mail client failed
    }
}

// A mail client that stays attached to xdg-email may keep it running until the compose
// window closes; after this long the hand-over counts as done.
constexpr int HandOverWaitMs = 30000;

void ShowMailResult(int result)
{
    if (result == MailServiceNotAvailable)
        ShowMessageDialog(QStringLiteral("E-Mail function [MAPI] is not available."), MessageKind::Information);
    else if (result != MailSuccess)
        ShowMessageDialog(QStringLiteral("Error detected while sending mail [") + MapiResultText(result)
                              + QStringLiteral("]"),
                          MessageKind::Error);
}

// The mail program to start: its path, or empty when there is none to start.
QString MailProgramPath()
{
    const QString program = MailProgram();
    if (!program.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(program);
    const QFileInfo file(program);
    return file.isFile() && file.isExecutable() ? program : QString();
}

} // namespace

QString MapiResultText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("SUCCESS");
    case 1: return QStringLiteral("USER_ABORT");
    case 2: return QStringLiteral("EMAIL FAILURE");
    case 3: return QStringLiteral("LOGON FAILURE");
    case 4: return QStringLiteral("DISK FULL");
    case 5: return QStringLiteral("INSUFFICIENT MEMORY");
    case 6: return QStringLiteral("ACCESS DENIED");
    case 8: return QStringLiteral("TOO MANY SESSIONS");
    case 9: return QStringLiteral("TOO MANY FILES");
    case 10: return QStringLiteral("TOO MANY RECIPIENTS");
    case 11: return QStringLiteral("ATTACHMENT NOT FOUND");
    case 12: return QStringLiteral("ATTACHMENT OPEN FAILURE");
    case 13: return QStringLiteral("ATTACHMENT WRITE FAILURE");
    case 14: return QStringLiteral("UNKNOWN RECIPIENT");
    case 15:
    case 16: return QStringLiteral("NO MESSAGES / BAD RECIPIENT");
    case 17: return QStringLiteral("INVALID MESSAGE");
    case 18: return QStringLiteral("MESSAGE TOO BIG");
    case 19: return QStringLiteral("INVALID SESSION");
    case 20: return QStringLiteral("MAIL TYPE NOT SUPPORTED");
    case 21: return QStringLiteral("AMBIGUOUS RECIPIENT");
    case 22: return QStringLiteral("MESSAGE IN USE");
    case 23: return QStringLiteral("NETWORK FAILURE");
    case 24: return QStringLiteral("INVALID EDIT FIELDS");
    case 25: return QStringLiteral("INVALID RECIPIENTS");
    case 26: return QStringLiteral("NO SUPPORTED");
    default: return QStringLiteral("UNKNOWN");
    }
}

QString SetMailProgram(const QString &program)
{
    QString previous = configuredProgram();
    configuredProgram() = program;
    return previous;
}

QString MailProgram()
{
    return configuredProgram().isEmpty() ? QStringLiteral("xdg-email") : configuredProgram();
}

QStringList MailProgramArguments(const QString &subject, const QString &body, const QString &attachmentPath,
                                 const QString &recipientAddress)
{
    QStringList args{QStringLiteral("--utf8")};
    if (!subject.isEmpty())
        args << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    // An absolute path cannot be taken for an option.
    if (!attachmentPath.isEmpty())
        args << QStringLiteral("--attach") << QFileInfo(attachmentPath).absoluteFilePath();
    // The recipient goes as a mailto address, so that a text starting with "-" is never an option.
    if (!recipientAddress.isEmpty()) {
        QUrl mailto;
        mailto.setScheme(QStringLiteral("mailto"));
        mailto.setPath(recipientAddress.trimmed());
        args << mailto.toString(QUrl::FullyEncoded);
    }
    return args;
}

bool SendMapiMail(const QString &subject, const QString &body, const QString &attachmentPath,
                  const QString &reserved, const QString &originatorName, const QString &originatorAddress,
                  const QString &recipientName, const QString &recipientAddress, const QObject *context,
                  std::function<void(int result)> done)
{
    Q_UNUSED(reserved)
    Q_UNUSED(originatorName)
    Q_UNUSED(originatorAddress)
    Q_UNUSED(recipientName) // the desktop hand-over takes addresses only

    const QString program = MailProgramPath();
    // Parented to nothing and deleted once it has ended, so that a client still running after
    // the wait is not killed with the window that asked for it.
    auto *process = program.isEmpty() ? nullptr : new QProcess;
    if (process) {
        process->setProgram(program);
        process->setArguments(MailProgramArguments(subject, body, attachmentPath, recipientAddress));
        process->setStandardInputFile(QProcess::nullDevice());
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start();
    }
    if (!process || process->state() == QProcess::NotRunning) {
        delete process;
        ShowMailResult(MailServiceNotAvailable);
        return false;
    }

    const QPointer<const QObject> receiver(context);
    const bool guarded = context != nullptr;
    const auto endedBefore = std::make_shared<bool>(false);
    const auto end = [receiver, guarded, endedBefore, done = std::move(done)](int result) {
        if (std::exchange(*endedBefore, true))
            return;
        ShowMailResult(result);
        if (done && (!guarded || receiver))
            done(result);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, end](int exitCode, QProcess::ExitStatus exitStatus) {
                         process->deleteLater();
                         end(exitStatus == QProcess::NormalExit ? resultOfExitCode(exitCode) : MailFailure);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, end](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            end(MailServiceNotAvailable);
        }
    });
    QTimer::singleShot(HandOverWaitMs, process, [end] { end(MailSuccess); });
    return true;
}
