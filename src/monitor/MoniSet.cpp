/*
 * Builds the Meter Selection dialog, which edits one meter of the global Monitor state. It offers
 * sample previews of the five meter kinds, each in its own box with a radio button, plus lists for
 * LED colour, chart time span and chart colour. FormShow runs on every showing: it loads the
 * settings of Monitor.MeterUnderSetup into the controls and remembers the meter's kind in
 * MeterKindAtShow. Accept writes the controls back to that meter's slots, while Cancel, Escape and
 * closing put the remembered kind back. Clicking a preview or choosing a colour checks the
 * matching radio button.
 */
#include "MoniSet.h"

#include "AngularGauge.h"
#include "LedBar.h"
#include "LinearGauge.h"
#include "MonitorMeters.h"
#include "SevenSegmentDisplay.h"
#include "SlidingScale.h"
#include "StripChart.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kPreviewSize = 150;

} // namespace

QColor RgbColour(uint32_t rgb)
{
    return QColor(QRgb(rgb));
}

TSetMoni::TSetMoni(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SetMoni"));
    setWindowTitle(QStringLiteral("Meter Selection"));

    // The previews are sample widgets with fixed demonstration values; nothing in this dialog
    // feeds them live readings.
    L1 = new TAngularGauge(this);
    L1->setRange(0, 60);
    L1->setUnitText(QStringLiteral("Hz"));
    L1->setDecimals(1);
    L1->setValue(42.5);
    LS1 = new TSlidingScale(this);
    LS1->setSpan(90);
    LS1->setValue(50);
    auto *digits = new QWidget(this);
    auto *digitsLayout = new QVBoxLayout(digits);
    digitsLayout->setContentsMargins(0, 0, 0, 0);
    digitsLayout->addStretch();
    DIG1 = new TSevenSegmentDisplay(digits);
    DIG1->setDigitCount(5);
    DIG1->setDecimals(1);
    DIG1->setValue(42.5);
    DIG1->setMinimumHeight(56);
    DIG1B = new TLedBar(digits);
    DIG1B->setRange(0, 100);
    DIG1B->setSections({{50, QColor(0, 200, 0)}, {75, QColor(255, 255, 0)}, {100, QColor(255, 0, 0)}});
    DIG1B->setValue(70);
    DIG1B->setMinimumHeight(20);
    digitsLayout->addWidget(DIG1);
    digitsLayout->addWidget(DIG1B);
    digitsLayout->addStretch();
    CHART01 = new TStripChart(this);
    CHART01->setChannelCount(1);
    CHART01->setXDateTime(false);
    CHART01->setXRange(0, 40);
    CHART01->setYRange(0, 100);
    CHART01->setXMajorTickCount(3);
    CHART01->setYMajorTickCount(3);
    // Draws 41 points of a sine centred on 50 with amplitude 35, so the sample trace stays between
    // 15 and 85, inside the chart's 0..100 range.
    for (int i = 0; i <= 40; ++i)
        CHART01->setValue(0, CHART01->addPoint(i), 50 + 35 * std::sin(i / 5.0));
    LN1 = new TLinearGauge(this);
    LN1->setRange(0, 100);
    LN1->setSections({{80, QColor(0, 128, 0)}, {90, QColor(255, 255, 0)}, {100, QColor(255, 0, 0)}});
    LN1->setValue(65);

    COLORBOX = new QComboBox(this);
    COLORBOX->setObjectName(QStringLiteral("COLORBOX"));
    COLORBOX->addItems({QStringLiteral("Lime"), QStringLiteral("Red"), QStringLiteral("Blue"), QStringLiteral("Yellow")});
    TIMEBASE = new QComboBox(this);
    TIMEBASE->setObjectName(QStringLiteral("TIMEBASE"));
    TIMEBASE->addItems(MeterTimeSpanTexts());
    SIGCOLORBOX = new QComboBox(this);
    SIGCOLORBOX->setObjectName(QStringLiteral("SIGCOLORBOX"));
    SIGCOLORBOX->addItems({QStringLiteral("Black"), QStringLiteral("Red"), QStringLiteral("Blue"),
                           QStringLiteral("Yellow"), QStringLiteral("Lime")});
    Sig1Color = new QFrame(this);
    Sig1Color->setObjectName(QStringLiteral("Sig1Color"));
    Sig1Color->setFixedSize(20, 20);
    Sig1Color->setFrameShape(QFrame::Box);
    Sig1Color->setAutoFillBackground(true);

    auto *ledOptions = new QWidget(this);
    auto *ledForm = new QFormLayout(ledOptions);
    ledForm->setContentsMargins(0, 0, 0, 0);
    ledForm->addRow(QStringLiteral("LED Color:"), COLORBOX);
    auto *chartOptions = new QWidget(this);
    auto *chartForm = new QFormLayout(chartOptions);
    chartForm->setContentsMargins(0, 0, 0, 0);
    chartForm->addRow(QStringLiteral("Time Span:"), TIMEBASE);
    auto *colourRow = new QHBoxLayout;
    colourRow->addWidget(SIGCOLORBOX, 1);
    colourRow->addWidget(Sig1Color);
    chartForm->addRow(QStringLiteral("Color:"), colourRow);

    auto *kinds = new QGridLayout;
    // BuildKind creates each radio button and writes it through its reference into L1S, LS1S, DIG,
    // Trend or LN1S. These five calls must come before the button group and RadioOf use those
    // pointers.
    kinds->addWidget(BuildKind(mkAngularGauge, L1S, L1), 0, 0);
    kinds->addWidget(BuildKind(mkSlidingScale, LS1S, LS1), 0, 1);
    kinds->addWidget(BuildKind(mkLedDisplay, DIG, digits, ledOptions), 0, 2);
    kinds->addWidget(BuildKind(mkStripChart, Trend, CHART01, chartOptions), 0, 3);
    kinds->addWidget(BuildKind(mkLinearGauge, LN1S, LN1), 0, 4);
    // The buttons stand in boxes of their own: one group keeps one of them checked.
    m_kinds = new QButtonGroup(this);
    // Button ids equal the kind numbers, so the group's checkedId gives the kind directly, and -1
    // when nothing is checked.
    for (int kind = 0; kind < MeterKindCount; ++kind)
        m_kinds->addButton(RadioOf(kind), kind);
    // Watching the previews' mouse presses lets a click anywhere on a sample picture select its
    // kind (see eventFilter).
    for (QWidget *preview : {static_cast<QWidget *>(L1), static_cast<QWidget *>(LS1), static_cast<QWidget *>(DIG1),
                             static_cast<QWidget *>(DIG1B), static_cast<QWidget *>(CHART01),
                             static_cast<QWidget *>(LN1)})
        preview->installEventFilter(this);

    AcceptButton = new QPushButton(QStringLiteral("&Accept"), this);
    AcceptButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    auto *buttons = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("Select meter then press accept."), this));
    texts->addWidget(new QLabel(
        QStringLiteral("Note: All meters use automatic scaling during operation unless manual scaling is active."), this));
    buttons->addLayout(texts, 1);
    buttons->addWidget(AcceptButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(kinds);
    layout->addLayout(buttons);

    connect(AcceptButton, &QPushButton::clicked, this, &TSetMoni::SpeedButton1Click);
    connect(CancelButton, &QPushButton::clicked, this, &TSetMoni::BitBtn1Click);
    // activated fires only on a user's choice, not on the setCurrentIndex calls in FormShow.
    // Loading a meter's settings therefore does not check the LED or trend button as a side
    // effect.
    connect(COLORBOX, &QComboBox::activated, this, &TSetMoni::COLORBOXChange);
    connect(SIGCOLORBOX, &QComboBox::activated, this, &TSetMoni::SIGCOLORBOXChange);
}

// radio is an out-parameter: the new button is stored in the caller's member pointer as well as
// placed in the box.
QWidget *TSetMoni::BuildKind(int kind, QRadioButton *&radio, QWidget *preview, QWidget *options)
{
    auto *box = new QGroupBox(this);
    auto *layout = new QVBoxLayout(box);
    radio = new QRadioButton(MeterKindName(kind), box);
    layout->addWidget(radio);
    // Every preview is forced to 150 x 150 so the five boxes line up whatever each widget would
    // prefer.
    preview->setFixedSize(kPreviewSize, kPreviewSize);
    layout->addWidget(preview, 0, Qt::AlignHCenter);
    if (options)
        layout->addWidget(options);
    layout->addStretch();
    return box;
}

// Maps a kind number to its button. Anything outside the five kinds gives null, so callers loop
// only over 0..MeterKindCount-1 before dereferencing.
QRadioButton *TSetMoni::RadioOf(int kind) const
{
    switch (kind) {
    case mkAngularGauge: return L1S;
    case mkSlidingScale: return LS1S;
    case mkLedDisplay: return DIG;
    case mkStripChart: return Trend;
    case mkLinearGauge: return LN1S;
    default: return nullptr;
    }
}

int TSetMoni::CheckedKind() const
{
    return m_kinds->checkedId();
}

void TSetMoni::showEvent(QShowEvent *event)
{
    // FormShow runs before the base show, so the controls already hold the meter's settings when
    // first painted.
    FormShow();
    QDialog::showEvent(event);
}

void TSetMoni::FormShow()
{
    const int n = Monitor.MeterUnderSetup;
    // An out-of-range meter number leaves every control as the previous showing left it, and
    // MeterKindAtShow unchanged.
    if (n < 1 || n > MeterCount)
        return;
    const size_t i = size_t(n - 1);
    Monitor.MeterKindAtShow = Monitor.MeterKinds[i];
    // A kind outside 0..4 checks no button: the group gives up its exclusive hold for that.
    m_kinds->setExclusive(false);
    for (int kind = 0; kind < MeterKindCount; ++kind)
        RadioOf(kind)->setChecked(kind == Monitor.MeterKindAtShow);
    m_kinds->setExclusive(true);
    // The stored colour and span values are mapped to list positions through the Position helpers.
    // Accept stores the lists' currentIndex back directly.
    COLORBOX->setCurrentIndex(MeterLedColourPosition(Monitor.MeterLedColors[i]));
    TIMEBASE->setCurrentIndex(MeterTimeSpanPosition(Monitor.MeterTimeSpans[i]));
    SIGCOLORBOX->setCurrentIndex(MeterChannelColourPosition(Monitor.MeterChannelColors[i]));
    // The LED preview takes its colour from the list's new position rather than the stored value,
    // so preview and list always agree.
    DIG1->setColor(RgbColour(MeterLedColour(COLORBOX->currentIndex())));
    ColourSwatch();
}

void TSetMoni::ColourSwatch()
{
    QPalette palette = Sig1Color->palette();
    palette.setColor(QPalette::Window, RgbColour(MeterChannelColour(SIGCOLORBOX->currentIndex())));
    Sig1Color->setPalette(palette);
    // The swatch and the sample chart's channel take the same colour, so both follow SIGCOLORBOX
    // together.
    CHART01->setChannelColor(0, RgbColour(MeterChannelColour(SIGCOLORBOX->currentIndex())));
}

void TSetMoni::COLORBOXChange()
{
    // Picking an LED colour implies the LED display kind, so its button is checked along with the
    // preview's new colour.
    DIG->setChecked(true);
    DIG1->setColor(RgbColour(MeterLedColour(COLORBOX->currentIndex())));
}

void TSetMoni::SIGCOLORBOXChange()
{
    // Likewise, picking a chart colour selects the trend kind before the swatch and sample chart
    // are recoloured.
    Trend->setChecked(true);
    ColourSwatch();
}

bool TSetMoni::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Both DIG1 and DIG1B lead to the DIG button, because the LED display preview is those two
        // widgets stacked.
        const std::pair<QObject *, QRadioButton *> previews[] = {
            {L1, L1S}, {LS1, LS1S}, {DIG1, DIG}, {DIG1B, DIG}, {CHART01, Trend}, {LN1, LN1S}};
        for (const auto &[preview, radio] : previews) {
            if (watched == preview) {
                radio->setChecked(true);
                // Returning true consumes the press, so the preview widget itself never receives
                // it.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSetMoni::SpeedButton1Click()
{
    const int n = Monitor.MeterUnderSetup;
    if (n >= 1 && n <= MeterCount) {
        const size_t i = size_t(n - 1);
        const int checked = CheckedKind();
        // With no button checked, which happens when the stored kind lay outside 0..4, the kind
        // from the opening is kept rather than storing -1.
        Monitor.MeterKinds[i] = checked >= 0 ? checked : Monitor.MeterKindAtShow;
        // Colour and span are stored as raw list positions; FormShow maps them back through the
        // Position helpers.
        Monitor.MeterLedColors[i] = COLORBOX->currentIndex();
        Monitor.MeterTimeSpans[i] = TIMEBASE->currentIndex();
        Monitor.MeterChannelColors[i] = SIGCOLORBOX->currentIndex();
    }
    accept();
}

void TSetMoni::BitBtn1Click()
{
    const int n = Monitor.MeterUnderSetup;
    if (n >= 1 && n <= MeterCount)
        Monitor.MeterKinds[size_t(n - 1)] = Monitor.MeterKindAtShow;
    QDialog::reject();
}

void TSetMoni::reject()
{
    // Escape and the title-bar close both arrive here, so they take the same path as the Cancel
    // button and restore the kind too.
    BitBtn1Click();
}

TSetMoni *MeterSelectionDialog(QWidget *parent)
{
    // QPointer becomes null when the dialog is destroyed, for example together with its parent,
    // and the next call then builds a new one. The parent passed on the first call is kept for all
    // later calls.
    static QPointer<TSetMoni> dialog;
    if (!dialog)
        dialog = new TSetMoni(parent);
    return dialog;
}
