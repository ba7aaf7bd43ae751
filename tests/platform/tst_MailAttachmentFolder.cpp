// The mail attachments' folders an earlier run left in the temporary folder, and what a later
// start removes of them: only the program's own, only once their program and their mail program
// (every process of its session) have ended.

#include "FileSizeLimit.h"
#include "MailAttachmentFolder.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace {

// The temporary folder is one of the test's own while the object lives.
class ScopedTemporaryFolder {
public:
    ScopedTemporaryFolder() : m_previous(qgetenv("TMPDIR"))
    {
        EXPECT_TRUE(m_dir.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    }
    ~ScopedTemporaryFolder()
    {
        if (m_previous.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_previous);
    }
    ScopedTemporaryFolder(const ScopedTemporaryFolder &) = delete;
    ScopedTemporaryFolder &operator=(const ScopedTemporaryFolder &) = delete;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// A mail program's session, as xdg-email leaves it: its leader has started a mail client in the
// background and ended; the client runs until end().
class MailSession {
public:
    MailSession()
    {
        EXPECT_TRUE(m_dir.isValid());
        m_leader.setProgram(QStringLiteral("sh"));
        // The client ends with the test program too: nothing that ends a hung test reaches it.
        m_leader.setArguments({"-c", R"((while kill -0 "$2" 2>/dev/null && [ ! -e "$1" ]; do sleep 0.01; done) &)",
                               "sh", m_dir.filePath("end"), QString::number(QCoreApplication::applicationPid())});
        m_leader.setStandardInputFile(QProcess::nullDevice());
        m_leader.setStandardOutputFile(QProcess::nullDevice());
        m_leader.setStandardErrorFile(QProcess::nullDevice());
        m_leader.setChildProcessModifier([] { ::setsid(); });
        m_leader.start();
        m_id = m_leader.processId();
        EXPECT_GT(m_id, 0);
        EXPECT_TRUE(m_leader.waitForFinished(LoadedMachineWaitMs));
    }
    ~MailSession() { end(); }
    MailSession(const MailSession &) = delete;
    MailSession &operator=(const MailSession &) = delete;

    qint64 id() const { return m_id; }
    // Lets the client go and waits until no process of the session is left.
    void end()
    {
        WriteFileBytes(m_dir.filePath("end"), {});
        EXPECT_TRUE(WaitUntil([this] { return !SessionHasProcesses(m_id); }));
    }

private:
    QTemporaryDir m_dir;
    QProcess m_leader;
    qint64 m_id = 0;
};

// A folder with a report in it, made by a program that has ended since as a program ends that
// is killed: letting nothing go. Its mail program noted as session (when given).
QString LeftByAnEndedProgram(std::optional<qint64> session)
{
    const TLimitedRun run = RunInChildProcess([](QByteArray &) { return true; }, [&](QByteArray &output) {
        const std::shared_ptr<TMailAttachmentFolder> folder = TMailAttachmentFolder::Create();
        if (!folder)
            return 1;
        if (session)
            folder->noteMailProgram(*session);
        if (!WriteFileBytes(folder->filePath("K730PROJECT Status.pdf"), "%PDF-1.4"))
            return 1;
        output = QFile::encodeName(folder->path());
        new std::shared_ptr<TMailAttachmentFolder>(folder);
        return 0;
    });
    EXPECT_TRUE(run.exited && run.exitCode == 0) << run.output.toStdString();
    return QFile::decodeName(run.output);
}

QStringList EntriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(MailAttachmentFolders, ALaterStartRemovesOnlyTheProgramsOwnWhoseProgramAndMailProgramHaveEnded)
{
    QTemporaryDir elsewhere; // outside the temporary folder
    ASSERT_TRUE(elsewhere.isValid());
    MailSession running;
    std::optional<qint64> ended;
    {
        const MailSession session;
        ended = session.id();
    }
    const ScopedTemporaryFolder temp;

    const QString neverHandedOver = LeftByAnEndedProgram(std::nullopt);
    const QString mailProgramEnded = LeftByAnEndedProgram(ended);
    const QString mailProgramRuns = LeftByAnEndedProgram(running.id());
    const QString mailProgramBeingStarted = LeftByAnEndedProgram(0);
    // This program's own: it runs.
    std::shared_ptr<TMailAttachmentFolder> own = TMailAttachmentFolder::Create();
    ASSERT_NE(own, nullptr);
    own->noteMailProgram(*ended);
    const QString ownPath = own->path();

    // What may not be ours: a folder without a note, a link to a folder left by an ended
    // program, a file, such a folder under another name, and a note that is a link.
    ASSERT_TRUE(QDir().mkpath(temp.path("k730mail-nonote")));
    ASSERT_TRUE(WriteFileBytes(temp.path("k730mail-nonote/K730PROJECT Trend.pdf"), "%PDF-1.4"));
    const QString linkedTo = elsewhere.filePath("linked");
    ASSERT_TRUE(QDir().rename(LeftByAnEndedProgram(std::nullopt), linkedTo));
    ASSERT_TRUE(QFile::link(linkedTo, temp.path("k730mail-linked")));
    ASSERT_TRUE(WriteFileBytes(temp.path("k730mail-isfile"), "a file"));
    ASSERT_TRUE(QDir().rename(LeftByAnEndedProgram(std::nullopt), temp.path("k730post-abcdef")));
    const QString noteLinkedTo = elsewhere.filePath("noted");
    ASSERT_TRUE(QDir().rename(LeftByAnEndedProgram(std::nullopt), noteLinkedTo));
    ASSERT_TRUE(QDir().mkpath(temp.path("k730mail-lnnote")));
    ASSERT_TRUE(QFile::link(noteLinkedTo + "/.k730mail", temp.path("k730mail-lnnote/.k730mail")));

    for (const QString &folder : {neverHandedOver, mailProgramEnded, mailProgramRuns, mailProgramBeingStarted})
        ASSERT_TRUE(QFileInfo(folder).fileName().startsWith("k730mail-")) << qPrintable(folder);
    const QStringList staying = {QFileInfo(mailProgramRuns).fileName(),
                                 QFileInfo(mailProgramBeingStarted).fileName(),
                                 QFileInfo(ownPath).fileName(),
                                 "k730mail-nonote",
                                 "k730mail-linked",
                                 "k730mail-isfile",
                                 "k730post-abcdef",
                                 "k730mail-lnnote"};
    EXPECT_EQ(RemoveLeftMailAttachmentFolders(), 2);
    QStringList expected = staying;
    expected.sort();
    EXPECT_EQ(EntriesOf(temp.path(".")), expected);
    EXPECT_EQ(EntriesOf(linkedTo), (QStringList{".k730mail", "K730PROJECT Status.pdf"}));
    EXPECT_EQ(EntriesOf(mailProgramRuns), (QStringList{".k730mail", "K730PROJECT Status.pdf"}));

    // Once its mail program has ended, the next start removes that one too.
    running.end();
    EXPECT_EQ(RemoveLeftMailAttachmentFolders(), 1);
    EXPECT_FALSE(QFileInfo::exists(mailProgramRuns));
    EXPECT_EQ(EntriesOf(temp.path(".")).size(), staying.size() - 1);

    // This program's own goes once it lets it go, its mail program having ended.
    EXPECT_TRUE(QFileInfo::exists(ownPath));
    own.reset();
    EXPECT_FALSE(QFileInfo::exists(ownPath));
}

} // namespace
