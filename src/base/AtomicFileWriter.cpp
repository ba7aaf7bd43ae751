#include "AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString TemporarySuffix = QStringLiteral(".k730-tmp");
constexpr int RandomLength = 6;
// Keeps the temporary name within the 255 bytes a file name may have.
constexpr int MaxNamePart = 64;

QString NamePart(const QString &target)
{
    QString name = QFileInfo(target).fileName();
    if (name.size() > MaxNamePart)
        name.truncate(name.at(MaxNamePart - 1).isHighSurrogate() ? MaxNamePart - 1 : MaxNamePart);
    return name;
}

QString RandomLetters()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < RandomLength; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    return text;
}

// The file a save of fileName replaces: links are followed, so that they stay links.
QString ResolvedTarget(const QString &fileName)
{
    QFileInfo info(fileName);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

QString Describe(const QString &fileName, const QString &reason)
{
    return QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + reason;
}

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Passes writes on to the temporary file and remembers any that failed or fell short, so
// that callers which ignore write results (painters, streams) still cannot commit a short file.
class CheckedDevice : public QIODevice {
public:
    explicit CheckedDevice(QFile &file)
        : m_file(file)
    {
    }
    bool failed() const { return m_failed; }
    QString failure() const { return m_failure; }
    qint64 end() const { return m_end; }
    void fail(const QString &reason)
    {
        if (!m_failed)
            m_failure = reason;
        m_failed = true;
    }

    bool seek(qint64 position) override
    {
        if (!QIODevice::seek(position) || !m_file.seek(position)) {
            fail(QStringLiteral("seek failed"));
            return false;
        }
        return true;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (m_failed)
            return -1;
        const qint64 start = m_file.pos();
        const qint64 written = m_file.write(data, length);
        if (written != length) {
            fail(reasonFor(data + qMax(written, qint64(0)), length - qMax(written, qint64(0))));
            return -1;
        }
        m_end = qMax(m_end, start + written);
        return written;
    }

private:
    // Qt gives no reason for a write that stopped part-way (the disk filled up meanwhile):
    // writing what is left once more, straight to the doomed file, fails with the system's.
    QString reasonFor(const char *rest, qint64 length)
    {
        if (length > 0 && ::write(m_file.handle(), rest, size_t(length)) < 0)
            return ErrnoText(errno);
        return m_file.error() != QFileDevice::NoError ? m_file.errorString() : QStringLiteral("short write");
    }

    QFile &m_file;
    bool m_failed = false;
    QString m_failure;
    qint64 m_end = 0;
};

} // namespace

struct AtomicFileWriter::Private {
    QString fileName;
    QString target;
    QFile temporary;
    std::unique_ptr<CheckedDevice> device;
    QString error;
    bool failed = false;

    void setError(const QString &reason)
    {
        if (error.isEmpty())
            error = Describe(fileName, reason);
        failed = true;
    }
    void discard()
    {
        if (device)
            device->close();
        device.reset();
        if (temporary.isOpen())
            temporary.close();
        if (!temporary.fileName().isEmpty())
            QFile::remove(temporary.fileName());
        temporary.setFileName(QString());
    }
};

AtomicFileWriter::AtomicFileWriter(const QString &fileName)
    : d(std::make_unique<Private>())
{
    d->fileName = fileName;
}

AtomicFileWriter::~AtomicFileWriter()
{
    d->discard();
}

bool AtomicFileWriter::open()
{
    d->discard();
    d->error.clear();
    d->failed = false;
    if (d->fileName.isEmpty()) {
        d->setError(QStringLiteral("no file name"));
        return false;
    }
    d->target = ResolvedTarget(d->fileName);
    const QFileInfo target(d->target);
    if (target.isDir()) {
        d->setError(QStringLiteral("is a folder"));
        return false;
    }
    // A write-protected file is not replaced, although its folder would allow the rename.
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (target.exists() && (!(target.permissions() & anyWrite) || !target.isWritable())) {
        d->setError(QStringLiteral("the file is write-protected"));
        return false;
    }
    const QDir folder = target.absoluteDir();
    if (!folder.exists()) {
        d->setError(QStringLiteral("the folder does not exist"));
        return false;
    }
    RemoveStrayTemporaryFiles(d->target);

    const QString prefix = folder.filePath(QLatin1Char('.') + NamePart(d->target) + QLatin1Char('.'));
    for (int attempt = 0; attempt < 100; ++attempt) {
        d->temporary.setFileName(prefix + RandomLetters() + TemporarySuffix);
        if (d->temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        const bool taken = QFileInfo::exists(d->temporary.fileName());
        const QString reason = d->temporary.errorString();
        d->temporary.setFileName(QString());
        if (!taken) {
            d->setError(QStringLiteral("cannot create a file in its folder (%1)").arg(reason));
            return false;
        }
    }
    if (!d->temporary.isOpen()) {
        d->setError(QStringLiteral("no free temporary name"));
        return false;
    }
    // A replaced file keeps its permissions (a program file its executable bit).
    if (target.exists())
        d->temporary.setPermissions(target.permissions());
    d->device = std::make_unique<CheckedDevice>(d->temporary);
    d->device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

QIODevice *AtomicFileWriter::device()
{
    return d->device.get();
}

bool AtomicFileWriter::write(QByteArrayView bytes)
{
    if (!d->device) {
        d->setError(QStringLiteral("not open for writing"));
        return false;
    }
    return bytes.isEmpty() || d->device->write(bytes.data(), bytes.size()) == bytes.size();
}

bool AtomicFileWriter::flushAndCommit()
{
    if (!d->device) {
        d->setError(QStringLiteral("not open for writing"));
        return false;
    }
    CheckedDevice &device = *d->device;
    QFile &file = d->temporary;
    // Each step is checked on its own: Qt's own save file was seen to report success after
    // a failed flush, leaving a cut-off file in place of the old one.
    QString reason;
    if (device.failed())
        d->setError(device.failure());
    else if (!FlushAndSyncFile(file, &reason))
        d->setError(reason);
    else {
        struct stat written {};
        if (::fstat(file.handle(), &written) != 0)
            d->setError(ErrnoText(errno));
        else if (qint64(written.st_size) != device.end())
            d->setError(QStringLiteral("%1 of %2 bytes written").arg(qint64(written.st_size)).arg(device.end()));
    }
    if (!d->failed) {
        file.close();
        if (file.error() != QFileDevice::NoError)
            d->setError(file.errorString());
    }
    if (!d->failed && std::rename(QFile::encodeName(file.fileName()).constData(),
                                  QFile::encodeName(d->target).constData()) != 0)
        d->setError(ErrnoText(errno));
    if (d->failed) {
        d->discard();
        return false;
    }
    // The new name must survive a power cut as well as the content.
    const int folder = ::open(QFile::encodeName(QFileInfo(d->target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    d->device.reset();
    d->temporary.setFileName(QString());
    return true;
}

void AtomicFileWriter::cancel()
{
    d->discard();
}

bool AtomicFileWriter::isOpen() const
{
    return bool(d->device);
}

bool AtomicFileWriter::hasFailed() const
{
    return d->failed || (d->device && d->device->failed());
}

QString AtomicFileWriter::fileName() const
{
    return d->fileName;
}

QString AtomicFileWriter::errorString() const
{
    if (d->error.isEmpty() && d->device && d->device->failed())
        return Describe(d->fileName, d->device->failure());
    return d->error;
}

bool WriteFileAtomically(const QString &fileName, QByteArrayView content, QString *errorString)
{
    return WriteFileAtomically(
        fileName, [content](QIODevice &device) { return device.write(content.data(), content.size()) == content.size(); },
        errorString);
}

bool WriteFileAtomically(const QString &fileName, const std::function<bool(QIODevice &device)> &writeContent,
                         QString *errorString)
{
    // No cancel() before the reason is read: it drops the device that holds it. The
    // destructor cancels an unfinished write.
    AtomicFileWriter writer(fileName);
    const bool ok = writer.open() && writeContent(*writer.device()) && writer.flushAndCommit();
    if (errorString) {
        *errorString = writer.errorString();
        if (!ok && errorString->isEmpty())
            *errorString = Describe(fileName, QStringLiteral("the content could not be written"));
    }
    return ok;
}

bool FlushAndSyncFile(QFileDevice &file, QString *errorString)
{
    QString reason;
    if (!file.isOpen()) {
        reason = QStringLiteral("not open");
    } else if (!file.flush() || file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        // A flush that stopped part-way has no reason from Qt ("Unknown error"); what is
        // left stays buffered, and flushing it once more fails at once with the system's.
        file.unsetError();
        if (!file.flush() && file.error() != QFileDevice::NoError)
            reason = file.errorString();
    } else if (::fsync(file.handle()) != 0) {
        reason = ErrnoText(errno);
    }
    if (errorString)
        *errorString = reason;
    return reason.isEmpty();
}

int RemoveStrayTemporaryFiles(const QString &fileName)
{
    const QFileInfo target(fileName);
    const QRegularExpression pattern(QLatin1String("^\\.") + QRegularExpression::escape(NamePart(fileName))
                                     + QStringLiteral("\\.[a-z0-9]{%1}").arg(RandomLength)
                                     + QRegularExpression::escape(TemporarySuffix) + QLatin1Char('$'));
    // Only the likely names are listed, unsorted: a save must not pay for a large folder.
    // Wildcard characters of the name become '?'; the pattern above settles each candidate.
    QString plainName = NamePart(fileName);
    for (QChar &c : plainName) {
        if (c == u'*' || c == u'?' || c == u'[' || c == u']' || c == u'\\')
            c = u'?';
    }
    const QString filter = QLatin1Char('.') + plainName + QLatin1String(".*") + TemporarySuffix;
    const QDir folder = target.absoluteDir();
    int removed = 0;
    const QStringList candidates = folder.entryList(
        {filter}, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive, QDir::NoSort);
    for (const QString &name : candidates) {
        const QFileInfo candidate(folder.filePath(name));
        if (pattern.match(name).hasMatch() && !candidate.isSymLink() && QFile::remove(candidate.filePath()))
            ++removed;
    }
    return removed;
}
