// Behaviour of the meters, lamps, displays and the knob: ranges, clamping, the maximum
// marker, the text a seven-segment display forms, the knob's angles at its ends and its
// response to keys and drags.

#include "AngularGauge.h"
#include "InstrumentScale.h"
#include "Knob.h"
#include "Led.h"
#include "LedBar.h"
#include "LinearGauge.h"
#include "SevenSegmentDisplay.h"
#include "SlidingScale.h"
#include "SignalCounter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QtMath>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Fed to every setter below to check that not-a-number is ignored or mapped to a fixed result.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// fraction gives the value's place in the range, from 0 to 1, and clamp keeps it inside. For
// example, 0 on -250..250 gives 0.5, an empty range 5..5 gives 0, and NaN gives 0 and clamps to
// the minimum.
TEST(InstrumentScale, FractionAndClamp)
{
    const struct {
        double value, minimum, maximum, fraction, clamped;
    } cases[] = {
        {50, 0, 100, 0.5, 50},   {-10, 0, 100, 0, 0},     {150, 0, 100, 1, 100}, {0, -250, 250, 0.5, 0},
        {5, 5, 5, 0, 5},         {NaN, 0, 100, 0, 0},     {-300, -250, 250, 0, -250},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " on " << c.minimum << ".." << c.maximum);
        EXPECT_DOUBLE_EQ(InstrumentScale::fraction(c.value, c.minimum, c.maximum), c.fraction);
        EXPECT_DOUBLE_EQ(InstrumentScale::clamp(c.value, c.minimum, c.maximum), c.clamped);
    }
    // Reversed ends are swapped.
    double lo = 100, hi = -50;
    InstrumentScale::normalizeRange(lo, hi);
    EXPECT_EQ(lo, -50);
    EXPECT_EQ(hi, 100);
    // A NaN or infinite end turns both ends into 0.
    lo = NaN;
    hi = std::numeric_limits<double>::infinity();
    InstrumentScale::normalizeRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
}

TEST(InstrumentScale, TicksAndLabels)
{
    // niceStep divides the span by the count and picks a round step. 100 over 5 gives 20, 1 over 4
    // gives 0.2 rather than 0.25, 3 over 10 gives 0.2, and a zero span gives 0.
    const struct {
        double span;
        int count;
        double step;
    } steps[] = {{100, 5, 20}, {70, 7, 10}, {500, 5, 100}, {1, 4, 0.2}, {0, 5, 0}, {0.9999936, 6, 0.2}, {3, 10, 0.2}};
    for (const auto &s : steps)
        EXPECT_DOUBLE_EQ(InstrumentScale::niceStep(s.span, s.count), s.step) << s.span << "/" << s.count;

    // Ticks fall on the step's multiples inside the range. -250..250 by 100 leaves out both ends,
    // while 0..70 by 10 gives eight ticks with both ends.
    EXPECT_EQ(InstrumentScale::ticks(-250, 250, 100), (QList<double>{-200, -100, 0, 100, 200}));
    EXPECT_EQ(InstrumentScale::ticks(0, 70, 10).size(), 8);
    // In floating point, 0.6 is not an exact multiple of 0.2, yet it still counts as the fourth
    // tick.
    EXPECT_EQ(InstrumentScale::ticks(0, 0.6, 0.2).size(), 4) << "an end a multiple up to rounding counts";
    EXPECT_TRUE(InstrumentScale::ticks(0, 1e9, 1).isEmpty()) << "too many ticks are refused";

    const struct {
        double step;
        int decimals;
    } decimals[] = {{20, 0}, {5, 0}, {0.5, 1}, {0.25, 2}, {100.0 / 6, 1}, {0.001, 3}, {0.2, 1}};
    for (const auto &d : decimals)
        EXPECT_EQ(InstrumentScale::labelDecimals(d.step), d.decimals) << d.step;
    // A value that rounds to zero is shown without a minus sign.
    EXPECT_EQ(InstrumentScale::label(-0.0001, 2), "0.00");
    EXPECT_EQ(InstrumentScale::label(12.345, 1), "12.3");
    EXPECT_EQ(InstrumentScale::label(-7.5, 1), "-7.5");
}

TEST(InstrumentScale, SectionsBecomeBands)
{
    const QColor green(0, 128, 0), yellow(255, 255, 0), red(255, 0, 0);
    // The linear gauge's sections for a range from 0: the fourth end at 0 covers nothing.
    const QList<TScaleSection> positive{{80, green}, {90, yellow}, {100, red}, {0, red}};
    const QList<TScaleBand> p = InstrumentScale::bands(positive, 0, 100);
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0].from, 0);
    EXPECT_EQ(p[0].to, 80);
    EXPECT_EQ(p[2].from, 90);
    EXPECT_EQ(p[2].to, 100);
    // Below zero: five bands, the last up to the maximum.
    const QList<TScaleSection> negative{{-90, red}, {-80, yellow}, {80, green}, {90, yellow}, {100, red}};
    const QList<TScaleBand> n = InstrumentScale::bands(negative, -100, 100);
    ASSERT_EQ(n.size(), 5);
    EXPECT_EQ(n[0].from, -100);
    EXPECT_EQ(n[4].to, 100);
    // Sections beyond the range are cut at its end.
    const QList<TScaleBand> cut = InstrumentScale::bands(positive, 0, 85);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(cut[1].to, 85);

    const struct {
        double value;
        QColor color;
    } colours[] = {{10, green}, {80, green}, {85, yellow}, {95, red}, {500, red}, {-5, green}};
    for (const auto &c : colours)
        EXPECT_EQ(InstrumentScale::colorAt(positive, 0, 100, c.value, Qt::gray), c.color) << c.value;
    EXPECT_EQ(InstrumentScale::colorAt({}, 0, 100, 50, Qt::gray), QColor(Qt::gray));
}

// Both gauges share the maximum marker and range rules.
template <typename T>
class Gauges : public testing::Test {};
using GaugeTypes = testing::Types<TAngularGauge, TLinearGauge>;
TYPED_TEST_SUITE(Gauges, GaugeTypes);

TYPED_TEST(Gauges, MaximumMarkerOnlyRisesUntilReset)
{
    TypeParam gauge;
    gauge.setRange(-50, 70);
    SignalCounter peaks(&gauge, &TGauge::peakValueChanged);
    const struct {
        double value, peak;
    } steps[] = {{20, 20}, {10, 20}, {65, 65}, {-40, 65}, {90, 90}, {30, 90}};
    for (const auto &s : steps) {
        gauge.setValue(s.value);
        EXPECT_EQ(gauge.value(), s.value) << "the value is kept as given";
        EXPECT_EQ(gauge.peakValue(), s.peak) << s.value;
    }
    EXPECT_EQ(peaks.count(), 3);
    // The value of 30 lies 80 above the minimum of -50 on a span of 120.
    EXPECT_DOUBLE_EQ(gauge.valueFraction(), 80.0 / 120);
    EXPECT_DOUBLE_EQ(gauge.peakFraction(), 1) << "a marker beyond the range stops at its end";
    gauge.resetPeak();
    // A reset puts the peak back at the minimum.
    EXPECT_EQ(gauge.peakValue(), -50);
    gauge.setValue(-45);
    EXPECT_EQ(gauge.peakValue(), -45) << "after a reset the marker follows from the minimum";
    gauge.setValue(NaN);
    EXPECT_EQ(gauge.value(), -45) << "not a number is ignored";
}

TYPED_TEST(Gauges, RangeAndValueText)
{
    TypeParam gauge;
    // A reversed range is normalised. The value -400 is kept, but its fraction is clamped to 0.
    gauge.setRange(250, -250);
    EXPECT_EQ(gauge.minimum(), -250);
    EXPECT_EQ(gauge.maximum(), 250);
    gauge.setValue(-400);
    EXPECT_EQ(gauge.valueFraction(), 0);
    // Setting the minimum alone leaves the maximum as it was.
    gauge.setMinimum(0);
    EXPECT_EQ(gauge.minimum(), 0);
    EXPECT_EQ(gauge.maximum(), 250);
    gauge.setDecimals(3);
    gauge.setValue(12.5);
    EXPECT_EQ(gauge.valueText(), "12.500");
    gauge.setDecimals(0);
    // 12.5 with no decimals shows as 13.
    EXPECT_EQ(gauge.valueText(), "13") << "rounded half away from zero";
}

TEST(AngularGauge, ScaleRunsClockwiseOver270Degrees)
{
    // The angle is 225 − 270 × fraction, so 0.5 gives 90 and 1 gives −45.
    EXPECT_DOUBLE_EQ(TAngularGauge::angleAt(0), 225);
    EXPECT_DOUBLE_EQ(TAngularGauge::angleAt(0.5), 90);
    EXPECT_DOUBLE_EQ(TAngularGauge::angleAt(1), -45);
}

TEST(LinearGauge, BarStartsAtZeroOrTheNearerEnd)
{
    TLinearGauge gauge;
    const struct {
        double minimum, maximum, origin;
    } cases[] = {{0, 100, 0}, {-250, 250, 0}, {10, 60, 10}, {-60, -10, -10}};
    for (const auto &c : cases) {
        gauge.setRange(c.minimum, c.maximum);
        EXPECT_EQ(gauge.barOrigin(), c.origin) << c.minimum << ".." << c.maximum;
    }
}

TEST(SlidingScale, WindowFollowsTheValue)
{
    TSlidingScale scale;
    scale.setSpan(140);
    scale.setValue(30);
    // The window is the value ± half the span: 30 ± 70.
    EXPECT_EQ(scale.visibleMinimum(), -40);
    EXPECT_EQ(scale.visibleMaximum(), 100);
    scale.setSpan(0);
    scale.setSpan(-5);
    scale.setSpan(NaN);
    EXPECT_EQ(scale.span(), 140) << "an empty span keeps the one in force";
    scale.setValue(NaN);
    EXPECT_EQ(scale.value(), 30);
}

TEST(SevenSegment, NumbersFitTheCells)
{
    const struct {
        double value;
        int decimals, cells;
        const char *text;
        bool overflow;
    } cases[] = {
        {12.34, 1, 5, "12.3", false},   {12.34, 2, 5, "12.34", false},     {12345.6, 1, 5, "12346", false},
        {123456, 0, 5, "", true},       {-1234.56, 1, 5, "-1235", false},  {-12345, 0, 5, "", true},
        {-0.04, 1, 5, "0.0", false},    {99.96, 1, 5, "100.0", false},     {60, 2, 5, "60.00", false},
        {123456, 0, 6, "123456", false}, {NaN, 1, 5, "", true},            {0, 0, 1, "0", false},
    };
    for (const auto &c : cases) {
        bool overflow = false;
        EXPECT_EQ(SevenSegment::numberText(c.value, c.decimals, c.cells, &overflow), QString::fromLatin1(c.text))
            << c.value;
        EXPECT_EQ(overflow, c.overflow) << c.value;
    }
}

TEST(SevenSegment, DisplayShowsNumbersTextsBlankAndDashes)
{
    TSevenSegmentDisplay display;
    EXPECT_EQ(display.digitCount(), 5);
    display.setDecimals(1);
    display.setValue(45.25);
    // "  45.3" has six characters but fills five cells, since the point shares one.
    EXPECT_EQ(display.shownText(), "  45.3") << "the point shares the cell of the digit before it";
    EXPECT_EQ(display.cells().size(), 5);
    display.setDecimals(0);
    EXPECT_EQ(display.shownText(), "   45");
    display.setValue(-7);
    EXPECT_EQ(display.shownText(), "   -7");
    display.setValue(987654);
    EXPECT_TRUE(display.overflow());
    // An overflowing value shows dashes in every cell. Blanking clears the overflow.
    EXPECT_EQ(display.shownText(), "-----");
    display.setBlank();
    EXPECT_FALSE(display.overflow());
    EXPECT_EQ(display.shownText(), "     ");
    display.setDashes();
    EXPECT_EQ(display.shownText(), "-----");
    display.setText(QStringLiteral("Err"));
    EXPECT_EQ(display.shownText(), "  Err");
    display.setText(QStringLiteral("toolong"));
    // A text too long for the cells keeps its right end, shown as the display draws those letters.
    EXPECT_EQ(display.shownText(), "oLonG");
    EXPECT_EQ(display.cells().size(), 5) << "a long text keeps its right end";
    display.setDigitCount(7);
    display.setDecimals(2);
    display.setValue(1234.5);
    // With seven cells and two decimals, 1234.50 fits with one cell to spare.
    EXPECT_EQ(display.shownText(), " 1234.50");
    display.setDigitCount(0);
    // A digit count of 0 is raised to 1.
    EXPECT_EQ(display.digitCount(), 1);
}

TEST(SevenSegment, LayoutOfPoints)
{
    // ".5" on three cells gives a blank cell, then the point on a blank cell of its own, then the
    // 5.
    const QList<TSegmentCell> cells = SevenSegment::layout(QStringLiteral(".5"), 3);
    ASSERT_EQ(cells.size(), 3);
    EXPECT_TRUE(cells[1].point) << "a leading point stands on a blank cell of its own";
    EXPECT_EQ(cells[1].segments, 0);
    EXPECT_EQ(cells[2].segments, SevenSegment::glyph(QLatin1Char('5')));
    // '8' sets all seven low bits and '-' a single one. A character the display cannot draw, such
    // as '%', sets none.
    EXPECT_EQ(SevenSegment::glyph(QLatin1Char('8')), 0x7F);
    EXPECT_EQ(SevenSegment::glyph(QLatin1Char('-')), 0x40);
    EXPECT_EQ(SevenSegment::glyph(QLatin1Char('e')), SevenSegment::glyph(QLatin1Char('E')));
    EXPECT_EQ(SevenSegment::glyph(QLatin1Char('%')), 0);
}

TEST(LedBar, SegmentsLightUpToTheValue)
{
    const struct {
        double value, minimum, maximum;
        int segments, lit;
    } cases[] = {{25, 0, 100, 20, 5}, {0, 0, 100, 20, 0}, {100, 0, 100, 20, 20}, {-5, 0, 100, 20, 0},
                 {150, 0, 100, 20, 20}, {50, 0, 0, 20, 0}, {2.4, 0, 100, 20, 0}, {2.5, 0, 100, 20, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(TLedBar::litSegments(c.value, c.minimum, c.maximum, c.segments), c.lit) << c.value;
    TLedBar bar;
    bar.setValue(75);
    // 75 lights 15, as 75 % of 20 segments would.
    EXPECT_EQ(bar.litSegments(), 15);
    bar.setSegmentCount(1000);
    // A segment count of 1000 is capped at 200.
    EXPECT_EQ(bar.segmentCount(), 200);
}

TEST(Led, OnOffAndToggle)
{
    TLed led(Qt::red);
    SignalCounter changes(&led, &TLed::onChanged);
    // A second setOn(true) changes nothing and emits nothing, so only this call and the toggle
    // count.
    led.setOn(true);
    led.setOn(true);
    led.toggle();
    EXPECT_FALSE(led.isOn());
    EXPECT_EQ(changes.count(), 2);
    // The default off colour is the on colour darkened.
    EXPECT_EQ(led.offColor(), QColor(Qt::red).darker(300));
    led.setOffColor(Qt::black);
    EXPECT_EQ(led.offColor(), QColor(Qt::black));
}

TEST(Knob, AnglesAtTheEnds)
{
    const struct {
        double value, angle;
    } cases[] = {{0, 245}, {100, -35}, {50, 105}, {-10, 245}, {130, -35}, {25, 175}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(TKnob::angleForValue(c.value, 0, 100, 245, 280), c.angle) << c.value;
    TKnob knob;
    knob.setRange(4, 20);
    EXPECT_DOUBLE_EQ(knob.angleForValue(4), 245);
    EXPECT_DOUBLE_EQ(knob.angleForValue(20), -35);
    // The knob's value lay below the new minimum of 4 and comes up to it.
    EXPECT_EQ(knob.value(), 4) << "a new range clamps the value";
}

TEST(Knob, TurningFollowsTheShorterWayAndStopsAtTheEnds)
{
    const struct {
        // Turning clockwise by d degrees raises the value by d/280 of the range. The shorter way
        // round is taken, so −170 to 170 counts as 20 degrees clockwise.
        double value, from, to, result;
    } cases[] = {
        {0, 245, 217, 10},     // 28 degrees clockwise is a tenth of 280
        {50, 90, 118, 40},     // counter-clockwise lowers
        {50, -170, 170, 50 + 20 * 100.0 / 280}, // across the -180/180 seam: 20 degrees clockwise
        {95, 0, -30, 100},     // stops at the maximum
        {3, 10, 40, 0},        // and at the minimum
    };
    for (const auto &c : cases)
        EXPECT_NEAR(TKnob::turnedValue(c.value, c.from, c.to, 0, 100, 280), c.result, 1e-9)
            << c.value << " from " << c.from << " to " << c.to;
}

QPointF pointAt(const TKnob &knob, double degrees)
{
    // The point sits on a circle of 0.4 × width around the centre. y is negated because screen y
    // grows downward, which keeps angles counter-clockwise as on the knob.
    const QPointF c = QRectF(knob.rect()).center();
    const double r = knob.width() * 0.4;
    return c + QPointF(r * std::cos(qDegreesToRadians(degrees)), -r * std::sin(qDegreesToRadians(degrees)));
}

void sendMouse(QWidget &widget, QEvent::Type type, const QPointF &at, Qt::MouseButton button = Qt::LeftButton)
{
    // A release holds no buttons. A move reports no causing button but keeps the held one.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, widget.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void sendKey(QWidget &widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&widget, &event);
}

TEST(Knob, DragTurnsWithoutJumping)
{
    TKnob knob;
    knob.resize(100, 100);
    knob.setValue(50);
    SignalCounter pressed(&knob, &TKnob::sliderPressed);
    SignalCounter released(&knob, &TKnob::sliderReleased);
    SignalCounter edited(&knob, &TKnob::valueEdited);
    SignalCounter finished(&knob, &TKnob::editingFinished);

    // The press is away from the pointer's angle, and the knob turns only by later movement.
    sendMouse(knob, QEvent::MouseButtonPress, pointAt(knob, 200));
    EXPECT_EQ(knob.value(), 50) << "pressing anywhere does not move the knob";
    EXPECT_TRUE(knob.isSliderDown());
    // 56 degrees clockwise in two moves: a fifth of the travel.
    sendMouse(knob, QEvent::MouseMove, pointAt(knob, 172));
    sendMouse(knob, QEvent::MouseMove, pointAt(knob, 144));
    EXPECT_NEAR(knob.value(), 70, 1e-6);
    // On round the dead zone: the knob stays at its end.
    for (double a = 144; a >= -400; a -= 20)
        sendMouse(knob, QEvent::MouseMove, pointAt(knob, a));
    EXPECT_EQ(knob.value(), 100);
    sendMouse(knob, QEvent::MouseButtonRelease, pointAt(knob, -400));
    EXPECT_FALSE(knob.isSliderDown());
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    // Each move that changed the value counts as an edit, so both steps of the first drag count at
    // least.
    EXPECT_GE(edited.count(), 2);

    // Moves without a press do nothing.
    sendMouse(knob, QEvent::MouseMove, pointAt(knob, 245));
    EXPECT_EQ(knob.value(), 100);
}

TEST(Knob, KeysAndWheelStep)
{
    TKnob knob;
    knob.setRange(0, 10);
    knob.setSingleStep(0.5);
    knob.setPageStep(2);
    SignalCounter finished(&knob, &TKnob::editingFinished);
    const struct {
        int key;
        double value;
    } keys[] = {{Qt::Key_Right, 0.5}, {Qt::Key_Up, 1}, {Qt::Key_PageUp, 3}, {Qt::Key_Left, 2.5},
                {Qt::Key_PageDown, 0.5}, {Qt::Key_Down, 0}, {Qt::Key_Down, 0}, {Qt::Key_End, 10},
                {Qt::Key_PageUp, 10}, {Qt::Key_Home, 0}};
    for (const auto &k : keys) {
        sendKey(knob, k.key);
        EXPECT_EQ(knob.value(), k.value) << k.key;
    }
    EXPECT_EQ(finished.count(), 10);
    // 240 in angleDelta is two wheel notches of 120, so the value goes up by two single steps,
    // from 0 to 1.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&knob, &wheel);
    EXPECT_EQ(knob.value(), 1);
    SignalCounter changed(&knob, &TKnob::valueChanged);
    SignalCounter edited(&knob, &TKnob::valueEdited);
    // Setting the value in code emits valueChanged but not valueEdited.
    knob.setValue(7);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edited.count(), 0) << "a value set by the program is no user edit";
}

} // namespace
