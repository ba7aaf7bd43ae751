// The link and settings logic of the "Communication Setup" window.
#include "Serial.h"

#include "LinkHoldWhileShown.h"
#include "LinkView.h"
#include "uHelp.h"
#include "Messages.h"
#include "Transmit.h"
#include "VarDrive.h"
#include "ZorUiHelper.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>

// Only the first window constructed registers here, and its destructor clears the pointer.
TSerialSetup *SerialSetup = nullptr;

using namespace CommSettings;

namespace {
// The Response Delay entry (units of 10 ms) to advise for a drive whose slowest answer came
// slowestMs after its request: half as long again, and at least 30 ms more, for the spread of
// the drive's answers; above the entry now, within the field's range.
int AdvisedResponseEntry(uint32_t slowestMs, int entryNow, const TKeyValueSettings_Integer &field)
{
    // Half as long again, or 30 ms more, whichever is larger. For slowest 100 ms: max(150, 130) =
    // 150, entry (150+9)/10 = 15. For slowest 40 ms: max(60, 70) = 70, entry 7.
    const qint64 target = qMax<qint64>(qint64(slowestMs) * 3 / 2, qint64(slowestMs) + 30);
    // The +9 rounds up to a whole 10 ms, and the result stays at least one above the current
    // entry. For example, with entryNow 15 and a target of 150, the entry is 16.
    const qint64 entry = qMax<qint64>((target + 9) / 10, entryNow + 1);
    return int(qBound(qint64(field.MinValue), entry, qint64(field.MaxValue)));
}

// What the Test says of a drive that answers later than the response time: the setting to raise,
// by its caption on both pages, and, when the link measured how late the answers came, the
// slowest and the entry that leaves room for it.
QString LateAnswerText(int responseMs, uint32_t slowestMs, const TKeyValueSettings_Integer &field)
{
    const QString late = QStringLiteral("The K730 answers later than the response time of %1 ms.").arg(responseMs);
    // Zero means the link has no measurement of the late answer.
    if (slowestMs == 0)
        return late + QStringLiteral(" Raise the Response Delay and test again.");
    // The response time in ms is divided down to entry units; for example, 200 ms becomes entry
    // 20.
    const int entry = AdvisedResponseEntry(slowestMs, responseMs / 10, field);
    return late
           + QStringLiteral(" Its slowest answer came %1 ms after the request. Raise the Response Delay to %2 "
                            "(units of 10 ms: %3 ms) and test again.")
                 .arg(slowestMs)
                 .arg(entry)
                 .arg(entry * 10);
}
} // namespace

TSerialSetup::TSerialSetup(TDriveLink &link, QWidget *parent) : QDialog(parent), m_link(link)
{
    // The form must exist before BuildRadioCaptions and InstallEditFilters, which use its radios
    // and edits.
    BuildForm();
    Regist = new TReg(this);
    Regist->setName(QStringLiteral("Regist"));
    Regist->setPath(Path);
    BuildRadioCaptions();
    InstallEditFilters();
    HoldLinkWhileShown(this);
    if (!SerialSetup)
        SerialSetup = this;
}

TSerialSetup::~TSerialSetup()
{
    // Hidden while still whole: an edit that loses the focus runs its handler on this window.
    hide();
    if (SerialSetup == this)
        SerialSetup = nullptr;
}

int TSerialSetup::RadioTag(const QRadioButton *button) const
{
    // A null button, or one without a tag property, gives 0, which no interface uses.
    return button ? button->property("tag").toInt() : 0;
}

void TSerialSetup::GetInterfaceDescription(int interfaceIdentifier, QString &interfaceText,
                                           QString &connectionTypeText)
{
    connectionTypeText = interfaceIdentifier > 10 ? QStringLiteral("Network") : QString();
    // Identifiers above 10 are the Network form of the same interface: 13 gives "RS485" with
    // "Network", while 4 gives "Ethernet" with an empty connection type. Unknown identifiers give
    // empty text.
    switch (interfaceIdentifier > 10 ? interfaceIdentifier - 10 : interfaceIdentifier) {
    case 1: interfaceText = QStringLiteral("RS485"); break;
    case 2: interfaceText = QStringLiteral("RS422"); break;
    case 3: interfaceText = QStringLiteral("RS485"); break;
    case 4: interfaceText = QStringLiteral("Ethernet"); break;
    default: interfaceText.clear(); break;
    }
}

void TSerialSetup::GetInterfaceDescription(QString &interfaceText, QString &connectionTypeText) const
{
    GetInterfaceDescription(GetInterfaceIdentifier(IsModbusTcp() ? EthernetRadios() : SerialRadios()),
                            interfaceText, connectionTypeText);
}

void TSerialSetup::BuildRadioCaptions()
{
    // Captions come from the tags. A network tag of 11 gives "Multi-Drop (RS485 Network)", a
    // serial tag of 2 gives "Direct Link (RS422 Single K730)", and an Ethernet tag of 4 gives
    // "Direct IP (Ethernet Single K730)". A tag with no interface text hides its button.
    for (QRadioButton *button : SerialRadios() + EthernetRadios()) {
        QString interfaceText, connectionTypeText;
        GetInterfaceDescription(RadioTag(button), interfaceText, connectionTypeText);
        if (interfaceText.isEmpty()) {
            button->hide();
            continue;
        }
        const bool network = connectionTypeText == QLatin1String("Network");
        const bool ethernet = EthernetRadios().contains(button);
        QString caption = network ? QStringLiteral("Multi-Drop") : ethernet ? QStringLiteral("Direct IP")
                                                                          : QStringLiteral("Direct Link");
        caption += QStringLiteral(" (") + interfaceText
                   + (network ? QStringLiteral(" ") + connectionTypeText : QStringLiteral(" Single K730"))
                   + QStringLiteral(")");
        button->setText(caption);
    }
    Rs422L->hide();
}

void TSerialSetup::InstallEditFilters()
{
    // Each numeric edit is paired with its integer setting. When editing ends, the text is
    // normalized to that setting's range and default; each key press is passed through FilterKey
    // with digits, backspace and Enter.
    const std::pair<QLineEdit *, IntegerIndex> numbers[] = {
        {Address, CommSettings::Address},   {Transmit_Delay, TransmissionDelay},  {Response, ResponseDelay},
        {FixedPort502, CommSettings::TcpPort}, {Transmit_Delay_Ip, TcpRequestDelay}, {Response_Delay_Ip, TcpResponseTimeout},
    };
    // Enter is no typed character here: it goes on to the window.
    const TZorCharSet digits = CharSetOf(QStringLiteral("0123456789\b\r"));
    for (const auto &[edit, index] : numbers) {
        // The setting is copied and captured by value, so each handler keeps its own range and
        // default.
        const TKeyValueSettings_Integer setting = Integers[index];
        connect(edit, &QLineEdit::editingFinished, this, [edit, setting] {
            NormalizeEditNumber(edit, setting.DefaultValue, setting.MinValue, setting.MaxValue, zffInvariant);
        });
        InstallKeyPressHandler(edit, [digits](QChar &key) { FilterKey(key, digits); });
    }
    connect(IpAddr, &QLineEdit::editingFinished, this,
            [this] { NormalizeEditIpAddress(IpAddr, CommSettings::TcpHost.DefaultValue); });
    const TZorCharSet ipCharacters = CharSetOf(QStringLiteral("0123456789.\b\r"));
    InstallKeyPressHandler(IpAddr, [ipCharacters](QChar &key) { FilterKey(key, ipCharacters); });
}

bool TSerialSetup::IsModbusTcp() const { return CommunicationPage->currentWidget() == ctsModbTcp; }

int TSerialSetup::GetInterfaceIdentifier(const QList<QRadioButton *> &controls) const
{
    // The first checked radio with a nonzero tag wins; with none checked the result is 0.
    for (const QRadioButton *button : controls) {
        if (button && button->isChecked() && RadioTag(button) != 0)
            return RadioTag(button);
    }
    return 0;
}

bool TSerialSetup::IsMultiDrop() const
{
    QString interfaceText, connectionTypeText;
    GetInterfaceDescription(interfaceText, connectionTypeText);
    return connectionTypeText == QLatin1String("Network");
}

bool TSerialSetup::StoredLinkIsMultiDrop()
{
    TReg store;
    store.setPath(Path);
    // The pages as Load_Baud chooses them: the Ethernet page is the second.
    const bool ethernet = store.ReadInteger(Section, Integers[Medium]) == 1;
    const int stored = store.ReadInteger(Section, Integers[ethernet ? TcpInterface : Type]);
    const auto tags = ethernet ? std::span<const int>(EthernetRadioTags) : std::span<const int>(SerialRadioTags);
    // A stored identifier that is not among the page's tags falls back to the page's first tag, so
    // a stale value still gives an answer.
    const int identifier = std::find(tags.begin(), tags.end(), stored) != tags.end() ? stored : tags.front();
    QString interfaceText, connectionTypeText;
    GetInterfaceDescription(identifier, interfaceText, connectionTypeText);
    return connectionTypeText == QLatin1String("Network");
}

uint16_t TSerialSetup::StoredDriveAddress()
{
    TReg store;
    store.setPath(Path);
    // Read from a fresh store rather than from the window, so no window needs to exist; the value
    // is cut to 16 bits.
    return uint16_t(store.ReadInteger(Section, Integers[CommSettings::Address]));
}

bool TSerialSetup::Load_Baud()
{
    const QString &s = Section;
    DriveAddress = uint16_t(Regist->ReadInteger(s, Integers[CommSettings::Address]));
    BaudR->setCurrentIndex(Regist->ReadInteger(s, Integers[BaudRate]));
    cboModbTcp_Medm->setCurrentIndex(Regist->ReadInteger(s, Integers[TcpMedium]));
    const QString portName = Regist->ReadString(s, PortName).trimmed();
    // A stored device name takes precedence; the stored index is used only when no name was saved.
    if (portName.isEmpty())
        ComPort->setCurrentIndex(Regist->ReadInteger(s, Integers[Port]));
    else
        ComPort->setCurrentText(portName);
    DataFormat->setCurrentIndex(Regist->ReadInteger(s, Integers[DataBits]));
    Parity->setCurrentIndex(Regist->ReadInteger(s, Integers[CommSettings::Parity]));
    StopBits->setCurrentIndex(Regist->ReadInteger(s, Integers[CommSettings::StopBits]));
    CommunicationPage->setCurrentIndex(Regist->ReadInteger(s, Integers[Medium]));
    // Settings are read in a fixed order, and the page is chosen from Medium, whose index
    // Save_Baud writes from the current page.
    EchoB->setChecked(Regist->ReadBoolean(s, Booleans[EchoBack]));
    Usb->setChecked(Regist->ReadBoolean(s, Booleans[Rts]));
    FixedPort502->setText(Regist->ReadIntegerAsString(s, Integers[CommSettings::TcpPort]));
    Response->setText(Regist->ReadIntegerAsString(s, Integers[ResponseDelay]));
    Response_Delay_Ip->setText(Regist->ReadIntegerAsString(s, Integers[TcpResponseTimeout]));
    Transmit_Delay->setText(Regist->ReadIntegerAsString(s, Integers[TransmissionDelay]));
    Transmit_Delay_Ip->setText(Regist->ReadIntegerAsString(s, Integers[TcpRequestDelay]));
    IpAddr->setText(Regist->ReadString(s, CommSettings::TcpHost));
    const int tcpInterface = Regist->ReadInteger(s, Integers[TcpInterface]);
    for (QRadioButton *button : EthernetRadios()) {
        // The radio whose tag matches the stored value is checked; if none matches, the current
        // check stays.
        if (RadioTag(button) == tcpInterface)
            button->setChecked(true);
    }
    const int type = Regist->ReadInteger(s, Integers[Type]);
    for (QRadioButton *button : SerialRadios()) {
        if (RadioTag(button) == type)
            button->setChecked(true);
    }
    return true;
}

bool TSerialSetup::Save_Baud()
{
    Regist->Open(); // the settings reach the file together
    const QString &s = Section;
    Regist->WriteInteger(s, Integers[CommSettings::Address], DriveAddress);
    Regist->WriteInteger(s, Integers[Medium], CommunicationPage->currentIndex());
    Regist->WriteInteger(s, Integers[BaudRate], BaudR->currentIndex());
    Regist->WriteInteger(s, Integers[DataBits], DataFormat->currentIndex());
    Regist->WriteInteger(s, Integers[CommSettings::Parity], Parity->currentIndex());
    const TLinkChoice choice = LinkChoice();
    // The index is written only when no device name is chosen; the name is always written, empty
    // when the port is chosen by index.
    if (choice.serialDevice.isEmpty())
        Regist->WriteInteger(s, Integers[Port], choice.comPortIndex);
    Regist->WriteString(s, PortName, choice.serialDevice);
    Regist->WriteInteger(s, Integers[CommSettings::StopBits], StopBits->currentIndex());
    Regist->WriteInteger(s, Integers[TcpMedium], cboModbTcp_Medm->currentIndex());
    Regist->WriteBoolean(s, Booleans[EchoBack], EchoB->isChecked());
    Regist->WriteBoolean(s, Booleans[Rts], Usb->isChecked());
    // The radios of both pages are saved, whichever page is current, so switching pages later
    // keeps each choice.
    Regist->WriteInteger(s, Integers[Type], GetInterfaceIdentifier(SerialRadios()));
    Regist->WriteInteger(s, Integers[TcpInterface], GetInterfaceIdentifier(EthernetRadios()));
    Regist->WriteString(s, CommSettings::TcpHost, IpAddr->text());
    Regist->WriteIntegerAsString(s, Integers[TransmissionDelay], Transmit_Delay->text());
    Regist->WriteIntegerAsString(s, Integers[ResponseDelay], Response->text());
    Regist->WriteIntegerAsString(s, Integers[CommSettings::TcpPort], FixedPort502->text());
    Regist->WriteIntegerAsString(s, Integers[TcpRequestDelay], Transmit_Delay_Ip->text());
    Regist->WriteIntegerAsString(s, Integers[TcpResponseTimeout], Response_Delay_Ip->text());
    Regist->Close();
    return true;
}

TLinkChoice TSerialSetup::LinkChoice() const
{
    TLinkChoice choice;
    choice.ethernet = IsModbusTcp();
    choice.baudText = BaudR->currentText();
    choice.parityText = Parity->currentText();
    choice.stopBitsText = StopBits->currentText();
    choice.transmitDelayText = Transmit_Delay->text();
    choice.responseText = Response->text();
    SetLinkChoicePort(choice, ComPort->currentText(), Regist->ReadInteger(Section, Integers[Port]));
    choice.echoBack = EchoB->isChecked();
    choice.rtsControl = Usb->isChecked();
    choice.tcpMediumText = cboModbTcp_Medm->currentText();
    choice.ipAddress = IpAddr->text();
    choice.tcpPortText = FixedPort502->text();
    choice.transmitDelayIpText = Transmit_Delay_Ip->text();
    choice.responseDelayIpText = Response_Delay_Ip->text();
    return choice;
}

void TSerialSetup::open_communications()
{
    // The link is opened with the window's current values, not the stored ones, so OK and Test use
    // edits that have not been saved.
    m_link.OpenLink(LinkChoice());
}

void TSerialSetup::Close_Communications()
{
    m_link.CloseLink();
}

bool TSerialSetup::ReopenWithAddress()
{
    // Text that is not a number gives -1, which fails the range check.
    const int address = LinkEntryValue(Address->text(), -1);
    if (address < 1 || address > 254) {
        QApplication::beep();
        ShowMessageDialog(QStringLiteral("Address ranges from 1 - %1").arg(254), MessageKind::Warning,
                          MessageButton::Ok);
        // Out of range: the edit goes back to the address in use, the link is left as it is and
        // the result is still true, so OK still saves and closes.
        Address->setText(QString::number(DriveAddress));
    } else {
        DriveAddress = uint16_t(address);
        Close_Communications();
        // The link is closed for 250 ms before it reopens.
        WaitMilliseconds(250);
        open_communications();
        if (!DriveOnline)
            return false;
    }
    if (DriveOnline) {
        QString interfaceText, connectionTypeText;
        GetInterfaceDescription(interfaceText, connectionTypeText);
        LogActivity(QStringLiteral("Communication ONLINE, ") + interfaceText + QStringLiteral(" ") + connectionTypeText);
    }
    return true;
}

void TSerialSetup::OkBtnClick()
{
    if (!ReopenWithAddress())
        return;
    if (!Save_Baud()) {
        QApplication::beep();
        ShowMessageDialog(QStringLiteral("Not possible to save serial setup to disk!"), MessageKind::Error,
                          MessageButton::Ok);
    }
    // done is called directly because reject is overridden to cancel.
    QDialog::done(QDialog::Accepted);
}

void TSerialSetup::CancelClick()
{
    // Cancel reloads the stored settings, undoing all edits. The link then returns to its state at
    // show time: reopened with those settings if it was open then, otherwise closed. If that
    // reopen leaves the drive offline, the window stays open.
    Load_Baud();
    Address->setText(QString::number(DriveAddress));
    if (m_linkOpenAtShow) {
        if (!ReopenWithAddress())
            return;
    } else if (DriveOnline || m_link.IsOpen()) {
        Close_Communications();
    }
    // QDialog::done rather than reject, since reject leads back into CancelClick.
    QDialog::done(QDialog::Rejected);
}

void TSerialSetup::reject() { CancelClick(); }

void TSerialSetup::SetTestControlsDisabled(bool disabled)
{
    for (QWidget *control : {static_cast<QWidget *>(Cancel), static_cast<QWidget *>(Help),
                             static_cast<QWidget *>(OkBtn), static_cast<QWidget *>(TestCom)})
        control->setEnabled(!disabled);
    // Only the current page's controls are locked. On the Modbus TCP page, the cancel-test button
    // is enabled just while the test runs.
    SetControlsDisabled(CommunicationPage->currentWidget(), disabled, true);
    if (IsModbusTcp())
        bibCnclTest->setEnabled(disabled);
}

void TSerialSetup::ResetTestBar()
{
    PBar1->setValue(0);
    Perc->setText(QStringLiteral("0 %"));
    PBar1->repaint(); // before the test's waits, not after them
}

void TSerialSetup::TestComClick()
{
    // ReadSignalValue gets this flag's address, so a cancel set while it runs reaches it.
    m_blnCancelTest = false;
    ResetTestBar();
    SetTestControlsDisabled(true);
    // Events are processed so the disabled controls and the empty bar paint before the waits.
    QCoreApplication::processEvents();
    Close_Communications();
    WaitMilliseconds(250);
    open_communications();
    if (DriveOnline) {
        // Text that is not a number falls back to address 1; the value is cut to 8 bits.
        const uint8_t address = uint8_t(LinkEntryValue(Address->text(), 1));
        // Up to ten reads, each worth 10 % of the bar; for example, seven good reads leave it at
        // 70 %. The test stops at the first late answer or failed read.
        for (int n = 1; n <= 10; ++n) {
            int64_t version = 0;
            // A read that fails after a late answer is told below, not asked in "Error Detected":
            // the drive did answer, and a retry there would only answer late again.
            const bool read = ReadSignalValue(address, SignalList, ParameterList, deiSoftwareVersion, version,
                                              {zmoLateAnswerNotAsked}, &m_blnCancelTest);
            // Read on a retry, or an answer came after the response time, where the link can take
            // it for another request's. The link is not sound with this setting.
            if (m_link.LastRequestAnsweredLate() && !m_blnCancelTest) {
                // The response time comes from the link's current Modbus settings. The field
                // belongs to the page in use, so the advised entry stays within that field's
                // range.
                ShowMessageDialog(LateAnswerText(m_link.Modbus().Settings().Timeout.Response,
                                                 m_link.LastLateAnswerMs(),
                                                 Integers[IsModbusTcp() ? TcpResponseTimeout : ResponseDelay]),
                                  MessageKind::Warning, MessageButton::Ok);
                break;
            }
            // A failed read that came with no late answer ends the test without a message here;
            // the bar shows how far it got.
            if (!read)
                break;
            Perc->setText(QString::number(n * 10) + QStringLiteral(" %"));
            PBar1->setValue(n * 10);
        }
    }
    // The controls are enabled again whatever the outcome.
    SetTestControlsDisabled(false);
}

void TSerialSetup::HelpClick() { ShowHelpTopic(QStringLiteral("Establish_Communication")); }

void TSerialSetup::LoadStoredSettings()
{
    Regist->setPath(Path);
    Load_Baud();
    Address->setText(QString::number(DriveAddress));
}

void TSerialSetup::OpenWithStoredSettings()
{
    LoadStoredSettings();
    // The stored settings are put into the window first, so the link opens with what was saved.
    open_communications();
}

void TSerialSetup::showEvent(QShowEvent *event)
{
    // The port list is refreshed before Load_Baud, so a stored port name can be found among the
    // combo's entries.
    RefreshPortList();
    LoadStoredSettings();
    // Recorded at show time so that Cancel can return the link to this state.
    m_linkOpenAtShow = DriveOnline;
    // A bar full from a test of an earlier showing would vouch for a link not tested now.
    ResetTestBar();
    QDialog::showEvent(event);
}
