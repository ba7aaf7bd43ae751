#include "ZorTcpClient.h"

#include "ZorNetworkModule.h"

#include <utility>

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
    m_socket->onReadyRead([this] {
        // Read in as it comes: when it came is known then.
        m_received += m_socket->readAll();
        inputCame(m_received.size());
        if (m_dataArrived)
            m_dataArrived();
    });
    return true;
}

void ZorTcpClient::disconnectFromHost()
{
    // What the connection brought goes with it.
    inputDropped(std::exchange(m_received, {}).size());
    if (!m_socket)
        return;
    m_socket->onReadyRead(nullptr);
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
    m_dataArrived = std::move(event);
}

QByteArray ZorTcpClient::readInput()
{
    QByteArray bytes = std::exchange(m_received, {});
    if (m_socket)
        bytes += m_socket->readAll();
    return bytes;
}

qint64 ZorTcpClient::dropInput()
{
    // A zero wait reads what the kernel holds and notices a close by the peer.
    while (isOpen() && m_socket->waitForReadyRead(0)) {
    }
    return readInput().size();
}
