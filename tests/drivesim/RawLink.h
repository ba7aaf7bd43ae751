#pragma once
// The tests' own end of a link to the drive simulator, byte for byte: a TCP socket or the
// program's side of the pty pair. Frames go out exactly as given and come back unparsed,
// so faults that no Modbus client would pass on can be seen.

#include "TestSupport.h"
#include "ZorShared.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

class RawLink {
public:
    RawLink() = default;
    RawLink(const RawLink &) = delete;
    RawLink &operator=(const RawLink &) = delete;
    ~RawLink() { close(); }

    bool connectTcp(quint16 port)
    {
        close();
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }

    bool openSerial(const QString &path)
    {
        close();
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0)
            return false;
        termios settings{};
        ::tcgetattr(fd_, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(fd_, TCSANOW, &settings);
        ::tcflush(fd_, TCIOFLUSH);
        return true;
    }

    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    bool send(const QByteArray &bytes) { return ::write(fd_, bytes.constData(), size_t(bytes.size())) == bytes.size(); }

    // Bytes until count have come or timeoutMs passes without any. The default only bounds a
    // wait for bytes that will not come: a starved simulator may take seconds.
    QByteArray receive(int count, int timeoutMs = LoadedMachineWaitMs)
    {
        QByteArray bytes;
        while (bytes.size() < count) {
            const QByteArray more = receiveSome(timeoutMs);
            if (more.isEmpty())
                break;
            bytes += more;
        }
        return bytes;
    }

    // What has arrived once the first byte is there; empty after timeoutMs without any.
    QByteArray receiveSome(int timeoutMs = LoadedMachineWaitMs)
    {
        pollfd in{fd_, POLLIN, 0};
        if (::poll(&in, 1, timeoutMs) <= 0)
            return {};
        char buffer[1024];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
    }

    // The peer closed a TCP connection (read gives end of file).
    bool peerClosed(int timeoutMs = LoadedMachineWaitMs)
    {
        pollfd in{fd_, POLLIN, 0};
        if (::poll(&in, 1, timeoutMs) <= 0)
            return false;
        char byte;
        return ::read(fd_, &byte, 1) == 0;
    }

private:
    int fd_ = -1;
};

// "01 03 0D 00 00 02" -> the frame with its CRC, low byte first.
inline QByteArray RtuFrame(const char *hex)
{
    QByteArray frame = HexBytes(hex);
    const uint16_t crc = Crc16Modbus(frame);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}
