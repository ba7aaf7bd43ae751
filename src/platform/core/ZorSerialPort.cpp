#include "ZorSerialPort.h"

#include <QSerialPort>
#include <QSerialPortInfo>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace {
QSerialPort::Parity toQt(ZorSerialPortSettings::Parity parity)
{
    switch (parity) {
    case ZorSerialPortSettings::Parity::Odd: return QSerialPort::OddParity;
    case ZorSerialPortSettings::Parity::Even: return QSerialPort::EvenParity;
    case ZorSerialPortSettings::Parity::Mark: return QSerialPort::MarkParity;
    case ZorSerialPortSettings::Parity::Space: return QSerialPort::SpaceParity;
    case ZorSerialPortSettings::Parity::None: break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits toQt(ZorSerialPortSettings::StopBits stopBits)
{
    switch (stopBits) {
    case ZorSerialPortSettings::StopBits::OneAndHalf: return QSerialPort::OneAndHalfStop;
    case ZorSerialPortSettings::StopBits::Two: return QSerialPort::TwoStop;
    case ZorSerialPortSettings::StopBits::One: break;
    }
    return QSerialPort::OneStop;
}
} // namespace

ZorSerialPort::ZorSerialPort() = default;

ZorSerialPort::~ZorSerialPort()
{
    close();
}

bool ZorSerialPort::open(const ZorSerialPortSettings &settings)
{
    close();
    m_errorText.clear();
    if (settings.dataBits != 7 && settings.dataBits != 8) {
        m_errorText = QStringLiteral("Unsupported number of data bits.");
        return false;
    }
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(settings.device);
    m_baud = settings.baud;
    const bool ok = m_port->open(QIODevice::ReadWrite)
        && m_port->setBaudRate(settings.baud)
        && m_port->setDataBits(settings.dataBits == 7 ? QSerialPort::Data7 : QSerialPort::Data8)
        && m_port->setParity(toQt(settings.parity))
        && m_port->setStopBits(toQt(settings.stopBits))
        && m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        m_errorText = m_port->errorString();
        m_port.reset();
        return false;
    }
    m_rs485Active = settings.rs485 && enableRs485();
    m_port->clear(QSerialPort::AllDirections);
    return true;
}

bool ZorSerialPort::enableRs485()
{
#ifdef Q_OS_LINUX
    serial_rs485 rs485 {};
    if (ioctl(int(m_port->handle()), TIOCGRS485, &rs485) != 0)
        return false; // not a port with a transceiver driver (pty, plain UART)
    const serial_rs485 saved = rs485;
    rs485.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    rs485.flags &= ~SER_RS485_RTS_AFTER_SEND;
    if (ioctl(int(m_port->handle()), TIOCSRS485, &rs485) != 0)
        return false;
    m_savedRs485 = std::make_unique<serial_rs485>(saved);
    return true;
#else
    return false;
#endif
}

void ZorSerialPort::restoreRs485()
{
#ifdef Q_OS_LINUX
    if (m_savedRs485 && m_port)
        ioctl(int(m_port->handle()), TIOCSRS485, m_savedRs485.get());
#endif
    m_savedRs485.reset();
}

void ZorSerialPort::close()
{
    if (!m_port)
        return;
    m_port->clear(QSerialPort::AllDirections);
    restoreRs485();
    m_port->close();
    m_port.reset();
    m_rs485Active = false;
}

bool ZorSerialPort::isOpen() const
{
    return m_port && m_port->isOpen();
}

bool ZorSerialPort::write(const QByteArray &bytes)
{
    if (!isOpen() || m_port->write(bytes) != bytes.size())
        return false;
    // Bound the wait by the frame's time on the line (11 bits a character) plus a margin.
    const int lineMs = int(qint64(bytes.size()) * 11 * 1000 / qMax(m_baud, 1));
    while (m_port->bytesToWrite() > 0) {
        if (!m_port->waitForBytesWritten(lineMs + 1000))
            return false;
    }
    return true;
}

bool ZorSerialPort::waitForData(int msecs)
{
    return isOpen() && m_port->waitForReadyRead(msecs);
}

void ZorSerialPort::setDataArrivedEvent(std::function<void()> event)
{
    QObject::disconnect(m_readyRead);
    if (m_port && event)
        m_readyRead = QObject::connect(m_port.get(), &QSerialPort::readyRead, m_port.get(), std::move(event));
}

QByteArray ZorSerialPort::takeInput()
{
    return isOpen() ? m_port->readAll() : QByteArray();
}

void ZorSerialPort::clearInput()
{
    if (!isOpen())
        return;
    m_port->clear(QSerialPort::Input);
    m_port->readAll();
}

void ZorSerialPort::clearOutput()
{
    if (isOpen())
        m_port->clear(QSerialPort::Output);
}

namespace {
SerialPortLister &PortLister()
{
    static SerialPortLister lister;
    return lister;
}
} // namespace

QStringList AvailableSerialPortNames()
{
    if (PortLister())
        return PortLister()();
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.systemLocation();
    return names;
}

SerialPortLister SetSerialPortLister(SerialPortLister lister)
{
    SerialPortLister previous = std::move(PortLister());
    PortLister() = std::move(lister);
    return previous;
}
