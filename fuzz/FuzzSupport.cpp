/*
 * Prepares a fuzz process once: a Qt core application, silenced Qt logging, message requests
 * answered with their default buttons, and one temporary folder, in memory under /dev/shm when
 * writable. Inputs are written there as files for readers, and a failed property or failed write
 * aborts the process.
 */
#include "FuzzSupport.h"

#include "Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// In memory where there is such a folder: the readers' files are written for every input,
// and the savers sync what they write.
QTemporaryDir &Folder()
{
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/k730-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/k730-fuzz-XXXXXX"));
    return folder;
}

} // namespace

void FuzzSetUp(void (*once)())
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Static, because QCoreApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "k730-fuzz";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv); // lives until the process ends
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Every request gets its default button, so no input waits for an answer.
    SetMessageHandler([](const MessageRequest &request) { return DefaultButtonOf(request); });
    if (!Folder().isValid()) {
        std::fprintf(stderr, "fuzz: no temporary folder\n");
        std::abort();
    }
    // Runs only on the first call, after the folder is known valid.
    if (once)
        once();
}

QString FuzzFolder()
{
    return Folder().path();
}

QString FuzzInputFile(const uint8_t *data, size_t size, const QString &name)
{
    const QString path = Folder().filePath(name);
    QFile file(path);
    // A short write aborts as well.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

void FuzzCheck(bool holds, const char *property)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: property does not hold: %s\n", property);
    std::abort();
}
