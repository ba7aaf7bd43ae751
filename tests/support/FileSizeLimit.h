#pragma once
// Saves on a "full disk": runs work in a child process whose files may not grow beyond a
// limit (RLIMIT_FSIZE). The child starts with SIGXFSZ at its default (deadly) disposition and
// runs the program's own start routine PrepareProgramProcess(), which is what makes a write
// past the limit fail with EFBIG as a write to a full disk fails with ENOSPC: a child killed
// by the signal shows the program would die. The child's exit code and the text it hands
// back (messages shown, error texts) come back to the parent; the files it left are on disk.

#include "ProgramProcess.h"

#include <QByteArray>
#include <QString>

#include <csignal>
#include <functional>
#include <sys/resource.h>

struct TLimitedRun {
    bool exited = false; // the child ended normally (no signal, no time-out)
    int exitCode = -1;
    QByteArray output;
};

TLimitedRun RunWithFileSizeLimit(qint64 limitBytes, const std::function<int(QByteArray &output)> &work);

// Limits the size of the files this process writes (RLIMIT_FSIZE); false when refused.
bool SetFileSizeLimit(qint64 limitBytes);

// The same child, with setUp run in it between the program's start routine and work (false:
// the child ends with code 125 and setUp's text as its output).
TLimitedRun RunInChildProcess(const std::function<bool(QByteArray &output)> &setUp,
                              const std::function<int(QByteArray &output)> &work);

// A full file system instead of a limit: in the child (its own mount namespace, so nothing
// outside it sees the mount) a small tmpfs is mounted over folder, prepare fills it with the
// files the test needs, then a filler file takes all space but roomBytes (rounded down to
// whole pages). The folder's files are gone with the child: work hands back what the test
// looks at. FullDiskFillerName is the filler's name in the folder.
inline const QString FullDiskFillerName = QStringLiteral("filler");
TLimitedRun RunOnFullDisk(const QString &folder, qint64 roomBytes, const std::function<bool()> &prepare,
                          const std::function<int(QByteArray &output)> &work);
// Why RunOnFullDisk cannot run here (not root, no mount namespaces, no tmpfs); empty when it can.
QString FullDiskUnavailableReason();

// The sizes at which saves were seen to be cut off: nothing at all, one byte past the first
// 16 KiB buffer, and two points further in.
inline constexpr qint64 DiskFullLimits[] = {0, 16385, 20000, 23000};

// Every file in the folder, hidden ones too (a save must leave no temporary file behind).
QStringList FilesIn(const QString &folder);

// The same limit in this process for the lifetime of the object, for a writer whose state
// the test goes on to look at (nothing else may write files meanwhile); the program's start
// routine is run, and the signal's disposition put back at the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_DFL);
        PrepareProgramProcess();
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};
