#pragma once
// Saves on a "full disk": runs work in a child process whose files may not grow beyond a
// limit (RLIMIT_FSIZE, with SIGXFSZ ignored so that a write past the limit fails with EFBIG
// as a write to a full disk fails with ENOSPC). The child's exit code and the text it hands
// back (messages shown, error texts) come back to the parent; the files it left are on disk.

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

// The sizes at which saves were seen to be cut off: nothing at all, one byte past the first
// 16 KiB buffer, and two points further in.
inline constexpr qint64 DiskFullLimits[] = {0, 16385, 20000, 23000};

// Every file in the folder, hidden ones too (a save must leave no temporary file behind).
QStringList FilesIn(const QString &folder);

// The same limit in this process for the lifetime of the object, for a writer whose state
// the test goes on to look at (nothing else may write files meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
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
