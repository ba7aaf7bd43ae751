#include "OutlookMail.h"

#include "MailAttachmentFolder.h"
#include "Messages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <set>
#include <utility>

#include <unistd.h>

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
int &handOverWaitMs()
{
    static int milliseconds = 30000;
    return milliseconds;
}

// How often a mail program's session is looked at once the program started for it has ended.
constexpr int SessionPollMs = 500;

void ShowMailResult(int result, const QString &about, const QList<QPointer<QObject>> &windows)
{
    if (result == MailSuccess)
        return;
    MessageRequest request;
    request.windows = windows;
    if (result == MailServiceNotAvailable) {
        request.text = QStringLiteral("E-Mail function [MAPI] is not available.");
        request.kind = MessageKind::Information;
    } else {
        request.text =
            QStringLiteral("Error detected while sending mail [") + MapiResultText(result) + QStringLiteral("]");
        if (!about.isEmpty())
            request.text += QLatin1Char('\n') + about;
        request.kind = MessageKind::Error;
    }
    ShowMessageDialog(request);
}

// One hand-over: the mail program started for it, its end told once, and the attachment's
// folder kept until no process of the mail program's session is left; then it frees itself.
// Nothing else frees it: the program's end neither waits for a mail program nor ends it.
class TMailProgramRun : public QObject {
public:
    static std::set<TMailProgramRun *> &all()
    {
        // Never freed, so that a run still watched at the end stays reachable.
        static auto *runs = new std::set<TMailProgramRun *>;
        return *runs;
    }

    explicit TMailProgramRun(TMailHandOver handOver)
        : m_handOver(std::move(handOver))
        , m_receiver(m_handOver.context)
        , m_guarded(m_handOver.context != nullptr)
    {
        all().insert(this);
        m_poll.setInterval(SessionPollMs);
        connect(&m_poll, &QTimer::timeout, this, &TMailProgramRun::watchSession);
        // What the program's end leaves of runs whose mail program has ended goes with it.
        static const bool atTheEnd = (qAddPostRoutine(&releaseEnded), true);
        Q_UNUSED(atTheEnd)
    }
    ~TMailProgramRun() override { all().erase(this); }

    // False when the mail program could not be started (nothing is told then).
    bool start(const QString &program, const QStringList &arguments)
    {
        if (m_handOver.folder)
            m_handOver.folder->noteMailProgram(0);
        auto *process = new QProcess(this);
        process->setProgram(program);
        process->setArguments(arguments);
        process->setStandardInputFile(QProcess::nullDevice());
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        // A session of its own holds the mail program and whatever it starts.
        process->setChildProcessModifier([] { ::setsid(); });
        process->start();
        if (process->state() == QProcess::NotRunning) {
            if (m_handOver.folder)
                m_handOver.folder->noteMailProgram(-1);
            return false;
        }
        m_session = process->processId();
        if (m_handOver.folder)
            m_handOver.folder->noteMailProgram(m_session);
        // Connected once started: a start that failed at once is told by the caller alone.
        connect(process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus exitStatus) {
            leaderEnded(exitStatus == QProcess::NormalExit ? resultOfExitCode(exitCode) : MailFailure);
        });
        connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                leaderEnded(MailServiceNotAvailable);
        });
        QTimer::singleShot(handOverWaitMs(), this, [this] { handOverEnded(MailSuccess); });
        return true;
    }

private:
    static void releaseEnded()
    {
        for (TMailProgramRun *run : all()) {
            if (run->m_handOver.folder && !run->m_handOver.folder->mailProgramRuns())
                run->m_handOver.folder.reset();
        }
    }

    void handOverEnded(int result)
    {
        if (std::exchange(m_told, true))
            return;
        // The message runs an event loop: nothing of the run is used after it.
        const auto done = std::move(m_handOver.done);
        const QPointer<const QObject> receiver = m_receiver;
        const bool guarded = m_guarded;
        ShowMailResult(result, m_handOver.about, m_handOver.windows);
        if (done && (!guarded || receiver))
            done(result);
    }

    void leaderEnded(int result)
    {
        const QPointer<TMailProgramRun> self(this);
        handOverEnded(result);
        if (self)
            watchSession();
    }

    void watchSession()
    {
        if (SessionHasProcesses(m_session, &m_seen)) {
            if (!m_poll.isActive())
                m_poll.start();
            return;
        }
        m_poll.stop();
        m_handOver.folder.reset();
        deleteLater();
    }

    TMailHandOver m_handOver;
    const QPointer<const QObject> m_receiver;
    const bool m_guarded;
    qint64 m_session = 0;
    qint64 m_seen = 0; // a process of the session seen last
    bool m_told = false;
    QTimer m_poll;
};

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

int SetMailHandOverWait(int milliseconds)
{
    return std::exchange(handOverWaitMs(), milliseconds);
}

int MailProgramsRunning()
{
    return int(TMailProgramRun::all().size());
}

bool SendMapiMail(const QString &subject, const QString &body, const QString &attachmentPath,
                  const QString &reserved, const QString &originatorName, const QString &originatorAddress,
                  const QString &recipientName, const QString &recipientAddress, TMailHandOver handOver)
{
    Q_UNUSED(reserved)
    Q_UNUSED(originatorName)
    Q_UNUSED(originatorAddress)
    Q_UNUSED(recipientName) // the desktop hand-over takes addresses only

    const QString program = MailProgramPath();
    const QList<QPointer<QObject>> windows = handOver.windows;
    // Parented to nothing: a mail program still running is not ended with the window that
    // asked for it, nor with the program.
    auto *run = program.isEmpty() ? nullptr : new TMailProgramRun(std::move(handOver));
    if (!run || !run->start(program, MailProgramArguments(subject, body, attachmentPath, recipientAddress))) {
        delete run;
        ShowMailResult(MailServiceNotAvailable, {}, windows);
        return false;
    }
    return true;
}
