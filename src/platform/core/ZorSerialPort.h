#pragma once
// Serial port layer on QSerialPort: line settings, RS-485 mode where the driver offers it,
// and the byte-stream operations of the Modbus link. A port whose device goes away (a USB
// adapter pulled out, the line hung up) closes itself: Qt would otherwise retry the queued
// bytes and read the dead device for as long as the port stays open.

#include "ZorStreamPort.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSerialPort;

struct ZorSerialPortSettings
{
    enum class Parity { None, Odd, Even, Mark, Space };
    enum class StopBits { One, OneAndHalf, Two };

    QString device;       // "/dev/ttyUSB0", "/dev/pts/3", ...
    qint32 baud = 9600;
    Parity parity = Parity::None;
    int dataBits = 8;     // 7 or 8
    StopBits stopBits = StopBits::One;
    bool rs485 = false;   // ask the driver for RS-485 mode (RTS drives the transmitter)
};

class ZorSerialPort : public ZorStreamPort
{
public:
    ZorSerialPort();
    ~ZorSerialPort() override;
    ZorSerialPort(const ZorSerialPort &) = delete;
    ZorSerialPort &operator=(const ZorSerialPort &) = delete;

    // Opens and configures the port; on failure the port stays closed and errorText() says why.
    // A port without RS-485 support (a pseudo-terminal) stays in its normal mode.
    bool open(const ZorSerialPortSettings &settings);
    void close();
    QString errorText() const { return m_errorText; }
    // True when the driver accepted RS-485 mode.
    bool rs485Active() const { return m_rs485Active; }

    void clearOutput();

    // Open and usable: false once the device went away, even before the port has handled
    // the device's error (the device itself is asked whether it hung up).
    bool connected() const;
    // The device went away while the port was open: the port has closed itself.
    bool lost() const { return m_lost; }

    bool isOpen() const override;
    // A write that fails leaves nothing queued: the frame is not sent later.
    bool write(const QByteArray &bytes) override;
    bool waitForData(int msecs) override;
    void setDataArrivedEvent(std::function<void()> event) override;

protected:
    QByteArray readInput() override;
    qint64 dropInput() override;

private:
    bool enableRs485();
    void restoreRs485();
    // QSerialPort's error signal: a device gone away closes the port.
    void deviceError(int error);
    bool hungUp() const;
    void closeLostPort();

    std::unique_ptr<QSerialPort> m_port;
    QString m_errorText;
    bool m_rs485Active = false;
    // The driver's RS-485 settings before we changed them, given back on close.
    std::unique_ptr<struct serial_rs485> m_savedRs485;
    QMetaObject::Connection m_readyRead; // the data-arrived event
    std::function<void()> m_dataArrived;
    bool m_lost = false;
    qint32 m_baud = 9600;
};

// Writes handed to serial devices since the program started, counting each one the device
// refused as Qt tried it again. A port whose device went away writes nothing more.
qint64 SerialPortWriteAttempts();

// The serial devices present now ("/dev/ttyUSB0", ...). Looking reads the system's device
// tree, so it is done only where a list of ports is shown.
QStringList AvailableSerialPortNames();
// Replaces the look-up (tests); returns the previous one. An empty one restores the system's.
using SerialPortLister = std::function<QStringList()>;
SerialPortLister SetSerialPortLister(SerialPortLister lister);
