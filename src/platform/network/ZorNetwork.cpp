// The network module (libk730network.so): the program's TCP sockets and HTTP transfers on
// Qt Network, lent through the interfaces of ZorNetworkModule.h. It links Qt alone, so that
// nothing of the program exists twice.

#include "ZorNetworkModule.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpSocket>

namespace {

// Adapts the QTcpSocket it owns to the ZorTcpSocket interface; every call forwards to that socket,
// so the socket lives and dies with this object.
class TQtTcpSocket final : public ZorTcpSocket {
public:
    void setLowDelay() override { m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); }
    void connectToHost(const QString &host, quint16 port) override { m_socket.connectToHost(host, port); }
    bool waitForConnected(int msecs) override { return m_socket.waitForConnected(msecs); }
    QString errorString() const override { return m_socket.errorString(); }
    void abort() override { m_socket.abort(); }
    bool isConnected() const override { return m_socket.state() == QAbstractSocket::ConnectedState; }
    qint64 write(const QByteArray &bytes) override { return m_socket.write(bytes); }
    bool flush() override { return m_socket.flush(); }
    bool waitForReadyRead(int msecs) override { return m_socket.waitForReadyRead(msecs); }
    QByteArray readAll() override { return m_socket.readAll(); }
    void onReadyRead(std::function<void()> handler) override
    {
        // At most one readyRead handler is kept: the previous connection is cut first, and an
        // empty handler leaves none. The socket as context ends the connection when the socket is
        // destroyed.
        QObject::disconnect(m_readyRead);
        if (handler)
            m_readyRead = QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, std::move(handler));
    }

private:
    QTcpSocket m_socket;
    QMetaObject::Connection m_readyRead;
};

// Wraps one QNetworkReply from the manager; each handler is connected with the reply as context,
// so none can run after the reply is gone.
class TQtHttpReply final : public ZorHttpReply {
public:
    explicit TQtHttpReply(QNetworkReply *reply) : m_reply(reply) {}
    ~TQtHttpReply() override
    {
        // Freed once control is back in the event loop, cut off from the handlers first.
        m_reply->disconnect();
        m_reply->deleteLater();
    }
    void onDownloadProgress(std::function<void(qint64)> handler) override
    {
        // Only the received byte count is passed on; the total Qt reports (-1 while unknown) is
        // dropped.
        QObject::connect(m_reply, &QNetworkReply::downloadProgress, m_reply,
                         [handler = std::move(handler)](qint64 received, qint64) { handler(received); });
    }
    void onReadyRead(std::function<void()> handler) override
    {
        // Each call adds another connection rather than replacing one, unlike the socket's
        // onReadyRead.
        QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, std::move(handler));
    }
    void onFinished(std::function<void()> handler) override
    {
        QObject::connect(m_reply, &QNetworkReply::finished, m_reply, std::move(handler));
    }
    bool isFinished() const override { return m_reply->isFinished(); }
    void abort() override { m_reply->abort(); }
    QByteArray readAll() override { return m_reply->readAll(); }
    // A reply that never got an HTTP answer has no status attribute, so this gives 0.
    int httpStatus() const override { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
    Outcome outcome() const override
    {
        // Only a missing resource is told apart; every other error, a cancel included, counts as
        // Failed.
        switch (m_reply->error()) {
        case QNetworkReply::NoError: return Outcome::Succeeded;
        case QNetworkReply::ContentNotFoundError: return Outcome::ContentNotFound;
        default: return Outcome::Failed;
        }
    }

private:
    QNetworkReply *m_reply;
};

class TQtHttpClient final : public ZorHttpClient {
public:
    void clearConnectionCache() override { m_manager.clearConnectionCache(); }
    ZorHttpReply *get(const ZorHttpRequest &r) override
    {
        // The proxy is set on the shared manager, so it also holds for any request this client
        // starts later.
        if (r.proxyHost.isEmpty())
            m_manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        else
            m_manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, r.proxyHost, r.proxyPort, r.proxyUser,
                                             r.proxyPassword));
        QNetworkRequest request(r.url);
        // A redirect could lead elsewhere with our credentials; the server must answer itself.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(r.transferTimeoutMs);
        request.setHeader(QNetworkRequest::UserAgentHeader, r.userAgent);
        if (!r.extraCaCertificates.isEmpty()) {
            // The extra authorities go into a copy of the default configuration: the system's stay
            // trusted and the default itself is not changed.
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            for (const QByteArray &pem : r.extraCaCertificates)
                ssl.addCaCertificates(QSslCertificate::fromData(pem, QSsl::Pem));
            request.setSslConfiguration(ssl);
        }
        if (!r.authorization.isEmpty())
            request.setRawHeader("Authorization", r.authorization);
        // The caller owns the returned wrapper; deleting it cuts the reply's handlers and
        // schedules the reply's deletion.
        return new TQtHttpReply(m_manager.get(request));
    }

private:
    QNetworkAccessManager m_manager;
};

// Factories that each return a new object, handed to the caller as the interface type.
const ZorNetworkModule QtNetworkModule{
    [] { return static_cast<ZorTcpSocket *>(new TQtTcpSocket); },
    [] { return static_cast<ZorHttpClient *>(new TQtHttpClient); },
};

} // namespace

// C linkage and default visibility keep this name unmangled and exported, so the program can look
// it up in the loaded library; the table it points to lives as long as the library stays loaded.
extern "C" __attribute__((visibility("default"))) const ZorNetworkModule *k730_network_module()
{
    return &QtNetworkModule;
}
