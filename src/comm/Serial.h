#pragma once
// The "Communication Setup" window and the program's one Modbus link: the settings in the
// store, opening, closing and testing the link, and the request methods through which every
// drive access of the program goes (at most two attempts, the caller's options and cancel
// flag, the register-by-register fallback of block transfers, the "Error Detected" dialog).
//
// Widgets are built in SerialForm.cpp, the link and settings logic lives in Serial.cpp and
// the request methods in SerialRequests.cpp.

#include "ZorModbus.h"
#include "uReg.h"

#include <QDialog>
#include <QList>
#include <array>
#include <functional>
#include <span>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The stored communication settings (key SOFTWARE\KAPO\K730\COM\SETTINGS, section SETUP).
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
} // namespace CommSettings

// What the form's controls say about the link, as texts and indices; turned into the
// master's settings by ModbusSettingsOf (no widgets involved).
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

// One ladder row as the PLC editor stores it; on the wire 10 registers, the even byte high.
using TLadderData = std::array<uint8_t, 20>;

// The drive's PLC registers.
namespace PlcRegisters {
inline constexpr uint16_t TimerValue = 0x0F00;        // T of timer n: + 2(n-1); T1 follows
inline constexpr uint16_t CounterValue = 0x0F10;      // + (n-1)
inline constexpr uint16_t AddSubtractValue = 0x0F18;  // + (n-1)
inline constexpr uint16_t MultDivideValue = 0x0F1C;   // + (n-1)
inline constexpr uint16_t TimerBlock = 0xA200;        // 5 registers per timer
inline constexpr uint16_t ComparatorBlock = 0xA248;   // 3 registers per comparator
inline constexpr uint16_t InputStatus = 0xA401;       // then T, C, M, OPR and CMP status
inline constexpr uint16_t RunState = 0xA600;
inline constexpr uint16_t LadderImage = 0xA800;       // 10 registers per row
inline constexpr int LadderRows = 80;
inline constexpr int LadderRowRegisters = 10;
} // namespace PlcRegisters
// Values of the run state register.
enum : uint16_t { PlcStop = 0, PlcRun = 1, PlcClear = 2, PlcStatusUnknown = 9999 };

// Set by the last open_communications.
extern bool CommunicationOpened;

class TSerialSetup : public QDialog {
    Q_OBJECT
public:
    explicit TSerialSetup(QWidget *parent = nullptr);
    ~TSerialSetup() override;

    // --- Link control ---
    void open_communications();
    // The stored settings loaded as showing the window does, then the link opened, without
    // showing the window (writes started while offline).
    void OpenWithStoredSettings();
    void Close_Communications();
    bool Load_Baud();
    bool Save_Baud();
    bool IsModbusTcp() const;
    int GetInterfaceIdentifier(const QList<QRadioButton *> &controls) const;
    static void GetInterfaceDescription(int interfaceIdentifier, QString &interfaceText,
                                        QString &connectionTypeText);
    // The checked connection type of the active page.
    void GetInterfaceDescription(QString &interfaceText, QString &connectionTypeText) const;
    bool IsMultiDrop() const;
    TLinkChoice LinkChoice() const;
    TZorModbus &Modbus() { return m_zbmModbus; }

    // --- Handlers of the form ---
    void OkBtnClick();
    void CancelClick();
    void TestComClick();
    // The test bar and its percentage back to 0.
    void ResetTestBar();
    // The port box: Com1..Com16, then the serial devices present now.
    void RefreshPortList();
    static constexpr int ComPortCount = 16;
    void bibCnclTestClick() { m_blnCancelTest = true; }
    void HelpClick();

    // --- Request methods (every drive access of the program) ---
    // All make at most two attempts with the caller's options and cancel flag. ErrorWasIgnored
    // tells an ignored final error from an aborted or cancelled request. A request started
    // while another one runs on the link is refused unsent (false, not ignored).
    bool ReadHoldingRegister(uint8_t deviceAddress, uint16_t firstRegister, uint16_t &value,
                             bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel);
    bool ReadHoldingRegister(uint8_t deviceAddress, uint16_t firstRegister, uint16_t &value,
                             TZorModbus_Options options, const volatile bool *cancel);
    // Block transfers. With zmoAllowIgnoreError an ignored final error redoes the block one
    // register at a time. A register that the drive refuses (exception 2 or 3: no such
    // register or value) is skipped: its element keeps the caller's value and, when failed is
    // given, failed[i] is set. A register without a valid answer (or with another exception)
    // means the drive stopped serving: the transfer fails with errorWasIgnored false. A
    // cancelled single request ends it with false and errorWasIgnored true.
    bool ReadHoldingRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<uint16_t> values,
                              bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel,
                              std::vector<bool> *failed = nullptr);
    bool ReadHoldingRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<uint16_t> values,
                              TZorModbus_Options options, const volatile bool *cancel);
    bool WriteMultipleRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<const uint16_t> values,
                                bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel,
                                std::vector<bool> *failed = nullptr);
    bool WriteMultipleRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<const uint16_t> values,
                                TZorModbus_Options options, const volatile bool *cancel);
    // Sent as function 16 with one register.
    bool WriteSingleRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t value,
                             bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel);
    bool WriteSingleRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t value,
                             TZorModbus_Options options, const volatile bool *cancel);
    TZorModbus_CheckResponseError HandleRequest(uint8_t deviceAddress, uint8_t functionCode,
                                                const TZorBuffer &request, int dataLength, TZorBuffer &data,
                                                bool &errorWasIgnored, TZorModbus_Options options,
                                                const volatile bool *cancel);
    bool IsConnected() const;
    // The master's error event: rewords the error for the drive, logs it and, unless
    // ignoring is allowed or the option says so, asks the user in "Error Detected".
    void ModbusError(TZorModbus_CheckResponseError error, const QString &description, bool allowIgnore,
                     TZorModbus_ErrorEventAction &action);
    // The text the user sees for an error.
    static QString DriveErrorText(TZorModbus_CheckResponseError error, const QString &description);

    // --- PLC request methods (the PLC editor; SerialPlc.cpp) ---
    // Status and live-value reads never ask in "Error Detected"; a failed one leaves 0 and
    // returns false. A number outside its range addresses number 1.
    // The PLC's run state; 9999 when it cannot be read.
    void PLC_STATUS(uint8_t ADD, uint16_t &T);
    bool PLC_I_STATUS(uint8_t ADD, uint16_t &T);
    // These five come with their bytes swapped.
    bool PLC_T_STATUS(uint8_t ADD, uint16_t &T);
    bool PLC_C_STATUS(uint8_t ADD, uint16_t &T);
    bool PLC_M_STATUS(uint8_t ADD, uint16_t &T);
    bool PLC_OPR_STATUS(uint8_t ADD, uint16_t &T);
    bool PLC_CMP_STATUS(uint8_t ADD, uint16_t &T);
    // Current and second value of a timer (1..8) and its mode (the high byte of its first
    // function-block register).
    bool PLC_TIMER_REGISTER(uint8_t ADD, int TIMER_NO, uint16_t &T, uint16_t &T1, uint16_t &MODE);
    bool PLC_COUNTER_REGISTER(uint8_t ADD, int COUNTER_NO, uint16_t &T);
    // T1 := the operand type of the comparator's mode word, T := the operand's live value;
    // T2 is not changed. False when the mode word cannot be read (nothing changed) or it
    // names no operand.
    bool PLC_COMPARE_A_REGISTER(uint8_t ADD, int COMPARE_A_NO, uint16_t &T, uint16_t &T1, uint16_t &T2);
    bool PLC_ADD_SUBTRACT_REGISTER(uint8_t ADD, int ADD_SUBTRACT_NO, uint16_t &T);
    bool PLC_MULT_DIVIDE_REGISTER(uint8_t ADD, int MULT_DIVIDE_NO, uint16_t &T);
    // Block and ladder transfers at PlcRegisterBase + Prm with the caller's cancel flag.
    // The reads ask in "Error Detected" on a final error and leave zeros when they fail. The
    // writes fall back to one register at a time after a final error and return false when
    // any register was not written.
    bool ReceivePlcBlock(uint8_t ADD, uint16_t Prm, std::span<uint16_t> T, const volatile bool *cancel);
    bool ReceivePlcLadder(uint8_t ADD, uint16_t Prm, TLadderData &T, const volatile bool *cancel);
    bool WritePlcBlock(uint8_t ADD, uint16_t Prm, std::span<const uint16_t> T, const volatile bool *cancel);
    bool WritePlcLadder(uint8_t ADD, uint16_t Prm, const TLadderData &T, const volatile bool *cancel);
    // Run control: writes the run state register (PlcStop, PlcRun, PlcClear); asks in
    // "Error Detected" on a final error.
    bool WritePlcRunState(uint8_t ADD, uint16_t state, const volatile bool *cancel);

    // --- Controls ---
    QTabWidget *CommunicationPage = nullptr;
    QWidget *ctsModb = nullptr, *ctsModbTcp = nullptr;
    QGroupBox *ConnectionType = nullptr;
    QRadioButton *Rs232L = nullptr, *Rs485L = nullptr, *Rs422L = nullptr;
    QComboBox *ComPort = nullptr, *BaudR = nullptr, *StopBits = nullptr, *Parity = nullptr, *DataFormat = nullptr;
    QLineEdit *Transmit_Delay = nullptr, *Response = nullptr, *Address = nullptr;
    QCheckBox *EchoB = nullptr, *Usb = nullptr;
    QRadioButton *optModbTcp = nullptr, *optModbTcp_Mult = nullptr;
    QComboBox *cboModbTcp_Medm = nullptr;
    QLineEdit *IpAddr = nullptr, *FixedPort502 = nullptr, *Transmit_Delay_Ip = nullptr, *Response_Delay_Ip = nullptr;
    QProgressBar *PBar1 = nullptr;
    QLabel *Perc = nullptr;
    QPushButton *TestCom = nullptr, *bibCnclTest = nullptr;
    QPushButton *Help = nullptr, *OkBtn = nullptr, *Cancel = nullptr;
    TReg *Regist = nullptr;

    QList<QRadioButton *> SerialRadios() const { return {Rs232L, Rs485L, Rs422L}; }
    QList<QRadioButton *> EthernetRadios() const { return {optModbTcp, optModbTcp_Mult}; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override; // Escape is the Cancel button

private:
    void BuildForm();
    void LoadStoredSettings();
    void BuildRadioCaptions();
    void InstallEditFilters();
    // Accept steps 1-4: false when the link did not open (the form stays).
    bool ReopenWithAddress();
    void SetTestControlsDisabled(bool disabled);
    int RadioTag(const QRadioButton *button) const;
    bool RequestRefused(bool &errorWasIgnored) const;
    using TBlockRequest = std::function<bool(PZorModbus_RequestSettings)>;
    using TSingleRequest = std::function<bool(size_t index, PZorModbus_RequestSettings)>;
    // A block request and, after an ignored final error, its registers one at a time.
    bool BlockWithFallback(size_t count, bool &errorWasIgnored, TZorModbus_Options options,
                           const volatile bool *cancel, std::vector<bool> *failed, const TBlockRequest &block,
                           const TSingleRequest &single);

    TZorModbus m_zbmModbus;
    bool m_blnCancelTest = false;
    bool m_linkOpenAtShow = false;
    bool m_busyHeld = false;
};

// The single instance (created by the program at start-up, by tests as they need it).
extern TSerialSetup *SerialSetup;
