#pragma once
// A mail attachment's private folder in the temporary folder: "k730mail-" and six letters or
// digits, open to its user only. It lives as long as its owner keeps it and, once handed to a
// mail program, as long as that mail program runs: the program started for the hand-over and
// every process of the session it was started in (a mail client it started too). What cannot
// be seen from here is not waited for: a process that left that session, or a mail client that
// ran already and was only asked to open the message.
//
// The folder holds a note, ".k730mail": the process that made it and the session of its mail
// program, as this boot of the system knows them. A folder still needed when its program ended
// stays; a later start removes it once its mail program has ended too
// (RemoveLeftMailAttachmentFolders).

#include <QString>

#include <memory>

class TMailAttachmentFolder {
public:
    // A new folder, or nullptr with the reason in error.
    static std::shared_ptr<TMailAttachmentFolder> Create(QString *error = nullptr);
    // Removes the folder, unless its mail program still runs (then a later start removes it).
    ~TMailAttachmentFolder();
    TMailAttachmentFolder(const TMailAttachmentFolder &) = delete;
    TMailAttachmentFolder &operator=(const TMailAttachmentFolder &) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString &name) const;

    // The mail program that gets the folder's file is being started (session 0), was started as
    // the leader of a session of its own (its process id), or could not be started (-1).
    void noteMailProgram(qint64 session);
    // Whether a mail program was handed the folder and any process of its session is left (one
    // still being started counts).
    bool mailProgramRuns() const;

private:
    explicit TMailAttachmentFolder(QString path);
    bool writeNote() const;

    QString m_path;
    qint64 m_session = -1;
};

// Removes what earlier runs of the program had to leave in the temporary folder: each mail
// attachment folder whose program has ended and whose mail program has ended too. A folder of a
// program still running (another copy of it), of a mail program still running, or that may not
// be ours (not a folder but a link or a file, another user's, without a note that names its
// program) stays. Returns how many were removed.
int RemoveLeftMailAttachmentFolders();

// Whether any process of the session is left (a session of 0 or less has none). hint, when
// given, is a process of the session seen before: looked at first, and set to the one found.
bool SessionHasProcesses(qint64 session, qint64 *hint = nullptr);
