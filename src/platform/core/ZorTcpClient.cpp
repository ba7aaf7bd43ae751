#include "ZorTcpClient.h"

#include "ZorNetworkModule.h"

ZorTcpClient::ZorTcpClient() = default;

ZorTcpClient::~ZorTcpClient()
{
    disconnectFromHost();
}

bool ZorTcpClient::connectToHost(const QString &host, quint16 port, int timeoutMs)
{
    m_host = host;
    m_port = port;
    m_connectTimeoutMs = timeoutMs;
    return reconnect();
}

bool ZorTcpClient::reconnect()
{
    disconnectFromHost();
    m_errorText.clear();
    const ZorNetworkModule *network = NetworkModule(&m_errorText);
    if (!network)
        return false;
    m_socket.reset(network->newTcpSocket());
    // Modbus frames are small request/response pairs: do not let Nagle hold them back.
    m_socket->setLowDelay();
    m_socket->connectToHost(m_host, m_port);
    if (!m_socket->waitForConnected(qMax(m_connectTimeoutMs, 1))) {
        m_errorText = m_socket->errorString();
        m_socket.reset();
        return false;
    }
    m_socket->setLowDelay();
    return true;
}

void ZorTcpClient::disconnectFromHost()
{
    if (!m_socket)
        return;
    m_socket->abort();
    m_socket.reset();
}

bool ZorTcpClient::isOpen() const
{
    return m_socket && m_socket->isConnected();
}

bool ZorTcpClient::write(const QByteArray &bytes)
{
    if (!isOpen() || m_socket->write(bytes) != bytes.size())
        return false;
    m_socket->flush();
    return isOpen();
}

bool ZorTcpClient::waitForData(int msecs)
{
    return isOpen() && m_socket->waitForReadyRead(msecs);
}

void ZorTcpClient::setDataArrivedEvent(std::function<void()> event)
{
    if (m_socket)
        m_socket->onReadyRead(std::move(event));
}

QByteArray ZorTcpClient::takeInput()
{
    return m_socket ? m_socket->readAll() : QByteArray();
}

void ZorTcpClient::clearInput()
{
    if (!m_socket)
        return;
    // A zero wait reads what the kernel holds and notices a close by the peer.
    while (isOpen() && m_socket->waitForReadyRead(0))
        m_socket->readAll();
    m_socket->readAll();
}
