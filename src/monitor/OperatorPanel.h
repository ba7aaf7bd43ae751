#pragma once
// The Keypad: the drive's operator panel on the PC. The main window shows it modally; a
// running real-time screen shows it beside itself from its "Keypad" menu and shares the link
// with it by turns (KeypadSharing.h). The logic is TKeypadPanel (core); this window draws its
// view and passes the user's actions in.

#include "BackgroundTask.h"
#include "KeypadPanel.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <array>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QTimer;
class TKeypadKey;
class TKnob;
class TLed;
class TSevenSegmentDisplay;

class TOperatorPanel : public QDialog {
    Q_OBJECT
public:
    explicit TOperatorPanel(QWidget *parent = nullptr);
    ~TOperatorPanel() override;

    // The signal chosen in each display list (see TKeypadPanel).
    int GetNum(int display) const { return m_panel.GetNum(display); }
    bool SignalIsSelected(int display) const { return m_panel.SignalIsSelected(display); }

    // Shown modally by the main window (its parent); shown beside a running screen, as a
    // window of the modal screen that is active so that it gets input.
    int ShowModalFrom(QWidget *owner);
    void ShowBeside(QWidget *owner);

    // --- Handlers ------------------------------------------------------------------------
    void FormShow();
    // Starts a poll as a background task when one is due (it waits for the drive with the
    // event loop running); the timer goes on when the poll has ended.
    void Timer1Timer();
    // A poll's task has started and not ended.
    bool PollRunning() const;
    void CommLostTimerTimer();
    void RunClick() { m_panel.RunClick(); }
    void StopClick() { m_panel.StopClick(); }
    void RESET1Click() { m_panel.ResetClick(); }
    void REV1Click() { m_panel.ReverseClick(); }
    void UPKEYMouseDown();
    void DOWNKEYMouseDown();
    void REF1Exit();
    void On1Click() { m_panel.OnClick(); }
    void Off1Click() { m_panel.OffClick(); }
    void ExitClick();
    void NODE1Change(int index);
    void ScanNetwClick();
    void SHOWNWClick();
    void HELPClick();

    TKeypadPanel &panel() { return m_panel; }
    // The view drawn again (after a change made outside the window's own handlers).
    void refresh() { applyView(); }

    // --- Controls --------------------------------------------------------------------------
    QMenuBar *MainMenu = nullptr;
    QAction *On1 = nullptr, *Off1 = nullptr, *Exit1 = nullptr;
    QAction *ScanNetw = nullptr, *SHOWNW = nullptr, *HELP = nullptr;
    QComboBox *NODE1 = nullptr;
    TKeypadKey *RUN1 = nullptr, *STOP1 = nullptr, *RESET1 = nullptr, *REV1 = nullptr;
    TKeypadKey *UPKEY1 = nullptr, *DOWNKEY1 = nullptr;
    QLineEdit *REF1 = nullptr;
    TKnob *FKNOB = nullptr;
    QLabel *REFEXT = nullptr;
    TSevenSegmentDisplay *Display1 = nullptr;
    std::array<QLabel *, KeypadDisplayCount> SIG{};          // SIG0..SIG4
    std::array<QComboBox *, KeypadDisplayCount> Monitor{};   // Monitor1..Monitor5
    TLed *RUNLED = nullptr, *FAULTLED = nullptr, *FWDLED = nullptr, *REVLED = nullptr;
    TLed *CSEQ = nullptr, *CREF = nullptr;
    QFrame *FAULTDISPLAY = nullptr;
    QLabel *FLT0L = nullptr, *FLT0F = nullptr;
    QLabel *COMMLOSTLABEL = nullptr;
    QLabel *MaxFreqLabel = nullptr, *MinFreqLabel = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *CommLostTimer = nullptr;
    // Sends a STOP that was still waiting when the window closed (see PendingStopTimerTimer).
    QTimer *PendingStopTimer = nullptr;
    void PendingStopTimerTimer();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    // The close steps, once per showing, however the window goes.
    void closeSteps();
    void fillDisplayLists();
    void applyView();
    void knobEditFinished();
    void restartPoll();
    // After a poll, on the stack that ran it.
    void pollEnded();
    // Ends a running poll at once (its requests refused, nothing shown).
    void endPoll();

    TKeypadPanel m_panel;
    TPollTask m_pollTask;
    bool m_polled = false;
    bool m_closing = false;
    bool m_applying = false;
    bool m_inReferenceExit = false;
    // The key whose command is being sent while it had the focus: it gets the focus back.
    QPointer<QWidget> m_sendingKey;
    bool m_knobReleasedByDrag = false;
    QElapsedTimer m_pendingSince;
};

// The single keypad window, created on first use with the main window as its parent.
TOperatorPanel *OperatorPanelWindow();
// The window when it exists, else nullptr.
TOperatorPanel *OperatorPanelIfCreated();
