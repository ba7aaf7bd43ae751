#pragma once
// The keypad without widgets. The user's keys only set command requests; the poll (every
// 10 ms, or at each turn beside a running screen) sends at most one of them, then reads the
// drive's state into the view: LEDs, the reference, the fault and one of the five displays.
// The window draws the view and passes the user's actions in. Messages and questions go
// through the message seam; what the link itself must tell (multi-drop, busy) comes from the
// services the window supplies.

#include "VarDrive.h"
#include "VarDriveTexts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>

class TBackgroundWork;

// In the order the poll takes them: the first pending one is sent, the others wait.
enum class KeypadCommand : int { Stop, Run, Reset, Forward, Reverse, Reference, ControlOn, ControlOff };
inline constexpr int KeypadCommandCount = 8;
inline constexpr int KeypadDisplayCount = 5;
// Values of the command sources when the serial link has them (00-02 = 2, 00-05 = 5).
inline constexpr int64_t SerialRunSourceValue = 20000;
inline constexpr int64_t SerialFrequencySourceValue = 50000;
inline constexpr int64_t DefaultKeypadMaximumFrequency = 600000; // 60.00 Hz
// How long a STOP left pending at close waits for a busy link before the user is told.
inline constexpr int PendingStopPatienceMs = 10000;

inline const QString KeypadNoNetworkText = QStringLiteral("No Network");

// What the window shows of the drive's state: the lamps, the fault display, displays 1..5.
enum class KeypadIndicator : int { RunLed, FaultLed, FwdLed, RevLed, Cseq, Cref, FaultDisplay, Display1 };
inline constexpr int KeypadIndicatorCount = int(KeypadIndicator::Display1) + KeypadDisplayCount;
inline KeypadIndicator DisplayIndicator(int display)
{
    return KeypadIndicator(int(KeypadIndicator::Display1) + display - 1);
}

// What the window shows.
struct KeypadView {
    QString caption = QStringLiteral("Keypad");
    bool commLost = false;             // "Communication Lost" blinks
    bool runLed = false, faultLed = false, fwdLed = false, revLed = false;
    bool cseq = false;                 // the run command comes from the serial link
    bool cref = false;                 // the reference comes from the serial link
    bool faultDisplayVisible = false;
    QString faultCode;                 // FLT0L: the fault's short code
    QString faultText = QStringLiteral("-"); // FLT0F
    QString referenceText = QStringLiteral("0.00"); // REF1
    bool referenceEnabled = true;      // REF1 and the knob
    double knobPosition = 0;           // % of the maximum frequency
    QString referenceUnit = QStringLiteral("Hz"); // REFEXT
    QString maxFreqText, minFreqText;  // hidden labels
    bool onEnabled = false, offEnabled = false;
    bool listsEnabled = false;
    std::array<QString, KeypadDisplayCount> signalTexts; // SIG0..SIG4
    double display1Value = 0;
    int display1Precision = 0;
    std::optional<KeypadCommand> sending; // its key is disabled while it is sent
    // Node list of a multi-drop line.
    QStringList nodeEntries{KeypadNoNetworkText};
    int nodeIndex = 0;
    bool nodeListEnabled = false;      // NODE1, "Scan Network", "Show Network"
    // Indicators whose last read failed (or was not made because reads failed): greyed until
    // a read of theirs succeeds, so a lamp never keeps a state as the drive's that was not read.
    std::bitset<KeypadIndicatorCount> notRead;
    bool current(KeypadIndicator indicator) const { return !notRead[size_t(indicator)]; }
};

// The keypad's module-level state. Keypad = KeypadState() gives the program's start values.
struct KeypadState {
    std::array<bool, KeypadCommandCount> requests{};
    bool referenceReread = false;
    bool knobGrabbed = false;
    bool cancel = false;               // the cancel flag of every transfer of the keypad
    int64_t maximumFrequency = DefaultKeypadMaximumFrequency; // the knob's 100 %
    bool running = false, reverse = false;
    bool stopSent = false;             // makes the RUN LED blink while the drive still runs
    // The drive of the last RESET, answered or not (0: none): the next poll clears its
    // fault-reset bit again, so that every RESET is a rising edge of the bit.
    int resetBitAddress = 0;
    bool faultLedPhase = false, runLedPhase = false;
    int displayCursor = 0;             // 1..5: the display the last poll refreshed
    int listEntryCount = 0;
    uint8_t listsFilledFor = 9;        // the value column the display lists were filled for
    QList<TOptionChoice> displayEntries; // every display list's entries ("NOT USED" first)
    std::array<int, KeypadDisplayCount> displaySelected{}; // position chosen in each list
    bool stopPendingAtClose = false;   // a STOP the window could not send before it closed
    KeypadView view;

    bool request(KeypadCommand command) const { return requests[size_t(command)]; }
    void setRequest(KeypadCommand command, bool on = true) { requests[size_t(command)] = on; }
};
extern KeypadState Keypad;

// What the keypad needs of the program around it. Unset entries: a single-drive link that
// is never busy, no message processing, no network scan.
struct KeypadServices {
    std::function<bool()> isMultiDrop;
    std::function<bool()> linkBusy;        // a request is on the link right now
    std::function<void()> viewChanged;     // the view changed inside a poll (a key disabled)
    std::function<void()> processMessages; // while the keypad waits for its first turn
    std::function<void()> scanNetwork;     // the main window's network scan
};

// The signal behind a drive quantity, -1 when the drive has none.
int KeypadSignalOf(TDependencyIndex index);
// The fault display's two labels for a fault text: the short code before the first " - " and
// the description after it, both trimmed; a text without " - " is the description alone.
struct KeypadFaultLabels {
    QString code;
    QString text;
};
KeypadFaultLabels SplitFaultText(const QString &text);
// Display list 1 after Up or Down: from the last entry Up goes to the second (the first
// signal after "NOT USED"); from the first or second entry Down goes to the last.
int NextDisplayPosition(int position, int count, bool up);
// The reference entry takes backspace, digits and the decimal separator; Enter leaves it.
bool ReferenceKeyAllowed(QChar key);

class TKeypadPanel {
public:
    explicit TKeypadPanel(KeypadServices services = {});

    // --- Showing and leaving -------------------------------------------------------------
    // The show steps; afterwards the poll timer runs exactly when KeypadActive is set.
    void FormShow();
    // Every close: the keypad stops and the screen beside it reads alone again. A STOP that
    // is still waiting is kept for the window to send (stopPendingAtClose).
    void FormCloseQuery();
    // Exit: the question when serial control is on; true when the window is to close.
    bool ExitClick();

    // --- The poll ----------------------------------------------------------------------------
    // One tick of the poll timer (nothing on an unscanned multi-drop line; beside a running
    // screen only on the keypad's turn). True when it polled.
    bool TimerTick();
    void PollDrive();
    // A tick now may poll (a multi-drop line that was scanned; beside a running screen only
    // on the keypad's turn). TimerTick still looks at the link itself.
    bool PollDue() const;

    // --- Keys and entries --------------------------------------------------------------------
    void RunClick();
    void StopClick();
    void ResetClick();
    void ReverseClick();
    void OnClick();
    void OffClick();
    void UpKey();
    void DownKey();
    // Leaving the reference entry with its text.
    void ReferenceExit(const QString &text);
    void KnobPressed();
    // Any movement of the knob (position 0..100 %).
    void KnobMoved(double position);
    void KnobReleased();
    // A node chosen in NODE1 (multi-drop only).
    void NodeChange(int index);
    // After "Scan Network": the node list rebuilt and the entry of DriveAddress chosen.
    void ScanFinished();
    void SelectDisplay(int display, int position);

    // Signal number chosen in display list 1..5, -1 otherwise.
    int GetNum(int display) const;
    // Display list 1..5 shows a signal (not its first entry "NOT USED").
    bool SignalIsSelected(int display) const;
    // Offline: opened offline or the link is closed.
    bool IsOffline() const;

    // --- A STOP left at close ------------------------------------------------------------
    enum class PendingStop { None, Waiting, Sent, NotSent };
    // Sends a STOP left pending at close once the link is free: Waiting while it is busy,
    // NotSent (the user is told) when it cannot be sent or giveUp is set.
    PendingStop SendPendingStop(bool giveUp);

    const KeypadServices &services() const { return m_services; }

private:
    bool isMultiDrop() const;
    bool confirm(bool option, const QString &question) const;
    void refuse(const QString &text) const;
    void changed() const;
    void light(bool &led, bool on);
    void setKnob(double position);
    void fillNodeList();
    void fillDisplayLists();
    bool sendFirstRequest(const TBackgroundWork &poll);
    // The key of a command being sent is disabled meanwhile.
    void showSending(std::optional<KeypadCommand> command);
    bool sendCommandBits(KeypadCommand command, uint16_t bits, bool set);
    // Clears the run bit under a hold of the link; true when the drive took it.
    bool sendStop();
    bool sendControl(bool on);
    // Refreshes the display due; false when its read failed.
    bool refreshDisplay();
    void showFault(int64_t code);
    QString addressText() const;

    KeypadServices m_services;
    bool m_polling = false;
};
