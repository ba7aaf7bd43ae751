#pragma once
// Qt Network lives in a module of its own, libk730network.so, loaded when a TCP link or the
// automatic update first needs it: the program starts without Qt Network and the libraries
// it brings (Kerberos, proxy look-up, compression), which cost a tenth of a bare window's
// start. The module links Qt alone; what it lends is these interfaces, in the names of the
// Qt classes behind them.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

// A TCP client socket with blocking waits (a QTcpSocket).
class ZorTcpSocket {
public:
    virtual ~ZorTcpSocket() = default;
    // Modbus frames are small request/response pairs: Nagle must not hold them back.
    virtual void setLowDelay() = 0;
    virtual void connectToHost(const QString &host, quint16 port) = 0;
    virtual bool waitForConnected(int msecs) = 0;
    virtual QString errorString() const = 0;
    virtual void abort() = 0;
    virtual bool isConnected() const = 0;
    virtual qint64 write(const QByteArray &bytes) = 0;
    virtual bool flush() = 0;
    virtual bool waitForReadyRead(int msecs) = 0;
    virtual QByteArray readAll() = 0;
    // Called when new input is there (readyRead); none: the last one is dropped.
    virtual void onReadyRead(std::function<void()> handler) = 0;
};

// One HTTP(S) GET.
struct ZorHttpRequest {
    QUrl url;
    QString userAgent;
    QByteArray authorization; // the header's value; empty: none
    QString proxyHost;        // empty: no proxy
    quint16 proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
    // Certificate authorities (PEM) trusted besides the system's.
    QList<QByteArray> extraCaCertificates;
    // A transfer that receives nothing for this long fails.
    int transferTimeoutMs = 0;
};

// The answer to a GET as it arrives (a QNetworkReply, freed once control is back in the event
// loop). The handlers run from the event loop; none runs once the reply is deleted.
class ZorHttpReply {
public:
    enum class Outcome { Succeeded, ContentNotFound, Failed };
    virtual ~ZorHttpReply() = default;
    virtual void onDownloadProgress(std::function<void(qint64 received)> handler) = 0;
    virtual void onReadyRead(std::function<void()> handler) = 0;
    virtual void onFinished(std::function<void()> handler) = 0;
    virtual bool isFinished() const = 0;
    virtual void abort() = 0;
    virtual QByteArray readAll() = 0;
    virtual int httpStatus() const = 0;
    // Succeeded: the transfer ended without an error (whatever the HTTP status).
    virtual Outcome outcome() const = 0;
};

// Makes the GETs of one user (a QNetworkAccessManager).
class ZorHttpClient {
public:
    virtual ~ZorHttpClient() = default;
    // Connections keep the proxy and trust they were opened with.
    virtual void clearConnectionCache() = 0;
    virtual ZorHttpReply *get(const ZorHttpRequest &request) = 0;
};

struct ZorNetworkModule {
    ZorTcpSocket *(*newTcpSocket)();
    ZorHttpClient *(*newHttpClient)();
};

// The module's one entry point.
extern "C" {
using ZorNetworkModuleEntry = const ZorNetworkModule *(*)();
}
inline constexpr const char *NetworkModuleEntryName = "k730_network_module";

// The module, loaded at the first call: beside the program first, then where the build put it.
// nullptr, and the reason in *error, when it cannot be loaded: the text a user is shown, with
// the folders it was looked for in.
const ZorNetworkModule *NetworkModule(QString *error = nullptr);
// Whether anything has loaded it yet.
bool NetworkModuleLoaded();
// The reason of NetworkModule() when it was asked for and could not be loaded; empty when it
// loaded or was not asked for yet (this loads nothing).
QString NetworkModuleLoadError();
