#pragma once
// Runs the drive simulator (tools/drivesim) as a separate process for tests that talk
// to drives over a real Modbus link. No fixed ports and no sleeps: start() waits for the
// simulator's READY line, stop() ends it by PID.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

struct DriveSimOptions {
    enum class Transport { Tcp, RtuOverTcp, RtuSerial };
    Transport transport = Transport::Tcp;
    QStringList nodes;            // "ADDRESS:MODEL:VERSION"; empty = the simulator's default drive
    int baud = 19200;             // RtuSerial and wire time
    QString parity = "N";
    int dataBits = 8;
    int stopBits = 1;
    bool wireTime = false;
    QStringList extraArgs;
};

class DriveSim {
public:
    DriveSim();
    ~DriveSim();                                  // stops the process
    DriveSim(const DriveSim &) = delete;
    DriveSim &operator=(const DriveSim &) = delete;

    bool start(const DriveSimOptions &options = {}); // waits for READY (bounded); false + errorText()
    quint16 port() const;                         // Tcp / RtuOverTcp
    QString serialPort() const;                   // RtuSerial: device path the program opens (other end of a socat pty pair)
    QString command(const QString &line);         // control line -> reply line
    QStringList requestLog() const;               // frames so far, e.g. "01 03 0D 01 00 01 D7 66"
    void clearRequestLog();
    // Waits (bounded) until the request log holds at least count frames: a frame the program
    // sent may still be on its way through socat or the socket.
    bool waitForRequests(int count);
    // RtuSerial: bytes that have reached the program's end of the line and wait there unread.
    int serialInputWaiting() const;
    quint16 reg(int node, int address);
    void setReg(int node, int address, quint16 value);
    void stop();                                  // stops by PID and waits
    // RtuSerial: ends the pty pair (socat, by its PID) and waits; the simulator, its line gone,
    // ends too. To the program the line hangs up as when a USB adapter is pulled out. False
    // without a pair.
    bool endSerialLine();
    QString errorText() const;

    qint64 pid() const;                           // 0 when not running
    static QString executablePath();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Answer time-outs of the program's link to the simulator, in the Communication Setup's units of
// 10 ms. Patient: a simulator answering late on a busy machine causes no second attempt (one
// more request in the log); short: for the steps that wait out a drive that does not answer.
inline constexpr int PatientResponseEntry = 100;
inline constexpr int ShortResponseEntry = 10;

// Function-3 requests of a Modbus TCP request log (requestLog()) that read from register
// first at a node.
int TcpReadsFrom(const QStringList &log, int node, int first);
