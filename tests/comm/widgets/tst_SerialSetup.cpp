// The "Communication Setup" window: its settings in the store (defaults, ranges, every value
// stored and read back), the link settings it builds, opening, closing and testing the link,
// and the ONLINE/OFFLINE buttons of the main window and the PLC editor.
#include "CommErr.h"
#include "CommWindowsFixture.h"
#include "TestSupport.h"
#include "ZorSerialPort.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QThread>

namespace {

using namespace CommSettings;

class SerialSetupForm : public CommWindowTest {};

TEST_F(SerialSetupForm, ShowsTheDefaultsOfAnEmptyStore)
{
    DriveAddress = 9;
    setup->show();
    EXPECT_EQ(DriveAddress, 1);
    EXPECT_EQ(setup->Address->text(), "1");
    EXPECT_EQ(setup->CommunicationPage->currentWidget(), setup->ctsModb);
    EXPECT_EQ(setup->BaudR->currentText(), "19200");
    EXPECT_TRUE(setup->Rs232L->isChecked());
    EXPECT_EQ(setup->Parity->currentText(), "No Parity");
    EXPECT_EQ(setup->ComPort->currentText(), "Com1");
    EXPECT_EQ(setup->Transmit_Delay->text(), "1");
    EXPECT_EQ(setup->Response->text(), "10");
    EXPECT_EQ(setup->StopBits->currentText(), "1 Stop Bit");
    EXPECT_TRUE(setup->optModbTcp->isChecked());
    EXPECT_EQ(setup->cboModbTcp_Medm->currentText(), "Modbus TCP");
    EXPECT_EQ(setup->FixedPort502->text(), "502");
    EXPECT_EQ(setup->Transmit_Delay_Ip->text(), "1");
    EXPECT_EQ(setup->Response_Delay_Ip->text(), "20");
    EXPECT_FALSE(setup->EchoB->isChecked());
    EXPECT_FALSE(setup->Usb->isChecked());
    EXPECT_EQ(setup->IpAddr->text(), CommSettings::TcpHost.DefaultValue);
    EXPECT_FALSE(setup->IsMultiDrop());
    setup->hide();
}

TEST_F(SerialSetupForm, PortsAreLookedForWhenTheWindowShowsNotBefore)
{
    int lookups = 0;
    QStringList present{"/dev/ttyUSB0"};
    const SerialPortLister previous = SetSerialPortLister([&] {
        ++lookups;
        return present;
    });
    TSerialSetup window(link); // created at start: no look-up yet
    window.Load_Baud();  // the main window's first show loads the settings
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(window.ComPort->count(), TSerialSetup::ComPortCount);
    window.show();
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(window.ComPort->itemText(TSerialSetup::ComPortCount), "/dev/ttyUSB0");
    // A device plugged in meanwhile is there at the next showing.
    window.hide();
    present = {"/dev/ttyUSB0", "/dev/ttyACM0"};
    window.show();
    EXPECT_EQ(window.ComPort->count(), TSerialSetup::ComPortCount + 2);
    window.hide();
    SetSerialPortLister(previous);
}

TEST_F(SerialSetupForm, ClampsStoredValuesToTheirRanges)
{
    struct Case {
        const char *name, *stored;
        std::function<QString(TSerialSetup &)> shown;
        const char *expected;
    } cases[] = {
        {"ADDRESS", "300", [](TSerialSetup &s) { return s.Address->text(); }, "254"},
        {"ADDRESS", "0", [](TSerialSetup &s) { return s.Address->text(); }, "1"},
        {"ADDRESS", "x", [](TSerialSetup &s) { return s.Address->text(); }, "1"},
        {"BAUDRATE", "9", [](TSerialSetup &s) { return s.BaudR->currentText(); }, "38400"},
        {"PARITY", "2", [](TSerialSetup &s) { return s.Parity->currentText(); }, "Even Parity"},
        {"PORT", "40", [](TSerialSetup &s) { return s.ComPort->currentText(); }, "Com16"},
        {"TRANSMISSION_DELAY", "101", [](TSerialSetup &s) { return s.Transmit_Delay->text(); }, "100"},
        {"RESPONSE_DELAY", "5000", [](TSerialSetup &s) { return s.Response->text(); }, "2000"},
        {"RESPONSE_DELAY", "0", [](TSerialSetup &s) { return s.Response->text(); }, "1"},
        {"ModbusTcp_Port", "70000", [](TSerialSetup &s) { return s.FixedPort502->text(); }, "65535"},
        {"ModbusTcp_RequestDelay", "250", [](TSerialSetup &s) { return s.Transmit_Delay_Ip->text(); }, "200"},
        {"ModbusTcp_ResponseTimeout", "1", [](TSerialSetup &s) { return s.Response_Delay_Ip->text(); }, "2"},
        {"ModbusTcp_ResponseTimeout", "4001", [](TSerialSetup &s) { return s.Response_Delay_Ip->text(); }, "4000"},
    };
    for (const Case &c : cases) {
        setup->Regist->WriteString(Section, QString::fromLatin1(c.name), QString::fromLatin1(c.stored));
        setup->show();
        EXPECT_EQ(c.shown(*setup), QString::fromLatin1(c.expected)) << c.name << "=" << c.stored;
        setup->hide();
        setup->Regist->DeleteValue(Section, QString::fromLatin1(c.name));
    }
}

TEST_F(SerialSetupForm, StoredHiddenRs422NetworkCountsAsMultiDrop)
{
    setup->Regist->WriteInteger(Section, QStringLiteral("TYPE"), 12);
    setup->show();
    EXPECT_TRUE(setup->Rs422L->isChecked());
    EXPECT_TRUE(setup->Rs422L->isHidden());
    EXPECT_TRUE(setup->IsMultiDrop());
    setup->hide();
}

TEST_F(SerialSetupForm, StoresAndReloadsEverySetting)
{
    DriveAddress = 17;
    setup->CommunicationPage->setCurrentWidget(setup->ctsModbTcp);
    setup->BaudR->setCurrentText("9600");
    setup->Parity->setCurrentText("Odd Parity");
    setup->StopBits->setCurrentText("2 Stop Bits");
    setup->ComPort->setCurrentText("Com5");
    setup->Transmit_Delay->setText("4");
    setup->Response->setText("30");
    setup->Rs485L->setChecked(true);
    setup->EchoB->setChecked(true);
    setup->Usb->setChecked(true);
    setup->optModbTcp_Mult->setChecked(true);
    setup->cboModbTcp_Medm->setCurrentText("Modbus over TCP");
    setup->IpAddr->setText("10.1.2.3");
    setup->FixedPort502->setText("1502");
    setup->Transmit_Delay_Ip->setText("7");
    setup->Response_Delay_Ip->setText("55");
    ASSERT_TRUE(setup->Save_Baud());

    DriveAddress = 1;
    TSerialSetup other(link);
    other.show();
    EXPECT_EQ(DriveAddress, 17);
    EXPECT_EQ(other.Address->text(), "17");
    EXPECT_EQ(other.CommunicationPage->currentWidget(), other.ctsModbTcp);
    EXPECT_EQ(other.BaudR->currentText(), "9600");
    EXPECT_EQ(other.Parity->currentText(), "Odd Parity");
    EXPECT_EQ(other.StopBits->currentText(), "2 Stop Bits");
    EXPECT_EQ(other.ComPort->currentText(), "Com5");
    EXPECT_EQ(other.Transmit_Delay->text(), "4");
    EXPECT_EQ(other.Response->text(), "30");
    EXPECT_TRUE(other.Rs485L->isChecked());
    EXPECT_TRUE(other.EchoB->isChecked());
    EXPECT_TRUE(other.Usb->isChecked());
    EXPECT_TRUE(other.optModbTcp_Mult->isChecked());
    EXPECT_TRUE(other.IsMultiDrop());
    EXPECT_EQ(other.cboModbTcp_Medm->currentText(), "Modbus over TCP");
    EXPECT_EQ(other.IpAddr->text(), "10.1.2.3");
    EXPECT_EQ(other.FixedPort502->text(), "1502");
    EXPECT_EQ(other.Transmit_Delay_Ip->text(), "7");
    EXPECT_EQ(other.Response_Delay_Ip->text(), "55");
    other.hide();
    EXPECT_EQ(setup->Regist->ReadString(Section, "PORT", ""), "4");
    EXPECT_EQ(setup->Regist->ReadString(Section, "ECHOBACK", ""), "1");
}

TEST_F(SerialSetupForm, ADevicePathWinsOverTheComIndexUntilAComPortIsChosen)
{
    setup->ComPort->setCurrentText("Com3");
    setup->Save_Baud();
    setup->ComPort->setCurrentText("/dev/ttyUSB7");
    setup->Save_Baud();
    EXPECT_EQ(setup->Regist->ReadString(Section, PortName), "/dev/ttyUSB7");
    EXPECT_EQ(setup->Regist->ReadInteger(Section, Integers[Port]), 2);
    EXPECT_EQ(ModbusSettingsOf(setup->LinkChoice()).GetSerialPort(), "/dev/ttyUSB7");

    TSerialSetup other(link);
    other.Load_Baud();
    EXPECT_EQ(other.ComPort->currentText(), "/dev/ttyUSB7");
    other.ComPort->setCurrentText("Com3");
    other.Save_Baud();
    EXPECT_EQ(other.Regist->ReadString(Section, PortName), "");
    EXPECT_EQ(ModbusSettingsOf(other.LinkChoice()).GetSerialPort(), "/dev/ttyS2");
}

TEST_F(SerialSetupForm, TheStoredChoiceIsTheOneTheFormShows)
{
    // Serial page with a COM port, then a device path, then the Ethernet page.
    const std::function<void(TSerialSetup &)> edits[] = {
        [](TSerialSetup &s) {
            s.CommunicationPage->setCurrentWidget(s.ctsModb);
            s.BaudR->setCurrentText("4800");
            s.Parity->setCurrentText("Even Parity");
            s.StopBits->setCurrentText("2 Stop Bits");
            s.ComPort->setCurrentText("Com7");
            s.Transmit_Delay->setText("3");
            s.Response->setText("25");
            s.EchoB->setChecked(true);
        },
        [](TSerialSetup &s) { s.ComPort->setCurrentText("/dev/ttyUSB1"); },
        [](TSerialSetup &s) {
            s.CommunicationPage->setCurrentWidget(s.ctsModbTcp);
            s.cboModbTcp_Medm->setCurrentText("Modbus over TCP");
            s.IpAddr->setText("10.9.8.7");
            s.FixedPort502->setText("1502");
            s.Transmit_Delay_Ip->setText("2");
            s.Response_Delay_Ip->setText("44");
            s.Usb->setChecked(true);
        },
    };
    for (const auto &edit : edits) {
        edit(*setup);
        ASSERT_TRUE(setup->Save_Baud());
        setup->Load_Baud();
        const TLinkChoice shown = setup->LinkChoice();
        const TLinkChoice stored = StoredLinkChoice();
        EXPECT_EQ(stored.ethernet, shown.ethernet);
        for (const auto &[a, b] : {std::pair{stored.baudText, shown.baudText}, {stored.parityText, shown.parityText},
                                   {stored.stopBitsText, shown.stopBitsText},
                                   {stored.transmitDelayText, shown.transmitDelayText},
                                   {stored.responseText, shown.responseText}, {stored.serialDevice, shown.serialDevice},
                                   {stored.tcpMediumText, shown.tcpMediumText}, {stored.ipAddress, shown.ipAddress},
                                   {stored.tcpPortText, shown.tcpPortText},
                                   {stored.transmitDelayIpText, shown.transmitDelayIpText},
                                   {stored.responseDelayIpText, shown.responseDelayIpText}})
            EXPECT_EQ(a, b);
        EXPECT_EQ(stored.comPortIndex, shown.comPortIndex);
        EXPECT_EQ(stored.echoBack, shown.echoBack);
        EXPECT_EQ(stored.rtsControl, shown.rtsControl);
    }
}

TEST_F(SerialSetupForm, OpeningWithTheStoredSettingsFailsWhereNothingListens)
{
    const quint16 port = UnusedLoopbackPort();
    ASSERT_NE(port, 0);
    StoreTcpLink(0, 30, port);
    setup->OpenWithStoredSettings();
    EXPECT_FALSE(DriveOnline);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(answers.texts(), QStringList{"Unable to open communication with the selected IP address on the selected port."});
}

TEST_F(SerialSetupForm, RadioCaptionsNameTheConnectionTypes)
{
    EXPECT_EQ(setup->Rs232L->text(), "Direct Link (RS485 Single K730)");
    EXPECT_EQ(setup->Rs485L->text(), "Multi-Drop (RS485 Network)");
    EXPECT_EQ(setup->Rs422L->text(), "Multi-Drop (RS422 Network)");
    EXPECT_EQ(setup->optModbTcp->text(), "Direct IP (Ethernet Single K730)");
    EXPECT_EQ(setup->optModbTcp_Mult->text(), "Multi-Drop (Ethernet Network)");
    setup->show();
    EXPECT_FALSE(setup->Rs422L->isVisible());
    EXPECT_TRUE(setup->Rs485L->isVisible());
    setup->hide();
}

TEST_F(SerialSetupForm, LeavingTheEditsNormalisesThem)
{
    const struct {
        QLineEdit *TSerialSetup::*edit;
        const char *typed, *expected;
    } cases[] = {
        {&TSerialSetup::Address, "300", "254"},   {&TSerialSetup::Address, "", "1"},
        {&TSerialSetup::Response, "0", "1"},      {&TSerialSetup::FixedPort502, "99999", "65535"},
        {&TSerialSetup::IpAddr, " 10.300.a ", "10.255.0.0"}, {&TSerialSetup::IpAddr, "", "192.168.1.100"},
    };
    for (const auto &c : cases) {
        QLineEdit *edit = (*setup).*c.edit;
        edit->setText(c.typed);
        emit edit->editingFinished();
        EXPECT_EQ(edit->text(), c.expected) << c.typed;
    }
}

TEST_F(SerialSetupForm, HoldsTheLinkWhileShown)
{
    const int before = BusyCount;
    setup->show();
    EXPECT_EQ(BusyCount, before + 1);
    setup->HelpClick(); // without a help folder help stays silent
    setup->hide();
    EXPECT_EQ(BusyCount, before);
}

TEST_F(SerialSetupForm, AnAddressOutOfRangeIsRefusedAndTheRestSaved)
{
    StartDrive(Transport::Tcp);
    for (const char *typed : {"0", "255"}) {
        DriveAddress = 5;
        setup->show();
        DriveAddress = 5;
        setup->Address->setText(typed);
        setup->Response_Delay_Ip->setText("45");
        answers.clear();
        setup->OkBtnClick();
        EXPECT_EQ(answers.texts(), QStringList{"Address ranges from 1 - 254"}) << typed;
        EXPECT_EQ(DriveAddress, 5);
        EXPECT_EQ(setup->Address->text(), "5");
        EXPECT_FALSE(setup->isVisible());
        EXPECT_EQ(setup->Regist->ReadString(Section, "ModbusTcp_ResponseTimeout", ""), "45");
        EXPECT_EQ(setup->Regist->ReadString(Section, "ADDRESS", ""), "5");
    }
}

TEST_F(SerialSetupForm, AFailedOpenStaysOfflineWithTheWarningOfThePage)
{
    setup->CommunicationPage->setCurrentWidget(setup->ctsModb);
    setup->ComPort->setCurrentText(storeDir.filePath("no-such-port"));
    setup->open_communications();
    setup->CommunicationPage->setCurrentWidget(setup->ctsModbTcp);
    setup->IpAddr->setText("127.0.0.1");
    setup->FixedPort502->setText("1"); // nothing listens on port 1
    setup->open_communications();
    EXPECT_EQ(answers.texts(),
              (QStringList{"Unable to open the selected communication port.",
                           "Unable to open communication with the selected IP address on the selected port."}));
    EXPECT_FALSE(DriveOnline);
    EXPECT_FALSE(CommunicationOpened);
    EXPECT_EQ(mainButton, OnlineButtonState(false));
}

TEST_F(SerialSetupForm, CancelAfterATestClosesALinkThatWasClosedAtShow)
{
    StartDrive(Transport::Tcp);
    setup->show();
    ChooseLink(30);
    setup->TestComClick();
    EXPECT_TRUE(DriveOnline);
    setup->CancelClick();
    EXPECT_FALSE(DriveOnline);
    EXPECT_FALSE(setup->isVisible());
    EXPECT_EQ(mainButton, OnlineButtonState(false));
}

TEST_F(SerialSetupForm, CancelReopensALinkThatWasOpenAtShow)
{
    StartDrive(Transport::Tcp);
    setup->Address->setText("1");
    setup->OkBtnClick(); // opens and saves the link to the simulator
    ASSERT_TRUE(DriveOnline);
    setup->show();
    setup->Response_Delay_Ip->setText("99");
    setup->CancelClick();
    EXPECT_TRUE(DriveOnline);
    EXPECT_EQ(setup->Response_Delay_Ip->text(), "30");
    EXPECT_EQ(setup->Modbus().Settings().Timeout.Response, 300);
}

TEST_F(SerialSetupForm, CancelStopsTheLinkTestOnTheEthernetPage)
{
    StartDrive(Transport::Tcp);
    // The simulator keeps each answer until the test lets it go: the first two at once, the
    // third never, so that the click comes while the third request waits, however late the
    // program gets the processor. The time-out is long enough that nothing is asked twice.
    Command("fault gate");
    setup->show();
    ChooseLink(3000);
    int sent = 0, sentAtClick = 0;
    bool cancelEnabled = false;
    QStringList released;
    setup->Modbus().SetSendEvent([&](const TZorBuffer &) {
        if (++sent < 3) {
            // The request is on its way to the simulator: its answer goes once it is kept.
            QString reply;
            const QDeadlineTimer deadline(LoadedMachineWaitMs);
            do
                reply = sim.command(QStringLiteral("release"));
            while (reply == QStringLiteral("OK 0") && !deadline.hasExpired());
            released << reply;
        } else if (sent == 3) {
            cancelEnabled = setup->bibCnclTest->isEnabled();
            QTimer::singleShot(0, setup->bibCnclTest, [&] {
                sentAtClick = sent;
                setup->bibCnclTest->click();
            });
        }
    });
    setup->TestComClick();
    setup->Modbus().SetSendEvent(nullptr);
    Command("fault none");
    sim.command(QStringLiteral("release"));
    EXPECT_EQ(released, (QStringList{"OK 1", "OK 1"}));
    EXPECT_TRUE(cancelEnabled);
    EXPECT_EQ(sentAtClick, 3);
    EXPECT_EQ(sent, 3) << "a request after the click";
    EXPECT_EQ(setup->PBar1->value(), 20);
    EXPECT_EQ(setup->Perc->text(), "20 %");
    EXPECT_FALSE(setup->bibCnclTest->isEnabled());
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    setup->CancelClick();
}

// --- The link on each transport ----------------------------------------------------------

class SerialSetupLink : public CommWindowTest, public ::testing::WithParamInterface<Transport> {
protected:
    // Lets go the answer the drive keeps ("fault gate") once it has one, and on the serial line
    // waits until it has reached the program's end of the line; the simulator's reply.
    QString ReleaseKeptAnswer()
    {
        const QDeadlineTimer deadline(LoadedMachineWaitMs);
        QString released;
        do
            released = sim.command(QStringLiteral("release"));
        while (released == QStringLiteral("OK 0") && !deadline.hasExpired());
        while (transport == Transport::RtuSerial && sim.serialInputWaiting() < 7 && !deadline.hasExpired())
            QThread::msleep(1);
        return released;
    }
    // The Test at the default response time (100 ms), "Error Detected" answered with Abort; what
    // it asked there. The messages it shows are in answers.
    QStringList TestAtTheDefaultResponseTime()
    {
        answers.clear();
        setup->show();
        ChooseLink(ShortResponseEntry);
        QStringList asked;
        QObject questions; // no question of a later Test is answered here
        AnswerModals<TErrForm>(&questions, [&asked](TErrForm *form) {
            asked << form->ErrMes2->text();
            form->AbortB->click();
            return true;
        });
        setup->TestComClick();
        return asked;
    }
    // "Error Detected" is answered with Abort; asked gets what it said.
    void AbortErrorDetected(QStringList &asked)
    {
        WhenModal<TErrForm>([&asked](TErrForm *form) {
            asked << form->ErrMes2->text();
            form->AbortB->click();
        });
    }
    // The messages are the Test's one warning of a drive slower than the default response time,
    // which names the setting to raise.
    static bool NameTheResponseDelay(const QStringList &messages)
    {
        return messages.size() == 1 && messages.first().contains("later than the response time of 100 ms")
               && messages.first().contains("Response Delay");
    }
    // The warning's measure of the slowest answer, and the entry it names; -1 when it has none.
    static int SlowestAnswerMs(const QString &warning)
    {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("Its slowest answer came (\\d+) ms after the request\\.")).match(warning);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    static int AdvisedResponseEntry(const QString &warning)
    {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("Raise the Response Delay to (\\d+) \\(units of 10 ms: (\\d+) ms\\) and "
                                              "test again\\.$"))
                .match(warning);
        if (!match.hasMatch() || match.captured(1).toInt() * 10 != match.captured(2).toInt())
            return -1;
        return match.captured(1).toInt();
    }
};

TEST_P(SerialSetupLink, AcceptOpensTheLinkAndRelabelsBothOnlineButtons)
{
    StartDrive(GetParam());
    TOnlineButtonState editorButton;
    TLinkServices withEditor = LinkServices();
    withEditor.setPlcOnlineButton = [&](const TOnlineButtonState &state) { editorButton = state; };
    const TLinkServices previous = InstallLinkServices(withEditor);
    setup->show();
    ChooseLink(30);
    setup->Address->setText("1");
    setup->OkBtnClick();
    ASSERT_TRUE(DriveOnline);
    EXPECT_TRUE(CommunicationOpened);
    EXPECT_FALSE(setup->isVisible());
    const TOnlineButtonState online{"&ONLINE", "Click here to go Offline!", 50};
    EXPECT_EQ(mainButton, online);
    EXPECT_EQ(editorButton, online);
    EXPECT_GE(statusBarUpdates, 1);
    const QString interfaceLine = GetParam() == Transport::RtuSerial ? "Communication ONLINE, RS485 "
                                                                     : "Communication ONLINE, Ethernet ";
    EXPECT_TRUE(activity.contains(interfaceLine)) << activity.join('|').toStdString();

    setup->Close_Communications();
    InstallLinkServices(previous);
    const TOnlineButtonState offline{"&OFFLINE", "Click here to go Online!", 49};
    EXPECT_FALSE(DriveOnline);
    EXPECT_EQ(mainButton, offline);
    EXPECT_EQ(editorButton, offline);
    EXPECT_EQ(activity.last(), "Communication OFFLINE");
}

TEST_P(SerialSetupLink, TheLinkTestReadsTheSoftwareVersionTenTimes)
{
    StartDrive(GetParam());
    setup->show();
    ChooseLink(PatientResponseEntry);
    sim.clearRequestLog();
    setup->TestComClick();
    EXPECT_EQ(setup->PBar1->value(), 100);
    EXPECT_EQ(setup->Perc->text(), "100 %");
    const QList<LoggedRequest> requests = Requests();
    ASSERT_EQ(requests.size(), 10);
    for (const LoggedRequest &r : requests) {
        EXPECT_EQ(r.function, 3);
        EXPECT_EQ(r.first, 3329);
        EXPECT_EQ(r.count, 1);
    }
    EXPECT_TRUE(setup->OkBtn->isEnabled());
    EXPECT_TRUE(setup->TestCom->isEnabled());
    setup->CancelClick();
}

// A drive slower than the response time (the default, 100 ms): the first attempt of the first
// read gets nothing, and the answer its retry takes came after the response time, where another
// request could have taken it. The Test does not vouch for such a link: it stops at that read,
// fills nothing of its bar and names the setting to raise. The simulator keeps the first answer
// until the retry is on its way, so the first attempt goes unanswered however the machine runs,
// and answers nothing more.
TEST_P(SerialSetupLink, ATestOfADriveSlowerThanTheResponseTimeFillsNoBarAndNamesTheSetting)
{
    StartDrive(GetParam());
    Command("fault gate");
    Command("fault silent-after 1");
    setup->show();
    ChooseLink(ShortResponseEntry);
    int sent = 0;
    QString released;
    setup->Modbus().SetSendEvent([&](const TZorBuffer &) {
        if (++sent != 2)
            return;
        // The first attempt's answer goes as the retry is on its way.
        released = ReleaseKeptAnswer();
    });
    QStringList asked;
    AbortErrorDetected(asked);
    setup->TestComClick();
    setup->Modbus().SetSendEvent(nullptr);
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    EXPECT_EQ(released, QStringLiteral("OK 1"));
    EXPECT_EQ(sent, 2) << "requests after the late read";
    EXPECT_EQ(setup->PBar1->value(), 0);
    EXPECT_EQ(setup->Perc->text(), "0 %");
    EXPECT_TRUE(NameTheResponseDelay(answers.texts())) << answers.texts().join('|').toStdString();
    EXPECT_TRUE(setup->TestCom->isEnabled());
    Command("fault none");
    setup->CancelClick();
}

INSTANTIATE_TEST_SUITE_P(Transports, SerialSetupLink,
                         ::testing::Values(Transport::Tcp, Transport::RtuOverTcp, Transport::RtuSerial),
                         TransportName);

class SerialSetupRtuLink : public SerialSetupLink {};

// A drive that answers later than the response time (the default, 100 ms), but before the retry
// is sent: every attempt times out, and its answer comes in the wait after it. The link tells
// that answer from a silent drive's nothing: the Test asks nothing in "Error Detected", names
// the setting to raise and fills nothing of its bar. A silent drive is asked about as before.
// The late drive keeps each answer until its attempt has timed out, so it comes after the
// response time however the machine runs; on the serial line it is waited for until it has
// reached the program's end of the line.
TEST_P(SerialSetupRtuLink, ATestTellsADriveAnsweringAfterTheResponseTimeFromASilentOne)
{
    const struct {
        const char *fault;
        bool late;
    } cases[] = {{"fault silent", false}, {"fault gate", true}};
    StartDrive(GetParam());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        Command("fault none");
        Command(c.fault);
        answers.clear();
        setup->show();
        ChooseLink(ShortResponseEntry);
        int sent = 0, timedOut = 0;
        QStringList released;
        setup->Modbus().SetSendEvent([&](const TZorBuffer &) { ++sent; });
        setup->Modbus().SetReceiveEvent([&](const TZorBuffer &answer) {
            if (c.late && answer.isEmpty() && ++timedOut == 1)
                released << ReleaseKeptAnswer();
        });
        QStringList asked;
        AbortErrorDetected(asked);
        setup->TestComClick();
        setup->Modbus().SetSendEvent(nullptr);
        setup->Modbus().SetReceiveEvent(nullptr);
        EXPECT_EQ(sent, 2) << "requests after the first read";
        EXPECT_EQ(setup->PBar1->value(), 0);
        EXPECT_EQ(setup->Perc->text(), "0 %");
        EXPECT_TRUE(setup->TestCom->isEnabled());
        EXPECT_EQ(released, c.late ? QStringList{"OK 1"} : QStringList{});
        EXPECT_EQ(asked, c.late ? QStringList{} : QStringList{ZorModbusErrorText(zmeReceiveResponse_Transient)});
        if (c.late)
            EXPECT_TRUE(NameTheResponseDelay(answers.texts())) << answers.texts().join('|').toStdString();
        else
            EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
        setup->CancelClick();
    }
}

// A noisy line whose drive answers in time: a byte of noise in front of every other answer, the
// bytes coming one at a time as an adapter hands them over. Each read's first answer fails its
// checksum, "Error Detected" asks, and the user's Retry reads it: every read counts, the bar
// fills and the Test names nothing to raise. (The response time is the fixture's usual 300 ms:
// each retry waits twice that first.)
TEST_P(SerialSetupRtuLink, ATestOnANoisyLineWhoseDriveAnswersInTimeFillsItsBar)
{
    StartDrive(GetParam());
    Command("fault paced");
    Command("fault noise-before A5 2");
    setup->show();
    ChooseLink(30);
    QStringList asked;
    AnswerModals<TErrForm>(timerOwner.get(), [&asked](TErrForm *form) {
        asked << form->ErrMes2->text();
        form->RetryB->click();
        return true;
    });
    setup->TestComClick();
    EXPECT_EQ(setup->PBar1->value(), 100);
    EXPECT_EQ(setup->Perc->text(), "100 %");
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    // Over TCP a noisy answer the link reads whole at once is taken from behind the noise.
    if (GetParam() == Transport::RtuSerial)
        EXPECT_EQ(asked, QStringList(10, ZorModbusErrorText(zmeRtu_Crc_Fatal)));
    else
        EXPECT_LE(asked.size(), 10) << asked.join('|').toStdString();
    EXPECT_EQ(asked.count(ZorModbusErrorText(zmeRtu_Crc_Fatal)), asked.size()) << asked.join('|').toStdString();
    setup->CancelClick();
}

// A drive later than the default response time (100 ms) on that noisy line still stops the Test
// at its first read, its bar empty: it names the Response Delay to enter, more than the drive's
// delay, or, where an answer came in another attempt's time and failed there, "Error Detected"
// asks (answered with Abort).
TEST_P(SerialSetupRtuLink, ATestOfADriveLaterThanTheResponseTimeOnANoisyLineStops)
{
    for (const int lateMs : {150, 250, 380, 650}) {
        SCOPED_TRACE(lateMs);
        sim.stop(); // nothing of the case before still on its way
        StartDrive(GetParam());
        Command("fault paced");
        Command("fault noise-before A5 2");
        Command(QStringLiteral("fault delay %1").arg(lateMs));
        const QStringList asked = TestAtTheDefaultResponseTime();
        EXPECT_EQ(setup->PBar1->value(), 0);
        EXPECT_EQ(setup->Perc->text(), "0 %");
        EXPECT_TRUE(!asked.isEmpty() || NameTheResponseDelay(answers.texts()))
            << asked.join('|').toStdString() << " / " << answers.texts().join('|').toStdString();
        EXPECT_LE(answers.texts().size(), 1) << answers.texts().join('|').toStdString();
        if (!answers.texts().isEmpty()) {
            EXPECT_GT(AdvisedResponseEntry(answers.texts().first()) * 10, lateMs)
                << answers.texts().first().toStdString();
        }
        setup->CancelClick();
    }
}

// The drive answers about 130 ms after each request, the Response Delay at its default (10, in
// units of 10 ms): the Test says how late the slowest answer came and the entry to make, and with
// that entry the Test passes. A Test whose drive the machine held up beyond even that (the link
// measured an answer later than the entry allows) is made again.
TEST_P(SerialSetupRtuLink, TheResponseDelayTheTestNamesPassesTheTest)
{
    constexpr int kLateMs = 130;
    constexpr int kRuns = 5;
    StartDrive(GetParam());
    Command(QStringLiteral("fault delay %1").arg(kLateMs));
    bool judged = false;
    for (int run = 0; run < kRuns && !judged; ++run) {
        const QStringList asked = TestAtTheDefaultResponseTime();
        EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
        ASSERT_TRUE(NameTheResponseDelay(answers.texts())) << answers.texts().join('|').toStdString();
        const QString advice = answers.texts().first();
        const int slowestMs = SlowestAnswerMs(advice);
        EXPECT_GE(slowestMs, kLateMs) << advice.toStdString();
        const int entry = AdvisedResponseEntry(advice);
        EXPECT_GT(entry * 10, slowestMs) << advice.toStdString();

        answers.clear();
        (GetParam() == Transport::RtuSerial ? setup->Response : setup->Response_Delay_Ip)->setText(QString::number(entry));
        setup->TestComClick();
        // Held up past the entry's response time: the link is right to say so again.
        judged = answers.texts().isEmpty() || SlowestAnswerMs(answers.texts().first()) <= entry * 10;
        if (judged) {
            EXPECT_EQ(setup->PBar1->value(), 100) << advice.toStdString();
            EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
        }
        setup->CancelClick();
    }
    EXPECT_TRUE(judged) << "the drive was held up past the advised response time in every run";
}

INSTANTIATE_TEST_SUITE_P(Transports, SerialSetupRtuLink, ::testing::Values(Transport::RtuOverTcp, Transport::RtuSerial),
                         TransportName);

// A read retried after a checksum error (a noisy line; the user's Retry in "Error Detected") got
// its answer within the response time: it counts, and the Test goes on to fill its bar.
TEST_F(SerialSetupForm, ALinkTestReadRetriedAfterAChecksumErrorCounts)
{
    StartDrive(Transport::RtuOverTcp);
    Command("fault bad-crc");
    setup->show();
    ChooseLink(PatientResponseEntry);
    int asked = 0;
    WhenModal<TErrForm>([&](TErrForm *form) {
        ++asked;
        Command("fault none");
        form->RetryB->click();
    });
    setup->TestComClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(setup->PBar1->value(), 100);
    EXPECT_EQ(setup->Perc->text(), "100 %");
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    setup->CancelClick();
}

TEST_F(SerialSetupForm, ALinkTestOnASilentDriveAsksInErrorDetectedAndStops)
{
    StartDrive(Transport::Tcp, {}, 10);
    setup->show();
    ChooseLink(PatientResponseEntry);
    setup->TestComClick();
    ASSERT_EQ(setup->PBar1->value(), 100); // an earlier test that passed
    setup->CancelClick();

    // Shown again, the bar no longer vouches for that test; the next one fails at once.
    Command("fault silent");
    setup->show();
    EXPECT_EQ(setup->PBar1->value(), 0);
    ChooseLink(10);
    QString shown;
    int barDuringTheError = -1;
    WhenModal<TErrForm>([&](TErrForm *form) {
        shown = form->ErrMes2->text();
        barDuringTheError = setup->PBar1->value();
        form->AbortB->click();
    });
    setup->TestComClick();
    EXPECT_EQ(shown, ZorModbusErrorText(zmeReceiveResponse_Transient));
    EXPECT_EQ(barDuringTheError, 0);
    EXPECT_EQ(setup->PBar1->value(), 0);
    EXPECT_EQ(setup->Perc->text(), "0 %");
    setup->CancelClick();
}

} // namespace
