#pragma once
// The "Communication Setup" window: edits the link settings in the store, opens, closes and
// tests the drive link. The link itself is a service (TDriveLink) that no window owns; the
// request methods here are the names the callers know, and forward to it.
//
// Widgets are built in SerialForm.cpp, the settings logic lives in Serial.cpp.

#include "DriveLink.h"
#include "uReg.h"

#include <QDialog>
#include <QList>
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

class TSerialSetup : public QDialog {
    Q_OBJECT
public:
    explicit TSerialSetup(TDriveLink &link, QWidget *parent = nullptr);
    ~TSerialSetup() override;

    TDriveLink &Link() { return m_link; }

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
    // What IsMultiDrop and Load_Baud's drive address would give after Load_Baud, read from the
    // store without a window (the program makes its window once the main window shows).
    static bool StoredLinkIsMultiDrop();
    static uint16_t StoredDriveAddress();
    // The connection-type buttons' interface identifiers (their tags), serial and Ethernet; the
    // first of each is checked when the store names none of its group.
    static constexpr int SerialRadioTags[] = {1, 13, 12};
    static constexpr int EthernetRadioTags[] = {4, 14};
    TLinkChoice LinkChoice() const;
    TZorModbus &Modbus() { return m_link.Modbus(); }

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

    // --- Request methods (forwarded to the drive link; see TDriveLink) ---
    bool ReadHoldingRegister(uint8_t deviceAddress, uint16_t firstRegister, uint16_t &value,
                             bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel)
    {
        return m_link.ReadHoldingRegister(deviceAddress, firstRegister, value, errorWasIgnored, options, cancel);
    }
    bool ReadHoldingRegister(uint8_t deviceAddress, uint16_t firstRegister, uint16_t &value,
                             TZorModbus_Options options, const volatile bool *cancel)
    {
        return m_link.ReadHoldingRegister(deviceAddress, firstRegister, value, options, cancel);
    }
    bool ReadHoldingRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<uint16_t> values,
                              bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel,
                              std::vector<bool> *failed = nullptr)
    {
        return m_link.ReadHoldingRegisters(deviceAddress, firstRegister, values, errorWasIgnored, options, cancel,
                                           failed);
    }
    bool ReadHoldingRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<uint16_t> values,
                              TZorModbus_Options options, const volatile bool *cancel)
    {
        return m_link.ReadHoldingRegisters(deviceAddress, firstRegister, values, options, cancel);
    }
    bool WriteMultipleRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<const uint16_t> values,
                                bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel,
                                std::vector<bool> *failed = nullptr)
    {
        return m_link.WriteMultipleRegisters(deviceAddress, firstRegister, values, errorWasIgnored, options, cancel,
                                             failed);
    }
    bool WriteMultipleRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<const uint16_t> values,
                                TZorModbus_Options options, const volatile bool *cancel)
    {
        return m_link.WriteMultipleRegisters(deviceAddress, firstRegister, values, options, cancel);
    }
    bool WriteSingleRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t value,
                             bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel)
    {
        return m_link.WriteSingleRegister(deviceAddress, registerAddress, value, errorWasIgnored, options, cancel);
    }
    bool WriteSingleRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t value,
                             TZorModbus_Options options, const volatile bool *cancel)
    {
        return m_link.WriteSingleRegister(deviceAddress, registerAddress, value, options, cancel);
    }
    TZorModbus_CheckResponseError HandleRequest(uint8_t deviceAddress, uint8_t functionCode,
                                                const TZorBuffer &request, int dataLength, TZorBuffer &data,
                                                bool &errorWasIgnored, TZorModbus_Options options,
                                                const volatile bool *cancel)
    {
        return m_link.HandleRequest(deviceAddress, functionCode, request, dataLength, data, errorWasIgnored,
                                    options, cancel);
    }
    bool IsConnected() const { return m_link.IsConnected(); }
    void ModbusError(TZorModbus_CheckResponseError error, const QString &description, bool allowIgnore,
                     TZorModbus_ErrorEventAction &action)
    {
        m_link.ModbusError(error, description, allowIgnore, action);
    }
    static QString DriveErrorText(TZorModbus_CheckResponseError error, const QString &description)
    {
        return TDriveLink::DriveErrorText(error, description);
    }

    // --- PLC request methods (forwarded to the drive link) ---
    void PLC_STATUS(uint8_t ADD, uint16_t &T) { m_link.PLC_STATUS(ADD, T); }
    bool PLC_I_STATUS(uint8_t ADD, uint16_t &T) { return m_link.PLC_I_STATUS(ADD, T); }
    bool PLC_T_STATUS(uint8_t ADD, uint16_t &T) { return m_link.PLC_T_STATUS(ADD, T); }
    bool PLC_C_STATUS(uint8_t ADD, uint16_t &T) { return m_link.PLC_C_STATUS(ADD, T); }
    bool PLC_M_STATUS(uint8_t ADD, uint16_t &T) { return m_link.PLC_M_STATUS(ADD, T); }
    bool PLC_OPR_STATUS(uint8_t ADD, uint16_t &T) { return m_link.PLC_OPR_STATUS(ADD, T); }
    bool PLC_CMP_STATUS(uint8_t ADD, uint16_t &T) { return m_link.PLC_CMP_STATUS(ADD, T); }
    bool PLC_TIMER_REGISTER(uint8_t ADD, int TIMER_NO, uint16_t &T, uint16_t &T1, uint16_t &MODE)
    {
        return m_link.PLC_TIMER_REGISTER(ADD, TIMER_NO, T, T1, MODE);
    }
    bool PLC_COUNTER_REGISTER(uint8_t ADD, int COUNTER_NO, uint16_t &T)
    {
        return m_link.PLC_COUNTER_REGISTER(ADD, COUNTER_NO, T);
    }
    bool PLC_COMPARE_A_REGISTER(uint8_t ADD, int COMPARE_A_NO, uint16_t &T, uint16_t &T1, uint16_t &T2)
    {
        return m_link.PLC_COMPARE_A_REGISTER(ADD, COMPARE_A_NO, T, T1, T2);
    }
    bool PLC_ADD_SUBTRACT_REGISTER(uint8_t ADD, int ADD_SUBTRACT_NO, uint16_t &T)
    {
        return m_link.PLC_ADD_SUBTRACT_REGISTER(ADD, ADD_SUBTRACT_NO, T);
    }
    bool PLC_MULT_DIVIDE_REGISTER(uint8_t ADD, int MULT_DIVIDE_NO, uint16_t &T)
    {
        return m_link.PLC_MULT_DIVIDE_REGISTER(ADD, MULT_DIVIDE_NO, T);
    }
    bool ReceivePlcBlock(uint8_t ADD, uint16_t Prm, std::span<uint16_t> T, const volatile bool *cancel)
    {
        return m_link.ReceivePlcBlock(ADD, Prm, T, cancel);
    }
    bool ReceivePlcLadder(uint8_t ADD, uint16_t Prm, TLadderData &T, const volatile bool *cancel)
    {
        return m_link.ReceivePlcLadder(ADD, Prm, T, cancel);
    }
    bool WritePlcBlock(uint8_t ADD, uint16_t Prm, std::span<const uint16_t> T, const volatile bool *cancel)
    {
        return m_link.WritePlcBlock(ADD, Prm, T, cancel);
    }
    bool WritePlcLadder(uint8_t ADD, uint16_t Prm, const TLadderData &T, const volatile bool *cancel)
    {
        return m_link.WritePlcLadder(ADD, Prm, T, cancel);
    }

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

    TDriveLink &m_link;
    bool m_blnCancelTest = false;
    bool m_linkOpenAtShow = false;
};

// The single instance (created by the program at start-up, by tests as they need it).
extern TSerialSetup *SerialSetup;
