#include "ZorSerialPort.h"

#include <QSerialPort>
#include <QSerialPortInfo>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#endif

namespace {
qint64 g_serialWriteAttempts = 0;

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
    m_lost = false;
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
    QObject::connect(m_port.get(), &QSerialPort::errorOccurred, m_port.get(),
                     [this](QSerialPort::SerialPortError error) { deviceError(int(error)); });
    // When each piece of input came (the port reads it in as the event loop runs or a wait looks).
    QObject::connect(m_port.get(), &QSerialPort::readyRead, m_port.get(),
                     [this] { inputCame(m_port->bytesAvailable()); });
    return true;
}

void ZorSerialPort::deviceError(int code)
{
    if (m_lost || !m_port || !m_port->isOpen())
        return;
    const auto error = QSerialPort::SerialPortError(code);
    const bool writeFailed = error == QSerialPort::WriteError || error == QSerialPort::ResourceError;
    if (writeFailed)
        ++g_serialWriteAttempts;
    // EIO, or a read or write on a line that hung up: the device is gone. Qt reports it and
    // carries on (reads of the dead device, retries of the queued bytes), so the port closes.
    const bool gone = error == QSerialPort::ResourceError
                      || ((error == QSerialPort::ReadError || error == QSerialPort::WriteError) && hungUp());
    if (!gone) {
        // Qt would try the refused bytes again at its next chance.
        if (writeFailed)
            m_port->clear(QSerialPort::Output);
        return;
    }
    m_lost = true;
    m_errorText = QStringLiteral("The serial device is no longer available.");
    m_rs485Active = false;
    m_savedRs485.reset(); // nothing to give back to a device that is gone
    // Only the output here: the input buffer belongs to the read that may be reporting this.
    m_port->clear(QSerialPort::Output);
    // Closed from the event loop: Qt still uses the port when this signal returns.
    QMetaObject::invokeMethod(m_port.get(), [this] { closeLostPort(); }, Qt::QueuedConnection);
}

void ZorSerialPort::closeLostPort()
{
    if (!m_port || !m_port->isOpen())
        return;
    m_port->clear(QSerialPort::AllDirections);
    m_port->close();
    // A task waiting for its answer learns now that none will come.
    if (m_dataArrived)
        m_dataArrived();
}

bool ZorSerialPort::hungUp() const
{
#ifdef Q_OS_LINUX
    if (!m_port || !m_port->isOpen())
        return false;
    pollfd device {int(m_port->handle()), 0, 0};
    return ::poll(&device, 1, 0) > 0 && (device.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    return false;
#endif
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
    if (m_port->isOpen() && !m_lost) {
        m_port->clear(QSerialPort::AllDirections);
        restoreRs485();
    }
    if (m_port->isOpen())
        m_port->close();
    m_port.reset();
    m_savedRs485.reset();
    m_rs485Active = false;
    m_dataArrived = nullptr;
}

bool ZorSerialPort::isOpen() const
{
    return m_port && m_port->isOpen() && !m_lost;
}

bool ZorSerialPort::connected() const
{
    return isOpen() && !hungUp();
}

bool ZorSerialPort::write(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    ++g_serialWriteAttempts;
    bool written = m_port->write(bytes) == bytes.size();
    // Bound the wait by the frame's time on the line (11 bits a character) plus a margin.
    const int lineMs = int(qint64(bytes.size()) * 11 * 1000 / qMax(m_baud, 1));
    while (written && isOpen() && m_port->bytesToWrite() > 0)
        written = m_port->waitForBytesWritten(lineMs + 1000);
    written = written && isOpen();
    // What did not go out stays out: Qt would send the rest of a dead request later.
    if (!written && m_port->isOpen())
        m_port->clear(QSerialPort::Output);
    return written;
}

bool ZorSerialPort::waitForData(int msecs)
{
    return isOpen() && m_port->waitForReadyRead(msecs);
}

void ZorSerialPort::setDataArrivedEvent(std::function<void()> event)
{
    QObject::disconnect(m_readyRead);
    m_dataArrived = event;
    if (m_port && event)
        m_readyRead = QObject::connect(m_port.get(), &QSerialPort::readyRead, m_port.get(), std::move(event));
}

QByteArray ZorSerialPort::readInput()
{
    return isOpen() ? m_port->readAll() : QByteArray();
}

qint64 ZorSerialPort::dropInput()
{
    if (!isOpen())
        return 0;
    qint64 dropped = m_port->bytesAvailable();
    m_port->clear(QSerialPort::Input);
    dropped += m_port->readAll().size();
    return dropped;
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

qint64 SerialPortWriteAttempts()
{
    return g_serialWriteAttempts;
}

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
