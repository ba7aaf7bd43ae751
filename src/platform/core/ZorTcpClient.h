#pragma once
// TCP client layer on QTcpSocket (from the network module, ZorNetworkModule.h): blocking
// connect with a time-out, and the byte-stream operations of the Modbus link.

#include "ZorStreamPort.h"

#include <QString>
#include <functional>
#include <memory>

class ZorTcpSocket;

class ZorTcpClient : public ZorStreamPort
{
public:
    ZorTcpClient();
    ~ZorTcpClient() override;
    ZorTcpClient(const ZorTcpClient &) = delete;
    ZorTcpClient &operator=(const ZorTcpClient &) = delete;

    // Connects within timeoutMs; on failure the client is unconnected and errorText() says why.
    bool connectToHost(const QString &host, quint16 port, int timeoutMs);
    // Connects again to the last host and port.
    bool reconnect();
    void disconnectFromHost();
    QString errorText() const { return m_errorText; }

    // Connected as far as the socket knows; a peer's close shows once events or waits ran.
    bool isOpen() const override;
    bool write(const QByteArray &bytes) override;
    bool waitForData(int msecs) override;
    void setDataArrivedEvent(std::function<void()> event) override;

protected:
    QByteArray readInput() override;
    // Also notices a close by the peer that happened since the last wait.
    qint64 dropInput() override;

private:
    std::unique_ptr<ZorTcpSocket> m_socket;
    // Read in as it came, when it came, not yet handed over.
    QByteArray m_received;
    std::function<void()> m_dataArrived;
    QString m_errorText;
    QString m_host;
    quint16 m_port = 0;
    int m_connectTimeoutMs = 0;
};
