#pragma once
// The link settings without a window: the stored communication settings (key
// SOFTWARE\KAPO\K730\COM\SETTINGS, section SETUP), the option lists the Communication Setup
// offers, and the link choice they make, turned into the master's settings.

#include "ZorModbus.h"
#include "uReg.h"

#include <QString>
#include <QStringList>

namespace CommSettings {
inline const QString Path = QStringLiteral("SOFTWARE\\KAPO\\K730\\COM\\SETTINGS");
inline const QString Section = QStringLiteral("SETUP");
enum IntegerIndex {
    Address, Medium, BaudRate, DataBits, Type, Parity, Port, TransmissionDelay, ResponseDelay,
    StopBits, TcpInterface, TcpMedium, TcpPort, TcpRequestDelay, TcpResponseTimeout, IntegerCount
};
extern const TKeyValueSettings_Integer Integers[IntegerCount];
enum BooleanIndex { EchoBack, Rts, BooleanCount };
extern const TKeyValueSettings_Boolean Booleans[BooleanCount];
extern const TKeyValueSettings_String TcpHost;
// The chosen serial device path ("/dev/ttyUSB0"); when set it wins over the COM index PORT.
extern const TKeyValueSettings_String PortName;

// The items of the option lists; the stored settings are positions in them.
extern const QStringList BaudRateItems;
extern const QStringList StopBitsItems;
extern const QStringList ParityItems;
extern const QStringList DataBitsItems;
extern const QStringList TcpMediumItems;
} // namespace CommSettings

// What the Communication Setup says about the link, as texts and indices; turned into the
// master's settings by ModbusSettingsOf.
struct TLinkChoice {
    bool ethernet = false;
    // Serial page
    QString baudText, parityText, stopBitsText, transmitDelayText, responseText;
    int comPortIndex = 0;     // Com1 = 0
    QString serialDevice;     // a device path, empty for a COM index
    bool echoBack = false;
    bool rtsControl = false;
    // Ethernet page
    QString tcpMediumText, ipAddress, tcpPortText, transmitDelayIpText, responseDelayIpText;
};

// Timing entries are in units of 25 ms (delay) and 10 ms (response); the wait after a failed
// attempt is twice the response time-out.
TZorModbus_Settings ModbusSettingsOf(const TLinkChoice &choice);

// A number entry of the form (blanks around it allowed); the default for anything else.
int LinkEntryValue(const QString &text, int defaultValue);
// "Com3" -> 2; -1 for anything else.
int ComIndexOf(const QString &text);
// The port of the serial page: a COM name gives its index, another text is a device path
// (then the COM index is the stored one).
void SetLinkChoicePort(TLinkChoice &choice, const QString &portText, int storedComIndex);

// The choice the stored settings make, as the Communication Setup shows them.
TLinkChoice StoredLinkChoice();
