/*
 * Holds the communication settings' stored keys with their ranges and the texts of the setup's
 * choice lists, rebuilds a TLinkChoice from the stored values, and turns a choice into the Modbus
 * master's settings. StoredLinkChoice maps stored indexes through the item lists to the texts the
 * setup shows. ModbusSettingsOf then parses those texts again with ParityOf, StopBitsOf and
 * LinkEntryValue, so list texts and parsers must stay in step. Port text goes through
 * SetLinkChoicePort, which tells a Com name from any other device name.
 */
#include "LinkSettings.h"

#include "ZorShared.h"

#include <QRegularExpression>

#include <algorithm>

namespace CommSettings {
// Rows are looked up by IntegerIndex (Integers[Medium], Integers[Port], ...), so they must keep
// that enum's order. The rows read as list indexes span their lists: BAUDRATE 0..5 for six baud
// texts, PARITY 0..2, STOPBITS and ModbusTcp_Medium 0..1. PORT 0..15 matches the Com1..Com16 that
// ComIndexOf accepts.
const TKeyValueSettings_Integer Integers[IntegerCount] = {
    {1, 1, 254, QStringLiteral("ADDRESS")},
    {0, 0, 1, QStringLiteral("MEDIUM")},
    {4, 0, 5, QStringLiteral("BAUDRATE")},
    {8, 7, 8, QStringLiteral("DATABITS")},
    {1, 1, 13, QStringLiteral("TYPE")},
    {0, 0, 2, QStringLiteral("PARITY")},
    {0, 0, 15, QStringLiteral("PORT")},
    {1, 0, 100, QStringLiteral("TRANSMISSION_DELAY")},
    {10, 1, 2000, QStringLiteral("RESPONSE_DELAY")},
    {0, 0, 1, QStringLiteral("STOPBITS")},
    {4, 4, 14, QStringLiteral("ModbusTcp_Interface")},
    {0, 0, 1, QStringLiteral("ModbusTcp_Medium")},
    {502, 0, 65535, QStringLiteral("ModbusTcp_Port")},
    {1, 0, 200, QStringLiteral("ModbusTcp_RequestDelay")},
    {20, 2, 4000, QStringLiteral("ModbusTcp_ResponseTimeout")},
};
const TKeyValueSettings_Boolean Booleans[BooleanCount] = {
    {false, QStringLiteral("ECHOBACK")},
    {false, QStringLiteral("RTS")},
};
const TKeyValueSettings_String TcpHost = {QStringLiteral("192.168.1.100"), QStringLiteral("ModbusTcp_Host")};
const TKeyValueSettings_String PortName = {QString(), QStringLiteral("PORT_NAME")};

// A stored index becomes one of these texts and is parsed again later, so each text must still
// parse: the baud text is the number itself, and parity and stop-bit texts are matched by
// substring.
const QStringList BaudRateItems = {"1200", "2400", "4800", "9600", "19200", "38400"};
const QStringList StopBitsItems = {"1 Stop Bit", "2 Stop Bits"};
const QStringList ParityItems = {"No Parity", "Odd Parity", "Even Parity"};
const QStringList DataBitsItems = {"8 Bits", "7 Bits"};
const QStringList TcpMediumItems = {"Modbus TCP", "Modbus over TCP"};
} // namespace CommSettings

namespace {

using namespace CommSettings;

TZorModbus_SerialParity ParityOf(const QString &text)
{
    // Matched by substring, case-insensitive, in this order: "Even Parity" gives mspEven and "No
    // Parity" gives mspNone. Text with no name in it, an empty one included, gives mspNone.
    static const std::pair<const char *, TZorModbus_SerialParity> names[] = {
        {"even", mspEven}, {"mark", mspMark}, {"no", mspNone}, {"odd", mspOdd}, {"space", mspSpace}};
    for (const auto &[name, parity] : names) {
        if (text.contains(QLatin1String(name), Qt::CaseInsensitive))
            return parity;
    }
    return mspNone;
}

TZorModbus_SerialStopBits StopBitsOf(const QString &text)
{
    static const std::pair<const char *, TZorModbus_SerialStopBits> names[] = {
        {"1.5", msbOneAndOneHalf}, {"1", msbOne}, {"2", msbTwo}};
    for (const auto &[name, stopBits] : names) {
        if (text.contains(QLatin1String(name)))
            return stopBits;
    }
    return msbOne;
}

uint16_t Milliseconds(int entry, int unit)
{
    // The entry counts units: with unit 25 an entry of 4 gives 100. A negative product gives 0 and
    // one above 65535 gives 65535.
    return uint16_t(std::clamp(entry * unit, 0, 65535));
}

} // namespace

TZorModbus_Settings ModbusSettingsOf(const TLinkChoice &choice)
{
    TZorModbus_Settings settings;
    // K730_DEBUG: the link writes its retries and its failed and refused requests to stderr.
    settings.Debugging = DebugOutputEnabled();
    settings.Options = TZorModbus_Options();
    int betweenCommands = 0;
    int response = 0;
    if (choice.ethernet) {
        betweenCommands = LinkEntryValue(choice.transmitDelayIpText, 50);
        settings.TcpHost = choice.ipAddress;
        settings.TcpPort = uint16_t(LinkEntryValue(choice.tcpPortText, 502));
        response = LinkEntryValue(choice.responseDelayIpText, 100);
        // Only the exact text "Modbus TCP" selects zmmModbusTcp; "Modbus over TCP" and any other
        // text, empty included, select zmmTcpIp.
        settings.Medium = choice.tcpMediumText == QLatin1String("Modbus TCP") ? zmmModbusTcp : zmmTcpIp;
    } else {
        betweenCommands = LinkEntryValue(choice.transmitDelayText, 50);
        settings.Medium = zmmModbusRtu;
        // A baud text that is not a number, such as the empty text an out-of-range stored index
        // yields, gives 9600.
        settings.SerialBaud = uint32_t(LinkEntryValue(choice.baudText, 9600));
        settings.SerialEcho = choice.echoBack;
        settings.SerialParity = ParityOf(choice.parityText);
        // The index is zero-based and the port number one-based: Com1 is index 0, port 1.
        settings.SerialPort = uint8_t(choice.comPortIndex + 1);
        settings.SerialDevice = choice.serialDevice;
        settings.SerialStopBits = StopBitsOf(choice.stopBitsText);
        response = LinkEntryValue(choice.responseText, 100);
        settings.SerialInterface = choice.rtsControl ? msiRs485 : msiRs232;
    }
    // Delay entries count 25 each: the stored default of 1 gives 25.
    settings.Delay.BetweenCommands = Milliseconds(betweenCommands, 25);
    // Response entries count 10 each: the RTU default of 10 gives a response time of 100 and, on
    // the next line, a transient-error wait of 200.
    settings.Timeout.Response = Milliseconds(response, 10);
    // Beyond the 16-bit field the wait after a failure stays at its largest value.
    settings.Delay.TransientError = Milliseconds(response, 20);
    return settings;
}

int LinkEntryValue(const QString &text, int defaultValue)
{
    bool ok = false;
    // Surrounding spaces are allowed: " 12 " gives 12, while "" or "12ms" gives the default.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

int ComIndexOf(const QString &text)
{
    // Whole text only, in any case: "COM3" and "com3" match, "COM3x" does not.
    static const QRegularExpression com(QStringLiteral("^com(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = com.match(text.trimmed());
    if (!match.hasMatch())
        return -1;
    const int n = match.captured(1).toInt();
    // Only Com1..Com16 count: "COM3" gives index 2, "COM17" gives -1.
    return (n >= 1 && n <= 16) ? n - 1 : -1;
}

void SetLinkChoicePort(TLinkChoice &choice, const QString &portText, int storedComIndex)
{
    const QString port = portText.trimmed();
    const int comIndex = ComIndexOf(port);
    choice.serialDevice.clear();
    // A Com name or empty text sets the index (empty gives 0) and leaves serialDevice empty. Any
    // other text, such as a device path, becomes serialDevice, with the stored index clamped to
    // 0..15 kept alongside: a stored 20 becomes 15.
    if (comIndex >= 0 || port.isEmpty()) {
        choice.comPortIndex = std::max(comIndex, 0);
    } else {
        choice.comPortIndex = std::clamp(storedComIndex, 0, 15);
        choice.serialDevice = port;
    }
}

TLinkChoice StoredLinkChoice()
{
    TReg store;
    store.setPath(Path);
    const QString &s = Section;
    // QStringList::value returns an empty string for an index outside the list, so an odd stored
    // number yields empty text, which the parsers turn into their defaults.
    const auto item = [&](const QStringList &items, IntegerIndex index) {
        return items.value(store.ReadInteger(s, Integers[index]));
    };
    TLinkChoice choice;
    // Stored MEDIUM 1 means Ethernet; 0 or anything else means serial.
    choice.ethernet = store.ReadInteger(s, Integers[Medium]) == 1;
    choice.baudText = item(BaudRateItems, BaudRate);
    choice.parityText = item(ParityItems, CommSettings::Parity);
    choice.stopBitsText = item(StopBitsItems, CommSettings::StopBits);
    // Numbers are kept as text because the choice holds entry texts, which LinkEntryValue parses
    // later.
    choice.transmitDelayText = store.ReadIntegerAsString(s, Integers[TransmissionDelay]);
    choice.responseText = store.ReadIntegerAsString(s, Integers[ResponseDelay]);
    const int comIndex = store.ReadInteger(s, Integers[Port]);
    const QString portName = store.ReadString(s, PortName).trimmed();
    // With no stored port name, the stored index becomes a Com name that SetLinkChoicePort maps
    // back: PORT 3 gives "Com4" and then index 3.
    SetLinkChoicePort(choice, portName.isEmpty() ? QStringLiteral("Com%1").arg(comIndex + 1) : portName, comIndex);
    choice.echoBack = store.ReadBoolean(s, Booleans[EchoBack]);
    choice.rtsControl = store.ReadBoolean(s, Booleans[Rts]);
    choice.tcpMediumText = item(TcpMediumItems, TcpMedium);
    choice.ipAddress = store.ReadString(s, CommSettings::TcpHost);
    choice.tcpPortText = store.ReadIntegerAsString(s, Integers[CommSettings::TcpPort]);
    choice.transmitDelayIpText = store.ReadIntegerAsString(s, Integers[TcpRequestDelay]);
    choice.responseDelayIpText = store.ReadIntegerAsString(s, Integers[TcpResponseTimeout]);
    return choice;
}
