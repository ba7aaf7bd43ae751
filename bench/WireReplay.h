#pragma once
// A plain client beside the program: it sends the frames the simulator logged, one by one,
// over the same transport to the same simulator and waits for each answer, with nothing of
// the program in between. The program's time over the replay's is what the program itself
// adds; the replay over the wire-time bound is what the simulator and the operating system add.
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

class WireReplayClient {
public:
    WireReplayClient() = default;
    ~WireReplayClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    WireReplayClient(const WireReplayClient &) = delete;
    WireReplayClient &operator=(const WireReplayClient &) = delete;

    // RTU frames over a TCP socket to 127.0.0.1:port.
    bool connectTcp(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    // RTU frames on a serial device (the program's end of the simulator's pty pair).
    bool openSerial(const QString &device)
    {
        m_fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0)
            return false;
        termios raw{};
        if (::tcgetattr(m_fd, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(m_fd, TCSANOW, &raw);
        }
        ::tcflush(m_fd, TCIOFLUSH);
        return true;
    }

    // Sends every logged frame ("01 03 0D 01 00 01 D7 66"), each after delaySeconds, and waits
    // for its whole answer; then waits finalPauseSeconds. The seconds it took, or -1 when an
    // answer did not come.
    double replay(const QStringList &log, double delaySeconds, double finalPauseSeconds)
    {
        std::vector<std::vector<uint8_t>> frames;
        for (const QString &line : log) {
            std::vector<uint8_t> frame;
            for (const QString &byte : line.split(' ', Qt::SkipEmptyParts))
                frame.push_back(uint8_t(byte.toUInt(nullptr, 16)));
            frames.push_back(std::move(frame));
        }
        const double start = Now();
        for (const std::vector<uint8_t> &frame : frames) {
            Sleep(delaySeconds);
            if (!writeAll(frame) || !readAnswer())
                return -1;
        }
        Sleep(finalPauseSeconds);
        return Now() - start;
    }

private:
    static double Now()
    {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }
    static void Sleep(double seconds)
    {
        if (seconds <= 0)
            return;
        timespec wait{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
        while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, &wait) == EINTR) {
        }
    }
    bool writeAll(const std::vector<uint8_t> &frame)
    {
        size_t done = 0;
        while (done < frame.size()) {
            const ssize_t n = ::write(m_fd, frame.data() + done, frame.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }
    // An RTU answer: an exception is 5 bytes, a write (6, 16) 8, a read a byte count's worth
    // after address, function and count, plus the CRC.
    bool readAnswer()
    {
        std::vector<uint8_t> answer;
        size_t expected = 3;
        while (answer.size() < expected) {
            pollfd in{m_fd, POLLIN, 0};
            if (::poll(&in, 1, 2000) <= 0)
                return false;
            uint8_t buffer[512];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                return false;
            answer.insert(answer.end(), buffer, buffer + n);
            if (answer.size() >= 3) {
                const uint8_t function = answer[1];
                if (function & 0x80)
                    expected = 5;
                else if (function == 5 || function == 6 || function == 15 || function == 16)
                    expected = 8;
                else
                    expected = 5 + size_t(answer[2]);
            }
        }
        return true;
    }

    int m_fd = -1;
};
