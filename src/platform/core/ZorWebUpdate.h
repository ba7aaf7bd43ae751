#pragma once
// The update component: reads the update information file from the update server, downloads
// the files of a newer version into a private temporary folder, checks each against the
// SHA-256 the information file gives and copies the checked files over the program's.
// Nothing downloaded is ever run. Every network wait keeps the event loop running and can
// be cancelled; one operation at a time.
//
// The update information file is 8-bit text in sections:
//   [UPDATE]
//   VERSION=1.8.0.2
//   [WHATSNEW]
//   any lines, shown as they are
//   [FILES]
//   k730desk=1234567,<SHA-256 as 64 hexadecimal digits>
// A file name is relative to the folder of the information file on the server and to the
// program folder on install: "/"-separated parts of letters, digits, ".", "_" and "-".

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QTemporaryDir;
class ZorHttpClient;
class ZorHttpReply;

struct TUpdateFile {
    QString name;
    qint64 size = 0;
    QByteArray sha256; // 32 bytes
    bool selected = true;
};

struct TUpdateInfo {
    QString newestVersion;
    QString whatsNew;
    QList<TUpdateFile> files;
};

// Returns false and sets error when a section, line, version, size, checksum or file name
// is malformed; info is then left empty.
bool ParseUpdateInfo(const QByteArray &text, TUpdateInfo &info, QString &error);

// The information file line of one file ("name=size,sha256"), as ParseUpdateInfo reads it.
QString UpdateFileLine(const QString &name, const QByteArray &contents);

// Compares dotted version numbers part by part; missing parts count as 0. -1, 0 or 1.
int CompareVersions(const QString &a, const QString &b);
bool IsVersionText(const QString &text);

// Update traffic goes over HTTPS only; plain HTTP is allowed to a loopback address alone.
bool UpdateUrlAllowed(const QUrl &url);

// Status codes reported through TWebUpdate::Status.
enum TWebUpdateStatus {
    wusAccessError = 1,       // no connection, time-out, refused by the server
    wusNotFound = 2,          // the information file is not on the server
    wusIncorrectSource = 10,  // the address is not allowed or the information file is malformed
    wusSignatureError = 11,   // a downloaded file has the wrong size or checksum
    wusFileReplaceError = 19, // a checked file could not be copied into the program folder
};

class TWebUpdate : public QObject {
    Q_OBJECT
public:
    explicit TWebUpdate(QObject *parent = nullptr);
    ~TWebUpdate() override;

    // Server and proxy settings; read at the start of every operation.
    QString Agent = QStringLiteral("TWebUpdate");
    QString URL; // address of the update information file
    QString UserID;
    QString Password;
    QString Proxy; // empty: no proxy
    int Port = 21;
    QString ProxyUserID;
    QString ProxyPassword;
    // Certificate authorities (PEM) trusted besides the system's; empty in the program (tests
    // trust the certificate of their own server).
    QList<QByteArray> ExtraCaCertificates;
    // A transfer that receives nothing for this long fails.
    int ReceiveTimeOut = 20000;
    // The running program's version; an update is newer than this.
    QString CurrentVersion;

    // Reads the information file. True when it names a newer version than CurrentVersion;
    // false for no newer version and for every error (each reported through Status).
    bool NewVersionAvailable();
    const TUpdateInfo &Info() const { return m_info; }
    // The files of the newer version; untick (selected = false) those not to download.
    QList<TUpdateFile> &FileList() { return m_info.files; }

    // Downloads every selected file into a new private temporary folder and checks its size
    // and SHA-256. False after an error (reported through Status) or a cancel; a file that
    // fails its check is deleted at once and nothing of the run may then be installed.
    bool Download();
    // The folder of the last complete download; empty when there is none.
    QString DownloadFolder() const;
    // Copies the checked files of the last download into folder. When the folder or a file
    // there is not writable nothing is copied, the downloaded files are kept and false is
    // returned with filesKeptIn set to their folder. A copy that fails reports
    // wusFileReplaceError, keeps the downloaded files and returns false as well.
    bool Install(const QString &folder, QString &filesKeptIn);

    // Stops the running transfer; the operation then returns false without a status.
    void Cancel();
    bool Cancelled() const { return m_cancelled; }
    // Why the last operation's access error came when the program itself could not reach the
    // network (its network part could not be loaded, and where it was looked for); empty when
    // the server or the connection is the cause.
    QString MissingPartText() const { return m_missingPart; }
    bool Busy() const { return m_busy; }

Q_SIGNALS:
    void Status(int code);
    void FileProgress(const QString &fileName, qint64 position, qint64 maximum);

private:
    // False, with an access error reported, when the network part cannot be loaded.
    bool beginOperation();
    // The GET, started; nullptr (and an access error reported) without the network part.
    std::unique_ptr<ZorHttpReply> startGet(const QUrl &url);
    void waitFor(ZorHttpReply *reply);
    // Reports the reply's failure unless cancelled; true when it succeeded.
    bool replySucceeded(ZorHttpReply *reply);
    bool downloadFile(const QUrl &baseUrl, const TUpdateFile &file);
    void fail(int code);

    std::unique_ptr<ZorHttpClient> m_http; // made by the first operation
    TUpdateInfo m_info;
    std::unique_ptr<QTemporaryDir> m_download;
    bool m_downloadComplete = false;
    ZorHttpReply *m_reply = nullptr;
    bool m_cancelled = false;
    bool m_busy = false;
    QString m_missingPart;
};
