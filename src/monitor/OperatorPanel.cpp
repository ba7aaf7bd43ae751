/*
 * Builds the keypad window and ties it to a TKeypadPanel, m_panel, which holds the logic and keeps
 * its state in the shared Keypad structure. Each user input becomes an m_panel call followed by
 * applyView, which copies Keypad.view into the widgets; m_applying stops those copies from being
 * fed back as user selections. A 10 ms timer runs m_panel.TimerTick through m_pollTask and is
 * rearmed only after that poll has ended. Closing runs closeSteps once per showing; a STOP still
 * pending then is retried on its own timer, or sent from the destructor.
 */
#include "OperatorPanel.h"

#include "BackgroundTask.h"
#include "KeypadKey.h"
#include "DriveLink.h"
#include "KeypadSharing.h"

#include "Knob.h"
#include "Led.h"
#include "Menu2.h"
#include "NetwTree.h"
#include "Serial.h"
#include "SevenSegmentDisplay.h"
#include "ZorShared.h"
#include "ZorUiHelper.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHideEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// QPointer clears itself when the window is destroyed, so OperatorPanelWindow then builds a new
// one and OperatorPanelIfCreated returns null until it does.
QPointer<TOperatorPanel> g_operatorPanel;

// The callbacks m_panel uses to reach outside the window: link and multi-drop state, a 5 ms wait
// for processMessages, network scans through MainForm, and this window's refresh() whenever the
// view changes.
KeypadServices WindowServices(TOperatorPanel *window)
{
    KeypadServices services;
    // Both checks return false while SerialSetup or DriveLink() is null.
    services.isMultiDrop = [] { return SerialSetup && SerialSetup->IsMultiDrop(); };
    services.linkBusy = [] { return DriveLink() && DriveLink()->Busy(); };
    services.viewChanged = [window] { window->refresh(); };
    services.processMessages = [] { WaitMilliseconds(5); };
    services.scanNetwork = [] {
        if (MainForm)
            MainForm->ScanNetworkClick();
    };
    return services;
}

// A plain label, made bold on request, used for the captions and value lines on the keypad face.
QLabel *FaceLabel(const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

} // namespace

// Creates the window on first use with MainForm as its parent; later calls return the same window
// until it is destroyed.
TOperatorPanel *OperatorPanelWindow()
{
    if (!g_operatorPanel)
        g_operatorPanel = new TOperatorPanel(MainForm);
    return g_operatorPanel;
}

TOperatorPanel *OperatorPanelIfCreated()
{
    return g_operatorPanel;
}

TOperatorPanel::TOperatorPanel(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_panel(WindowServices(this))
{
    setObjectName(QStringLiteral("OperatorPanel"));
    buildForm();
    // A new window starts with the fault LED, run LED and stop-sent flags cleared.
    Keypad.faultLedPhase = Keypad.runLedPhase = false;
    Keypad.stopSent = false;
}

TOperatorPanel::~TOperatorPanel()
{
    // The poll is ended first, so no TimerTick runs while the window is torn down. FormCloseQuery
    // runs here only if closeSteps has not already run it and the window is still shown.
    endPoll();
    if (!m_closing && isVisible())
        m_panel.FormCloseQuery();
    // No timer will come for a STOP still waiting: send it now if the link is free, else say so.
    if (Keypad.stopPendingAtClose)
        m_panel.SendPendingStop(true);
}

void TOperatorPanel::buildForm()
{
    setWindowTitle(QStringLiteral("Keypad"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 4, 8, 8);

    MainMenu = new QMenuBar(this);
    outer->setMenuBar(MainMenu);
    QMenu *control = MainMenu->addMenu(QStringLiteral("&Control"));
    control->setToolTipsVisible(true);
    On1 = control->addAction(QStringLiteral("ON"));
    On1->setShortcut(QKeySequence(Qt::Key_F6));
    On1->setToolTip(QStringLiteral("Local control"));
    Off1 = control->addAction(QStringLiteral("OFF"));
    Off1->setShortcut(QKeySequence(Qt::Key_F7));
    Off1->setToolTip(QStringLiteral("Drive Control"));
    control->addSeparator();
    Exit1 = control->addAction(QStringLiteral("Exit"));
    Exit1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    Exit1->setToolTip(QStringLiteral("Exit window"));
    QMenu *network = MainMenu->addMenu(QStringLiteral("N&etwork")); // Alt+N is Scan Network's
    ScanNetw = network->addAction(QStringLiteral("Scan Network"));
    ScanNetw->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
    SHOWNW = network->addAction(QStringLiteral("Show Network"));
    SHOWNW->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    QMenu *help = MainMenu->addMenu(QStringLiteral("&Help"));
    HELP = help->addAction(QStringLiteral("Help"));
    HELP->setShortcut(QKeySequence(Qt::Key_F1));
    // The node list sits in the menu bar's corner and starts with only the no-network entry until
    // applyView loads the real entries.
    auto *nodeBox = new QWidget(MainMenu);
    auto *nodeRow = new QHBoxLayout(nodeBox);
    nodeRow->setContentsMargins(4, 1, 4, 1);
    nodeRow->addWidget(new QLabel(QStringLiteral("Network Node:"), nodeBox));
    NODE1 = new QComboBox(nodeBox);
    NODE1->setToolTip(QStringLiteral("Network Node"));
    NODE1->setMinimumContentsLength(10);
    NODE1->addItem(KeypadNoNetworkText);
    nodeRow->addWidget(NODE1);
    MainMenu->setCornerWidget(nodeBox);
    // Every action works from the keyboard while the window has the focus.
    addActions({On1, Off1, Exit1, ScanNetw, SHOWNW, HELP});

    auto *face = new TKeypadFace(this);
    outer->addWidget(face);
    auto *grid = new QGridLayout(face);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);

    // Main display, its value line and its signal list.
    auto *displayBox = new QFrame(face);
    displayBox->setFrameShape(QFrame::Box);
    displayBox->setAutoFillBackground(true);
    // Disabled text is a dim green, so the main display looks darkened rather than greyed when its
    // value is not current.
    QPalette dark = displayBox->palette();
    dark.setColor(QPalette::Window, QColor(12, 14, 12));
    dark.setColor(QPalette::WindowText, QColor(120, 255, 120));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(60, 110, 60));
    displayBox->setPalette(dark);
    auto *displayColumn = new QVBoxLayout(displayBox);
    displayColumn->setContentsMargins(8, 8, 8, 6);
    Display1 = new TSevenSegmentDisplay(displayBox);
    Display1->setDigitCount(5);
    Display1->setMinimumSize(230, 70);
    Display1->setToolTip(QStringLiteral("Main LED Monitor 1"));
    displayColumn->addWidget(Display1);
    SIG[0] = new QLabel(displayBox);
    SIG[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    displayColumn->addWidget(SIG[0]);
    grid->addWidget(displayBox, 0, 0, 2, 2);

    auto *upDown = new QVBoxLayout;
    UPKEY1 = new TKeypadKey(TKeypadKey::Arrow::Up, QColor(90, 96, 104), face);
    UPKEY1->setToolTip(QStringLiteral("Main Monitor Up"));
    DOWNKEY1 = new TKeypadKey(TKeypadKey::Arrow::Down, QColor(90, 96, 104), face);
    DOWNKEY1->setToolTip(QStringLiteral("Main Monitor Down"));
    upDown->addStretch();
    for (TKeypadKey *key : {UPKEY1, DOWNKEY1}) {
        key->setFixedSize(58, 34);
        upDown->addWidget(key);
    }
    upDown->addStretch();
    grid->addLayout(upDown, 0, 2, 2, 1);

    auto *lamps = new QVBoxLayout;
    RUNLED = new TLed(QColor(0, 230, 0), face);
    RUNLED->setToolTip(QStringLiteral("Run"));
    FWDLED = new TLed(QColor(0, 230, 0), face);
    FWDLED->setToolTip(QStringLiteral("Forward"));
    REVLED = new TLed(QColor(0, 230, 0), face);
    REVLED->setToolTip(QStringLiteral("Reverse"));
    FAULTLED = new TLed(QColor(240, 40, 30), face);
    FAULTLED->setToolTip(QStringLiteral("Fault"));
    lamps->addWidget(LampWithCaption(RUNLED, QStringLiteral("RUN"), face));
    lamps->addWidget(LampWithCaption(FWDLED, QStringLiteral("FWD"), face));
    lamps->addWidget(LampWithCaption(REVLED, QStringLiteral("REV"), face));
    lamps->addWidget(LampWithCaption(FAULTLED, QStringLiteral("FAULT"), face));
    grid->addLayout(lamps, 0, 3, 2, 1);

    // The five display lists: list 1 under the main display, 2..5 with their value lines.
    auto *lists = new QGridLayout;
    lists->setHorizontalSpacing(8);
    // SIG[0] was created under the main display above; only lists 2 to 5 get a value label in this
    // grid.
    for (int d = 0; d < KeypadDisplayCount; ++d) {
        Monitor[size_t(d)] = new QComboBox(face);
        Monitor[size_t(d)]->setToolTip(d == 0 ? QStringLiteral("Main LED Monitor 1")
                                              : QStringLiteral("Monitor %1").arg(d + 1));
        Monitor[size_t(d)]->setMinimumContentsLength(16);
        Monitor[size_t(d)]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        lists->addWidget(FaceLabel(d == 0 ? QStringLiteral("Main display:") : QStringLiteral("Monitor %1:").arg(d + 1),
                                   face),
                         d, 0);
        lists->addWidget(Monitor[size_t(d)], d, 1);
        if (d > 0) {
            SIG[size_t(d)] = FaceLabel(QString(), face, true);
            SIG[size_t(d)]->setMinimumWidth(110);
            lists->addWidget(SIG[size_t(d)], d, 2);
        }
    }
    lists->setColumnStretch(2, 1);
    grid->addLayout(lists, 2, 0, 1, 3);

    // Reference: the knob, the entry and its unit.
    auto *reference = new QVBoxLayout;
    reference->addWidget(FaceLabel(QStringLiteral("Reference"), face, true), 0, Qt::AlignHCenter);
    FKNOB = new TKnob(face);
    FKNOB->setRange(0, 100);
    FKNOB->setStartAngle(245);
    FKNOB->setSweepAngle(280);
    FKNOB->setMinimumSize(110, 110);
    FKNOB->setToolTip(QStringLiteral("Frequency reference"));
    reference->addWidget(FKNOB, 0, Qt::AlignHCenter);
    auto *entry = new QHBoxLayout;
    REF1 = new QLineEdit(QStringLiteral("0.00"), face);
    REF1->setToolTip(QStringLiteral("Enter Reference"));
    REF1->setAlignment(Qt::AlignRight);
    REF1->setMaximumWidth(90);
    // The filter lets eventFilter turn a focus-out from the modified entry into REF1Exit.
    REF1->installEventFilter(this);
    // Enter is leaving the field; typed characters pass only as the reference allows.
    InstallKeyPressHandler(REF1, [this](QChar &key) {
        // Clearing the key drops the keystroke: Enter commits the entry instead of reaching the
        // field, and refused characters never appear.
        if (key == u'\r') {
            REF1Exit();
            key = QChar();
        } else if (!ReferenceKeyAllowed(key)) {
            key = QChar();
        }
    });
    REFEXT = FaceLabel(QStringLiteral("Hz"), face);
    entry->addStretch();
    entry->addWidget(REF1);
    entry->addWidget(REFEXT);
    entry->addStretch();
    reference->addLayout(entry);
    grid->addLayout(reference, 2, 3);

    // The operator keys.
    auto *keys = new QHBoxLayout;
    keys->setSpacing(12);
    RUN1 = new TKeypadKey(QStringLiteral("RUN"), QColor(20, 150, 60), face);
    RUN1->setToolTip(QStringLiteral("Run Command"));
    STOP1 = new TKeypadKey(QStringLiteral("STOP"), QColor(200, 30, 30), face);
    STOP1->setToolTip(QStringLiteral("Stop Command"));
    RESET1 = new TKeypadKey(QStringLiteral("RESET"), QColor(220, 170, 20), face);
    RESET1->setToolTip(QStringLiteral("Reset Command"));
    REV1 = new TKeypadKey(QStringLiteral("FWD/REV"), QColor(40, 90, 180), face);
    REV1->setToolTip(QStringLiteral("Forward/Reverse Run Command"));
    for (TKeypadKey *key : {RUN1, STOP1, RESET1, REV1})
        keys->addWidget(key);
    keys->addStretch();
    grid->addLayout(keys, 3, 0, 1, 4);

    // Serial control, the active fault and the lost link.
    auto *status = new QHBoxLayout;
    auto *sources = new QVBoxLayout;
    CSEQ = new TLed(QColor(0, 230, 0), face);
    CSEQ->setToolTip(QStringLiteral("Serial Communication Sequence Status"));
    CREF = new TLed(QColor(0, 230, 0), face);
    CREF->setToolTip(QStringLiteral("Serial Communication Reference Status"));
    sources->addWidget(LampWithCaption(CSEQ, QStringLiteral("Com.Seq (00-02)"), face));
    sources->addWidget(LampWithCaption(CREF, QStringLiteral("Com.Ref (00-05)"), face));
    status->addLayout(sources);
    status->addSpacing(16);
    auto *fault = new QVBoxLayout;
    fault->addWidget(FaceLabel(QStringLiteral("Active Fault:"), face, true));
    FAULTDISPLAY = new QFrame(face);
    FAULTDISPLAY->setFrameShape(QFrame::Panel);
    FAULTDISPLAY->setFrameShadow(QFrame::Sunken);
    FAULTDISPLAY->setAutoFillBackground(true);
    QPalette faultColours = FAULTDISPLAY->palette();
    faultColours.setColor(QPalette::Window, QColor(255, 248, 200));
    faultColours.setColor(QPalette::WindowText, QColor(160, 0, 0));
    faultColours.setColor(QPalette::Disabled, QPalette::Window, QColor(232, 232, 232));
    faultColours.setColor(QPalette::Disabled, QPalette::WindowText, QColor(130, 130, 130));
    FAULTDISPLAY->setPalette(faultColours);
    auto *faultRow = new QHBoxLayout(FAULTDISPLAY);
    faultRow->setContentsMargins(6, 3, 6, 3);
    FLT0L = FaceLabel(QString(), FAULTDISPLAY, true);
    FLT0F = new QLabel(QStringLiteral("-"), FAULTDISPLAY);
    FLT0F->setWordWrap(true);
    faultRow->addWidget(FLT0L);
    faultRow->addWidget(FLT0F, 1);
    FAULTDISPLAY->setMinimumHeight(28);
    // Stays hidden until applyView shows it through faultDisplayVisible.
    FAULTDISPLAY->hide();
    fault->addWidget(FAULTDISPLAY);
    fault->addStretch();
    status->addLayout(fault, 1);
    grid->addLayout(status, 4, 0, 1, 4);

    COMMLOSTLABEL = FaceLabel(QStringLiteral("Communication Lost"), face, true);
    QPalette red = COMMLOSTLABEL->palette();
    red.setColor(QPalette::WindowText, QColor(255, 80, 60));
    COMMLOSTLABEL->setPalette(red);
    COMMLOSTLABEL->setAlignment(Qt::AlignCenter);
    // Blinking must not move the controls around it.
    QSizePolicy keep = COMMLOSTLABEL->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    COMMLOSTLABEL->setSizePolicy(keep);
    COMMLOSTLABEL->hide();
    grid->addWidget(COMMLOSTLABEL, 5, 0, 1, 4);

    // Values the poll keeps that nobody sees.
    MaxFreqLabel = new QLabel(this);
    MinFreqLabel = new QLabel(this);
    for (QLabel *hidden : {MaxFreqLabel, MinFreqLabel})
        hidden->hide();

    Timer1 = new QTimer(this);
    // Timer1 polls every 10 ms, but each timeout stops it until the poll ends. CommLostTimer flips
    // the lost-link label every 500 ms, giving a one-second blink. PendingStopTimer retries a
    // pending STOP every 10 ms.
    Timer1->setInterval(10);
    CommLostTimer = new QTimer(this);
    CommLostTimer->setInterval(500);
    PendingStopTimer = new QTimer(this);
    PendingStopTimer->setInterval(10);

    connect(RUN1, &QAbstractButton::clicked, this, &TOperatorPanel::RunClick);
    connect(STOP1, &QAbstractButton::clicked, this, &TOperatorPanel::StopClick);
    connect(RESET1, &QAbstractButton::clicked, this, &TOperatorPanel::RESET1Click);
    // One press is one command: the click alone, not the press before it as well.
    connect(REV1, &QAbstractButton::clicked, this, &TOperatorPanel::REV1Click);
    // The up and down keys act as soon as they go down, not on release.
    connect(UPKEY1, &QAbstractButton::pressed, this, &TOperatorPanel::UPKEYMouseDown);
    connect(DOWNKEY1, &QAbstractButton::pressed, this, &TOperatorPanel::DOWNKEYMouseDown);
    connect(On1, &QAction::triggered, this, &TOperatorPanel::On1Click);
    connect(Off1, &QAction::triggered, this, &TOperatorPanel::Off1Click);
    connect(Exit1, &QAction::triggered, this, &TOperatorPanel::ExitClick);
    connect(ScanNetw, &QAction::triggered, this, &TOperatorPanel::ScanNetwClick);
    connect(SHOWNW, &QAction::triggered, this, &TOperatorPanel::SHOWNWClick);
    connect(HELP, &QAction::triggered, this, &TOperatorPanel::HELPClick);
    // activated fires only for user picks, so applyView's setCurrentIndex never reaches
    // NODE1Change.
    connect(NODE1, &QComboBox::activated, this, &TOperatorPanel::NODE1Change);
    for (int d = 0; d < KeypadDisplayCount; ++d) {
        // Index changes made while applyView or fillDisplayLists run are ignored, so only user
        // picks reach SelectDisplay, which numbers the displays from 1.
        connect(Monitor[size_t(d)], &QComboBox::currentIndexChanged, this, [this, d](int index) {
            if (!m_applying)
                m_panel.SelectDisplay(d + 1, index);
        });
    }
    connect(FKNOB, &TKnob::sliderPressed, this, [this] { m_panel.KnobPressed(); });
    // Every value edit during a drag updates m_panel and redraws the view, so the reference
    // follows the knob as it moves.
    connect(FKNOB, &TKnob::valueEdited, this, [this](double position) {
        m_panel.KnobMoved(position);
        applyView();
    });
    // Marks the release so the editingFinished that follows a drag is not taken as a second press
    // and release.
    connect(FKNOB, &TKnob::sliderReleased, this, [this] {
        m_knobReleasedByDrag = true;
        m_panel.KnobReleased();
        applyView();
    });
    connect(FKNOB, &TKnob::editingFinished, this, &TOperatorPanel::knobEditFinished);
    connect(Timer1, &QTimer::timeout, this, &TOperatorPanel::Timer1Timer);
    connect(CommLostTimer, &QTimer::timeout, this, &TOperatorPanel::CommLostTimerTimer);
    connect(PendingStopTimer, &QTimer::timeout, this, &TOperatorPanel::PendingStopTimerTimer);
}

// --- The protocol of the real-time screens -------------------------------------------------

int TOperatorPanel::ShowModalFrom(QWidget *owner)
{
    // setParent resets window flags unless they are given, so the current flags are passed back;
    // exec then runs the window modally and returns its result.
    if (owner && parentWidget() != owner)
        setParent(owner, windowFlags());
    return exec();
}

void TOperatorPanel::ShowBeside(QWidget *owner)
{
    // A modal screen blocks every window but its own: the keypad must be one of them.
    if (owner && owner != this && parentWidget() != owner)
        setParent(owner, windowFlags());
    // setModal(false) comes before show, so a window that exec ran modally before is shown
    // non-modal this time.
    setModal(false);
    show();
    raise();
    activateWindow();
}

// --- Showing and leaving -------------------------------------------------------------------

void TOperatorPanel::showEvent(QShowEvent *event)
{
    // Spontaneous shows, such as restoring from the task bar, do not rerun FormShow. m_closing is
    // cleared so that closeSteps can run again for this showing.
    if (!event->spontaneous()) {
        m_closing = false;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TOperatorPanel::FormShow()
{
    // Timers left from a previous showing are stopped and the lost-link label hidden before
    // m_panel.FormShow, so neither a stale blink nor a pending-STOP retry carries over.
    CommLostTimer->stop();
    COMMLOSTLABEL->hide();
    PendingStopTimer->stop();
    m_panel.FormShow();
    fillDisplayLists();
    applyView();
    // The entry starts unmodified, so applyView writes the reference text into it.
    REF1->setModified(false);
    restartPoll();
}

// Rebuilds a display list from Keypad.displayEntries only when its item values differ, so an
// unchanged list keeps its items. m_applying keeps the clear and refill from reaching
// SelectDisplay.
void TOperatorPanel::fillDisplayLists()
{
    m_applying = true;
    for (QComboBox *box : Monitor) {
        if (box->count() == Keypad.displayEntries.size()) {
            bool same = true;
            for (int i = 0; i < box->count() && same; ++i)
                same = box->itemData(i).toInt() == Keypad.displayEntries[i].value;
            if (same)
                continue;
        }
        box->clear();
        for (const TOptionChoice &entry : Keypad.displayEntries)
            box->addItem(entry.text, entry.value);
    }
    m_applying = false;
}

void TOperatorPanel::closeSteps()
{
    // Runs once per showing: done() and a non-spontaneous hide both call it, and only the next
    // showEvent clears m_closing.
    if (m_closing)
        return;
    m_closing = true;
    // A command the ended poll could not send is still a request: the close steps see it.
    endPoll();
    m_panel.FormCloseQuery();
    Timer1->stop();
    CommLostTimer->stop();
    // The retry timer starts only if a STOP is still pending after FormCloseQuery.
    if (Keypad.stopPendingAtClose) {
        // m_pendingSince starts the patience clock that PendingStopTimerTimer compares with
        // PendingStopPatienceMs.
        m_pendingSince.start();
        PendingStopTimer->start();
    }
}

void TOperatorPanel::done(int result)
{
    closeSteps();
    QDialog::done(result);
}

// Hidden without a close (its screen went away): the screen beside it must not wait for it.
void TOperatorPanel::hideEvent(QHideEvent *event)
{
    // A spontaneous hide, such as minimising, leaves the poll and timers running.
    if (!event->spontaneous())
        closeSteps();
    QDialog::hideEvent(event);
}

void TOperatorPanel::ExitClick()
{
    // m_panel.ExitClick decides whether the window may close; when it refuses, only the view is
    // refreshed.
    if (m_panel.ExitClick()) {
        Timer1->stop();
        close();
        return;
    }
    applyView();
}

void TOperatorPanel::PendingStopTimerTimer()
{
    // Each tick tries to send the pending STOP and tells m_panel whether the patience time has
    // passed; any result other than Waiting ends the retries.
    const auto result = m_panel.SendPendingStop(m_pendingSince.elapsed() >= PendingStopPatienceMs);
    if (result != TKeypadPanel::PendingStop::Waiting)
        PendingStopTimer->stop();
}

// --- The poll ------------------------------------------------------------------------------

void TOperatorPanel::restartPoll()
{
    // No restart while KeypadActive is false or the window is closing, which ends the poll cycle.
    if (KeypadActive && !m_closing)
        Timer1->start();
}

void TOperatorPanel::Timer1Timer()
{
    // Stopped on each timeout so ticks never pile up; restartPoll, called here or from pollEnded,
    // arms it again.
    Timer1->stop();
    // The last poll still waits for the drive: the timer goes on when it has ended.
    if (PollRunning())
        return;
    if (!m_panel.PollDue()) {
        restartPoll();
        return;
    }
    // m_polled is reset so that pollEnded redraws only when TimerTick returned true.
    m_polled = false;
    m_pollTask.Start([this] { m_polled = m_panel.TimerTick(); }, [this] { pollEnded(); });
}

bool TOperatorPanel::PollRunning() const
{
    return m_pollTask.Running();
}

void TOperatorPanel::pollEnded()
{
    // Keys only set requests; what the user sees changes with a poll or through refresh().
    if (m_polled)
        applyView();
    restartPoll();
}

void TOperatorPanel::endPoll()
{
    m_pollTask.End();
}

void TOperatorPanel::CommLostTimerTimer()
{
    COMMLOSTLABEL->setVisible(!COMMLOSTLABEL->isVisible());
}

void TOperatorPanel::applyView()
{
    // m_applying stays set while the widgets are updated, so index changes made here are not taken
    // as user picks.
    m_applying = true;
    const KeypadView &v = Keypad.view;
    setWindowTitle(v.caption);
    // While the link is lost the blink timer runs; once the link is back, the label is hidden at
    // once, whatever phase the blink was in.
    if (v.commLost) {
        if (!CommLostTimer->isActive())
            CommLostTimer->start();
    } else {
        CommLostTimer->stop();
        COMMLOSTLABEL->hide();
    }
    // A lamp whose state was not read is grey, neither lit nor dark.
    const struct {
        TLed *led;
        bool on;
        KeypadIndicator indicator;
    } lamps[] = {{RUNLED, v.runLed, KeypadIndicator::RunLed}, {FAULTLED, v.faultLed, KeypadIndicator::FaultLed},
                 {FWDLED, v.fwdLed, KeypadIndicator::FwdLed}, {REVLED, v.revLed, KeypadIndicator::RevLed},
                 {CSEQ, v.cseq, KeypadIndicator::Cseq},       {CREF, v.cref, KeypadIndicator::Cref}};
    for (const auto &lamp : lamps) {
        lamp.led->setOn(lamp.on);
        // setOn keeps the lamp's last state, while setEnabled shows whether that state is current.
        lamp.led->setEnabled(v.current(lamp.indicator));
    }
    FAULTDISPLAY->setVisible(v.faultDisplayVisible);
    FAULTDISPLAY->setEnabled(v.current(KeypadIndicator::FaultDisplay));
    FLT0L->setText(v.faultCode);
    FLT0F->setText(v.faultText);

    // The entry keeps what the user types until the keypad itself changes the reference.
    if (!REF1->isModified() && REF1->text() != v.referenceText)
        REF1->setText(v.referenceText);
    REF1->setEnabled(v.referenceEnabled);
    FKNOB->setEnabled(v.referenceEnabled);
    // A knob being dragged is not moved back under the user's hand.
    if (!FKNOB->isSliderDown())
        FKNOB->setValue(v.knobPosition);
    REFEXT->setText(v.referenceUnit);
    MaxFreqLabel->setText(v.maxFreqText);
    MinFreqLabel->setText(v.minFreqText);
    On1->setEnabled(v.onEnabled);
    Off1->setEnabled(v.offEnabled);

    for (int d = 0; d < KeypadDisplayCount; ++d) {
        QComboBox *box = Monitor[size_t(d)];
        box->setEnabled(v.listsEnabled);
        // Each list shows Keypad.displaySelected for its display; SIG labels and Display1 are
        // disabled when their display's value is not current.
        box->setCurrentIndex(Keypad.displaySelected[size_t(d)]);
        SIG[size_t(d)]->setText(v.signalTexts[size_t(d)]);
        SIG[size_t(d)]->setEnabled(v.current(DisplayIndicator(d + 1)));
    }
    Display1->setDecimals(v.display1Precision);
    Display1->setValue(v.display1Value);
    Display1->setEnabled(v.current(DisplayIndicator(1)));

    // True when the command now going out is any of those given, so FWD/REV counts as busy for
    // either Forward or Reverse.
    const auto sending = [&](std::initializer_list<KeypadCommand> commands) {
        for (KeypadCommand command : commands) {
            if (v.sending == command)
                return true;
        }
        return false;
    };
    const std::pair<QWidget *, bool> keys[] = {
        {STOP1, sending({KeypadCommand::Stop})},
        {RUN1, sending({KeypadCommand::Run})},
        {RESET1, sending({KeypadCommand::Reset})},
        {REV1, sending({KeypadCommand::Forward, KeypadCommand::Reverse})},
    };
    for (const auto &[key, busy] : keys) {
        // A disabled key would hand the focus to the next key, which Space then presses: the
        // window holds the keyboard while the command goes out, then the key has it again.
        if (busy && key->hasFocus()) {
            m_sendingKey = key;
            setFocus(Qt::OtherFocusReason);
        }
        key->setEnabled(!busy);
        // Focus returns to the key only if nothing else in the window took it meanwhile, so a user
        // who moved on keeps their place.
        if (!busy && m_sendingKey == key) {
            m_sendingKey = nullptr;
            if (!focusWidget() || focusWidget() == this)
                key->setFocus(Qt::OtherFocusReason);
        }
    }

    QStringList shown;
    for (int i = 0; i < NODE1->count(); ++i)
        shown.append(NODE1->itemText(i));
    // The node list is rebuilt only when its texts differ from v.nodeEntries, so an unchanged list
    // keeps its items.
    if (shown != v.nodeEntries) {
        NODE1->clear();
        NODE1->addItems(v.nodeEntries);
    }
    NODE1->setCurrentIndex(v.nodeIndex);
    NODE1->setEnabled(v.nodeListEnabled);
    ScanNetw->setEnabled(v.nodeListEnabled);
    SHOWNW->setEnabled(v.nodeListEnabled);
    m_applying = false;
}

// --- Keys, entries and menus -----------------------------------------------------------------

void TOperatorPanel::UPKEYMouseDown()
{
    m_panel.UpKey();
    applyView();
}

void TOperatorPanel::DOWNKEYMouseDown()
{
    m_panel.DownKey();
    applyView();
}

void TOperatorPanel::REF1Exit()
{
    // A focus-out raised while ReferenceExit runs must not start a second exit.
    if (m_inReferenceExit)
        return;
    m_inReferenceExit = true;
    m_panel.ReferenceExit(REF1->text());
    // Cleared after the exit, so applyView writes the accepted reference text back into the entry.
    REF1->setModified(false);
    m_inReferenceExit = false;
    applyView();
}

bool TOperatorPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == REF1) {
        if (event->type() == QEvent::FocusOut) {
            // Leaving the field, not the window: a question box taking the focus is no exit.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Only a modified entry is committed; switching windows or opening a popup keeps the
            // edit in place.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && REF1->isModified())
                REF1Exit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TOperatorPanel::knobEditFinished()
{
    // A drag was handled at its release; keys and the wheel act like a press and a release.
    if (std::exchange(m_knobReleasedByDrag, false))
        return;
    m_panel.KnobPressed();
    m_panel.KnobReleased();
    applyView();
}

void TOperatorPanel::NODE1Change(int index)
{
    // The poll timer is held while the node changes, then restarted after the new view has been
    // applied.
    Timer1->stop();
    m_panel.NodeChange(index);
    applyView();
    restartPoll();
}

void TOperatorPanel::ScanNetwClick()
{
    // Same order as a node change: hold the poll, scan, let m_panel take in the result, redraw,
    // then restart the poll.
    Timer1->stop();
    if (MainForm)
        MainForm->ScanNetworkClick();
    m_panel.ScanFinished();
    applyView();
    restartPoll();
}

void TOperatorPanel::SHOWNWClick()
{
    NodeSelectMode = false;
    NwT()->exec();
}

void TOperatorPanel::HELPClick()
{
    if (MainForm)
        MainForm->GetHelp(QStringLiteral("Keypad"));
}
