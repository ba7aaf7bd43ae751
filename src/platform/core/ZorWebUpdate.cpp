/*
 * Checks for a newer program version and installs it in three steps that share this object's
 * state. NewVersionAvailable fetches an information file over HTTPS (or plain HTTP to the local
 * machine only) and parses it into m_info: a version, release notes and a list of files with their
 * sizes and SHA-256 sums. Download then fetches the files marked selected into a temporary
 * directory, checking each one's size and hash. Install copies them into a folder and needs a
 * completed Download first. Failures are reported through Status unless Cancel came first, and
 * m_busy keeps a second operation from starting while a nested event loop waits.
 */
#include "ZorWebUpdate.h"

#include "AtomicFileWriter.h"
#include "Win1252.h"
#include "ZorShared.h"

#include "ZorNetworkModule.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <iterator>

namespace {

// An information file is a few lines; anything larger is not one.
constexpr qint64 MaxInfoFileSize = 1024 * 1024;

// Accepts only a relative path whose slash-separated parts are letters, digits, dots, underscores
// or hyphens. "." and ".." are rejected, and so is an empty part, which covers a leading slash and
// "a//b". For example "bin/app.exe" passes, while "../x" and "/etc/x" fail.
bool ValidFileName(const QString &name)
{
    static const QRegularExpression part(QStringLiteral("^[A-Za-z0-9._-]+$"));
    if (name.isEmpty())
        return false;
    for (const QString &p : name.split(QLatin1Char('/'))) {
        if (p == QLatin1String(".") || p == QLatin1String("..") || !part.match(p).hasMatch())
            return false;
    }
    return true;
}

// A loopback address (127.0.0.0/8, ::1, or an IPv4 loopback address as IPv6), as a URL gives
// its host.
bool IsLoopbackHost(const QString &host)
{
    const QByteArray text = host.toLatin1();
    in_addr ipv4{};
    if (inet_pton(AF_INET, text.constData(), &ipv4) == 1)
        return (ntohl(ipv4.s_addr) >> 24) == 127;
    in6_addr ipv6{};
    if (inet_pton(AF_INET6, text.constData(), &ipv6) != 1)
        return false;
    // Matches ::1, or an IPv4-mapped address (::ffff:a.b.c.d) whose first IPv4 byte is 127.
    static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::equal(std::begin(loopback), std::end(loopback), ipv6.s6_addr)
           || (std::equal(std::begin(mappedPrefix), std::end(mappedPrefix), ipv6.s6_addr) && ipv6.s6_addr[12] == 127);
}

// A part that is not a number counts as 0 through toInt.
QList<int> VersionParts(const QString &text)
{
    QList<int> parts;
    for (const QString &p : text.trimmed().split(QLatin1Char('.')))
        parts.append(p.toInt());
    return parts;
}

} // namespace

// At most nine digits per part, so every part fits in an int when VersionParts converts it.
bool IsVersionText(const QString &text)
{
    static const QRegularExpression version(QStringLiteral("^\\d{1,9}(\\.\\d{1,9})*$"));
    return version.match(text.trimmed()).hasMatch();
}

// Compares the parts as numbers, and a missing part counts as 0. So "1.10" is newer than "1.9",
// "1.2" equals "1.2.0", and the result is -1, 0 or 1.
int CompareVersions(const QString &a, const QString &b)
{
    const QList<int> x = VersionParts(a);
    const QList<int> y = VersionParts(b);
    for (qsizetype i = 0; i < qMax(x.size(), y.size()); ++i) {
        const int u = i < x.size() ? x[i] : 0;
        const int v = i < y.size() ? y[i] : 0;
        if (u != v)
            return u < v ? -1 : 1;
    }
    return 0;
}

bool ParseUpdateInfo(const QByteArray &text, TUpdateInfo &info, QString &error)
{
    // info is emptied first and is assigned only at the end, so a failed parse leaves it empty and
    // error holds the reason with its 1-based line number.
    info = TUpdateInfo();
    TUpdateInfo result;
    QSet<QString> names;
    QStringList whatsNew;
    QString section;
    // The text is decoded as Windows-1252 and split on LF, and the CR is chopped below, so both
    // CRLF and LF files parse.
    const QStringList lines = FromWin1252(text).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        const QString where = QStringLiteral("line %1: ").arg(i + 1);
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // Section names are case-insensitive: "[files]" is accepted.
            section = trimmed.mid(1, trimmed.size() - 2).toUpper();
            if (section != QLatin1String("UPDATE") && section != QLatin1String("WHATSNEW") &&
                section != QLatin1String("FILES")) {
                error = where + QStringLiteral("unknown section ") + trimmed;
                return false;
            }
            continue;
        }
        // Release notes keep each line untrimmed, including blank lines, and trailing blank lines
        // are removed at the end.
        if (section == QLatin1String("WHATSNEW")) {
            whatsNew.append(line);
            continue;
        }
        if (trimmed.isEmpty())
            continue;
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        // A non-blank line before any section, a line without '=', or a line whose key is empty
        // ('=' first) is an error.
        if (section.isEmpty() || eq <= 0) {
            error = where + QStringLiteral("not a setting");
            return false;
        }
        const QString key = trimmed.left(eq).trimmed();
        const QString value = trimmed.mid(eq + 1).trimmed();
        if (section == QLatin1String("UPDATE")) {
            // Other keys in UPDATE are ignored. If VERSION appears twice, the last one wins.
            if (key.compare(QLatin1String("VERSION"), Qt::CaseInsensitive) != 0)
                continue;
            if (!IsVersionText(value)) {
                error = where + QStringLiteral("not a version number");
                return false;
            }
            result.newestVersion = value;
            continue;
        }
        // FILES
        const QStringList fields = value.split(QLatin1Char(','));
        TUpdateFile file;
        file.name = key;
        bool sizeOk = false;
        // The value must be exactly "size,sha256", for example "app.exe=1024,<64 hex digits>". Any
        // other field count leaves sizeOk false and fails below.
        if (fields.size() == 2)
            file.size = fields[0].trimmed().toLongLong(&sizeOk);
        const QString hex = fields.size() == 2 ? fields[1].trimmed() : QString();
        static const QRegularExpression sha(QStringLiteral("^[0-9A-Fa-f]{64}$"));
        if (!ValidFileName(file.name)) {
            error = where + QStringLiteral("file name not allowed");
            return false;
        }
        if (!sizeOk || file.size < 0 || !sha.match(hex).hasMatch()) {
            error = where + QStringLiteral("expected size and SHA-256");
            return false;
        }
        // Names are plain ASCII by now; a set keeps a long list from taking quadratic time.
        if (names.contains(file.name.toLower())) {
            error = where + QStringLiteral("file named twice");
            return false;
        }
        names.insert(file.name.toLower());
        file.sha256 = QByteArray::fromHex(hex.toLatin1());
        result.files.append(file);
    }
    if (result.newestVersion.isEmpty()) {
        error = QStringLiteral("no version");
        return false;
    }
    while (!whatsNew.isEmpty() && whatsNew.last().trimmed().isEmpty())
        whatsNew.removeLast();
    result.whatsNew = whatsNew.join(QLatin1Char('\n'));
    info = result;
    error.clear();
    return true;
}

// Builds a FILES line in the form ParseUpdateInfo reads: name, '=', byte count, ',', and the
// lowercase hex SHA-256 of contents.
QString UpdateFileLine(const QString &name, const QByteArray &contents)
{
    return name + QLatin1Char('=') + QString::number(contents.size()) + QLatin1Char(',') +
           QString::fromLatin1(QCryptographicHash::hash(contents, QCryptographicHash::Sha256).toHex());
}

// HTTPS is allowed for any host, but plain HTTP only for localhost or a loopback address. Every
// other scheme, and any URL without a host, is refused.
bool UpdateUrlAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    return url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || IsLoopbackHost(url.host());
}

TWebUpdate::TWebUpdate(QObject *parent)
    : QObject(parent)
{
}

TWebUpdate::~TWebUpdate() = default;

// After Cancel, failures are not reported, so a cancelled operation emits no error status.
void TWebUpdate::fail(int code)
{
    if (!m_cancelled)
        Q_EMIT Status(code);
}

// The HTTP client is created once and then reused. If the network module cannot be loaded,
// m_missingPart receives its reason, the access error is reported and m_busy is cleared again.
bool TWebUpdate::beginOperation()
{
    m_busy = true;
    m_cancelled = false;
    m_missingPart.clear();
    if (!m_http) {
        if (const ZorNetworkModule *network = NetworkModule(&m_missingPart))
            m_http.reset(network->newHttpClient());
    }
    if (!m_http) {
        fail(wusAccessError);
        m_busy = false;
        return false;
    }
    // Connections are kept with the proxy and trust they were opened with; settings may
    // have changed since.
    m_http->clearConnectionCache();
    return true;
}

// Basic authorization is sent when either the user ID or the password is set, and a proxy is used
// only when Proxy is set. m_reply is recorded so that Cancel can abort this reply, while the
// caller owns it.
std::unique_ptr<ZorHttpReply> TWebUpdate::startGet(const QUrl &url)
{
    ZorHttpRequest request;
    request.url = url;
    request.userAgent = Agent;
    if (!UserID.isEmpty() || !Password.isEmpty())
        request.authorization = "Basic " + (UserID + QLatin1Char(':') + Password).toUtf8().toBase64();
    if (!Proxy.isEmpty()) {
        request.proxyHost = Proxy;
        request.proxyPort = quint16(Port);
        request.proxyUser = ProxyUserID;
        request.proxyPassword = ProxyPassword;
    }
    request.extraCaCertificates = ExtraCaCertificates;
    request.transferTimeoutMs = ReceiveTimeOut;
    std::unique_ptr<ZorHttpReply> reply(m_http->get(request));
    m_reply = reply.get();
    return reply;
}

void TWebUpdate::waitFor(ZorHttpReply *reply)
{
    // The finished handler is attached only to an unfinished reply, so the loop never waits for a
    // signal that has already fired.
    if (!reply->isFinished()) {
        QEventLoop loop;
        reply->onFinished([&loop] { loop.quit(); });
        loop.exec();
    }
    // The caller destroys the reply once it returns, so m_reply is cleared so that a later Cancel
    // does not abort a freed reply.
    m_reply = nullptr;
}

// Cancellation fails silently. A 404 status or a not-found outcome gives wusNotFound, and any
// other outcome or status than success with 200 gives the access error.
bool TWebUpdate::replySucceeded(ZorHttpReply *reply)
{
    if (m_cancelled)
        return false;
    const int httpStatus = reply->httpStatus();
    if (reply->outcome() == ZorHttpReply::Outcome::ContentNotFound || httpStatus == 404) {
        fail(wusNotFound);
        return false;
    }
    if (reply->outcome() != ZorHttpReply::Outcome::Succeeded || httpStatus != 200) {
        fail(wusAccessError);
        return false;
    }
    return true;
}

bool TWebUpdate::NewVersionAvailable()
{
    if (m_busy)
        return false;
    // Cleared first, so a file list from an earlier check cannot survive a failed or negative one.
    m_info = TUpdateInfo();
    if (!beginOperation())
        return false;
    bool result = false;
    const QUrl url(URL);
    if (!UpdateUrlAllowed(url)) {
        fail(wusIncorrectSource);
    } else {
        const std::unique_ptr<ZorHttpReply> reply = startGet(url);
        bool tooLarge = false;
        reply->onDownloadProgress([&](qint64 received) {
            // Once more than 1 MiB has come, the reply is aborted once. tooLarge is tested before
            // replySucceeded, since an aborted reply would otherwise be reported as an access
            // error.
            if (received > MaxInfoFileSize && !tooLarge) {
                tooLarge = true;
                reply->abort();
            }
        });
        waitFor(reply.get());
        if (tooLarge) {
            fail(wusIncorrectSource);
        } else if (replySucceeded(reply.get())) {
            TUpdateInfo info;
            QString error;
            if (!ParseUpdateInfo(reply->readAll(), info, error)) {
                fail(wusIncorrectSource);
            } else if (CompareVersions(info.newestVersion, CurrentVersion) > 0) {
                m_info = info;
                result = true;
            }
        }
    }
    m_busy = false;
    return result;
}

// Streams the file into the temporary directory, hashing it as it comes. Any failure removes the
// partly written file.
bool TWebUpdate::downloadFile(const QUrl &baseUrl, const TUpdateFile &file)
{
    const QString path = m_download->filePath(file.name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        fail(wusFileReplaceError);
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 received = 0;
    bool oversize = false;
    bool writeFailed = false;
    const std::unique_ptr<ZorHttpReply> reply = startGet(baseUrl.resolved(QUrl(file.name)));
    const QString shownName = QFileInfo(file.name).fileName();
    reply->onReadyRead([&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        // If more arrives than the declared size, the download stops before the excess is written
        // or hashed. For example, with file.size 1000 and two chunks of 600, the second chunk
        // brings received to 1200 and the reply is aborted.
        if (received > file.size) {
            oversize = true;
            reply->abort();
            return;
        }
        hash.addData(chunk);
        if (out.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
            return;
        }
        Q_EMIT FileProgress(shownName, received, file.size);
    });
    waitFor(reply.get());
    // A short file must not pass as downloaded: the buffer may fail only when written out.
    if (!writeFailed && !FlushAndSyncFile(out))
        writeFailed = true;
    out.close();
    bool ok = false;
    // Oversize and write failure are tested before the reply's outcome, because either one aborted
    // the reply.
    if (oversize)
        fail(wusSignatureError);
    else if (writeFailed)
        fail(wusFileReplaceError);
    else if (!replySucceeded(reply.get()))
        ;
    else if (received != file.size || hash.result() != file.sha256)
        fail(wusSignatureError);
    else
        ok = true;
    if (!ok)
        out.remove();
    return ok;
}

bool TWebUpdate::Download()
{
    if (m_busy)
        return false;
    m_downloadComplete = false;
    if (!beginOperation())
        return false;
    // Each Download starts a fresh temporary directory, which drops any earlier one.
    m_download = std::make_unique<QTemporaryDir>();
    bool ok = m_download->isValid();
    if (!ok)
        fail(wusFileReplaceError);
    const QUrl url(URL);
    if (ok && !UpdateUrlAllowed(url)) {
        fail(wusIncorrectSource);
        ok = false;
    }
    // Stops at the first failure, and a Cancel takes effect between files.
    for (const TUpdateFile &file : std::as_const(m_info.files)) {
        if (!ok || m_cancelled)
            break;
        if (file.selected)
            ok = downloadFile(url, file);
    }
    // A Cancel that arrives during the last file still makes the result false.
    ok = ok && !m_cancelled;
    if (ok)
        m_downloadComplete = true;
    else
        m_download.reset(); // removes whatever arrived
    m_busy = false;
    return ok;
}

QString TWebUpdate::DownloadFolder() const
{
    // Empty until a Download has completed, and again after Install.
    return m_downloadComplete && m_download ? m_download->path() : QString();
}

// The folder and every existing target file must be writable before anything is copied. If not,
// the function returns false with no status and hands the downloaded files' folder back in
// filesKeptIn.
bool TWebUpdate::Install(const QString &folder, QString &filesKeptIn)
{
    filesKeptIn.clear();
    if (!m_downloadComplete || !m_download)
        return false;
    const QDir target(folder);
    QList<const TUpdateFile *> files;
    bool writable = QFileInfo(folder).isDir() && QFileInfo(folder).isWritable();
    for (const TUpdateFile &file : std::as_const(m_info.files)) {
        if (!file.selected)
            continue;
        files.append(&file);
        const QFileInfo existing(target.filePath(file.name));
        if (existing.exists() && !existing.isWritable())
            writable = false;
    }
    bool ok = writable;
    for (const TUpdateFile *file : std::as_const(files)) {
        if (!ok)
            break;
        const QString source = m_download->filePath(file->name);
        const QString destination = target.filePath(file->name);
        QDir().mkpath(QFileInfo(destination).absolutePath());
        // The copy keeps a replaced program file's permissions (its executable bit above all).
        ok = QFileInfo(source).size() == file->size && CopyFileTo(source, destination, false);
    }
    if (!ok) {
        if (writable)
            fail(wusFileReplaceError);
        // On failure the temporary directory is kept instead of deleted, and its path is returned.
        // The object forgets it either way.
        m_download->setAutoRemove(false);
        filesKeptIn = m_download->path();
        m_download.reset();
        m_downloadComplete = false;
        return false;
    }
    m_download.reset();
    m_downloadComplete = false;
    return true;
}

// Aborting the reply ends the event loop in waitFor. m_cancelled then stops the current operation
// and silences its failure status.
void TWebUpdate::Cancel()
{
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}
