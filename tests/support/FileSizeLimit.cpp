#include "FileSizeLimit.h"

#include <QDir>
#include <QElapsedTimer>

#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

TLimitedRun RunWithFileSizeLimit(qint64 limitBytes, const std::function<int(QByteArray &output)> &work)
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
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(limitBytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QByteArray output;
        const int code = work(output);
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
        const int remaining = int(60000 - clock.elapsed());
        if (remaining <= 0 || ::poll(&pending, 1, remaining) == 0) {
            timedOut = true;
            ::kill(child, SIGKILL);
            break;
        }
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        run.output.append(buffer, n);
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exited = !timedOut && WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    return run;
}

QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
