#include "DriveSim.h"

struct DriveSim::Private {
    QString error;
};

DriveSim::DriveSim() : d(std::make_unique<Private>()) {}
DriveSim::~DriveSim() { stop(); }

bool DriveSim::start(const DriveSimOptions &)
{
    d->error = QStringLiteral("not implemented yet");
    return false;
}

quint16 DriveSim::port() const { return 0; }
QString DriveSim::serialPort() const { return {}; }
QString DriveSim::command(const QString &) { return QStringLiteral("ERR not running"); }
QStringList DriveSim::requestLog() const { return {}; }
void DriveSim::clearRequestLog() {}
quint16 DriveSim::reg(int, int) { return 0; }
void DriveSim::setReg(int, int, quint16) {}
void DriveSim::stop() {}
QString DriveSim::errorText() const { return d->error; }
qint64 DriveSim::pid() const { return 0; }

QString DriveSim::executablePath()
{
    return QStringLiteral(K730_TEST_BINARY_DIR "/tools/drivesim/k730-drivesim");
}
