#pragma once
// Hands a message with one attachment to the user's mail client, which opens its compose
// window. On this platform the desktop's "xdg-email" does it; the program is started with
// an argument list, never through a shell. Its outcome is told in the classic mail result
// codes (0 success ... 26, -1 no mail service) so callers keep one meaning for them.
// Nothing waits for the mail program on the caller's stack: a window whose command handed a
// message over can close, and open again, while the mail program still runs.
//
// The mail program is started as the leader of a session of its own; it counts as running for
// as long as any process of that session is left (a mail client it started, which may read the
// attachment only when the user sends the message). The attachment's folder, when given, is
// kept that long, whatever its owner does meanwhile; the program's end leaves it for a later
// start (MailAttachmentFolder.h).

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QObject;
class TMailAttachmentFolder;

// What a hand-over needs besides the message.
struct TMailHandOver {
    // Gets the result once, from the event loop: when the mail program has ended, or success
    // once it has run for the hand-over's wait (a mail client may keep it running until its
    // compose window closes). Not called once context, when one is given, is gone.
    const QObject *context = nullptr;
    std::function<void(int result)> done;
    // The attachment's folder, kept until the mail program has ended.
    std::shared_ptr<TMailAttachmentFolder> folder;
    // A line under a failure's message that says what was mailed.
    QString about;
    // The windows a failure's message belongs to, nearest first (MessageRequest::windows).
    QList<QPointer<QObject>> windows;
};

// Starts the mail program with the message and returns at once. Text arguments: an empty text
// means the item is not given. reserved is not used. The originator is accepted for callers'
// sake but the desktop's mail hand-over has no sender: the mail client uses its own account.
// Returns false when the mail program cannot be started: the user is told so and done is not
// called. A hand-over that fails is told to the user in any case, before done.
bool SendMapiMail(const QString &subject, const QString &body, const QString &attachmentPath,
                  const QString &reserved = QString(), const QString &originatorName = QString(),
                  const QString &originatorAddress = QString(), const QString &recipientName = QString(),
                  const QString &recipientAddress = QString(), TMailHandOver handOver = {});

// The hand-over's wait in milliseconds (30 s unless set): after it the hand-over counts as done
// while the mail program still runs. Returns the previous one; tests shorten it.
int SetMailHandOverWait(int milliseconds);

// How many mail programs started here still run (or their end has not been seen yet).
int MailProgramsRunning();

QString MapiResultText(int code);

// The arguments SendMapiMail passes to the mail program for that message.
QStringList MailProgramArguments(const QString &subject, const QString &body, const QString &attachmentPath,
                                 const QString &recipientAddress);

// The mail program to start ("xdg-email" from the search path unless set); tests point it at
// a fake. Returns the previous one; an empty text restores the default.
QString SetMailProgram(const QString &program);
QString MailProgram();

// Result codes SendMapiMail gives for the mail program's own failures.
inline constexpr int MailSuccess = 0;
inline constexpr int MailServiceNotAvailable = 1; // the mail program could not be started
inline constexpr int MailFailure = 2;
inline constexpr int MailAttachmentNotFound = 11;
inline constexpr int MailAttachmentOpenFailure = 12;
inline constexpr int MailInvalidMessage = 17;
inline constexpr int MailTypeNotSupported = 20;
