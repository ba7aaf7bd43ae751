// The Monitor Panel's controls: menu, tool bar, the four meters, the signal lists, the export
// page and the status line.

#include "Monitor.h"

#include "AngularGauge.h"
#include "LedBar.h"
#include "LinearGauge.h"
#include "RibbonIcons.h"
#include "SevenSegmentDisplay.h"
#include "SlidingScale.h"
#include "StripChart.h"
#include "uReg.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Every meter kind draws in the same room, so the four meters keep one height whatever
// kinds they show. The room is narrower only where the window is: four meters side by side on
// a screen 1024 pixels wide.
constexpr int kMeterWidth = 236;
// A room's width may run from 192 to 236 pixels while its height stays at 236, because TMeterRoom
// takes both limits from these constants.
constexpr int kMeterLeastWidth = 192;
constexpr int kMeterHeight = 236;

// A meter's room, between its least and its full width: the angular gauge a square and the
// digits as wide as the room.
class TMeterRoom : public QWidget {
public:
    // Keeps the gauge and digit panel so resizeEvent can size them; BuildMeter makes both of them
    // children of the room right after constructing it.
    TMeterRoom(QWidget *parent, QWidget *gauge, QWidget *digits) : QWidget(parent), m_gauge(gauge), m_digits(digits)
    {
        // The height is pinned at 236, while the width may shrink from 236 down to 192 as the
        // window narrows.
        setMinimumSize(kMeterLeastWidth, kMeterHeight);
        setMaximumSize(kMeterWidth, kMeterHeight);
    }
    // Layouts are asked for the full 236 by 236 room, so a room shrinks only when the window
    // cannot fit four meters at full width.
    QSize sizeHint() const override { return {kMeterWidth, kMeterHeight}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The gauge stays square with 4 pixels to spare on each side: a 236 by 236 room gives a
        // 228 gauge, and the narrowest 192 room gives 184.
        const int side = qMin(width(), height()) - 8;
        m_gauge->setFixedSize(side, side);
        // Only the digit panel's width is pinned; its height is left to the room's layout.
        m_digits->setFixedWidth(width());
    }

private:
    QWidget *m_gauge;
    QWidget *m_digits;
};

// A meter's button no wider than its caption needs: three side by side below the narrowest
// room (the style's least width of a button is wider).
class TMeterButton : public QPushButton {
public:
    TMeterButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
    {
        // Fixed vertically so the buttons keep their hinted height; horizontally they may grow
        // toward their preferred width when there is room.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Replaces the style's least width with the caption width plus the button margin and two frame
    // widths, so three buttons fit under a 192-pixel room; the height still comes from
    // QPushButton.
    QSize minimumSizeHint() const override
    {
        const QStyle *s = style();
        const int width = fontMetrics().size(Qt::TextShowMnemonic, text()).width() + s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this)
            + 2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        return {width, QPushButton::minimumSizeHint().height()};
    }
};

// Creates an action owned by owner and added to it, so its shortcut works even when the action
// sits in no menu or tool bar. With an empty hint, the tooltip is the caption without its mnemonic
// marks: "E&xit" gives "Exit".
QAction *AddAction(QWidget *owner, const QString &text, const QString &hint, const QKeySequence &shortcut = {})
{
    auto *action = new QAction(text, owner);
    action->setToolTip(hint.isEmpty() ? QString(text).remove(QLatin1Char('&')) : hint);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // WindowShortcut makes the key work from any widget in owner's window, not only while the
        // action's own widget has focus.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    owner->addAction(action);
    return action;
}

} // namespace

void TMoni::BuildControls()
{
    setObjectName(QStringLiteral("Moni"));
    setWindowTitle(QStringLiteral("Monitor Panel"));
    REGIST = new TReg(this);
    REGIST->setObjectName(QStringLiteral("REGIST"));

    // Tool bar and menu: commands that differ in caption, hint or state are actions of their own.
    Start1 = AddAction(this, QStringLiteral("Monitor On"), QStringLiteral("Monitor On"), QKeySequence(Qt::Key_F6));
    // Start1 and Stop1 are added to both the File menu and the tool bar, so enabling or disabling
    // one of them changes both places.
    Start1->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    Stop1 = AddAction(this, QStringLiteral("Monitor Off"), QStringLiteral("Monitor Off"), QKeySequence(Qt::Key_F7));
    Stop1->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    OpenFile = AddAction(this, QStringLiteral("Open"), QStringLiteral("Open Configuration File"));
    OpenFile->setIcon(K730Icon(TK730Icon::Open));
    SaveFile = AddAction(this, QStringLiteral("Save"), QStringLiteral("Save Signal Selection"));
    SaveFile->setIcon(K730Icon(TK730Icon::Save));
    Preview = AddAction(this, QStringLiteral("Preview"), QStringLiteral("Monitor Report Preview"));
    Preview->setIcon(K730Icon(TK730Icon::Document));
    Print = AddAction(this, QStringLiteral("Print"), QStringLiteral("Print Monitor Report"));
    Print->setIcon(K730Icon(TK730Icon::Print));
    CloseButton = AddAction(this, QStringLiteral("Close"), QStringLiteral("Close Monitor Panel"));
    CloseButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    HelpButton = AddAction(this, QStringLiteral("Help"), QStringLiteral("Get Help!"));
    HelpButton->setIcon(K730Icon(TK730Icon::HelpContents));
    DemoButton = AddAction(this, QStringLiteral("Demo On/Off"), QStringLiteral("Run Demo Mode"));
    DemoButton->setIcon(K730Icon(TK730Icon::KeypadDemo));

    // Ctrl+P, Alt+D and Alt+K are window-wide through AddAction, so they fire from whichever
    // control on the panel has focus.
    PrintPreview1 = AddAction(this, QStringLiteral("Print preview"), {});
    Print1 = AddAction(this, QStringLiteral("Print..."), {}, QKeySequence(Qt::CTRL | Qt::Key_P));
    DemoMode = AddAction(this, QStringLiteral("Demo Mode"), {}, QKeySequence(Qt::ALT | Qt::Key_D));
    Exit1 = AddAction(this, QStringLiteral("E&xit"), {});
    DigitalOperator1 = AddAction(this, QStringLiteral("&Keypad"), {}, QKeySequence(Qt::ALT | Qt::Key_K));
    ScanNetw = AddAction(this, QStringLiteral("&Scan Network"), {});
    ShowNW = AddAction(this, QStringLiteral("Network &Tree"), {});
    Help1 = AddAction(this, QStringLiteral("Help"), {}, QKeySequence(Qt::Key_F1));

    MainMenu = new QMenuBar(this);
    QMenu *file = MainMenu->addMenu(QStringLiteral("&File"));
    file->addActions({Start1, Stop1});
    file->addSeparator();
    file->addActions({PrintPreview1, Print1});
    file->addSeparator();
    file->addAction(DemoMode);
    file->addSeparator();
    file->addAction(Exit1);
    MainMenu->addMenu(QStringLiteral("&Control"))->addAction(DigitalOperator1);
    QMenu *network = MainMenu->addMenu(QStringLiteral("&Network"));
    network->addActions({ScanNetw, ShowNW});
    MainMenu->addMenu(QStringLiteral("&Help"))->addAction(Help1);

    ToolBar = new QToolBar(this);
    ToolBar->setIconSize(QSize(24, 24));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar->addActions({Start1, Stop1});
    ToolBar->addSeparator();
    ToolBar->addActions({OpenFile, SaveFile});
    ToolBar->addSeparator();
    ToolBar->addActions({Preview, Print});
    // An expanding spacer pushes Close, Help and Demo to the right end of the tool bar.
    auto *spacer = new QWidget(ToolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar->addWidget(spacer);
    ToolBar->addActions({CloseButton, HelpButton, DemoButton});

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    MonitorPage = new QWidget(PageControl);
    auto *monitorLayout = new QVBoxLayout(MonitorPage);
    auto *meters = new QHBoxLayout;
    // BuildMeter fills m_meters[0..3] and parents each group box to MonitorPage, so MonitorPage
    // must exist before this loop runs.
    for (int n = 1; n <= 4; ++n)
        meters->addWidget(BuildMeter(n));
    monitorLayout->addLayout(meters);
    HintLabel = new QLabel(QStringLiteral("Select monitor signals below then press Monitor On"), MonitorPage);
    monitorLayout->addWidget(HintLabel);
    // BuildSignalsTab completes the same four m_meters entries with their signal list, node list
    // and value display.
    monitorLayout->addWidget(BuildSignalsTab());
    monitorLayout->addStretch();
    PageControl->addTab(MonitorPage, QStringLiteral("Monitor"));
    // BuildExportPage parents its page to PageControl and also keeps it in ExportPage.
    PageControl->addTab(BuildExportPage(), QStringLiteral("Export / E-Mail"));

    // The PID chart page is never shown; its span list and node list are kept as the screen
    // has always stored them.
    PidPage = new QWidget(PageControl);
    auto *pidLayout = new QHBoxLayout(PidPage);
    TIMEBASE = new QComboBox(PidPage);
    TIMEBASE->setObjectName(QStringLiteral("TIMEBASE"));
    TIMEBASE->addItems(MeterTimeSpanTexts());
    Node5 = new QComboBox(PidPage);
    Node5->setObjectName(QStringLiteral("Node5"));
    pidLayout->addWidget(TIMEBASE);
    pidLayout->addWidget(Node5);
    // addTab returns the new tab's index, which is hidden at once; TIMEBASE and Node5 stay alive
    // as children of the hidden page.
    PageControl->setTabVisible(PageControl->addTab(PidPage, QStringLiteral("PID Chart")), false);

    StatusPanel1 = new QLabel(QStringLiteral("OFFLINE"), this);
    StatusPanel2 = new QLabel(QStringLiteral("STATUS: -"), this);
    for (QLabel *panel : {StatusPanel1, StatusPanel2})
        panel->setFrameShape(QFrame::StyledPanel);
    // StatusPanel1 keeps at least 90 pixels for the link state, while StatusPanel2 takes all
    // remaining width through stretch 1.
    StatusPanel1->setMinimumWidth(90);
    auto *status = new QHBoxLayout;
    status->setContentsMargins(4, 0, 4, 4);
    status->addWidget(StatusPanel1);
    status->addWidget(StatusPanel2, 1);

    auto *layout = new QVBoxLayout(this);
    // No outer margins, so the menu, tool bar and tabs run to the window edges; only the status
    // row sets margins of its own.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->setMenuBar(MainMenu);
    layout->addWidget(ToolBar);
    layout->addWidget(PageControl, 1);
    layout->addLayout(status);

    // Both timers only get their periods here, 500 ms and 100 ms; nothing in this method starts or
    // connects them.
    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    DemoTimer = new QTimer(this);
    DemoTimer->setInterval(100);
}

// Builds meter n, which must be 1..4, into m_meters[n-1]. All five display kinds share one
// TMeterRoom, and the returned group box is what BuildControls puts in the row.
QWidget *TMoni::BuildMeter(int n)
{
    TMeterControls &m = m_meters[size_t(n - 1)];
    m.Box = new QGroupBox(QStringLiteral("Meter %1").arg(n), MonitorPage);
    auto *box = new QVBoxLayout(m.Box);
    // The gauge and digit panel are created without a parent because the room's constructor needs
    // them; setParent below hands them to the room.
    m.L = new TAngularGauge;
    m.L->setObjectName(QStringLiteral("L%1").arg(n));
    m.DIGP = new QWidget;
    auto *room = new TMeterRoom(m.Box, m.L, m.DIGP);
    auto *roomLayout = new QVBoxLayout(room);
    roomLayout->setContentsMargins(0, 0, 0, 0);
    m.L->setParent(room);
    m.DIGP->setParent(room);
    m.LS = new TSlidingScale(room);
    m.LS->setObjectName(QStringLiteral("LS%1").arg(n));
    // Object names carry the meter number: for n = 2 they are L2, LS2, DIG2P, DIG2, DIG2B, CHART02
    // and LN2.
    m.DIGP->setObjectName(QStringLiteral("DIG%1P").arg(n));
    auto *digits = new QVBoxLayout(m.DIGP);
    digits->addStretch();
    m.DIG = new TSevenSegmentDisplay(m.DIGP);
    m.DIG->setObjectName(QStringLiteral("DIG%1").arg(n));
    m.DIG->setDigitCount(5);
    m.DIG->setDecimals(1);
    m.DIG->setMinimumHeight(90);
    m.DIGB = new TLedBar(m.DIGP);
    m.DIGB->setObjectName(QStringLiteral("DIG%1B").arg(n));
    m.DIGB->setRange(0, 100);
    // On the 0 to 100 range the bar gets three coloured sections bounded at 50, 75 and 100: green,
    // yellow and red.
    m.DIGB->setSections({{50, QColor(0, 200, 0)}, {75, QColor(255, 255, 0)}, {100, QColor(255, 0, 0)}});
    m.DIGB->setMinimumHeight(28);
    digits->addWidget(m.DIG);
    digits->addWidget(m.DIGB);
    digits->addStretch();
    m.CHART = new TStripChart(room);
    m.CHART->setObjectName(QStringLiteral("CHART0%1").arg(n));
    m.CHART->setChannelCount(1);
    m.CHART->setXDateTime(true);
    m.CHART->setXTitle(QStringLiteral("Time"));
    m.CHART->setXMajorTickCount(3);
    m.CHART->setYMajorTickCount(5);
    m.CHART->setMinimumSize(kMeterLeastWidth, kMeterHeight);
    m.LN = new TLinearGauge(room);
    m.LN->setObjectName(QStringLiteral("LN%1").arg(n));
    // All five kinds go into the same column, centred with stretch 1, so whichever of them are
    // visible share the room's fixed 236-pixel height.
    for (QWidget *component : {static_cast<QWidget *>(m.L), static_cast<QWidget *>(m.LS), m.DIGP,
                               static_cast<QWidget *>(m.CHART), static_cast<QWidget *>(m.LN)})
        roomLayout->addWidget(component, 1, Qt::AlignCenter);
    // Fixed widths keep the sliding scale at 110 pixels and the linear gauge at 120, whatever the
    // room's width.
    m.LS->setFixedWidth(110);
    m.LN->setFixedWidth(120);
    // Stretch 0 with horizontal centring keeps the room at its hinted size inside the box instead
    // of widening with it.
    box->addWidget(room, 0, Qt::AlignHCenter);

    m.LNLabel = new QLabel(m.Box);
    m.LNLabel->setObjectName(QStringLiteral("LN%1Label1").arg(n));
    // The label is created with its object name but starts hidden.
    m.LNLabel->hide();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    m.btnResetMax = new TMeterButton(QStringLiteral("Reset Max"), m.Box);
    m.btnResetMax->setObjectName(QStringLiteral("btnResetMax%1").arg(n));
    m.SetScale = new TMeterButton(QStringLiteral("Set Scale"), m.Box);
    m.SetScale->setObjectName(QStringLiteral("SetScale%1").arg(n));
    m.btnMeterType = new TMeterButton(QStringLiteral("Type"), m.Box);
    m.btnMeterType->setObjectName(QStringLiteral("btnMeterType0%1").arg(n));
    for (QPushButton *button : {m.btnResetMax, m.SetScale, m.btnMeterType}) {
        // autoDefault is off, so Enter in the dialog does not press whichever meter button has
        // focus.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    box->addLayout(buttons);
    return m.Box;
}

// Lays out one row per meter in a single Signals tab: the caption, signal list, node list and
// value display go in columns 0 to 3.
QWidget *TMoni::BuildSignalsTab()
{
    auto *tabs = new QTabWidget(MonitorPage);
    auto *page = new QWidget(tabs);
    auto *grid = new QGridLayout(page);
    // Spare width is split 3:1:2 among the signal list, node list and value; the caption column
    // gets none.
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 2);
    for (int n = 1; n <= 4; ++n) {
        TMeterControls &m = m_meters[size_t(n - 1)];
        m.MonSig = new QComboBox(page);
        m.MonSig->setObjectName(QStringLiteral("MonSig%1").arg(n));
        m.MonSig->setMinimumWidth(260);
        m.Node = new QComboBox(page);
        m.Node->setObjectName(QStringLiteral("Node%1").arg(n));
        m.Node->setMinimumWidth(120);
        m.V = new TValueDisplay(page);
        m.V->setObjectName(QStringLiteral("V%1").arg(n));
        m.V->setMinimumWidth(160);
        grid->addWidget(new QLabel(QStringLiteral("Meter %1:").arg(n), page), n - 1, 0);
        grid->addWidget(m.MonSig, n - 1, 1);
        grid->addWidget(m.Node, n - 1, 2);
        grid->addWidget(m.V, n - 1, 3);
    }
    tabs->addTab(page, QStringLiteral("Signals"));
    return tabs;
}

// Builds the Export / E-Mail tab: one button per export format, each calling ExportClick with its
// own format, and the mail button beside its status label.
QWidget *TMoni::BuildExportPage()
{
    ExportPage = new QWidget(PageControl);
    auto *layout = new QVBoxLayout(ExportPage);
    auto *exportBox = new QGroupBox(QStringLiteral("Export"), ExportPage);
    auto *exportLayout = new QVBoxLayout(exportBox);
    exportLayout->addWidget(new QLabel(QStringLiteral("Select format to export monitor status."), exportBox));
    auto *formats = new QHBoxLayout;
    // ExportButtons keeps what AddReportExportButtons returns; the stretch after the buttons packs
    // them to the left.
    ExportButtons = AddReportExportButtons(formats, exportBox, [this](ZorExportFormat format) { ExportClick(format); });
    formats->addStretch();
    exportLayout->addLayout(formats);
    layout->addWidget(exportBox);

    auto *mailBox = new QGroupBox(QStringLiteral("E-Mail"), ExportPage);
    auto *mailLayout = new QVBoxLayout(mailBox);
    mailLayout->addWidget(new QLabel(
        QStringLiteral("Click on create e-mail to send the report as a PDF attachment to recipient."), mailBox));
    auto *mailRow = new QHBoxLayout;
    CreateMail = new QPushButton(QStringLiteral("Create &E-Mail"), mailBox);
    CreateMail->setObjectName(QStringLiteral("CreateMail"));
    // Like the meter buttons, it is not autoDefault, so Enter does not create a mail.
    CreateMail->setAutoDefault(false);
    mailRow->addWidget(CreateMail);
    mailRow->addSpacing(12);
    mailRow->addWidget(new QLabel(QStringLiteral("Status:"), mailBox));
    MAILSTAT = new QLabel(QStringLiteral("-"), mailBox);
    MAILSTAT->setObjectName(QStringLiteral("MAILSTAT"));
    // MAILSTAT starts as "-" and takes the rest of the row.
    mailRow->addWidget(MAILSTAT, 1);
    mailLayout->addLayout(mailRow);
    layout->addWidget(mailBox);
    layout->addStretch();
    return ExportPage;
}
