/*
 * Tests that SendMapiMail hands a mail to an outside mail program, set through SetMailProgram, and
 * reports how it ended. One fake program, written by WriteFakeMailProgram, records its arguments
 * in args.txt and exits with a chosen code; ScopedWaitingMailProgram instead keeps the program
 * running until the test ends it. The result comes back through the TMailHandOver's done callback
 * after SendMapiMail has returned, and only while its context object lives. Message boxes go to a
 * ScopedMessageAnswerer, so the tests can check their texts and kinds. Exit codes map to mail
 * result codes, and MapiResultText gives their texts.
 */
#include "MailAttachmentFolder.h"
#include "Messages.h"
#include "OutlookMail.h"
#include "ScopedWaitingMailProgram.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// A hand-over whose end goes into result while context lives.
TMailHandOver EndInto(const QObject *context, std::optional<int> &result)
{
    TMailHandOver handOver;
    handOver.context = context;
    // Captures result by reference, so result must stay alive as long as done can still be called
    // for a living context.
    handOver.done = [&result](int code) { result = code; };
    return handOver;
}

// A stand-in for xdg-email that writes its arguments, one a line, beside itself and ends
// with the given exit code.
class MailProgram : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Sets the program back, so later tests do not start a script from dir, which is removed with
    // the fixture.
    void TearDown() override { SetMailProgram(QString()); }

    void installFake(int exitCode)
    {
        const QString script = WriteFakeMailProgram(dir.path(), exitCode);
        ASSERT_FALSE(script.isEmpty());
        SetMailProgram(script);
    }

    // The mail handed over and its end waited for: the result the hand-over ended with, or
    // MailServiceNotAvailable when the mail program could not be started.
    static int sendAndWait(const QString &subject, const QString &body, const QString &attachmentPath,
                           const QString &originatorName = {}, const QString &originatorAddress = {},
                           const QString &recipientName = {}, const QString &recipientAddress = {})
    {
        const QObject context;
        std::optional<int> result;
        // A false return means the program could not be started and done will not be called, so
        // there is nothing to wait for.
        if (!SendMapiMail(subject, body, attachmentPath, {}, originatorName, originatorAddress, recipientName,
                          recipientAddress, EndInto(&context, result)))
            return MailServiceNotAvailable;
        EXPECT_TRUE(WaitUntil([&result] { return result.has_value(); })) << "the hand-over never ended";
        // -100 is what a wait that timed out gives; no case expects it, so the mismatch shows in
        // the failure.
        return result.value_or(-100);
    }

    QStringList recordedArguments()
    {
        QFile f(dir.filePath("args.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        // The file ends with a line break, so splitting leaves an empty last item; an empty file
        // gives an empty list.
        lines.removeLast(); // after the last line break
        return lines;
    }

    QTemporaryDir dir;
    // Records the message box requests instead of showing them, so the tests can check their texts
    // and kinds.
    ScopedMessageAnswerer messages;
};

TEST_F(MailProgram, AttachmentOnly)
{
    installFake(0);
    const QString pdf = dir.filePath("Parameter Report.pdf");
    // The attachment file need not exist, since only its path is handed on.
    EXPECT_EQ(sendAndWait("", "", pdf), 0);
    // With no subject, body or recipient, only the encoding option and the attachment are passed.
    EXPECT_EQ(recordedArguments(), (QStringList{"--utf8", "--attach", pdf}));
    EXPECT_TRUE(messages.requests().isEmpty());
}

TEST_F(MailProgram, SubjectBodyAndRecipientGoAsSeparateArguments)
{
    installFake(0);
    const QString pdf = dir.filePath("report.pdf");
    const QString subject = "Trend; rm -rf $HOME \"quoted\" 'single' `tick`";
    // Shell characters in the subject arrive unchanged as one argument.
    EXPECT_EQ(sendAndWait(subject, "Body text", pdf, "Sender", "sender@example.com", "Service", "service@example.com"),
              0);
    // The originator's name and address and the recipient's name are not passed; the recipient
    // goes last, as a mailto: address.
    EXPECT_EQ(recordedArguments(), (QStringList{"--utf8", "--subject", subject, "--body", "Body text", "--attach",
                                                pdf, "mailto:service@example.com"}));
}

TEST_F(MailProgram, NothingTheMailProgramCouldTakeForAnOption)
{
    // A recipient starting with "-" stays an address; a relative path becomes absolute.
    const QStringList args = MailProgramArguments("", "", "--attach", "--attach=/etc/passwd");
    EXPECT_EQ(args, (QStringList{"--utf8", "--attach", QDir::current().absoluteFilePath("--attach"),
                                 "mailto:--attach=/etc/passwd"}));
}

TEST_F(MailProgram, ExitCodesBecomeMailResults)
{
    const struct {
        int exitCode;
        int result;
        const char *message; // nullptr: none
    } cases[] = {
        {0, 0, nullptr},
        {1, 17, "Error detected while sending mail [INVALID MESSAGE]"},
        {2, 11, "Error detected while sending mail [ATTACHMENT NOT FOUND]"},
        {3, 20, "Error detected while sending mail [MAIL TYPE NOT SUPPORTED]"},
        {4, 2, "Error detected while sending mail [EMAIL FAILURE]"},
        {5, 12, "Error detected while sending mail [ATTACHMENT OPEN FAILURE]"},
        {42, 2, "Error detected while sending mail [EMAIL FAILURE]"},
    };
    for (const auto &c : cases) {
        // Cleared on each pass, because the message answerer keeps the messages of earlier passes.
        messages.clear();
        installFake(c.exitCode);
        EXPECT_EQ(sendAndWait("", "", dir.filePath("r.pdf")), c.result) << c.exitCode;
        if (c.message) {
            EXPECT_EQ(messages.texts(), QStringList{c.message}) << c.exitCode;
            EXPECT_EQ(messages.requests()[0].kind, MessageKind::Error);
        } else {
            EXPECT_TRUE(messages.requests().isEmpty()) << c.exitCode;
        }
    }
}

TEST_F(MailProgram, MissingMailProgram)
{
    // Covers both an absolute path that does not exist and a name not found on PATH.
    for (const QString &program : {dir.filePath("no-such-program"), QStringLiteral("k730-no-such-mail-program")}) {
        messages.clear();
        SetMailProgram(program);
        const QObject context;
        std::optional<int> ended;
        EXPECT_FALSE(SendMapiMail("", "", dir.filePath("r.pdf"), {}, {}, {}, {}, {}, EndInto(&context, ended)));
        EXPECT_FALSE(ended.has_value());
        EXPECT_EQ(messages.texts(), QStringList{"E-Mail function [MAPI] is not available."});
        // A mail program that is missing is told as information, while a failed sending is told as
        // an error.
        EXPECT_EQ(messages.requests()[0].kind, MessageKind::Information);
    }
}

// The call returns while the mail program runs; its end comes later from the event loop, with
// the failure told first. One whose context has gone meanwhile is still told, and calls nobody.
TEST(MailHandOver, EndsAfterTheCallReturnedAndReachesOnlyALivingContext)
{
    const struct {
        const char *name;
        bool contextLives;
        int exitCode;
        const char *message; // nullptr: none
        std::optional<int> done;
    } cases[] = {
        {"success", true, 0, nullptr, 0},
        {"a failure", true, 3, "Error detected while sending mail [MAIL TYPE NOT SUPPORTED]", 20},
        {"a failure, its context gone", false, 3, "Error detected while sending mail [MAIL TYPE NOT SUPPORTED]", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedMessageAnswerer messages;
        ScopedWaitingMailProgram mailer;
        auto context = std::make_unique<QObject>();
        std::optional<int> done;
        // The relative path is fine here, because the waiting program only records that it was
        // started.
        ASSERT_TRUE(SendMapiMail("", "", "r.pdf", {}, {}, {}, {}, {}, EndInto(context.get(), done)));
        ASSERT_TRUE(WaitUntil([&mailer] { return mailer.started() == 1; }));
        // The call has already returned while the program still runs, which shows that the end
        // comes later.
        EXPECT_FALSE(done.has_value()) << "ended while the mail program runs";
        if (!c.contextLives)
            context.reset();
        mailer.end(1, c.exitCode);
        // The message comes first, and done at once after it.
        if (c.message) {
            ASSERT_TRUE(WaitUntil([&messages] { return !messages.requests().isEmpty(); }));
            // done is checked right after the message is seen, with no further wait, so it must
            // already be set by then; when the context has gone, the message still comes and done
            // stays empty.
            EXPECT_EQ(messages.texts(), QStringList{c.message});
        } else {
            ASSERT_TRUE(WaitUntil([&done] { return done.has_value(); }));
            EXPECT_TRUE(messages.requests().isEmpty());
        }
        EXPECT_EQ(done, c.done);
    }
}

// The attachment's folder stays while any process of the mail program's session runs, though its
// owner let it go at once and the mail program itself has ended (its mail client runs on); then
// it goes.
TEST(MailHandOver, KeepsTheAttachmentsFolderUntilEveryProcessOfTheMailProgramHasEnded)
{
    ScopedMessageAnswerer messages;
    ScopedWaitingMailProgram mailer;
    // The mail program leaves a client running after it has itself ended.
    mailer.leaveClients();
    std::shared_ptr<TMailAttachmentFolder> folder = TMailAttachmentFolder::Create();
    ASSERT_NE(folder, nullptr);
    const QString path = folder->path();
    const QString pdf = folder->filePath("K730PROJECT Status.pdf");
    ASSERT_TRUE(WriteFileBytes(pdf, "%PDF-1.4"));
    const QObject context;
    std::optional<int> done;
    TMailHandOver handOver = EndInto(&context, done);
    handOver.folder = folder;
    ASSERT_TRUE(SendMapiMail("", "", pdf, {}, {}, {}, {}, {}, std::move(handOver)));
    // The test drops its own share at once; only the hand-over still holds the folder.
    folder.reset();
    ASSERT_TRUE(WaitUntil([&mailer] { return mailer.started() == 1; }));
    mailer.end(1);
    ASSERT_TRUE(WaitUntil([&done] { return done.has_value(); }));
    EXPECT_EQ(done, 0);
    // done has come, yet the attachment must still be there while the client runs.
    EXPECT_TRUE(QFileInfo::exists(pdf)) << "gone while the mail client runs";
    EXPECT_EQ(MailProgramsRunning(), 1);
    mailer.endClient(1);
    // The folder goes only after the client has ended.
    EXPECT_TRUE(WaitUntil([&path] { return !QFileInfo::exists(path); }));
    EXPECT_TRUE(WaitUntil([] { return MailProgramsRunning() == 0; }));
    EXPECT_TRUE(messages.requests().isEmpty());
}

TEST(MailResultText, Table)
{
    const struct {
        int code;
        const char *text;
    } cases[] = {{0, "SUCCESS"},           {1, "USER_ABORT"},
                 {3, "LOGON FAILURE"},     {8, "TOO MANY SESSIONS"},
                 {15, "NO MESSAGES / BAD RECIPIENT"}, {16, "NO MESSAGES / BAD RECIPIENT"},
                 {20, "MAIL TYPE NOT SUPPORTED"}, {26, "NO SUPPORTED"},
                 {7, "UNKNOWN"},           {-1, "UNKNOWN"},
                 {27, "UNKNOWN"}};
    for (const auto &c : cases)
        EXPECT_EQ(MapiResultText(c.code), c.text) << c.code;
}

} // namespace
