// The link settings the Communication Setup's entries make, and the choice the stored
// settings make without its window.
#include "CommFixture.h"

#include "TemporarySettingsStore.h"
#include "TestSupport.h"

namespace {

using namespace CommSettings;

// The serial COM index is zero-based, so index 2 becomes SerialPort 3, and rtsControl selects the
// RS-485 interface. The delay entry is scaled by 25 (4 gives 100) and the response entry by 10 (30
// gives 300). The transient-error delay is twice the response time (600). The connect time-out and
// attempt count come out as 5000 and 5.
TEST(LinkSettings, FormEntriesBecomeTheMastersSettings)
{
    TLinkChoice serial;
    serial.baudText = "19200";
    serial.parityText = "Even Parity";
    serial.stopBitsText = "2 Stop Bits";
    serial.transmitDelayText = "4";
    serial.responseText = "30";
    serial.comPortIndex = 2;
    serial.rtsControl = true;
    serial.echoBack = true;
    TZorModbus_Settings s = ModbusSettingsOf(serial);
    EXPECT_EQ(s.Medium, zmmModbusRtu);
    EXPECT_EQ(s.SerialBaud, 19200u);
    EXPECT_EQ(s.SerialParity, mspEven);
    EXPECT_EQ(s.SerialStopBits, msbTwo);
    EXPECT_EQ(s.SerialPort, 3);
    EXPECT_EQ(s.SerialInterface, msiRs485);
    EXPECT_TRUE(s.SerialEcho);
    EXPECT_EQ(s.Delay.BetweenCommands, 100);
    EXPECT_EQ(s.Timeout.Response, 300);
    EXPECT_EQ(s.Delay.TransientError, 600);
    EXPECT_EQ(s.Timeout.Connect, 5000);
    EXPECT_EQ(s.MaxAttempts, 5);

    // In the Ethernet rows, an entry that is not a number falls back to a default: delay "x" gives
    // 1250 and an empty response gives 1000. The transient delay doubles the response but stops at
    // 65535, since 2 × 40000 overflows it. "Modbus over TCP" selects zmmTcpIp, not zmmModbusTcp.
    const struct {
        const char *medium, *delay, *response;
        TZorModbus_Medium expected;
        int between, timeout, transient;
    } ethernet[] = {
        {"Modbus TCP", "1", "20", zmmModbusTcp, 25, 200, 400},
        {"Modbus over TCP", "x", "", zmmTcpIp, 1250, 1000, 2000},
        {"Modbus TCP", "200", "4000", zmmModbusTcp, 5000, 40000, 65535},
    };
    for (const auto &c : ethernet) {
        TLinkChoice choice;
        choice.ethernet = true;
        choice.tcpMediumText = c.medium;
        choice.ipAddress = "10.0.0.2";
        // An empty port entry must still give the standard Modbus TCP port 502.
        choice.tcpPortText = "";
        choice.transmitDelayIpText = c.delay;
        choice.responseDelayIpText = c.response;
        s = ModbusSettingsOf(choice);
        EXPECT_EQ(s.Medium, c.expected) << c.medium;
        EXPECT_EQ(s.TcpPort, 502);
        EXPECT_EQ(s.TcpHost, "10.0.0.2");
        EXPECT_EQ(s.Delay.BetweenCommands, c.between) << c.delay;
        EXPECT_EQ(s.Timeout.Response, c.timeout) << c.response;
        EXPECT_EQ(s.Delay.TransientError, c.transient) << c.response;
    }
}

TEST_F(CommTest, TheStoredSettingsOpenTheLinkWithoutAWindow)
{
    StartDrive(Transport::RtuOverTcp, {}, 30);
    StoreTcpLink(1, 33);
    ASSERT_TRUE(link.OpenWithStoredSettings());
    EXPECT_TRUE(DriveOnline);
    EXPECT_TRUE(CommunicationOpened);
    // Stored medium 1 is the "Modbus over TCP" entry, hence zmmTcpIp, and the stored response 33
    // is scaled by 10 just as the form's entry is.
    EXPECT_EQ(link.Modbus().Settings().Medium, zmmTcpIp);
    EXPECT_EQ(link.Modbus().Settings().Timeout.Response, 330);
    EXPECT_EQ(mainButton, OnlineButtonState(true));
    uint16_t version = 0;
    // Register 3329 holds the simulated drive's software version, so this read shows that the link
    // opened from the store carries requests.
    EXPECT_TRUE(link.ReadHoldingRegister(1, 3329, version, {}, nullptr));
    EXPECT_EQ(version, 1870);
    link.CloseLink();
    EXPECT_FALSE(DriveOnline);
    EXPECT_EQ(mainButton, OnlineButtonState(false));
}

TEST_F(CommTest, TheStoredSettingsFailToOpenWhereNothingListensAsTheSetupDoes)
{
    // A loopback port with no listener, so the open must fail. A result of 0 means no such port
    // could be found, and the test cannot run.
    const quint16 port = UnusedLoopbackPort();
    ASSERT_NE(port, 0);
    for (int tcpMedium : {0, 1}) {
        SCOPED_TRACE(tcpMedium == 0 ? "Modbus TCP" : "Modbus over TCP");
        StoreTcpLink(tcpMedium, 30, port);
        // Cleared on each pass so that each medium must raise its own single message.
        answers.clear();
        EXPECT_FALSE(link.OpenWithStoredSettings());
        EXPECT_FALSE(DriveOnline);
        EXPECT_FALSE(link.IsOpen());
        EXPECT_EQ(answers.texts(),
                  QStringList{"Unable to open communication with the selected IP address on the selected port."});
        EXPECT_EQ(mainButton, OnlineButtonState(false));
    }
}

TEST(LinkSettings, AnEmptyStoreChoosesTheDefaults)
{
    // The temporary store holds no saved values, so the fields checked below all come from their
    // defaults.
    TemporarySettingsStore store;
    const TLinkChoice choice = StoredLinkChoice();
    EXPECT_FALSE(choice.ethernet);
    EXPECT_EQ(choice.baudText, "19200");
    EXPECT_EQ(choice.parityText, "No Parity");
    EXPECT_EQ(choice.comPortIndex, 0);
    EXPECT_TRUE(choice.serialDevice.isEmpty());
    EXPECT_EQ(choice.responseText, "10");
    EXPECT_EQ(choice.tcpMediumText, "Modbus TCP");
    EXPECT_EQ(choice.ipAddress, TcpHost.DefaultValue);
    EXPECT_EQ(choice.tcpPortText, "502");
}

} // namespace
