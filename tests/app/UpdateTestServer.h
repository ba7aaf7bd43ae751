#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the update tests: answers GET requests from a table
// of paths, records every request, and in silent mode (or for a path put with status 0)
// accepts the request but never answers.
// With a TLS configuration it speaks HTTPS. It runs in the test's own thread; the update
// component's waits keep its events flowing.

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

class UpdateTestServer : public QObject {
public:
    struct Request {
        QString target; // as sent: a path, or an absolute address through a proxy
        QString path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit UpdateTestServer(const QSslConfiguration &tls = QSslConfiguration())
    {
        if (tls.isNull()) {
            m_server = std::make_unique<QTcpServer>();
        } else {
            auto server = std::make_unique<QSslServer>();
            server->setSslConfiguration(tls);
            m_server = std::move(server);
            m_tls = true;
        }
        m_server->listen(QHostAddress::LocalHost, 0);
        // Announced once a TLS connection has finished its handshake.
        connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    quint16 port() const { return m_server->serverPort(); }
    QString base() const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? "https" : "http").arg(port());
    }

    void put(const QString &path, const QByteArray &body, int status = 200) { m_routes.insert(path, {status, body}); }
    void setSilent(bool silent) { m_silent = silent; }
    // As a proxy (a request for an absolute address) it asks for these credentials.
    void setProxyCredentials(const QString &user, const QString &password)
    {
        m_proxyAuthorization = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
    }
    const QList<Request> &requests() const { return m_requests; }
    QStringList paths() const
    {
        QStringList list;
        for (const Request &r : m_requests)
            list.append(r.path);
        return list;
    }

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = pending.left(end).split('\n');
        pending.clear();
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.target = QString::fromLatin1(requestLine.value(1));
        request.path = QUrl(request.target).path();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        m_requests.append(request);
        const Route route = m_routes.value(request.path, {404, QByteArray("not found")});
        if (m_silent || route.status == 0)
            return;
        if (!m_proxyAuthorization.isEmpty() && request.target.startsWith(QLatin1String("http")) &&
            request.headers.value("proxy-authorization") != m_proxyAuthorization) {
            socket->write("HTTP/1.1 407 X\r\nProxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n"
                          "Connection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        socket->write("HTTP/1.1 " + QByteArray::number(route.status) + " X\r\nContent-Length: " +
                      QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n\r\n" + route.body);
        socket->disconnectFromHost();
    }

    struct Route {
        int status;
        QByteArray body;
    };
    std::unique_ptr<QTcpServer> m_server;
    QHash<QString, Route> m_routes;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<Request> m_requests;
    bool m_silent = false;
    bool m_tls = false;
    QByteArray m_proxyAuthorization;
};
