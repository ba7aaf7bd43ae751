/*
 * Runs a drive simulator as a child process for a test, and talks to it line by line over its
 * stdin and stdout. start builds the command line from the options. For a serial transport it
 * first starts socat to make a pty pair, giving one end to the simulator and keeping the other for
 * the program under test. It then waits for a line starting with "READY " and takes the TCP port
 * from it. command, reg and setReg each send one line and read one reply line. requestLog,
 * clearRequestLog and waitForRequests work on the log file the simulator writes into the run's
 * temporary folder. stop, also called by start and by the destructor, ends both processes, closes
 * the held pty, removes the folder and zeroes the port.
 */
#include "DriveSim.h"

#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// As long as any other wait of a test: on a loaded machine the simulator (or socat) may take
// seconds to start and to answer its control channel.
constexpr int StartTimeoutMs = LoadedMachineWaitMs;
constexpr int ReplyTimeoutMs = LoadedMachineWaitMs;
// After SIGTERM, StopProcess waits this long, then kills and waits as long again, so one stop can
// take up to 10 s per process.
constexpr int StopTimeoutMs = 5000;

// A test that dies must not leave a simulator or socat behind.
void EndWithParent(QProcess &process)
{
    // The modifier runs in the child before its program starts, so both the simulator and socat
    // get SIGTERM when the test process dies.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Reads one line from the process' stdout (or stderr), waiting at most timeoutMs.
bool ReadLine(QProcess &process, QByteArray &line, int timeoutMs, bool fromStderr = false)
{
    process.setReadChannel(fromStderr ? QProcess::StandardError : QProcess::StandardOutput);
    while (!process.canReadLine()) {
        // timeoutMs bounds each wait for more data, not the whole read, so a line that arrives in
        // pieces can take longer. A process that has ended fails at once.
        if (process.state() != QProcess::Running || !process.waitForReadyRead(timeoutMs)) {
            // Both exits put the channel back to stdout, which command and the ready check read
            // from.
            process.setReadChannel(QProcess::StandardOutput);
            return false;
        }
    }
    line = process.readLine().trimmed();
    process.setReadChannel(QProcess::StandardOutput);
    return true;
}

void StopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();                      // SIGTERM to the PID
    if (!process.waitForFinished(StopTimeoutMs)) {
        process.kill();
        process.waitForFinished(StopTimeoutMs);
    }
}

} // namespace

struct DriveSim::Private {
    QProcess sim;
    QProcess socat;
    std::unique_ptr<QTemporaryDir> folder;
    QString logPath;
    QString serialPort;
    int heldPortFd = -1;                      // keeps socat's pty open between the program's opens
    quint16 port = 0;
    QString error;

    // Stores the text for errorText and returns false, so callers can end with return fail(...).
    bool fail(const QString &text)
    {
        error = text;
        return false;
    }
    bool startSocat(const QString &simSide);
    QString command(const QString &line);
};

bool DriveSim::Private::startSocat(const QString &simSide)
{
    // Both pty links are made inside the run's temporary folder, so stop removes them with it.
    serialPort = folder->filePath(QStringLiteral("port"));
    EndWithParent(socat);
    // The two -d flags make socat write its notices to stderr, where the loop below waits for the
    // transfer-loop line.
    socat.start(QStringLiteral("socat"),
                {QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0,link=") + simSide,
                 QStringLiteral("pty,raw,echo=0,link=") + serialPort});
    if (!socat.waitForStarted(StartTimeoutMs))
        return fail(QStringLiteral("socat does not start: ") + socat.errorString());
    // Both links exist once socat reports its transfer loop.
    QByteArray line;
    while (!line.contains("starting data transfer loop")) {
        // Each stderr line gets the full start timeout. socat ending or going silent fails, and
        // the failure quotes its remaining stderr.
        if (!ReadLine(socat, line, StartTimeoutMs, true))
            return fail(QStringLiteral("socat did not create the pty pair: ") + QString::fromLocal8Bit(socat.readAllStandardError()));
    }
    // A pty hangs up while nobody has it open; holding the program's side open keeps the
    // line up between the program's opens and closes.
    heldPortFd = ::open(QFile::encodeName(serialPort).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (heldPortFd < 0)
        return fail(QStringLiteral("cannot open ") + serialPort);
    return true;
}

QString DriveSim::Private::command(const QString &line)
{
    // The errors take the form of an "ERR" reply, so reg and setReg report them like a refusal
    // from the simulator.
    if (sim.state() != QProcess::Running)
        return QStringLiteral("ERR not running");
    // One line per command. The reply is the next line on stdout, so commands must not overlap.
    sim.write(line.toUtf8() + '\n');
    sim.waitForBytesWritten(ReplyTimeoutMs);
    QByteArray reply;
    if (!ReadLine(sim, reply, ReplyTimeoutMs))
        return QStringLiteral("ERR no reply from the simulator");
    return QString::fromUtf8(reply);
}

DriveSim::DriveSim() : d(std::make_unique<Private>()) {}

DriveSim::~DriveSim()
{
    stop();
}

bool DriveSim::start(const DriveSimOptions &options)
{
    stop();
    d->error.clear();
    // A fresh folder for each start. QTemporaryDir replaces the XXXXXX, and resetting the pointer
    // deletes the folder with its log and links.
    d->folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/k730-drivesim-XXXXXX"));
    if (!d->folder->isValid())
        return d->fail(QStringLiteral("no temporary folder"));
    d->logPath = d->folder->filePath(QStringLiteral("requests.log"));

    QStringList args;
    switch (options.transport) {
    case DriveSimOptions::Transport::Tcp:
        // Port 0 is passed on the command line. The port actually in use is read from the ready
        // line below.
        args << QStringLiteral("--tcp") << QStringLiteral("0");
        break;
    case DriveSimOptions::Transport::RtuOverTcp:
        args << QStringLiteral("--rtu-over-tcp") << QStringLiteral("0");
        break;
    case DriveSimOptions::Transport::RtuSerial: {
        const QString simSide = d->folder->filePath(QStringLiteral("drive"));
        // socat must be up first so the simulator's pty link exists when it opens it. On failure,
        // stop undoes whatever socat had started.
        if (!d->startSocat(simSide)) {
            stop();
            return false;
        }
        args << QStringLiteral("--rtu") << simSide;
        break;
    }
    }
    args << QStringLiteral("--baud") << QString::number(options.baud) << QStringLiteral("--parity") << options.parity
         << QStringLiteral("--data-bits") << QString::number(options.dataBits) << QStringLiteral("--stop-bits")
         << QString::number(options.stopBits) << QStringLiteral("--log") << d->logPath;
    for (const QString &node : options.nodes)
        args << QStringLiteral("--node") << node;
    if (options.wireTime)
        args << QStringLiteral("--wire-time");
    args << options.extraArgs;

    EndWithParent(d->sim);
    d->sim.start(executablePath(), args);
    QByteArray ready;
    if (!d->sim.waitForStarted(StartTimeoutMs) || !ReadLine(d->sim, ready, StartTimeoutMs) || !ready.startsWith("READY ")) {
        // Waits for the simulator to exit so its stderr is complete. That text, or Qt's process
        // error when stderr is empty, becomes the error.
        d->sim.waitForFinished(StartTimeoutMs);
        const QString why = QString::fromLocal8Bit(d->sim.readAllStandardError()).trimmed();
        stop();
        return d->fail(QStringLiteral("the simulator did not get ready: ") + (why.isEmpty() ? d->sim.errorString() : why));
    }
    // The port is the number after the first '=' in the ready line: if that text is 1502, port()
    // returns 1502. A serial run keeps port 0.
    const int equals = ready.indexOf('=');
    if (options.transport != DriveSimOptions::Transport::RtuSerial)
        d->port = quint16(ready.mid(equals + 1).toUInt());
    return true;
}

quint16 DriveSim::port() const
{
    return d->port;
}

QString DriveSim::serialPort() const
{
    return d->serialPort;
}

QString DriveSim::command(const QString &line)
{
    return d->command(line);
}

QStringList DriveSim::requestLog() const
{
    d->command(QStringLiteral("ping"));  // every request read before is logged
    QFile file(d->logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One entry per non-empty log line, in the order the simulator wrote them.
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void DriveSim::clearRequestLog()
{
    d->command(QStringLiteral("ping"));
    // Truncated only after the ping, so the requests sent before it are cleared too.
    QFile::resize(d->logPath, 0);
}

bool DriveSim::waitForRequests(int count)
{
    QElapsedTimer clock;
    clock.start();
    // Polls every millisecond, each time pinging and rereading the whole log. Fails when the
    // simulator exits or LoadedMachineWaitMs passes.
    while (requestLog().size() < count) {
        if (d->sim.state() != QProcess::Running || clock.hasExpired(LoadedMachineWaitMs))
            return false;
        QThread::msleep(1);
    }
    return true;
}

int DriveSim::serialInputWaiting() const
{
    int waiting = 0;
    // FIONREAD gives the bytes queued on the held end that nobody has read yet. The result is 0
    // without a pty or when the ioctl fails.
    return d->heldPortFd >= 0 && ::ioctl(d->heldPortFd, FIONREAD, &waiting) == 0 ? waiting : 0;
}

quint16 DriveSim::reg(int node, int address)
{
    const QString reply = command(QStringLiteral("get %1 %2").arg(node).arg(address));
    // A reply "OK 1234" gives 1234. Any other reply adds a test failure and gives 0.
    if (!reply.startsWith(QLatin1String("OK "))) {
        ADD_FAILURE() << "drive simulator: get " << node << " " << address << ": " << reply.toStdString();
        return 0;
    }
    return quint16(reply.mid(3).toUInt());
}

void DriveSim::setReg(int node, int address, quint16 value)
{
    const QString reply = command(QStringLiteral("set %1 %2 %3").arg(node).arg(address).arg(value));
    // A set succeeds only on the exact reply "OK".
    if (reply != QLatin1String("OK"))
        ADD_FAILURE() << "drive simulator: set " << node << " " << address << ": " << reply.toStdString();
}

void DriveSim::stop()
{
    StopProcess(d->sim);
    StopProcess(d->socat);
    if (d->heldPortFd >= 0) {
        ::close(d->heldPortFd);
        d->heldPortFd = -1;
    }
    d->port = 0;
    d->serialPort.clear();
    // Deletes the temporary folder with its log and pty links. serialPort was cleared just before,
    // so nothing points into it.
    d->folder.reset();
}

bool DriveSim::endSerialLine()
{
    // Returns false when socat is not running, and true once it has stopped. The held descriptor
    // stays open until stop.
    if (d->socat.state() != QProcess::Running)
        return false;
    StopProcess(d->socat);
    return d->socat.state() == QProcess::NotRunning;
}

QString DriveSim::errorText() const
{
    return d->error;
}

qint64 DriveSim::pid() const
{
    // 0 when the simulator is not running.
    return d->sim.state() == QProcess::Running ? d->sim.processId() : 0;
}

QString DriveSim::executablePath()
{
    // The path comes from a build-time macro naming the test binary folder.
    return QStringLiteral(K730_TEST_BINARY_DIR "/tools/drivesim/k730-drivesim");
}

int TcpReadsFrom(const QStringList &log, int node, int first)
{
    // MBAP header (7 bytes: the unit last), function, start.
    int count = 0;
    for (const QString &line : log) {
        const QStringList bytes = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Twelve hex bytes are needed: seven header bytes, the function, a two-byte start and a
        // two-byte count. Shorter lines are skipped.
        if (bytes.size() < 12)
            continue;
        const int unit = bytes[6].toInt(nullptr, 16);
        const int function = bytes[7].toInt(nullptr, 16);
        // For "00 01 00 00 00 06 02 03 00 0a 00 02" the unit is 2, the function 3 and the start
        // 10, so it counts once for node 2 and first 10.
        const int start = bytes[8].toInt(nullptr, 16) * 256 + bytes[9].toInt(nullptr, 16);
        count += unit == node && function == 3 && start == first ? 1 : 0;
    }
    return count;
}
