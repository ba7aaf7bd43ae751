/*
 * Runs the keypad window against one drive over the serial link. The key handlers check the online
 * state and serial control, ask the confirmations the options call for, and only set requests in
 * the shared Keypad state. The timer's poll (TimerTick, then PollDrive) first sends at most one
 * pending user request through sendFirstRequest. It then reads the command sources, the direction,
 * run and fault states and one display value into Keypad.view, and PollReading greys what a failed
 * poll left unread. A fresh showing resets the view. Closing turns a requested STOP into
 * stopPendingAtClose, which the next showing's first poll or SendPendingStop sends.
 */
#include "KeypadPanel.h"

#include "KeypadSharing.h"
#include "LinkHold.h"
#include "LinkView.h"
#include "Messages.h"
#include "ReadPlan.h"
#include "Transmit.h"

#include <algorithm>
#include <cmath>

KeypadState Keypad;

namespace {

// Bits of the command word.
constexpr uint16_t RunBit = 1u << 0;
constexpr uint16_t ReverseBit = 1u << 1;
constexpr uint16_t FaultResetBit = 1u << 3;

// Fault codes whose texts the fault display leaves alone.
constexpr int64_t FirstUnshownFault = 14;
constexpr int64_t LastUnshownFault = 34;

constexpr int64_t On = 10000; // a Boolean drive value that is set

// One default per display, matched by signal number in fillDisplayLists. A default whose signal is
// not in the list leaves its display at position 0, which shows nothing.
const TDependencyIndex DisplayDefaults[KeypadDisplayCount] = {deiFrequencyReference, PidOut_Addr, deiOutputVoltage,
                                                              deiDcBusVoltage, deiOutputCurrent};

// Rounds the raw value to a multiple of 100 raw units, with halves going away from zero. Raw
// 123450 becomes 123500, and raw -150 becomes -200.
Currency RoundToHundredths(Currency value)
{
    return Currency::fromRaw(DivRound(value.raw, 100, RoundingMode::HalfAwayFromZero) * 100);
}

QString ReferenceText(Currency value)
{
    return FormatScaledValue(0, 2, false, value);
}

bool SameEntries(const QList<TOptionChoice> &a, const QList<TOptionChoice> &b)
{
    // The four-iterator form also compares the lengths, so lists of different sizes are never
    // equal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TOptionChoice &x, const TOptionChoice &y) {
        return x.value == y.value && x.text == y.text;
    });
}

// What one poll read. An indicator it read shows the drive's state again. When one of its
// reads failed, every indicator it was to read and did not (the lamps, the fault display and
// the display due) keeps its last state greyed; a lost link greys every one.
class PollReading {
public:
    // Due are every indicator before Display1 plus the display this poll will read; 0 means no
    // display is due. The caller passes displayCursor % KeypadDisplayCount + 1, the display that
    // refreshDisplay will advance to.
    PollReading(KeypadView &view, int dueDisplay) : m_view(view)
    {
        for (int i = 0; i < int(KeypadIndicator::Display1); ++i)
            m_due.set(size_t(i));
        if (dueDisplay > 0)
            m_due.set(size_t(DisplayIndicator(dueDisplay)));
    }
    ~PollReading()
    {
        // Only a poll that failed greys anything. A poll that gave way or returned early without a
        // failure leaves its unread indicators as they were.
        if (m_failed)
            m_view.notRead |= m_due & ~m_read;
    }
    PollReading(const PollReading &) = delete;
    PollReading &operator=(const PollReading &) = delete;

    void read(KeypadIndicator indicator)
    {
        m_read.set(size_t(indicator));
        // An indicator is ungreyed as soon as it is read, even if a later read in the same poll
        // fails.
        m_view.notRead.reset(size_t(indicator));
    }
    void failed() { m_failed = true; }
    void linkLost()
    {
        // Every bit is set, so a lost link greys all the displays as well, not only the one that
        // was due.
        m_due.set();
        m_failed = true;
    }

private:
    KeypadView &m_view;
    std::bitset<KeypadIndicatorCount> m_due, m_read;
    bool m_failed = false;
};

} // namespace

int KeypadSignalOf(TDependencyIndex index)
{
    // -1 stands for "no signal", as in GetNum.
    return IsSignalDependency(index) ? DependencySignalMap[index] : -1;
}

KeypadFaultLabels SplitFaultText(const QString &text)
{
    // "E05 - Overcurrent" gives code "E05" and text "Overcurrent". Only the first " - " splits. A
    // text without one gives an empty code and the whole trimmed text.
    const qsizetype dash = text.indexOf(QStringLiteral(" - "));
    if (dash < 0)
        return {QString(), text.trimmed()};
    return {text.left(dash).trimmed(), text.mid(dash + 3).trimmed()};
}

// Positions cycle over 1..count-1 and skip 0, which SignalIsSelected treats as no signal. With
// count 4, up from 3 gives 1 and down from 1 gives 3. With count 1 both directions give 0.
int NextDisplayPosition(int position, int count, bool up)
{
    if (count <= 0)
        return 0;
    if (up)
        return position >= count - 1 ? std::min(1, count - 1) : position + 1;
    return position <= 1 ? count - 1 : position - 1;
}

bool ReferenceKeyAllowed(QChar key)
{
    // No minus key is allowed, so a reference cannot be typed negative.
    return key == QChar(u'\b') || key.isDigit() || key == LocalDecimalSeparator;
}

TKeypadPanel::TKeypadPanel(KeypadServices services) : m_services(std::move(services)) {}

bool TKeypadPanel::isMultiDrop() const
{
    // An unset callback counts as a single drive.
    return m_services.isMultiDrop && m_services.isMultiDrop();
}

bool TKeypadPanel::IsOffline() const
{
    // A keypad opened offline stays offline even after the drive comes online.
    return OpenedOffline || !DriveOnline;
}

bool TKeypadPanel::confirm(bool option, const QString &question) const
{
    // With the option off, nothing is asked. Abort, or any answer other than Yes, counts as no.
    return !option
           || ShowMessageDialog(question, MessageKind::Warning, MessageButton::Yes | MessageButton::Abort)
                  == MessageButton::Yes;
}

void TKeypadPanel::refuse(const QString &text) const
{
    ShowMessageDialog(text, MessageKind::Information, MessageButton::Ok);
}

void TKeypadPanel::changed() const
{
    if (m_services.viewChanged)
        m_services.viewChanged();
}

QString TKeypadPanel::addressText() const
{
    return QString::number(DriveAddress);
}

// A lamp the poll lights also decides whether the reference can be changed: only while the
// serial link has the reference.
void TKeypadPanel::light(bool &led, bool on)
{
    // Turning a lamp off changes nothing else. A lamp that lights later copies the cref of that
    // moment into referenceEnabled.
    led = on;
    if (on)
        Keypad.view.referenceEnabled = Keypad.view.cref;
}

// Moves the knob without its own reaction: the reference text is set by the caller.
void TKeypadPanel::setKnob(double position)
{
    // Rounded to hundredths of a percent, then clamped: 42.346 gives 42.35, and 123.4 gives 100.
    Keypad.view.knobPosition = std::clamp(std::round(position * 100) / 100, 0.0, 100.0);
}

// --- Showing and leaving -------------------------------------------------------------------

void TKeypadPanel::FormShow()
{
    KeypadState &k = Keypad;
    // KeypadActive is false at a first showing and after an offline one, so both start from a
    // blank view.
    if (!KeypadActive) {
        // Nothing of an earlier showing may pass for the drive's state now.
        k.view = KeypadView();
        k.running = k.reverse = k.stopSent = false;
    }
    KeypadView &v = k.view;
    v.commLost = false;
    LogActivity(QStringLiteral("Keypad: ACTIVATED"));
    k.displayCursor = 0;
    // Every showing drops the pending requests. A STOP left at close is put back at the end, after
    // this.
    k.requests = {};
    k.knobGrabbed = false;
    k.cancel = false;
    v.faultDisplayVisible = false;
    // The first poll reads the drive's frequency command into the text and the knob.
    k.referenceReread = true;
    k.maximumFrequency = DefaultKeypadMaximumFrequency;
    if (!KeypadActive) {
        v.nodeEntries = {KeypadNoNetworkText};
        v.nodeIndex = 0;
        KeypadOpened(m_services.processMessages);
        v.caption = DriveOnline ? QStringLiteral("K730 Keypad : ONLINE") : QStringLiteral("K730 Keypad : OFFLINE");
        fillNodeList();
        v.referenceUnit = QStringLiteral("Hz");
        v.display1Value = 0;
        v.listsEnabled = false;
        // Offline, KeypadActive stays false, so the next showing resets everything again. On and
        // Off stay disabled.
        if (OpenedOffline) {
            KeypadActive = false;
            v.listsEnabled = true;
            v.maxFreqText = ReferenceText(Currency::fromRaw(DefaultKeypadMaximumFrequency));
            v.onEnabled = v.offEnabled = false;
        } else {
            KeypadActive = true;
            v.display1Precision = 1;
            v.sending.reset();
            v.listsEnabled = true;
            v.onEnabled = v.offEnabled = true;
        }
        fillDisplayLists();
    }
    v.referenceText = ReferenceText(Currency());
    setKnob(0);
    // A STOP that could not be sent when the keypad closed goes out at its first poll.
    if (k.stopPendingAtClose && KeypadActive) {
        k.stopPendingAtClose = false;
        k.setRequest(KeypadCommand::Stop);
    }
}

void TKeypadPanel::fillNodeList()
{
    KeypadView &v = Keypad.view;
    v.nodeEntries = {KeypadNoNetworkText};
    v.nodeIndex = 0;
    if (!isMultiDrop()) {
        v.nodeListEnabled = false;
        return;
    }
    v.nodeListEnabled = true;
    // The scan is offered only online and unscanned, and it runs only on Yes with a scanNetwork
    // callback set.
    if (!::NetworkScanned && DriveOnline
        && ShowMessageDialog(QStringLiteral("Network has not been scanned!, would you like to scan it now ?"),
                             MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
               == MessageButton::Yes
        && m_services.scanNetwork)
        m_services.scanNetwork();
    // When the network is still unscanned (the offer was declined, or the scan did not finish it),
    // the list keeps only the no-network entry.
    if (!::NetworkScanned)
        return;
    QStringList entries;
    int index = -1;
    // Only addresses with a nonzero NODE_ID are listed. index records where the current
    // DriveAddress lands in the list.
    for (int address = 1; address <= NetworkNodeCount; ++address) {
        if (!NetworkNodes[size_t(address)].NODE_ID)
            continue;
        if (address == DriveAddress)
            index = int(entries.size());
        entries.append(NodeListText(address));
    }
    if (entries.isEmpty())
        return;
    v.nodeEntries = entries;
    if (index >= 0) {
        v.nodeIndex = index;
    } else {
        // The list must name the drive the keypad talks to.
        v.nodeIndex = 0;
        // DriveAddress becomes the first listed node, so the keypad polls a drive the list shows.
        DriveAddress = NodeAddressFromText(entries.first());
    }
}

void TKeypadPanel::fillDisplayLists()
{
    KeypadState &k = Keypad;
    const QList<TOptionChoice> entries = SelectableSignals(SignalList, false);
    // Signals are renumbered when the tables are rebuilt for another software version.
    if (k.listsFilledFor == ValueColumn && SameEntries(entries, k.displayEntries))
        return;
    // New entries reset every selection to position 0 before the defaults are matched.
    k.displayEntries = entries;
    k.listEntryCount = int(entries.size());
    k.displaySelected = {};
    if (entries.isEmpty()) {
        // listsFilledFor is not updated here, so the next fresh showing tries to fill the lists
        // again.
        ShowMessageDialog(QStringLiteral("No signals are available."), MessageKind::Warning, MessageButton::Ok);
        k.view.listsEnabled = false;
        return;
    }
    for (int d = 0; d < KeypadDisplayCount; ++d) {
        const int signal = KeypadSignalOf(DisplayDefaults[d]);
        for (int i = 0; i < entries.size(); ++i) {
            // The first entry with the default's signal number is taken.
            if (entries[i].value == signal) {
                k.displaySelected[size_t(d)] = i;
                break;
            }
        }
    }
    k.listsFilledFor = ValueColumn;
}

void TKeypadPanel::FormCloseQuery()
{
    // A STOP the user asked for is never dropped by closing the window.
    if (Keypad.request(KeypadCommand::Stop))
        Keypad.stopPendingAtClose = true;
    Keypad.requests = {};
    // cancel is handed to the keypad's transfers as their cancel flag, so any transfer under way
    // stops.
    Keypad.cancel = true;
    KeypadClosed();
}

bool TKeypadPanel::ExitClick()
{
    const KeypadView &v = Keypad.view;
    // Asked only while a serial-control lamp is lit, the drive is online and the option is on.
    if ((v.cseq || v.cref) && DriveOnline && OptionConfirmCloseOperator) {
        const QString question =
            QStringList{QStringLiteral("The keypad is currently in LOCAL mode would you like to go back to REMOTE "
                                       "control before closing the operator?"),
                        QString(),
                        QStringLiteral("Yes: After the operator switches to REMOTE mode press the EXIT button."),
                        QStringLiteral("No: Operator window automatically closes with LOCAL mode active."),
                        QString(),
                        QStringLiteral("NOTE: This question can be enabled/disabled in the program setup (Keypad).")}
                .join(QLatin1Char('\r'));
        const MessageButton answer = ShowMessageDialog(
            question, MessageKind::Confirmation, MessageButton::Yes | MessageButton::No | MessageButton::Abort);
        if (answer == MessageButton::Yes) {
            // Yes queues STOP and control OFF and keeps the window open. The user presses Exit
            // again once REMOTE is back. Abort also keeps it open.
            Keypad.setRequest(KeypadCommand::Stop);
            Keypad.setRequest(KeypadCommand::ControlOff);
            GiveKeypadTheTurn();
            return false;
        }
        if (answer != MessageButton::No)
            return false;
    }
    Keypad.cancel = true;
    return true;
}

// --- The poll --------------------------------------------------------------------------------

bool TKeypadPanel::PollDue() const
{
    // Not due on an unscanned multi-drop link. While a real-time screen runs, due only on the
    // keypad's turn.
    return !(isMultiDrop() && !::NetworkScanned) && (!RealTimeScreenRunning() || KeypadTurn == KeypadsTurn);
}

bool TKeypadPanel::TimerTick()
{
    if (isMultiDrop() && !::NetworkScanned)
        return false;
    // The link in use (a screen's first reads, a request of the user's command in its pause):
    // the poll comes at the next tick and keeps its turn.
    if (!TLinkPoll())
        return false;
    return KeypadTick([this] { PollDrive(); });
}

void TKeypadPanel::PollDrive()
{
    // Transfers process messages; a second poll must not start inside the first.
    if (m_polling)
        return;
    // Done clears m_polling on every return below.
    m_polling = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_polling};

    KeypadState &k = Keypad;
    KeypadView &v = k.view;
    const uint8_t address = uint8_t(DriveAddress);
    const bool *cancel = &k.cancel;
    // A poll: a command the user starts meanwhile waits only for its request's answer, and the
    // rest of the poll then gives way to it, showing nothing it did not read.
    const TBackgroundWork poll;
    PollReading reading(v, k.displayEntries.isEmpty() ? 0 : k.displayCursor % KeypadDisplayCount + 1);
    // A read given up (to the user's command, to a screen, to the window closing) failed nothing.
    const auto failed = [&] {
        if (!poll.gaveWay() && !k.cancel)
            reading.failed();
    };
    // A poll that began with no screen running gives the rest of its reads up to a screen that
    // starts meanwhile: the screen's first round follows one whole poll of the keypad's turn.
    const bool alone = !RealTimeScreenRunning();
    const auto read = [&](TDependencyIndex index, int64_t &value) {
        if (alone && RealTimeScreenRunning())
            return false;
        if (ReadSignalValue(address, SignalList, ParameterList, index, value, {}, cancel))
            return true;
        failed();
        return false;
    };

    // A failure that did not come from giving way counts as a lost link. The fault display is
    // cleared and every indicator is greyed.
    if (!ReadSignalDependencies(address, SignalList, ParameterList, cancel)) {
        if (poll.gaveWay())
            return;
        v.commLost = true;
        v.faultLed = false;
        v.faultDisplayVisible = false;
        v.faultCode.clear();
        v.faultText = QStringLiteral("-");
        reading.linkLost();
        return;
    }
    v.commLost = false;

    // When the reset-bit clear fails or control ON/OFF is refused, the poll ends with nothing
    // read. Its due indicators are not greyed unless failed() was called.
    if (!sendFirstRequest(poll))
        return;

    const int commandSignal = KeypadSignalOf(deiFrequencyCommand);
    // Reread only when asked for (a showing or a node change). Otherwise the user's reference text
    // stays.
    if (k.referenceReread) {
        int64_t value = 0;
        if (!read(deiFrequencyCommand, value))
            return;
        v.referenceText = ReferenceText(Currency::fromRaw(value));
        // The knob shows the reference as a percentage of the maximum. A value of 2500 against a
        // maximum of 5000 gives 50; a maximum of 0 gives 0.
        setKnob(k.maximumFrequency > 0 ? double(value) / double(k.maximumFrequency) * 100 : 0);
        k.referenceReread = false;
    }

    if (k.cancel)
        return;
    int64_t maximum = 0;
    if (!read(deiMaximumFrequency, maximum))
        return;
    SetScaleValue(Max_Freq, Currency::fromRaw(maximum));
    // A grabbed knob is left where the user holds it, and a maximum of 0 is never divided by.
    if (maximum != k.maximumFrequency && !k.knobGrabbed && maximum > 0) {
        // The knob's 100 % point moved: it shows the reference against the new one.
        const Currency reference = TextToScaledValueDef(v.referenceText, false, Currency());
        setKnob(double(reference.raw) / double(maximum) * 100);
    }
    k.maximumFrequency = maximum;
    v.referenceUnit = SignalUnitText(SignalList, commandSignal, false);
    v.maxFreqText = FormatScaledInteger(false, Currency::fromRaw(maximum));
    v.minFreqText = FormatScaledInteger(false, SignalMinimum(SignalList, commandSignal));

    int64_t value = 0;
    // A failed source read does not end the poll. Its lamp keeps its last state and is greyed if
    // the poll counts as failed.
    if (read(deiRunSource, value)) {
        light(v.cseq, value == SerialRunSourceValue);
        reading.read(KeypadIndicator::Cseq);
    }
    if (read(deiFrequencySource, value)) {
        light(v.cref, value == SerialFrequencySourceValue);
        reading.read(KeypadIndicator::Cref);
    }

    const auto showDirection = [&](bool reverse) {
        k.reverse = reverse;
        light(v.fwdLed, !reverse);
        light(v.revLed, reverse);
        reading.read(KeypadIndicator::FwdLed);
        reading.read(KeypadIndicator::RevLed);
    };
    // Under serial run control, the direction comes from the reverse command. Otherwise it comes
    // from the direction state read below. If the reverse read fails, the direction lamps stay
    // unread.
    if (v.cseq && read(deiReverseCommand, value))
        showDirection(value == On);

    if (!read(deiOperationState, value))
        return;
    k.running = value == On;
    // After a STOP or RESET was sent while the drive still runs, the run lamp toggles at each
    // poll, so it blinks.
    if (k.running && k.stopSent) {
        k.runLedPhase = !k.runLedPhase;
        light(v.runLed, k.runLedPhase);
    } else {
        light(v.runLed, k.running);
    }
    reading.read(KeypadIndicator::RunLed);

    if (!read(deiDirectionState, value))
        return;
    if (!v.cseq)
        showDirection(value == On);

    if (!read(deiAbnormalState, value))
        return;
    reading.read(KeypadIndicator::FaultLed);
    // Any nonzero abnormal state counts as not running and blinks the fault lamp. The run lamp is
    // switched off directly, not through light. A fault description of 0 leaves the fault display
    // as it was.
    if (value != 0) {
        k.running = false;
        k.faultLedPhase = !k.faultLedPhase;
        light(v.faultLed, k.faultLedPhase);
        v.runLed = false;
        int64_t code = 0;
        if (read(deiFaultDescription, code)) {
            reading.read(KeypadIndicator::FaultDisplay);
            if (code != 0)
                showFault(code / On);
        }
    } else {
        v.faultLed = false;
        v.faultDisplayVisible = false;
        v.faultText = QStringLiteral("-");
        v.faultCode.clear();
        reading.read(KeypadIndicator::FaultDisplay);
    }

    // ON is enabled only while serial control is not complete, and OFF only while both serial
    // lamps are lit.
    const bool serialControl = v.cseq && v.cref;
    v.onEnabled = !serialControl;
    v.offEnabled = serialControl;

    if (k.displayEntries.isEmpty())
        return;
    // A failed display read counts as a failure, so that display is greyed.
    if (refreshDisplay())
        reading.read(DisplayIndicator(k.displayCursor));
    else
        failed();
}

void TKeypadPanel::showFault(int64_t code)
{
    if (code >= FirstUnshownFault && code <= LastUnshownFault)
        return;
    // A fault description with no text in the value list shows the code number instead.
    QString text = FormatSignalValue(SignalList, KeypadSignalOf(deiFaultDescription), false);
    // A code beyond the value list still says which fault it is.
    if (text.trimmed().isEmpty())
        text = QString::number(code);
    const KeypadFaultLabels labels = SplitFaultText(text);
    KeypadView &v = Keypad.view;
    v.faultDisplayVisible = true;
    v.faultCode = labels.code;
    v.faultText = labels.text;
}

bool TKeypadPanel::refreshDisplay()
{
    KeypadState &k = Keypad;
    if (k.displayEntries.isEmpty())
        return true;
    // The cursor advances one display per poll and wraps from the last back to 1. After a showing
    // it starts at 0, so the first poll reads display 1.
    k.displayCursor = k.displayCursor % KeypadDisplayCount + 1;
    const int d = k.displayCursor;
    KeypadView &v = k.view;
    QString &label = v.signalTexts[size_t(d - 1)];
    // A display at position 0 is cleared without reading. Display 1 also zeroes its value and
    // precision.
    if (!SignalIsSelected(d)) {
        label.clear();
        if (d == 1) {
            v.display1Value = 0;
            v.display1Precision = 0;
        }
        return true;
    }
    const int signal = GetNum(d);
    int64_t value = 0;
    if (!ReadMonitorItem(uint8_t(DriveAddress), SignalList, signal, value, {}, &k.cancel))
        return false;
    const int decimals = SignalDecimals(SignalList, signal);
    label = FormatScaledValue(0, decimals, false, Currency::fromRaw(value)) + QLatin1Char(' ')
            + SignalUnitText(SignalList, signal, false);
    if (d == 1) {
        v.display1Value = double(value) / double(On);
        // display1Value counts in On units, so a raw 1234500 gives 123.45. At 100 or more, one
        // decimal is shown; below that, the signal's own decimals.
        v.display1Precision = value >= 100 * On ? 1 : decimals;
    }
    return true;
}

bool TKeypadPanel::sendFirstRequest(const TBackgroundWork &poll)
{
    KeypadState &k = Keypad;
    struct KeepIfRefused {
        const TBackgroundWork &poll;
        std::optional<KeypadCommand> command;
        // A command refused unsent (the user's command took the link first) goes at the next poll.
        ~KeepIfRefused()
        {
            // On every return after a command was taken, the command is put back if the poll gave
            // way.
            if (command && poll.gaveWay())
                Keypad.setRequest(*command);
        }
    } keep{poll, std::nullopt};
    // The clear goes to the drive that got the RESET, which may no longer be DriveAddress after a
    // node change.
    if (k.resetBitAddress != 0) {
        // A failed clear is tried again at the next poll; the request waits for it.
        if (!ModifySignalBits(uint8_t(k.resetBitAddress), SignalList, ParameterList, deiOperationSignal, FaultResetBit,
                              false, {}, &k.cancel))
            return false;
        k.resetBitAddress = 0;
    }
    // Commands are checked in the order of the enum. The first pending one is cleared before it is
    // sent, so a plain failure is not retried.
    for (int i = 0; i < KeypadCommandCount; ++i) {
        const auto command = KeypadCommand(i);
        if (!k.request(command))
            continue;
        k.setRequest(command, false);
        keep.command = command;
        switch (command) {
        case KeypadCommand::Stop: {
            showSending(command);
            const bool sent = sendStop();
            showSending(std::nullopt);
            // The warning is shown only for a real failure, not when the poll gave way.
            if (!sent && !poll.gaveWay()) {
                ShowMessageDialog(QStringLiteral("The STOP command failed, address: %1. The K730 may still be running!")
                                      .arg(addressText()),
                                  MessageKind::Warning, MessageButton::Ok);
            }
            return true;
        }
        case KeypadCommand::Run:
            if (sendCommandBits(command, RunBit, true)) {
                // A RUN that went out ends the run lamp's blinking.
                k.stopSent = false;
                LogActivity(QStringLiteral("Keypad RUN command, address: ") + addressText());
            }
            return true;
        case KeypadCommand::Reset:
            // Cleared again at the next poll also when the answers were lost: the write may
            // have reached the drive, and a bit left set would keep the next RESET from rising.
            k.resetBitAddress = DriveAddress;
            if (sendCommandBits(command, FaultResetBit, true)) {
                k.stopSent = true;
                LogActivity(QStringLiteral("Keypad RESET command, address: ") + addressText());
            }
            return true;
        case KeypadCommand::Forward:
            if (sendCommandBits(command, ReverseBit, false))
                LogActivity(QStringLiteral("Keypad FORWARD command, address: ") + addressText());
            return true;
        case KeypadCommand::Reverse:
            if (sendCommandBits(command, ReverseBit, true))
                LogActivity(QStringLiteral("Keypad REVERSE command, address: ") + addressText());
            return true;
        case KeypadCommand::Reference: {
            KeypadView &v = k.view;
            // The text is rounded, clamped to the signal's range and shown back before the write.
            // It keeps that value even if the write fails. The reference edit is enabled again in
            // either case.
            Currency value = RoundToHundredths(TextToScaledValueDef(v.referenceText, false, Currency()));
            value = ClampSignalValue(SignalList, KeypadSignalOf(deiFrequencyCommand), value);
            v.referenceText = ReferenceText(value);
            changed();
            if (WriteSignalValue(uint8_t(DriveAddress), SignalList, ParameterList, deiFrequencyCommand, value.raw, {},
                                 &k.cancel))
                LogActivity(QStringLiteral("Keypad: Set reference to ") + v.referenceText
                            + QStringLiteral(" Hz, address: ") + addressText());
            v.referenceEnabled = true;
            return true;
        }
        case KeypadCommand::ControlOn:
            // false ends the poll with nothing read, as when CheckDriveStopped refuses or a write
            // fails.
            return sendControl(true);
        case KeypadCommand::ControlOff:
            return sendControl(false);
        }
    }
    return true;
}

void TKeypadPanel::showSending(std::optional<KeypadCommand> command)
{
    Keypad.view.sending = command;
    changed();
}

bool TKeypadPanel::sendCommandBits(KeypadCommand command, uint16_t bits, bool set)
{
    showSending(command);
    // Closing the window cancels the keypad's transfers.
    const bool ok = ModifySignalBits(uint8_t(DriveAddress), SignalList, ParameterList, deiOperationSignal, bits, set,
                                     {}, &Keypad.cancel);
    showSending(std::nullopt);
    return ok;
}

bool TKeypadPanel::sendStop()
{
    // Sent after the window closed too, when nothing else keeps the heartbeat or a command of
    // the main window off the link between its request and the answer. Nothing cancels it.
    const TLinkHold hold;
    if (!ModifySignalBits(uint8_t(DriveAddress), SignalList, ParameterList, deiOperationSignal, RunBit, false, {},
                          nullptr))
        return false;
    Keypad.stopSent = true;
    LogActivity(QStringLiteral("Keypad STOP command, address: ") + addressText());
    return true;
}

bool TKeypadPanel::sendControl(bool on)
{
    const uint8_t address = uint8_t(DriveAddress);
    if (!CheckDriveStopped())
        return false;
    // The run source is written before the frequency source. A failure at the second write leaves
    // the first one written.
    if (!WriteSignalValue(address, SignalList, ParameterList, deiRunSource, on ? SerialRunSourceValue : 0, {},
                          &Keypad.cancel))
        return false;
    if (!WriteSignalValue(address, SignalList, ParameterList, deiFrequencySource, on ? SerialFrequencySourceValue : 0,
                          {}, &Keypad.cancel))
        return false;
    LogActivity((on ? QStringLiteral("Keypad: Serial control turned ON, address: ")
                    : QStringLiteral("Keypad: Serial control turned OFF, address: "))
                + addressText());
    return true;
}

// --- Keys and entries --------------------------------------------------------------------

void TKeypadPanel::RunClick()
{
    if (IsOffline())
        return refuse(QStringLiteral("RUN/STOP Command is only available ONLINE!"));
    if (!Keypad.view.cseq)
        return refuse(QStringLiteral("Turn Control to ON before issuing a RUN command!"));
    // RUN while running, and STOP while stopped, do nothing and ask nothing.
    if (Keypad.running)
        return;
    if (confirm(OptionConfirmRun, QStringLiteral("This will send a RUN Command to the drive!, Continue?")))
        Keypad.setRequest(KeypadCommand::Run);
}

void TKeypadPanel::StopClick()
{
    if (IsOffline())
        return refuse(QStringLiteral("RUN/STOP Command is only available ONLINE!"));
    if (!Keypad.view.cseq)
        return refuse(QStringLiteral("Turn Control to ON before issuing a STOP command!"));
    if (!Keypad.running)
        return;
    if (confirm(OptionConfirmStop, QStringLiteral("This will send a STOP Command to the drive!, Continue?")))
        Keypad.setRequest(KeypadCommand::Stop);
}

void TKeypadPanel::ResetClick()
{
    if (IsOffline())
        return refuse(QStringLiteral("RESET Command is only available ONLINE!"));
    if (!Keypad.view.cseq)
        return refuse(QStringLiteral("Turn Control to ON before issuing a RESET command!"));
    if (!confirm(OptionConfirmReset, QStringLiteral("This will send a RESET Command to the drive!, Continue?")))
        return;
    // STOP at one poll, the reset bit at the next.
    Keypad.setRequest(KeypadCommand::Stop);
    Keypad.setRequest(KeypadCommand::Reset);
}

void TKeypadPanel::ReverseClick()
{
    // The direction last read by the poll decides whether FORWARD or REVERSE is offered.
    const bool reverse = Keypad.reverse;
    if (IsOffline())
        return refuse(QStringLiteral("FWD/REV Command is only available ONLINE!"));
    if (!Keypad.view.cseq)
        return refuse(reverse ? QStringLiteral("Turn Control to ON before issuing a FORWARD command!")
                              : QStringLiteral("Turn Control to ON before issuing a REVERSE command!"));
    if (reverse) {
        if (confirm(OptionConfirmDirection, QStringLiteral("This will send a FORWARD Command to the drive!, Continue?")))
            Keypad.setRequest(KeypadCommand::Forward);
    } else if (confirm(OptionConfirmDirection,
                       QStringLiteral("This will send a REVERSE Command to the drive!, Continue?"))) {
        Keypad.setRequest(KeypadCommand::Reverse);
    }
}

void TKeypadPanel::OnClick()
{
    Keypad.setRequest(KeypadCommand::ControlOn);
}

void TKeypadPanel::OffClick()
{
    Keypad.setRequest(KeypadCommand::ControlOff);
}

void TKeypadPanel::UpKey()
{
    int &position = Keypad.displaySelected[0];
    // Up and Down move only display 1 through the list.
    position = NextDisplayPosition(position, Keypad.listEntryCount, true);
}

void TKeypadPanel::DownKey()
{
    int &position = Keypad.displaySelected[0];
    position = NextDisplayPosition(position, Keypad.listEntryCount, false);
}

void TKeypadPanel::SelectDisplay(int display, int position)
{
    // Out-of-range displays or positions are ignored. Position 0 is allowed and clears the
    // display.
    if (display >= 1 && display <= KeypadDisplayCount && position >= 0 && position < Keypad.displayEntries.size())
        Keypad.displaySelected[size_t(display - 1)] = position;
}

void TKeypadPanel::ReferenceExit(const QString &text)
{
    KeypadState &k = Keypad;
    // The text is kept even offline or without the serial reference, but it is sent only past the
    // checks below.
    k.view.referenceText = text;
    if (IsOffline() || !k.view.cref)
        return;
    if (!confirm(OptionConfirmReference,
                 QStringLiteral("This will send a change of REFERENCE command to the drive!, Continue?")))
        return;
    k.setRequest(KeypadCommand::Reference);
    const Currency value = TextToScaledValueDef(text, false, Currency());
    // The knob follows the typed value. setKnob clamps it to 0..100.
    setKnob(k.maximumFrequency > 0 ? double(value.raw) / double(k.maximumFrequency) * 100 : 0);
}

void TKeypadPanel::KnobPressed()
{
    Keypad.knobGrabbed = true;
}

void TKeypadPanel::KnobMoved(double position)
{
    KeypadState &k = Keypad;
    k.view.knobPosition = position;
    // maximumFrequency is raw, so dividing by Currency::Scale gives fromDouble units. The text is
    // rounded to hundredths, and the knob keeps the unrounded position until a poll or release
    // moves it.
    const Currency value = Currency::fromDouble(position / 100 * double(k.maximumFrequency) / double(Currency::Scale));
    k.view.referenceText = ReferenceText(RoundToHundredths(value));
}

void TKeypadPanel::KnobReleased()
{
    KeypadState &k = Keypad;
    const auto backToZero = [&] {
        setKnob(0);
        k.view.referenceText = ReferenceText(Currency());
    };
    if (IsOffline())
        return backToZero();
    // A release without a press is ignored.
    if (!k.knobGrabbed)
        return;
    k.knobGrabbed = false;
    if (!k.view.cref) {
        refuse(QStringLiteral("Turn Control to ON before changing the Frequency reference!"));
        // Without the serial reference, the knob and the text go back to 0.
        return backToZero();
    }
    if (confirm(OptionConfirmReference,
                QStringLiteral("This will send a change of REFERENCE command to the drive!, Continue?")))
        k.setRequest(KeypadCommand::Reference);
}

void TKeypadPanel::NodeChange(int index)
{
    KeypadView &v = Keypad.view;
    if (!isMultiDrop() || index < 0 || index >= v.nodeEntries.size())
        return;
    v.nodeIndex = index;
    const uint16_t address = NodeAddressFromText(v.nodeEntries[index]);
    // An address outside 1..NetworkNodeCount changes the list selection but not DriveAddress.
    if (address >= 1 && address <= NetworkNodeCount)
        DriveAddress = address;
    // The next poll reads the new drive's reference into the text and the knob.
    Keypad.referenceReread = true;
}

void TKeypadPanel::ScanFinished()
{
    if (!::NetworkScanned)
        return;
    fillNodeList();
    // Applies the list's selection again, so DriveAddress matches what the new list shows.
    NodeChange(Keypad.view.nodeIndex);
}

int TKeypadPanel::GetNum(int display) const
{
    if (display < 1 || display > KeypadDisplayCount)
        return -1;
    const int position = Keypad.displaySelected[size_t(display - 1)];
    // -1 for a display or position out of range.
    return position >= 0 && position < Keypad.displayEntries.size() ? Keypad.displayEntries[position].value : -1;
}

bool TKeypadPanel::SignalIsSelected(int display) const
{
    if (display < 1 || display > KeypadDisplayCount)
        return false;
    const int position = Keypad.displaySelected[size_t(display - 1)];
    // Position 0 counts as no signal.
    return position > 0 && position < Keypad.displayEntries.size();
}

// --- A STOP left at close ------------------------------------------------------------------

TKeypadPanel::PendingStop TKeypadPanel::SendPendingStop(bool giveUp)
{
    KeypadState &k = Keypad;
    // None when no STOP was left at close.
    if (!k.stopPendingAtClose)
        return PendingStop::None;
    const bool reachable = DriveOnline && !(isMultiDrop() && !::NetworkScanned);
    const bool busy = m_services.linkBusy && m_services.linkBusy();
    // Never a second request on a busy link: the one under way finishes first.
    if (reachable && busy && !giveUp)
        return PendingStop::Waiting;
    // Cleared before sending: every outcome except Waiting ends the pending STOP, and only a
    // successful send avoids the warning. With giveUp set on a busy link, nothing is sent and the
    // warning follows.
    k.stopPendingAtClose = false;
    if (reachable && !busy && sendStop())
        return PendingStop::Sent;
    ShowMessageDialog(QStringLiteral("The STOP command was not sent to the K730, address: %1. The K730 may still be "
                                     "running!")
                          .arg(addressText()),
                      MessageKind::Warning, MessageButton::Ok);
    return PendingStop::NotSent;
}
