// The serial port layer on a pseudo-terminal pair to the drive simulator: when the pair ends
// (to the program, a USB adapter pulled out) the port closes itself, whether it was idle,
// writing or waiting for an answer, and writes nothing more.

#include "ActInsideWait.h"
#include "DriveSim.h"
#include "TestSupport.h"
#include "ZorSerialPort.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The drive's model code at address 1, and the length of its answer.
const char *const ModelReadFrame = "01 03 0D 00 00 01 86 A6";
constexpr int ModelAnswerLength = 7;

class SerialPortTest : public ::testing::Test {
protected:
    // The simulator on its pty pair, the port open on the program's end, one answer read.
    void OpenOnTheSimulator()
    {
        DriveSimOptions options;
        options.transport = DriveSimOptions::Transport::RtuSerial;
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        ZorSerialPortSettings settings;
        settings.device = sim.serialPort();
        settings.baud = options.baud;
        ASSERT_TRUE(port.open(settings)) << port.errorText().toStdString();
        ASSERT_TRUE(port.write(HexBytes(ModelReadFrame)));
        ASSERT_EQ(port.waitForBytes(ModelAnswerLength, LoadedMachineWaitMs).size(), ModelAnswerLength);
        ASSERT_FALSE(port.lost());
        ASSERT_TRUE(port.connected());
    }

    DriveSim sim;
    ZorSerialPort port;
};

TEST_F(SerialPortTest, APortWhoseLineEndsClosesItselfAndWritesNoMore)
{
    struct Case {
        const char *name;
        std::function<void(DriveSim &, ZorSerialPort &)> endLine;
    };
    const Case cases[] = {
        {"idle: the port sees the hang-up from the event loop",
         [](DriveSim &sim, ZorSerialPort &port) {
             ASSERT_TRUE(sim.endSerialLine());
             EXPECT_FALSE(port.connected()); // asked of the device, before the port has noticed
             EXPECT_TRUE(WaitUntil([&] { return !port.isOpen(); }));
         }},
        {"a frame written after the line ended",
         [](DriveSim &sim, ZorSerialPort &port) {
             ASSERT_TRUE(sim.endSerialLine());
             EXPECT_FALSE(port.write(HexBytes(ModelReadFrame)));
         }},
        {"waiting for an answer that will not come",
         [](DriveSim &sim, ZorSerialPort &port) {
             ASSERT_EQ(sim.command("fault silent"), "OK");
             ASSERT_TRUE(port.write(HexBytes(ModelReadFrame)));
             const ActInsideWait endLine([] { return true; }, [&sim] { EXPECT_TRUE(sim.endSerialLine()); });
             // Only the hang-up ends this wait early.
             EXPECT_TRUE(port.waitForBytes(ModelAnswerLength, 10 * LoadedMachineWaitMs).isEmpty());
             EXPECT_TRUE(endLine.acted());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpenOnTheSimulator();
        c.endLine(sim, port);
        EXPECT_FALSE(port.isOpen());
        EXPECT_TRUE(port.lost());
        EXPECT_FALSE(port.connected());
        EXPECT_EQ(port.errorText(), "The serial device is no longer available.");
        // Closed: nothing is written, nothing read, and Qt tries nothing again on its own.
        const qint64 writes = SerialPortWriteAttempts();
        EXPECT_FALSE(port.write(HexBytes(ModelReadFrame)));
        EXPECT_TRUE(port.takeInput().isEmpty());
        EXPECT_FALSE(port.waitForData(0));
        QCoreApplication::processEvents();
        EXPECT_EQ(SerialPortWriteAttempts(), writes);
        port.close();
        sim.stop();
    }
}

} // namespace
