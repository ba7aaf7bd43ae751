// Pictures of the instruments for a person to look at: scripts/screenshots.sh runs this
// program under xvfb-run with K730_SCREENSHOT_DIR set and each kind is written there as a PNG
// sheet of a few sizes and values.

#include "AngularGauge.h"
#include "Knob.h"
#include "Led.h"
#include "LedBar.h"
#include "LinearGauge.h"
#include "SevenSegmentDisplay.h"
#include "SlidingScale.h"
#include "StripChart.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Fixture for the picture tests. It reads the output folder once per test, and every sheet of that
// test is written into it.
class InstrumentPictures : public testing::Test {
protected:
    // ASSERT_FALSE inside SetUp stops the test before any sheet is drawn when the variable is
    // empty. mkpath creates the folder along with any missing parents.
    void SetUp() override
    {
        folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
        ASSERT_FALSE(folder.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
        QDir().mkpath(folder);
    }

    // A sheet of widgets, one per (size, caption), laid out in a row.
    void sheet(const QString &name, const QList<QSize> &sizes, const QStringList &captions,
               const std::function<QWidget *(int)> &make)
    {
        // The page lives on the stack. The grid, every widget made for it and every caption are
        // parented to it, so all of them go when sheet returns.
        QWidget page;
        auto *grid = new QGridLayout(&page);
        for (int i = 0; i < sizes.size(); ++i) {
            // make is called once per index, so the sizes list sets the number of columns. A
            // caption missing from captions gives an empty label through value().
            QWidget *w = make(i);
            w->setFixedSize(sizes[i]);
            // Row 0 holds the widget and row 1 its caption. Aligning to the bottom puts widgets of
            // different heights on one base line.
            grid->addWidget(w, 0, i, Qt::AlignBottom | Qt::AlignHCenter);
            grid->addWidget(new QLabel(captions.value(i)), 1, i, Qt::AlignHCenter);
        }
        // Showing the page and then processing events lets pending layout and show events be
        // handled before grab renders it.
        page.show();
        QApplication::processEvents();
        // The file is named after the sheet, so "angular-gauge" becomes angular-gauge.png. A
        // failed save fails the test without stopping the later sheets.
        EXPECT_TRUE(page.grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }

    QString folder;
};

// Section ends for a gauge's colour bands. From a minimum of 0, the ends are 80 % and 90 % of the
// span plus the maximum, so 0..70 gives 56 green, 63 yellow and 70 red. A range below zero gets
// mirrored bands: -250..250 gives -225 red, -200 yellow, 200 green, 225 yellow and 250 red.
QList<TScaleSection> linearSections(double minimum, double maximum)
{
    const QColor green(0, 128, 0), yellow(255, 255, 0), red(255, 0, 0);
    if (minimum >= 0)
        return {{(maximum - minimum) * 0.8, green}, {(maximum - minimum) * 0.9, yellow}, {maximum, red}};
    return {{minimum * 0.9, red}, {minimum * 0.8, yellow}, {maximum * 0.8, green}, {maximum * 0.9, yellow}, {maximum, red}};
}

TEST_F(InstrumentPictures, Gauges)
{
    // One case per column: the range, the value shown, the peak left on the maximum marker, the
    // decimals and the unit. The third case sits exactly at its maximum.
    const struct {
        double minimum, maximum, value, peak;
        int decimals;
        const char *unit;
    } cases[] = {{0, 70, 45.2, 61, 1, "Hz"}, {-250, 250, -120, 180, 0, "A"}, {0, 1000, 1000, 1000, 2, "rpm"},
                 {0, 10, 3.333, 9.5, 3, "V"}};
    const QList<QSize> round{{100, 100}, {180, 180}, {260, 260}, {220, 220}};
    QStringList captions;
    // The captions are built once and shared by all three sheets, for example "0..70 at 45.2".
    for (const auto &c : cases)
        captions << QStringLiteral("%1..%2 at %3").arg(c.minimum).arg(c.maximum).arg(c.value);
    sheet(QStringLiteral("angular-gauge"), round, captions, [&](int i) {
        auto *g = new TAngularGauge;
        g->setRange(cases[i].minimum, cases[i].maximum);
        g->setSections(linearSections(cases[i].minimum, cases[i].maximum));
        g->setDecimals(cases[i].decimals);
        g->setUnitText(QString::fromLatin1(cases[i].unit));
        // The peak is set before the value. The marker only rises, so it stays at the peak while
        // the pointer drops back to the value.
        g->setValue(cases[i].peak);
        g->setValue(cases[i].value);
        return g;
    });
    const QList<QSize> tall{{90, 160}, {110, 260}, {140, 360}, {110, 200}};
    sheet(QStringLiteral("linear-gauge"), tall, captions, [&](int i) {
        auto *g = new TLinearGauge;
        g->setRange(cases[i].minimum, cases[i].maximum);
        g->setSections(linearSections(cases[i].minimum, cases[i].maximum));
        g->setUnitText(QString::fromLatin1(cases[i].unit));
        g->setValue(cases[i].peak);
        g->setValue(cases[i].value);
        // The fourth gauge is disabled to show that look.
        g->setEnabled(i != 3);
        return g;
    });
    sheet(QStringLiteral("sliding-scale"), tall, captions, [&](int i) {
        auto *s = new TSlidingScale;
        // The span is twice the maximum, for example 140 for 0..70, so the window around the value
        // takes in the whole range and more.
        s->setSpan(2 * cases[i].maximum);
        s->setValue(cases[i].value);
        s->setUnitText(QString::fromLatin1(cases[i].unit));
        return s;
    });
}

TEST_F(InstrumentPictures, DisplaysLampsAndKnob)
{
    const QList<QSize> sizes{{90, 30}, {160, 50}, {300, 90}, {200, 60}, {200, 60}};
    sheet(QStringLiteral("seven-segment"), sizes, {"45.2", "-1234", "overflow", "blank", "Err"}, [&](int i) {
        auto *d = new TSevenSegmentDisplay;
        // One decimal is the default here. Case 1 sets 0 decimals before its value so that the
        // value is formed with them.
        d->setDecimals(1);
        switch (i) {
        case 0: d->setValue(45.2); break;
        case 1: d->setDecimals(0); d->setValue(-1234); d->setColor(Qt::red); break;
        // 123456 has too many digits for the display's five cells, so it shows the overflow form.
        case 2: d->setValue(123456); d->setColor(QColor(0, 120, 255)); break;
        case 3: d->setBlank(); break;
        default: d->setText(QStringLiteral("Err")); d->setColor(Qt::yellow); break;
        }
        return d;
    });
    // The fourth bar is tall and narrow to match its vertical orientation.
    sheet(QStringLiteral("led-bar"), {{120, 12}, {200, 18}, {300, 24}, {20, 150}}, {"25 %", "60 %", "90 %", "75 % vertical"},
          [&](int i) {
              auto *b = new TLedBar;
              const double values[] = {25, 60, 90, 75};
              b->setValue(values[i]);
              if (i == 3)
                  b->setOrientation(Qt::Vertical);
              return b;
          });
    sheet(QStringLiteral("lamps"), {{12, 12}, {20, 20}, {32, 32}, {32, 20}, {20, 20}}, {"on", "off", "on", "square", "disabled"},
          [&](int i) {
              const QColor colours[] = {Qt::green, Qt::red, QColor(255, 160, 0), Qt::red, Qt::green};
              auto *l = new TLed(colours[i]);
              // Only lamp 1 is off. Lamp 3 is square and lamp 4 is disabled.
              l->setOn(i != 1);
              if (i == 3)
                  l->setShape(TLedShape::Square);
              l->setEnabled(i != 4);
              return l;
          });
    sheet(QStringLiteral("knob"), {{40, 40}, {90, 90}, {140, 140}, {90, 90}}, {"0", "50", "100", "disabled"}, [&](int i) {
        auto *k = new TKnob;
        const double values[] = {0, 50, 100, 30};
        k->setValue(values[i]);
        k->setEnabled(i != 3);
        return k;
    });
}

TEST_F(InstrumentPictures, StripCharts)
{
    // A fixed start time makes the time labels the same on every run.
    const double start = StripChartTime::fromDateTime(QDateTime(QDate(2024, 5, 6), QTime(14, 30, 0)));
    // Fills a chart with made-up data. Auto scroll is turned off so that the X range set at the
    // end stays in force, and colours and titles cycle through six entries.
    auto fill = [&](TStripChart *chart, int channels, int points, double seconds) {
        chart->setChannelCount(channels);
        chart->setAutoScroll(false);
        const QColor colours[] = {Qt::red, Qt::blue, Qt::black, Qt::darkGreen, Qt::magenta, Qt::cyan};
        const char *titles[] = {"Output Frequency", "Output Current", "DC Bus Voltage", "Output Voltage",
                                "Frequency Reference", "Motor Speed"};
        for (int c = 0; c < channels; ++c) {
            chart->setChannelColor(c, colours[c % 6]);
            chart->setChannelTitle(c, QString::fromLatin1(titles[c % 6]));
            chart->setChannelLineWidth(c, 2);
        }
        for (int i = 0; i < points; ++i) {
            // Points are spread evenly over the span. With 300 points over 3 s, point 150 lies 1.5
            // s after the start. addPoint returns the index that setValue needs.
            const int index = chart->addPoint(start + i * seconds / points * StripChartTime::Second);
            for (int c = 0; c < channels; ++c)
                chart->setValue(c, index, 50 + 35 * std::sin(i * 6.0 / points + c) + 4 * std::sin(i * 0.9 * (c + 1)));
        }
        chart->setXRange(start, start + seconds * StripChartTime::Second);
        chart->setYRange(0, 120);
    };
    sheet(QStringLiteral("strip-chart-meter"), {{260, 170}, {420, 240}}, {"3 sec", "1 hr"}, [&](int i) {
        auto *chart = new TStripChart;
        // The same 300 points are spread over 3 s or over an hour, to show both label scales.
        fill(chart, 1, 300, i == 0 ? 3 : 3600);
        chart->setXTitle(QStringLiteral("Time Span: ") + (i == 0 ? QStringLiteral("3 sec") : QStringLiteral("1 hr")));
        return chart;
    });
    sheet(QStringLiteral("strip-chart-sparse"), {{300, 180}, {300, 180}}, {"12 points, 1 px", "12 points, 6 px, zoomed"},
          [&](int i) {
              auto *chart = new TStripChart;
              fill(chart, 1, 12, 11);
              chart->setChannelLineWidth(0, i == 0 ? 1 : 6);
              if (i == 1)
                  chart->setXRange(start + 2.5 * StripChartTime::Second, start + 7.5 * StripChartTime::Second);
              return chart;
          });
    sheet(QStringLiteral("strip-chart-trend"), {{900, 420}}, {"six channels, legend, two cursors, marker"}, [&](int) {
        auto *chart = new TStripChart;
        fill(chart, 6, 5000, 20);
        chart->setTitle(QStringLiteral("Trend"));
        chart->setXTitle(QStringLiteral("Time"));
        chart->setYTitle(QStringLiteral("%"));
        chart->setXLabelFormat(QStringLiteral("hh:mm:ss.zzz AP"));
        chart->setLegendVisible(true);
        chart->setGridStyle(Qt::DashLine);
        chart->setMode(TStripChart::Mode::Cursor);
        chart->setCursorCount(2);
        // Cursor positions are point indices. With 5000 points over 20 s, 1200 falls at 4.8 s and
        // 3900 at 15.6 s.
        chart->setCursorIndex(0, 1200);
        chart->setCursorIndex(1, 3900);
        // The marker line sits halfway along the 20 s span.
        chart->addVerticalLine(start + 10 * StripChartTime::Second);
        return chart;
    });
}

} // namespace
