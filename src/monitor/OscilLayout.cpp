// The trend recorder's controls: button bar, menu, the three pages and the status line.
#include "Oscil.h"

#include "FileTextEntry.h"
#include "Knob.h"
#include "Led.h"
#include "OscSig.h"
#include "PageControl.h"
#include "SevenSegmentDisplay.h"
#include "StripChart.h"
#include "TrendData.h"
#include "Trigger.h"
#include "TypedLength.h"
#include "VarDriveTexts.h"
#include "ZorUiHelper.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds a text-only tool button. Only the measurement page's two cursor buttons pass checkable as
// true, so they stay pressed; every other caller gets a plain click button. The minimum width of
// 34 pixels keeps one-character captions such as "<" and ">" from shrinking to a sliver.
QToolButton *ToolButton(QWidget *parent, const QString &text, const QString &hint, bool checkable = false)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(hint);
    button->setCheckable(checkable);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(34);
    return button;
}

// Builds a push button for the bars and panels with auto-default turned off. In a dialog, an
// auto-default button that has focus is pressed by Enter, so without this Enter would fire
// whichever bar button last had focus.
QPushButton *BarButton(QWidget *parent, const QString &text, const QString &hint = {})
{
    auto *button = new QPushButton(text, parent);
    button->setToolTip(hint);
    button->setAutoDefault(false);
    return button;
}

// Builds a sunken, framed label for the status line. Every such label is at least 80 pixels wide,
// so a short text such as "-" does not collapse it.
QLabel *StatusLabel(QWidget *parent, const QString &text = {})
{
    auto *label = new QLabel(text, parent);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(80);
    return label;
}

// A label of a fixed size wide enough for the longest text it usually shows: a new text then
// repaints the label alone instead of laying the window out again (a playback changes every
// channel's value and scale at its start and end). A longer text widens it (see ShowFitted).
void FixLabelSize(QLabel *label, int minimumWidth, const QString &longestText)
{
    // The size hint is measured with the longest text in place, and then the current text is put
    // back. For example, a value label with a minimum of 230 and a hint of 200 becomes 230 wide; a
    // hint of 260 makes it 260. The height always comes from the hint.
    const QString text = label->text();
    label->setText(longestText);
    const QSize fits = label->sizeHint();
    label->setText(text);
    label->setFixedSize(std::max(minimumWidth, fits.width()), fits.height());
}

} // namespace

// Builds the whole window in order: menu, button bar, the three pages and the status line. The
// members created here are the ones the rest of TTrender uses, so this must run before any of them
// is touched.
void TTrender::BuildForm()
{
    setWindowTitle(QStringLiteral("Trendrecorder"));
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 4);
    // BuildMenu creates MainMenu, so it has to run before setMenuBar is handed that pointer.
    BuildMenu();
    layout->setMenuBar(MainMenu);

    auto *bar = new QHBoxLayout;
    // F6 and F7 in these hints are the shortcuts of the File menu's Trender On/Off actions. The
    // buttons themselves get no shortcut here.
    START1 = BarButton(this, QStringLiteral("Trender On"), QStringLiteral("Start the trend recorder (F6)"));
    STOP1 = BarButton(this, QStringLiteral("Trender Off"), QStringLiteral("Stop the trend recorder (F7)"));
    PlayBack1 = BarButton(this, QStringLiteral("&Playback"), QStringLiteral("Open Trend File"));
    // Alt+S is Scan Network's on a multi-drop line (a key claimed twice runs neither).
    SaveRecord1 = BarButton(this, QStringLiteral("Sa&ve"), QStringLiteral("Save Trend Data"));
    DemoMode = BarButton(this, QStringLiteral("Demo On/Off"), QStringLiteral("Demonstration (offline only)"));
    CLEAR1 = BarButton(this, QStringLiteral("C&lear"), QStringLiteral("Clear the chart"));
    Preview = BarButton(this, QStringLiteral("Preview"), QStringLiteral("Trend Report Preview"));
    Print1 = BarButton(this, QStringLiteral("Print"), QStringLiteral("Print Trend Report"));
    HelpButton = BarButton(this, QStringLiteral("Help"), QStringLiteral("Help"));
    CloseButton = BarButton(this, QStringLiteral("Close"), QStringLiteral("Close the trend recorder"));
    SetEscapeButton(CloseButton);
    // Recording and playback buttons go to the left of the stretch, and report, help and close
    // buttons go to the right, so widening the window only widens the gap between the two groups.
    for (QPushButton *button : {START1, STOP1, PlayBack1, SaveRecord1, DemoMode, CLEAR1})
        bar->addWidget(button);
    bar->addStretch();
    for (QPushButton *button : {Preview, Print1, HelpButton, CloseButton})
        bar->addWidget(button);
    layout->addLayout(bar);

    // Its channel values and scales change with every sample shown: only they are repainted.
    MainPageControl = new TPageControl(this);
    cxTabSheet1 = BuildTrenderPage();
    // The set-up's panels side by side scroll where the window is narrower than they are.
    auto *setup = new QScrollArea(this);
    setup->setFrameShape(QFrame::NoFrame);
    // A resizable widget lets the set-up page fill the viewport when the window is wider than it.
    // When the window is narrower, scroll bars appear instead.
    setup->setWidgetResizable(true);
    setup->setWidget(BuildSetupPage());
    cxTabSheet2 = setup;
    cxTabSheet6 = BuildExportPage();
    // The order of addTab fixes the tab indexes: Trender is 0, Setup is 1 and Export / E-Mail is
    // 2.
    MainPageControl->addTab(cxTabSheet1, QStringLiteral("Trender"));
    MainPageControl->addTab(cxTabSheet2, QStringLiteral("Setup"));
    MainPageControl->addTab(cxTabSheet6, QStringLiteral("Export / E-Mail"));
    // A stretch factor of 1 gives the page control all the spare height, so the button bar and
    // status line keep their natural heights.
    layout->addWidget(MainPageControl, 1);

    auto *status = new QHBoxLayout;
    StatusPanel1 = StatusLabel(this, QStringLiteral("OFFLINE"));
    StatusPanel2 = StatusLabel(this, QStringLiteral(" STATUS: OFF"));
    Timedisplay = StatusLabel(this, QStringLiteral("-"));
    Datedisplay = StatusLabel(this);
    Timelabel = StatusLabel(this, QStringLiteral("00:00:00"));
    status->addWidget(StatusPanel1);
    // Only the second status panel stretches, so it takes any extra width while the time and date
    // labels keep their sizes.
    status->addWidget(StatusPanel2, 1);
    status->addWidget(Timedisplay);
    status->addWidget(Datedisplay);
    status->addWidget(Timelabel);
    layout->addLayout(status);
    // This is only the starting size. The size grip and the set-up page's scroll area let the user
    // go smaller or larger.
    resize(1180, 860);
}

// Each action is created with its slot on TTrender and, where given, a shortcut that works while
// the window has focus. The accelerators chosen here must not clash with the button bar's Alt
// letters.
void TTrender::BuildMenu()
{
    MainMenu = new QMenuBar(this);
    QMenu *file = MainMenu->addMenu(QStringLiteral("&File"));
    TrenderOn1 = file->addAction(QStringLiteral("Trender On"), QKeySequence(Qt::Key_F6), this, &TTrender::StartBClick);
    TrenderOff1 = file->addAction(QStringLiteral("Trender Off"), QKeySequence(Qt::Key_F7), this, &TTrender::StopBClick);
    file->addSeparator();
    PrintPreview1 = file->addAction(QStringLiteral("Print preview"), this, &TTrender::PreviewClick);
    Print2 = file->addAction(QStringLiteral("Print..."), QKeySequence(Qt::CTRL | Qt::Key_P), this, &TTrender::Print1Click);
    file->addSeparator();
    DemoMode1 = file->addAction(QStringLiteral("Demo Mode"), QKeySequence(Qt::ALT | Qt::Key_D), this, &TTrender::DemoModeClick);
    Comments1 = file->addAction(QStringLiteral("Trend Information"), QKeySequence(Qt::ALT | Qt::Key_I), this,
                                &TTrender::Comments1Click);
    file->addSeparator();
    Exit1 = file->addAction(QStringLiteral("E&xit"), this, &TTrender::CloseBClick);

    QMenu *edit = MainMenu->addMenu(QStringLiteral("&Edit"));
    SignalColors1 = edit->addAction(QStringLiteral("Signal Colors"), this, &TTrender::SetSignalColorsClick);
    // Signal Colors is built and connected but hidden, so the Edit menu shows only Copy and
    // Export.
    SignalColors1->setVisible(false);
    CopytoClipboard1 = edit->addAction(QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), this,
                                       &TTrender::CopytoClipboard1Click);
    Export1 = edit->addAction(QStringLiteral("Export"), QKeySequence(Qt::CTRL | Qt::Key_E), this, &TTrender::Export1Click);

    // Alt+C is the measurement's Cancel, and every letter of "Cancel" has another control here.
    QMenu *control = MainMenu->addMenu(QStringLiteral("C&ontrol"));
    DigitalOperator1 = control->addAction(QStringLiteral("&Keypad"), QKeySequence(Qt::ALT | Qt::Key_K), this,
                                          &TTrender::DigitalOperator1Click);

    QMenu *network = MainMenu->addMenu(QStringLiteral("&Network"));
    ScanNetw = network->addAction(QStringLiteral("&Scan Network"), QKeySequence(Qt::ALT | Qt::Key_S), this,
                                  &TTrender::ScanNetwClick);
    SHOWNW = network->addAction(QStringLiteral("Network &Tree"), QKeySequence(Qt::ALT | Qt::Key_T), this,
                                &TTrender::SHOWNWClick);

    QMenu *help = MainMenu->addMenu(QStringLiteral("&Help"));
    HELP = help->addAction(QStringLiteral("Help"), QKeySequence(Qt::Key_F1), this, &TTrender::HELPClick);
}

// Lays out the chart on top, then the playback and mode bar, the time-base row, and a stack that
// switches between the per-channel signal grid and the measurement panel.
QWidget *TTrender::BuildTrenderPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);

    OSC1 = new TStripChart(page);
    // Room for the six signal rows below it on a screen 768 pixels high.
    OSC1->setMinimumHeight(200);
    // A stretch of 1 gives the chart all the height the rows below it do not need.
    layout->addWidget(OSC1, 1);

    Panel2 = new QWidget(page);
    auto *playback = new QHBoxLayout(Panel2);
    playback->setContentsMargins(0, 0, 0, 0);
    FastReverse1 = ToolButton(Panel2, QStringLiteral("<<"), QStringLiteral("Fast reverse"));
    Reverse1 = ToolButton(Panel2, QStringLiteral("<"), QStringLiteral("Reverse"));
    AutomaticPlayback1 = ToolButton(Panel2, QStringLiteral("Play"), QStringLiteral("Automatic Playback"));
    Forward1 = ToolButton(Panel2, QStringLiteral(">"), QStringLiteral("Forward"));
    FastForward1 = ToolButton(Panel2, QStringLiteral(">>"), QStringLiteral("Fast forward"));
    HOMEStartPoint1 = ToolButton(Panel2, QStringLiteral("|<"), QStringLiteral("Rewind to starting point"));
    // The rewind button is created after the others but is added first, so it sits at the left end
    // of the bar.
    for (QToolButton *button : {HOMEStartPoint1, FastReverse1, Reverse1, AutomaticPlayback1, Forward1, FastForward1})
        playback->addWidget(button);
    PLAYBACKBAR = new QSlider(Qt::Horizontal, Panel2);
    PLAYBACKBAR->setToolTip(QStringLiteral("Playback slide bar"));
    // A range of 1 to 1 gives the slider a single position until its maximum is changed.
    PLAYBACKBAR->setMinimum(1);
    PLAYBACKBAR->setMaximum(1);
    playback->addWidget(PLAYBACKBAR, 1);
    NormalModeOn1 = ToolButton(Panel2, QStringLiteral("Normal"), QStringLiteral("Draw mode"));
    CursorModeOn1 = ToolButton(Panel2, QStringLiteral("Cursor"), QStringLiteral("Cursor mode"));
    ScrollModeOn1 = ToolButton(Panel2, QStringLiteral("Scroll"), QStringLiteral("Scroll mode"));
    ZoomModeOn1 = ToolButton(Panel2, QStringLiteral("Zoom"), QStringLiteral("Zoom mode"));
    bibMeasMode = ToolButton(Panel2, QStringLiteral("Measure"), QStringLiteral("Measure between two cursors"));
    for (QToolButton *button : {NormalModeOn1, CursorModeOn1, ScrollModeOn1, ZoomModeOn1, bibMeasMode})
        playback->addWidget(button);
    // Both LEDs are fixed at 18 by 18 pixels, so turning them on or off never shifts the bar's
    // layout.
    RECORDLED = new TLed(QColor(220, 0, 0), Panel2);
    RECORDLED->setToolTip(QStringLiteral("Recording"));
    RECORDLED->setFixedSize(18, 18);
    TRGLED = new TLed(QColor(0, 190, 0), Panel2);
    TRGLED->setToolTip(QStringLiteral("Trigger armed"));
    TRGLED->setFixedSize(18, 18);
    playback->addSpacing(8);
    playback->addWidget(new QLabel(QStringLiteral("REC"), Panel2));
    playback->addWidget(RECORDLED);
    playback->addWidget(new QLabel(QStringLiteral("TRG"), Panel2));
    playback->addWidget(TRGLED);
    layout->addWidget(Panel2);

    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(new QLabel(QStringLiteral("Time base:"), page));
    TimeBase = new QComboBox(page);
    TimeBase->addItems(TrendTimeBaseTexts());
    timeRow->addWidget(TimeBase);
    PKNOB = new TKnob(page);
    PKNOB->setRange(1, 100);
    PKNOB->setSingleStep(1);
    // The knob moves by 1 per step and by 10 per page step across its range of 1 to 100.
    PKNOB->setPageStep(10);
    PKNOB->setFixedSize(56, 56);
    PKNOB->setToolTip(QStringLiteral("Time base fine adjust"));
    timeRow->addWidget(PKNOB);
    timeRow->addWidget(new QLabel(QStringLiteral("Span:"), page));
    Timebase_label = new QLabel(page);
    Timebase_label->setMinimumWidth(90);
    timeRow->addWidget(Timebase_label);
    timeRow->addWidget(new QLabel(QStringLiteral("Min.:"), page));
    MinTime_Label = new QLabel(page);
    MinTime_Label->setMinimumWidth(50);
    timeRow->addWidget(MinTime_Label);
    timeRow->addStretch();
    POSREADOUT = new TSevenSegmentDisplay(page);
    POSREADOUT->setDigitCount(6);
    POSREADOUT->setToolTip(QStringLiteral("Samples recorded, Active sample"));
    POSREADOUT->setFixedSize(120, 30);
    // The readout is built hidden with six digits, and its fixed 120 by 30 size keeps the row from
    // reflowing when it is shown.
    POSREADOUT->setVisible(false);
    timeRow->addWidget(POSREADOUT);
    layout->addLayout(timeRow);

    // Widgets in the stack keep their insertion order: the signal grid is index 0 and is shown
    // first, and the measurement panel is index 1.
    PageControlSignal = new QStackedWidget(page);
    cxTabSheet3 = new QWidget(PageControlSignal);
    auto *grid = new QGridLayout(cxTabSheet3);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    const QStringList headings = {QStringLiteral("Signal"), QStringLiteral("Node"), QStringLiteral("Width"),
                                  QStringLiteral("On"), QStringLiteral("Value"), QStringLiteral("Scale"),
                                  QStringLiteral("Color")};
    // The headings fill row 0 in the same column order that each channel row uses below, so a
    // heading's column always matches its widgets.
    for (int c = 0; c < headings.size(); ++c) {
        auto *heading = new QLabel(headings[c], cxTabSheet3);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        grid->addWidget(heading, 0, c);
    }
    // Arrays are indexed from zero by k, while handlers, captions and grid rows use n = k + 1. For
    // example, k = 0 lands in row 1, its value label reads "1:", and its handlers receive channel
    // 1.
    for (int k = 0; k < TrendChannelCount; ++k) {
        const int n = k + 1;
        QComboBox *signal = Signal[size_t(k)] = new QComboBox(cxTabSheet3);
        signal->setToolTip(QStringLiteral("Select signal"));
        signal->setMinimumWidth(260);
        signal->setMaxVisibleItems(20);
        QComboBox *node = Node[size_t(k)] = new QComboBox(cxTabSheet3);
        node->setToolTip(QStringLiteral("Select"));
        node->setMinimumWidth(100);
        QComboBox *width = W[size_t(k)] = new QComboBox(cxTabSheet3);
        // The width box is filled before it is connected. When its first item becomes current
        // during the build, WChange is therefore not called.
        width->addItems({QStringLiteral("1X"), QStringLiteral("2X"), QStringLiteral("3X"), QStringLiteral("4X")});
        QCheckBox *on = SCC[size_t(k)] = new QCheckBox(cxTabSheet3);
        on->setToolTip(QStringLiteral("Turn signal On or Off"));
        QLabel *value = SC[size_t(k)] = new QLabel(QStringLiteral("%1:").arg(n), cxTabSheet3);
        value->setFrameShape(QFrame::StyledPanel);
        // The value label is sized for a sign, eight integer digits, three decimals and a unit.
        // The scale label below is sized for the "100% =" form.
        FixLabelSize(value, 230, QStringLiteral("%1: -99999999.999 rpm").arg(n));
        QLabel *scale = SIGSCALE[size_t(k)] = new QLabel(QStringLiteral("-"), cxTabSheet3);
        FixLabelSize(scale, 170, QStringLiteral("100% = 99999999.999 rpm"));
        TColorSquare *colour = SIGCOLOR[size_t(k)] = new TColorSquare(cxTabSheet3);
        colour->setToolTip(QStringLiteral("Click here to change signal color"));
        colour->setMinimumSize(28, 18);
        grid->addWidget(signal, n, 0);
        grid->addWidget(node, n, 1);
        grid->addWidget(width, n, 2);
        grid->addWidget(on, n, 3);
        grid->addWidget(value, n, 4);
        grid->addWidget(scale, n, 5);
        grid->addWidget(colour, n, 6);
        // Each lambda captures its own n by value, so every row reports its own channel number.
        // The signal and node boxes are still empty here, so filling them later does call
        // SignalChange and NodeChange as each box's first item becomes current.
        connect(signal, &QComboBox::currentIndexChanged, this, [this, n] { SignalChange(n); });
        connect(node, &QComboBox::currentIndexChanged, this, [this, n] { NodeChange(n); });
        connect(width, &QComboBox::currentIndexChanged, this, [this, n] { WChange(n); });
        connect(on, &QCheckBox::clicked, this, [this, n] { SCCClick(n); });
        // The square's pressed signal carries a mouse button, which is ignored here. The handler
        // gets the channel number and the square itself.
        connect(colour, &TColorSquare::pressed, this, [this, n, colour](Qt::MouseButton) { SigColorxMouseDown(n, colour); });
    }
    // The rows keep to the left: the values and scales have fixed sizes.
    grid->setColumnStretch(int(headings.size()), 1);
    PageControlSignal->addWidget(cxTabSheet3);

    ctsMeasMode = new QWidget(PageControlSignal);
    // The cursor times and the period take columns 0 and 1, the measurement choice sits below them
    // in rows 3 to 5, each channel's colour, name and result take columns 2 to 4 in row k, and the
    // two buttons span column 5.
    auto *measure = new QGridLayout(ctsMeasMode);
    measure->setContentsMargins(0, 0, 0, 0);
    measure->setVerticalSpacing(2);
    spbMeasMode_Curs1 = ToolButton(ctsMeasMode, QStringLiteral("1st Cursor:"), QStringLiteral("Place the first cursor"), true);
    spbMeasMode_Curs2 = ToolButton(ctsMeasMode, QStringLiteral("2nd Cursor:"), QStringLiteral("Place the second cursor"), true);
    edtMeasMode_Curs1 = new QLineEdit(ctsMeasMode);
    edtMeasMode_Curs2 = new QLineEdit(ctsMeasMode);
    edtMeasMode_TimePeriod = new QLineEdit(ctsMeasMode);
    for (QLineEdit *edit : {edtMeasMode_Curs1, edtMeasMode_Curs2, edtMeasMode_TimePeriod}) {
        // These fields are read-only: they show results and cursor positions and do not take
        // input.
        edit->setReadOnly(true);
        edit->setMinimumWidth(150);
    }
    measure->addWidget(spbMeasMode_Curs1, 0, 0);
    measure->addWidget(edtMeasMode_Curs1, 0, 1);
    measure->addWidget(spbMeasMode_Curs2, 1, 0);
    measure->addWidget(edtMeasMode_Curs2, 1, 1);
    measure->addWidget(new QLabel(QStringLiteral("Time period:"), ctsMeasMode), 2, 0);
    measure->addWidget(edtMeasMode_TimePeriod, 2, 1);
    auto *kinds = new QGroupBox(QStringLiteral("Measurement"), ctsMeasMode);
    auto *kindsLayout = new QVBoxLayout(kinds);
    optMeasMode_Mean = new QRadioButton(QStringLiteral("Average Value (Mean)"), kinds);
    optMeasMode_Min = new QRadioButton(QStringLiteral("Minimum (Smallest) Value"), kinds);
    optMeasMode_Max = new QRadioButton(QStringLiteral("Maximum (Largest) Value"), kinds);
    optMeasMode_PeakToPeak = new QRadioButton(QStringLiteral("Peak to Peak Value (Range)"), kinds);
    // Mean is preset. The four options share one group box as parent, so Qt keeps exactly one of
    // them checked.
    optMeasMode_Mean->setChecked(true);
    for (QRadioButton *option : {optMeasMode_Mean, optMeasMode_Min, optMeasMode_Max, optMeasMode_PeakToPeak})
        kindsLayout->addWidget(option);
    measure->addWidget(kinds, 3, 0, 3, 2);
    for (int k = 0; k < TrendChannelCount; ++k) {
        lblMeasMode_Sgnl[size_t(k)] = new QLabel(ctsMeasMode);
        edtMeasMode_Sgnl[size_t(k)] = new QLineEdit(ctsMeasMode);
        edtMeasMode_Sgnl[size_t(k)]->setReadOnly(true);
        edtMeasMode_Sgnl[size_t(k)]->setMinimumWidth(150);
        shpMeasMode_Sgnl[size_t(k)] = new TColorSquare(ctsMeasMode);
        shpMeasMode_Sgnl[size_t(k)]->setCursor(Qt::ArrowCursor);
        measure->addWidget(shpMeasMode_Sgnl[size_t(k)], k, 2);
        measure->addWidget(lblMeasMode_Sgnl[size_t(k)], k, 3);
        measure->addWidget(edtMeasMode_Sgnl[size_t(k)], k, 4);
    }
    bibMeasMode_Calc = BarButton(ctsMeasMode, QStringLiteral("C&alculate"));
    bibMeasMode_Cncl = BarButton(ctsMeasMode, QStringLiteral("&Cancel"));
    auto *measureButtons = new QVBoxLayout;
    measureButtons->addWidget(bibMeasMode_Calc);
    measureButtons->addWidget(bibMeasMode_Cncl);
    measureButtons->addStretch();
    measure->addLayout(measureButtons, 0, 5, 6, 1);
    // Column 3, which holds the signal names, takes the spare width, so the result fields keep
    // their minimum width.
    measure->setColumnStretch(3, 1);
    PageControlSignal->addWidget(ctsMeasMode);
    layout->addWidget(PageControlSignal);
    return page;
}

// Places the trigger, display and recording panels in row 0, long-term trending across row 1 and
// the hidden scaling panel across row 2. Row 3 holds the back button, and the stretch on row 4
// keeps everything packed at the top.
QWidget *TTrender::BuildSetupPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QGridLayout(page);

    Trigger1 = new TTriggerPanel(page);
    // The trigger panel asks the recorder whether a channel is selected through this callback,
    // which forwards the call to channelSelected and returns its answer.
    Trigger1->channelSelected = [this](int channel) { return channelSelected(channel); };
    layout->addWidget(Trigger1, 0, 0);

    Panel4 = new QGroupBox(QStringLiteral("Display"), page);
    auto *display = new QGridLayout(Panel4);
    Showlegend1 = new QCheckBox(QStringLiteral("Show legend"), Panel4);
    AMPM = new QCheckBox(QStringLiteral("12 Hr am/pm X-axis"), Panel4);
    AutoScaleCheckBox = new QCheckBox(QStringLiteral("Automatic Scaling"), Panel4);
    MaxScaleAdjust = new QCheckBox(QStringLiteral("Maximum Adjust Enabled"), Panel4);
    MinScaleAdjust = new QCheckBox(QStringLiteral("Minimum Adjust Enabled"), Panel4);
    RealVal = new QCheckBox(QStringLiteral("Display Actual Values on Y-Axis"), Panel4);
    GridSelect = new QComboBox(Panel4);
    GridSelect->addItems({QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dots"),
                          QStringLiteral("Dot Dash Dot"), QStringLiteral("Dash Dot Dot"), QStringLiteral("None")});
    YAXISRANGING = new QComboBox(Panel4);
    YAXISRANGING->addItems({QStringLiteral("0 - 120%"), QStringLiteral("-120% to 120%")});
    TimeSelect = new QComboBox(Panel4);
    for (int n = 1; n <= TrendChannelCount; ++n)
        TimeSelect->addItem(QString::number(n));
    CSRCLR = new TColorSquare(Panel4);
    CSRCLR->setToolTip(QStringLiteral("Cursor color"));
    CSRCLR->setMinimumSize(36, 18);
    display->addWidget(Showlegend1, 0, 0);
    display->addWidget(AMPM, 1, 0);
    display->addWidget(AutoScaleCheckBox, 2, 0);
    display->addWidget(MaxScaleAdjust, 3, 0);
    display->addWidget(MinScaleAdjust, 4, 0);
    display->addWidget(RealVal, 5, 0, 1, 2);
    display->addWidget(new QLabel(QStringLiteral("Grid:"), Panel4), 0, 1);
    display->addWidget(GridSelect, 0, 2);
    display->addWidget(new QLabel(QStringLiteral("Y-axis:"), Panel4), 1, 1);
    display->addWidget(YAXISRANGING, 1, 2);
    display->addWidget(new QLabel(QStringLiteral("Cursor Signal:"), Panel4), 2, 1);
    display->addWidget(TimeSelect, 2, 2);
    display->addWidget(new QLabel(QStringLiteral("Cursor color:"), Panel4), 3, 1);
    display->addWidget(CSRCLR, 3, 2, Qt::AlignLeft);
    layout->addWidget(Panel4, 0, 1);

    Panel6 = new QGroupBox(QStringLiteral("Recording"), page);
    auto *recording = new QGridLayout(Panel6);
    SampleBox = new QComboBox(Panel6);
    SampleBox->addItems(SampleRateItems);
    CustRate = BarButton(Panel6, QStringLiteral("Set Custom Rate"));
    Recording1 = ToolButton(Panel6, QStringLiteral("Rec.\nOn"), QStringLiteral("Recorder ON"));
    Recording_Off1 = ToolButton(Panel6, QStringLiteral("Rec.\nOff"), QStringLiteral("Recorder OFF"));
    Recording1->setMinimumSize(56, 44);
    Recording_Off1->setMinimumSize(56, 44);
    Speedbar = new QSlider(Qt::Horizontal, Panel6);
    // Playback speed runs from 1 to 20 and starts at 10.
    Speedbar->setRange(1, 20);
    Speedbar->setValue(10);
    Speedbar->setToolTip(QStringLiteral("Playback Speed"));
    recording->addWidget(new QLabel(QStringLiteral("Sample rate:"), Panel6), 0, 0);
    recording->addWidget(SampleBox, 0, 1);
    recording->addWidget(CustRate, 0, 2);
    recording->addWidget(Recording1, 1, 0);
    recording->addWidget(Recording_Off1, 1, 1, Qt::AlignLeft);
    recording->addWidget(new QLabel(QStringLiteral("Playback speed:"), Panel6), 2, 0);
    recording->addWidget(Speedbar, 2, 1, 1, 2);
    layout->addWidget(Panel6, 0, 2);

    pnlLongTerm = new QGroupBox(QStringLiteral("Long-Term Trending"), page);
    auto *longTerm = new QGridLayout(pnlLongTerm);
    chkLongTerm = new QCheckBox(QStringLiteral("Enable long-term trending"), pnlLongTerm);
    cboLongTermFreq = new QComboBox(pnlLongTerm);
    const QStringList frequencies = LongTermFrequencyTexts();
    for (int i = 0; i < frequencies.size(); ++i)
        cboLongTermFreq->addItem(frequencies[i], i);
    lblLongTermFile_Valu = new QLabel(pnlLongTerm);
    lblLongTermFile_Valu->setFrameShape(QFrame::StyledPanel);
    lblLongTermFile_Valu->setMinimumWidth(320);
    // The path can be selected and copied but not typed. It is chosen through the "..." button.
    lblLongTermFile_Valu->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnLongTermFile = BarButton(pnlLongTerm, QStringLiteral("..."), QStringLiteral("Select Base File Name"));
    auto *note = new QLabel(QStringLiteral(
        "Note: The trend file interval is automatically adjusted when the selected interval exceeds the time it takes "
        "to fill the internal buffer based on selected baud rate, communication delays and the number of signals "
        "selected."), pnlLongTerm);
    note->setWordWrap(true);
    auto *startStop = new QGroupBox(QStringLiteral("Automatic Start / Stop"), pnlLongTerm);
    auto *startStopLayout = new QGridLayout(startStop);
    optLongTermStatStop_Disa = new QRadioButton(QStringLiteral("Disabled"), startStop);
    optLongTermStatStop_Stat = new QRadioButton(QStringLiteral("Automatic Start"), startStop);
    optLongTermStatStop_StatStop = new QRadioButton(QStringLiteral("Automatic Start and Stop"), startStop);
    // Disabled is preset, so automatic start and stop stay off until the user picks another
    // option.
    optLongTermStatStop_Disa->setChecked(true);
    cdeLongTermStat = new QDateTimeEdit(startStop);
    cdeLongTermStop = new QDateTimeEdit(startStop);
    for (QDateTimeEdit *editor : {cdeLongTermStat, cdeLongTermStop}) {
        // The lowest date shows blank: an empty editor.
        editor->setMinimumDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        editor->setSpecialValueText(QStringLiteral(" "));
        editor->setDisplayFormat(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
        editor->setCalendarPopup(true);
        editor->setDateTime(editor->minimumDateTime());
        editor->setMinimumWidth(170);
    }
    startStopLayout->addWidget(optLongTermStatStop_Disa, 0, 0);
    startStopLayout->addWidget(optLongTermStatStop_Stat, 1, 0);
    startStopLayout->addWidget(optLongTermStatStop_StatStop, 2, 0);
    startStopLayout->addWidget(new QLabel(QStringLiteral("Start:"), startStop), 0, 1);
    startStopLayout->addWidget(cdeLongTermStat, 0, 2);
    startStopLayout->addWidget(new QLabel(QStringLiteral("Stop:"), startStop), 1, 1);
    startStopLayout->addWidget(cdeLongTermStop, 1, 2);
    longTerm->addWidget(chkLongTerm, 0, 0, 1, 3);
    longTerm->addWidget(new QLabel(QStringLiteral("Create next trend file when:"), pnlLongTerm), 1, 0);
    longTerm->addWidget(cboLongTermFreq, 1, 1);
    longTerm->addWidget(new QLabel(QStringLiteral("Base file name:"), pnlLongTerm), 2, 0);
    longTerm->addWidget(lblLongTermFile_Valu, 2, 1);
    longTerm->addWidget(btnLongTermFile, 2, 2);
    longTerm->addWidget(note, 3, 0, 1, 3);
    longTerm->addWidget(startStop, 0, 3, 4, 1);
    longTerm->setColumnStretch(1, 1);
    layout->addWidget(pnlLongTerm, 1, 0, 1, 3);

    Scaling = new QGroupBox(QStringLiteral("Scaling"), page);
    auto *scaling = new QGridLayout(Scaling);
    for (int k = 0; k < TrendChannelCount; ++k) {
        const int n = k + 1;
        CB[size_t(k)] = new QCheckBox(n == 1 ? QStringLiteral("Signal 1") : QStringLiteral("Signal %1:").arg(n), Scaling);
        MINL[size_t(k)] = new QLineEdit(Scaling);
        MAXL[size_t(k)] = new QLineEdit(Scaling);
        SIGUNIT[size_t(k)] = new QLineEdit(Scaling);
        // Min and max take at most eight typed characters, and a unit takes at most three.
        LimitTypedLength(MINL[size_t(k)], 8);
        LimitTypedLength(MAXL[size_t(k)], 8);
        // A unit goes into the trend files.
        LimitToFileText(SIGUNIT[size_t(k)], {&RefusedTrendUnitCharacters, TrendFileKind});
        LimitTypedLength(SIGUNIT[size_t(k)], 3);
        scaling->addWidget(CB[size_t(k)], k, 0);
        scaling->addWidget(MINL[size_t(k)], k, 1);
        scaling->addWidget(MAXL[size_t(k)], k, 2);
        scaling->addWidget(SIGUNIT[size_t(k)], k, 3);
        connect(MINL[size_t(k)], &QLineEdit::editingFinished, this, [this, n] { MINLExit(n); });
        // Return is swallowed either way: it only rewrites the text when it parses as a value, and
        // a text that does not parse is left unchanged. Storing the value happens later, when
        // editing finishes and MINLExit runs.
        InstallKeyPressHandler(MINL[size_t(k)], [edit = MINL[size_t(k)]](QChar &key) {
            if (key == u'\r') { // reformatted with two decimals, nothing stored yet
                if (const std::optional<Currency> value = TextToScaledValue(edit->text(), false))
                    SetControlText(edit, FormatScaledValue(0, 2, false, *value));
                key = QChar();
                return;
            }
            // Any other key gets through only if it is a backspace, a minus, a digit or the
            // locale's decimal separator.
            FilterKey(key, CharSetOf(QStringLiteral("\b-0123456789") + LocalDecimalSeparator));
        });
        connect(MAXL[size_t(k)], &QLineEdit::editingFinished, this, [this, n] { MAXLExit(n); });
    }
    // The scaling panel is built hidden, so the set-up page starts without it.
    Scaling->setVisible(false);
    layout->addWidget(Scaling, 2, 0, 1, 3);

    // The back button sits alone in the grid's last used row, aligned to the right under the
    // recording panel.
    BitBtn2 = BarButton(page, QStringLiteral("Trender"), QStringLiteral("Back to the trender page"));
    layout->addWidget(BitBtn2, 3, 2, Qt::AlignRight);
    layout->setRowStretch(4, 1);
    return page;
}

// Builds the export buttons, the CSV button and the e-mail section. Each format button captures
// its own ZorExportFormat, so ExportClick learns which one was pressed without looking at the
// caption.
QWidget *TTrender::BuildExportPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *exports = new QGroupBox(QStringLiteral("Export"), page);
    auto *grid = new QGridLayout(exports);
    grid->addWidget(new QLabel(QStringLiteral("Select format to export trends."), exports), 0, 0, 1, 5);
    const QStringList captions = {QStringLiteral("PDF"), QStringLiteral("XLS"), QStringLiteral("RTF"),
                                  QStringLiteral("HTM"), QStringLiteral("JPG"), QStringLiteral("GIF"),
                                  QStringLiteral("BMP"), QStringLiteral("TIFF")};
    for (int i = 0; i < captions.size(); ++i) {
        QPushButton *button = ExportButtons[size_t(i)] = BarButton(exports, captions[i]);
        button->setMinimumSize(80, 32);
        // The buttons are placed five per row starting at row 1. For example, PDF (i = 0) goes to
        // row 1, column 0, and TIFF (i = 7) goes to row 2, column 2, which leaves column 3 of row
        // 2 free for CSV.
        grid->addWidget(button, 1 + i / 5, i % 5);
        // The format comes from the same index as the caption, so the captions list and
        // kAllExportFormats must stay in the same order or a button will export the wrong format.
        const ZorExportFormat format = kAllExportFormats[i];
        connect(button, &QPushButton::clicked, this, [this, format] { ExportClick(format); });
    }
    CSV = BarButton(exports, QStringLiteral("CSV"), QStringLiteral("The samples in memory as a CSV file"));
    CSV->setMinimumSize(80, 32);
    // CSV takes the cell just after the last format button. It is not one of the format buttons,
    // so it is not connected here.
    grid->addWidget(CSV, 2, 3);
    layout->addWidget(exports);

    auto *mail = new QGroupBox(QStringLiteral("E-Mail"), page);
    auto *mailLayout = new QVBoxLayout(mail);
    auto *mailText = new QLabel(
        QStringLiteral("Click on create e-mail to send the report as a PDF attachment to recipient."), mail);
    mailText->setWordWrap(true);
    CreateMail = BarButton(mail, QStringLiteral("Create E-M&ail")); // Alt+E opens the Edit menu
    CreateMail->setMinimumSize(120, 32);
    // The e-mail status line starts as "-".
    MAILSTAT = new QLabel(QStringLiteral("-"), mail);
    mailLayout->addWidget(mailText);
    mailLayout->addWidget(CreateMail, 0, Qt::AlignLeft);
    mailLayout->addWidget(MAILSTAT);
    layout->addWidget(mail);
    // The trailing stretch keeps both group boxes at the top of the page when the window is tall.
    layout->addStretch();
    return page;
}
