/*
 * Runs test work in a forked child and hands its text back to the parent. RunInChildProcess forks,
 * runs the program's start routine, then setUp and work, and writes the collected text into a pipe
 * before leaving with _exit and work's code. The parent reads the pipe within one 60 s budget,
 * kills the child when that runs out, and reaps it to report whether it exited and with which
 * code. RunWithFileSizeLimit and RunOnFullDisk differ only in their setUp: the first lowers
 * RLIMIT_FSIZE, the second mounts a private tmpfs over the folder, lets prepare write files, then
 * fills the rest.
 */
#include "FileSizeLimit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>

#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

TLimitedRun RunInChildProcess(const std::function<bool(QByteArray &output)> &setUp,
                              const std::function<int(QByteArray &output)> &work)
{
    TLimitedRun run;
    int channel[2];
    if (::pipe(channel) != 0)
        return run;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return run;
    }
    if (child == 0) {
        ::close(channel[0]);
        // The signal as a process starts with it; the program's start routine decides.
        std::signal(SIGXFSZ, SIG_DFL);
        PrepareProgramProcess();
        QByteArray output;
        // 125 marks a failed setUp: work never runs, and output holds setUp's own text.
        const int code = setUp(output) ? work(output) : 125;
        // write may take only part of the text, so this loops; an error stops it and the parent
        // gets the text cut short.
        for (qsizetype done = 0; done < output.size();) {
            const ssize_t n = ::write(channel[1], output.constData() + done, size_t(output.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::close(channel[1]);
        ::_exit(code); // no test-framework or Qt clean-up in the child
    }
    ::close(channel[1]);
    QElapsedTimer clock;
    clock.start();
    char buffer[4096];
    bool timedOut = false;
    for (;;) {
        pollfd pending{channel[0], POLLIN, 0};
        // The 60 s budget covers the whole read, not each poll: after 59.5 s of reading, poll
        // waits at most 500 ms more.
        const int remaining = int(60000 - clock.elapsed());
        if (remaining <= 0 || ::poll(&pending, 1, remaining) == 0) {
            timedOut = true;
            ::kill(child, SIGKILL);
            break;
        }
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        // End of file comes once the child has closed its end, which needs the parent's own copy
        // of the write end closed above.
        if (n <= 0)
            break;
        run.output.append(buffer, n);
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A time-out counts as not exited even when waitpid then reports a normal exit.
    run.exited = !timedOut && WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    return run;
}

bool SetFileSizeLimit(qint64 limitBytes)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit changes and the hard limit is kept, so setrlimit fails when limitBytes
    // is above the hard limit.
    limit.rlim_cur = rlim_t(limitBytes);
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

TLimitedRun RunWithFileSizeLimit(qint64 limitBytes, const std::function<int(QByteArray &output)> &work)
{
    return RunInChildProcess([limitBytes](QByteArray &) { return SetFileSizeLimit(limitBytes); }, work);
}

namespace {

bool Failed(QByteArray &output, const char *step)
{
    output = QByteArray(step) + ": " + std::strerror(errno);
    return false;
}

// In the child: a mount namespace of its own (mounts made private, so that none reaches the
// rest of the machine) and a tmpfs of sizeBytes over folder.
bool MountPrivateTmpfs(const QString &folder, qint64 sizeBytes, QByteArray &output)
{
    if (::unshare(CLONE_NEWNS) != 0)
        return Failed(output, "unshare(CLONE_NEWNS)");
    // Marking every mount private keeps the tmpfs mount below from spreading back to the parent's
    // namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Failed(output, "mount --make-rprivate /");
    const QByteArray options = "size=" + QByteArray::number(sizeBytes);
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0)
        return Failed(output, "mount -t tmpfs");
    return true;
}

// Fills the file system of folder up to its last byte, then gives back roomBytes.
bool FillAllBut(const QString &folder, qint64 roomBytes, QByteArray &output)
{
    const QByteArray name = QFile::encodeName(QDir(folder).filePath(FullDiskFillerName));
    const int handle = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle < 0)
        return Failed(output, "open filler");
    static const char block[4096] = {};
    qint64 size = 0;
    for (;;) {
        const ssize_t n = ::write(handle, block, sizeof block);
        if (n <= 0)
            break;
        size += n;
    }
    // The loop ends at the first write that fails; only ENOSPC means the tmpfs is really full.
    if (errno != ENOSPC) {
        ::close(handle);
        return Failed(output, "fill");
    }
    // roomBytes is rounded down to whole 4096-byte blocks: 10000 frees 8192 bytes. qMax keeps the
    // length from going negative when the filler is smaller than the room asked for.
    const bool ok = ::ftruncate(handle, qMax<qint64>(0, size - roomBytes / 4096 * 4096)) == 0;
    ::close(handle);
    return ok || Failed(output, "ftruncate filler");
}

} // namespace

TLimitedRun RunOnFullDisk(const QString &folder, qint64 roomBytes, const std::function<bool()> &prepare,
                          const std::function<int(QByteArray &output)> &work)
{
    // Room for what prepare writes, and for roomBytes beside it.
    constexpr qint64 TmpfsBytes = 512 * 1024;
    return RunInChildProcess(
        [&](QByteArray &output) {
            if (!MountPrivateTmpfs(folder, TmpfsBytes, output))
                return false;
            if (!prepare()) {
                output = "prepare failed";
                return false;
            }
            return FillAllBut(folder, roomBytes, output);
        },
        work);
}

QString FullDiskUnavailableReason()
{
    // Worked out once per process: a child tries only the mount, on a 64 KiB tmpfs, with work that
    // returns 0.
    static const QString reason = [] {
        if (::geteuid() != 0)
            return QStringLiteral("a tmpfs can only be mounted as root");
        QTemporaryDir folder;
        if (!folder.isValid())
            return QStringLiteral("no temporary folder");
        const TLimitedRun run = RunInChildProcess(
            [&](QByteArray &output) { return MountPrivateTmpfs(folder.path(), 65536, output); },
            [](QByteArray &) { return 0; });
        return run.exited && run.exitCode == 0
                   ? QString()
                   : QStringLiteral("no private tmpfs: ") + QString::fromLocal8Bit(run.output);
    }();
    return reason;
}

QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
