// The widgets of the "Communication Setup" window.
#include "Serial.h"

#include "TypedLength.h"
#include "ZorSerialPort.h"
#include "ZorUiHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QRadioButton *Radio(QWidget *parent, const char *name, int tag)
{
    // The group box is the parent, and Qt's auto-exclusive radio buttons group by parent, so the
    // buttons of one group exclude each other.
    auto *button = new QRadioButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // The interface identifier from SerialRadioTags or EthernetRadioTags is kept as the dynamic
    // property "tag". Radio sets no checked state; the caller does that.
    button->setProperty("tag", tag);
    return button;
}

// Items keep the order given, so an index into the box is an index into items. With no hint the
// tool tip is empty, and Qt shows none.
QComboBox *Combo(QWidget *parent, const char *name, const QStringList &items, const QString &hint = {})
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setToolTip(hint);
    return box;
}

QLineEdit *Edit(QWidget *parent, const char *name, int maxLength, const QString &hint = {})
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The length limit goes through LimitTypedLength. Callers pass 4 for the delays, 3 for the
    // address, 20 for the IP address and 5 for the port.
    LimitTypedLength(edit, maxLength);
    edit->setToolTip(hint);
    return edit;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    // Inside a QDialog a push button is auto-default unless told otherwise, so Enter in an edit
    // would press it. Switching this off keeps Enter from pressing any button made here.
    button->setAutoDefault(false);
    return button;
}

// A timing row: the edit between its caption and "ms.".
void AddTimingRow(QFormLayout *form, const QString &caption, QLineEdit *edit)
{
    // The row layout and the "ms." label get no parent here. addRow takes the layout, and the
    // label gets its parent when the layout is installed on the group box.
    auto *row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(new QLabel(QStringLiteral("ms.")));
    form->addRow(caption, row);
}

QGroupBox *TimingGroup(QWidget *parent, QLineEdit *transmit, QLineEdit *response)
{
    // The form is installed on the group box as it is made, so the edits passed in end up as
    // children of the group box when their rows are added.
    auto *group = new QGroupBox(QStringLiteral(" Connection Timing  "), parent);
    auto *form = new QFormLayout(group);
    AddTimingRow(form, QStringLiteral("Transmission Delay"), transmit);
    AddTimingRow(form, QStringLiteral("Response Delay"), response);
    return group;
}

} // namespace

void TSerialSetup::BuildForm()
{
    setObjectName(QStringLiteral("SerialSetup"));
    setWindowTitle(QStringLiteral("Communication Setup"));
    // While the window shows, input to the other windows of the program is blocked.
    setModal(true);

    CommunicationPage = new QTabWidget(this);
    CommunicationPage->setObjectName(QStringLiteral("CommunicationPage"));

    // --- Serial tab ---
    ctsModb = new QWidget;
    // ctsModb was made without a parent. The addTab call near the end of BuildForm gives it the
    // tab widget as its parent.
    ctsModb->setObjectName(QStringLiteral("ctsModb"));
    ConnectionType = new QGroupBox(QStringLiteral(" Connection Type "), ctsModb);
    ConnectionType->setObjectName(QStringLiteral("ConnectionType"));
    // The buttons take their tags in SerialRadioTags order, so SerialRadios() and SerialRadioTags
    // line up index for index.
    Rs232L = Radio(ConnectionType, "Rs232L", SerialRadioTags[0]);
    Rs485L = Radio(ConnectionType, "Rs485L", SerialRadioTags[1]);
    Rs422L = Radio(ConnectionType, "Rs422L", SerialRadioTags[2]);
    // The first button of the group starts checked, so the group always has one choice before any
    // stored setting is applied.
    Rs232L->setChecked(true);
    auto *typeLayout = new QVBoxLayout(ConnectionType);
    for (QRadioButton *button : SerialRadios())
        typeLayout->addWidget(button);

    auto *portGroup = new QGroupBox(QStringLiteral(" Communication Settings "), ctsModb);
    portGroup->setObjectName(QStringLiteral("CommPortSelect"));
    QStringList ports;
    // Com1..Com16 are the first ComPortCount items. RefreshPortList removes only the items after
    // them.
    for (int n = 1; n <= ComPortCount; ++n)
        ports << QStringLiteral("Com%1").arg(n);
    // The device paths found are added when the window shows (RefreshPortList): looking for
    // them reads the system's device tree, which the program's start need not wait for.
    ComPort = Combo(portGroup, "ComPort", ports, QStringLiteral("Communication port selection"));
    // The box is editable so any port name can be typed. NoInsert keeps a typed name out of the
    // list, which then holds only the fixed names and the devices found.
    ComPort->setEditable(true);
    ComPort->setInsertPolicy(QComboBox::NoInsert);
    BaudR = Combo(portGroup, "BaudR", CommSettings::BaudRateItems,
                  QStringLiteral("Baud rate selection"));
    StopBits = Combo(portGroup, "StopBits", CommSettings::StopBitsItems);
    Parity = Combo(portGroup, "Parity", CommSettings::ParityItems,
                   QStringLiteral("Parity selection"));
    DataFormat = Combo(portGroup, "DataFormat", CommSettings::DataBitsItems);
    auto *dataBitsLabel = new QLabel(QStringLiteral("Data Bits (A167)"), portGroup);
    auto *portForm = new QFormLayout(portGroup);
    portForm->addRow(QStringLiteral("Port"), ComPort);
    portForm->addRow(QStringLiteral("Baud Rate (09-02)"), BaudR);
    portForm->addRow(QStringLiteral("Stop Bits (09-03)"), StopBits);
    portForm->addRow(QStringLiteral("Parity (09-04)"), Parity);
    portForm->addRow(dataBitsLabel, DataFormat);
    // The data-bits box and its label stay in the form but hidden. DataFormat still has its items
    // and a current index.
    DataFormat->hide();
    dataBitsLabel->hide();

    Transmit_Delay = Edit(ctsModb, "Transmit_Delay", 4, QStringLiteral("Delay time between two messages"));
    Response = Edit(ctsModb, "Response", 4, QStringLiteral("Time delay between sent message and response"));
    QGroupBox *timing = TimingGroup(ctsModb, Transmit_Delay, Response);
    timing->setObjectName(QStringLiteral("ConnectionTiming"));

    auto *addressGroup = new QGroupBox(QStringLiteral(" Address Selection "), ctsModb);
    addressGroup->setObjectName(QStringLiteral("grbAddr"));
    Address = Edit(addressGroup, "Address", 3, QStringLiteral("Address used for Test Communications Option"));
    auto *addressForm = new QFormLayout(addressGroup);
    addressForm->addRow(QStringLiteral("Modbus Address (09-00)"), Address);

    EchoB = new QCheckBox(QStringLiteral("Echo Back Suppression"), ctsModb);
    EchoB->setObjectName(QStringLiteral("EchoB"));
    EchoB->setToolTip(QStringLiteral("Software handles echo back information"));
    Usb = new QCheckBox(QStringLiteral("RTS Control"), ctsModb);
    Usb->setObjectName(QStringLiteral("Usb"));
    Usb->setToolTip(QStringLiteral("Use RTS control signal"));

    // The port group spans rows 0 and 1 of column 1, beside the connection type and the timing.
    // The two check boxes sit under it in row 2, beside the address group.
    auto *serialGrid = new QGridLayout(ctsModb);
    serialGrid->addWidget(ConnectionType, 0, 0);
    serialGrid->addWidget(portGroup, 0, 1, 2, 1);
    serialGrid->addWidget(timing, 1, 0);
    serialGrid->addWidget(addressGroup, 2, 0);
    auto *checks = new QVBoxLayout;
    checks->addWidget(EchoB);
    checks->addWidget(Usb);
    serialGrid->addLayout(checks, 2, 1);

    // --- Ethernet tab ---
    ctsModbTcp = new QWidget;
    ctsModbTcp->setObjectName(QStringLiteral("ctsModbTcp"));
    auto *note = new QLabel(QStringLiteral("K730 communication settings have to match Ethernet gateway communication "
                                           "port settings. Ethernet communication option uses the \"Communication "
                                           "Settings\" and \"Address Selection\" located under the Serial tab."),
                            ctsModbTcp);
    note->setObjectName(QStringLiteral("lblModbTcpDesc"));
    note->setWordWrap(true);
    auto *tcpType = new QGroupBox(QStringLiteral(" Connection Type "), ctsModbTcp);
    tcpType->setObjectName(QStringLiteral("grbModbTcp_Type"));
    optModbTcp = Radio(tcpType, "optModbTcp", EthernetRadioTags[0]);
    optModbTcp_Mult = Radio(tcpType, "optModbTcp_Mult", EthernetRadioTags[1]);
    // optModbTcp, the first Ethernet button, starts checked, in the same way as Rs232L on the
    // Serial tab.
    optModbTcp->setChecked(true);
    auto *tcpTypeLayout = new QVBoxLayout(tcpType);
    tcpTypeLayout->addWidget(optModbTcp);
    tcpTypeLayout->addWidget(optModbTcp_Mult);

    auto *tcpSettings = new QGroupBox(QStringLiteral(" Communication Settings "), ctsModbTcp);
    tcpSettings->setObjectName(QStringLiteral("grbModbTcp_Sett"));
    cboModbTcp_Medm = Combo(tcpSettings, "cboModbTcp_Medm", CommSettings::TcpMediumItems);
    IpAddr = Edit(tcpSettings, "IpAddr", 20);
    FixedPort502 = Edit(tcpSettings, "FixedPort502", 5);
    auto *tcpForm = new QFormLayout(tcpSettings);
    tcpForm->addRow(QStringLiteral("Protocol"), cboModbTcp_Medm);
    tcpForm->addRow(QStringLiteral("IP Address"), IpAddr);
    tcpForm->addRow(QStringLiteral("Port"), FixedPort502);

    Transmit_Delay_Ip = Edit(ctsModbTcp, "Transmit_Delay_Ip", 4, QStringLiteral("Delay time between two messages"));
    Response_Delay_Ip = Edit(ctsModbTcp, "Response_Delay_Ip", 4,
                             QStringLiteral("Time delay between sent message and response"));
    QGroupBox *tcpTiming = TimingGroup(ctsModbTcp, Transmit_Delay_Ip, Response_Delay_Ip);
    tcpTiming->setObjectName(QStringLiteral("grpModbTcp_Timg"));

    auto *ethernetGrid = new QGridLayout(ctsModbTcp);
    ethernetGrid->addWidget(note, 0, 0, 1, 2);
    ethernetGrid->addWidget(tcpType, 1, 0);
    ethernetGrid->addWidget(tcpSettings, 1, 1, 2, 1);
    ethernetGrid->addWidget(tcpTiming, 2, 0);

    // Serial is tab 0 and Ethernet tab 1. The current page decides which group of connection-type
    // buttons GetInterfaceDescription reads.
    CommunicationPage->addTab(ctsModb, QStringLiteral("Serial"));
    CommunicationPage->addTab(ctsModbTcp, QStringLiteral("Ethernet"));

    // --- Test panel ---
    PBar1 = new QProgressBar(this);
    PBar1->setObjectName(QStringLiteral("PBar1"));
    // With a range of 0..100 the bar's value is the test percentage itself. The bar's text is
    // hidden, and Perc, also hidden, holds the number.
    PBar1->setRange(0, 100);
    PBar1->setValue(0);
    PBar1->setTextVisible(false);
    PBar1->setToolTip(QStringLiteral("Communication LED Test Bar"));
    Perc = new QLabel(QStringLiteral("0 %"), this);
    Perc->setObjectName(QStringLiteral("Perc"));
    Perc->hide();
    TestCom = Button(this, "TestCom", QStringLiteral("&Test"), QStringLiteral("Click here to test communication"));
    bibCnclTest = Button(this, "bibCnclTest", QStringLiteral("Ca&ncel"), QStringLiteral("Click here to cancel test"));
    // The cancel button starts disabled while Test starts enabled. BuildForm does not enable it.
    bibCnclTest->setEnabled(false);
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(new QLabel(QStringLiteral("0%")));
    testRow->addWidget(PBar1, 1);
    testRow->addWidget(new QLabel(QStringLiteral("100%")));
    testRow->addWidget(Perc);
    testRow->addWidget(TestCom);
    testRow->addWidget(bibCnclTest);

    // --- Buttons ---
    Help = Button(this, "Help", QStringLiteral("&Help"), QStringLiteral("Get Help!"));
    OkBtn = Button(this, "OkBtn", QStringLiteral("&Accept - Open Comm."), QStringLiteral("Open communication channel."));
    Cancel = Button(this, "Cancel", QStringLiteral("&Cancel - Close Comm."), QStringLiteral("Close communication channel."));
    SetEscapeButton(Cancel);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(Help);
    buttonRow->addStretch();
    buttonRow->addWidget(OkBtn);
    buttonRow->addWidget(Cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CommunicationPage);
    layout->addLayout(testRow);
    layout->addLayout(buttonRow);

    // Every handler is connected to clicked, so it runs on the GUI thread. bibCnclTestClick only
    // sets m_blnCancelTest, and a running test has to check that flag to stop.
    connect(OkBtn, &QPushButton::clicked, this, &TSerialSetup::OkBtnClick);
    connect(Cancel, &QPushButton::clicked, this, &TSerialSetup::CancelClick);
    connect(TestCom, &QPushButton::clicked, this, &TSerialSetup::TestComClick);
    connect(bibCnclTest, &QPushButton::clicked, this, &TSerialSetup::bibCnclTestClick);
    connect(Help, &QPushButton::clicked, this, &TSerialSetup::HelpClick);
}

void TSerialSetup::RefreshPortList()
{
    // On Linux the ports are device paths: the ones found now follow Com1..Com16, and any
    // other path may be typed.
    const QString chosen = ComPort->currentText();
    // Signals stay blocked while items are removed and added, so listeners never see the current
    // index pass through entries in between.
    const QSignalBlocker quiet(ComPort);
    // Items are removed from the end until only Com1..Com16 remain, which drops the devices found
    // by the last refresh.
    while (ComPort->count() > ComPortCount)
        ComPort->removeItem(ComPort->count() - 1);
    // The device names are read again on each call, so a device that has been unplugged since the
    // last refresh is no longer listed.
    ComPort->addItems(AvailableSerialPortNames());
    // On an editable combo box setCurrentText sets the edit text, so a chosen device that has gone
    // stays in the box as typed text.
    ComPort->setCurrentText(chosen);
}
