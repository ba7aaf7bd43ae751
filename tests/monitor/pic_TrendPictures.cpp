// Pictures of the trend recorder and its report for a person to look at:
// scripts/screenshots.sh runs this program under xvfb-run with K730_SCREENSHOT_DIR set and
// they are written there as PNG files.

#include "TrendRecorderFixture.h"
#include "TrendLoad.h"

#include <QImage>
#include <QProgressBar>
#include <QScreen>

#include <cmath>

namespace {

class TrendPictures : public TrendRecorderTest {
protected:
    void SetUp() override
    {
        TrendRecorderTest::SetUp();
        m_folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
        ASSERT_FALSE(m_folder.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
    }
    QString file(const QString &name) const { return QDir(m_folder).filePath(name + QStringLiteral(".png")); }

    // The screen at picture size on a 10 s time base, the simulated drive online.
    void OpenOnTenSeconds()
    {
        StartDrive();
        Open();
        trender->resize(1280, 860);
        trender->TimeBase->setCurrentIndex(trender->TimeBase->findText(QStringLiteral("10 s")));
    }

    // Four channels live from the simulator for a few seconds while the drive's values swing.
    void RecordSwingingValues()
    {
        OpenOnTenSeconds();
        Select(1, SignalOf(deiDcBusVoltage));
        Select(2, SignalOf(deiOutputCurrent));
        Select(3, SignalOf(deiFrequencyReference));
        Select(4, SignalOf(deiOutputVoltage));
        SwingValues(0);
        QElapsedTimer clock;
        clock.start();
        RunUntil([&] {
            SwingValues(clock.elapsed() / 1000.0);
            return clock.elapsed() > 4500;
        });
    }
    // The drive's values t seconds into a run.
    void SwingValues(double t)
    {
        sim.setReg(1, RegisterOf(deiDcBusVoltage), uint16_t(310 + 25 * std::sin(t * 2.1)));
        sim.setReg(1, RegisterOf(deiOutputCurrent), uint16_t(12 + 4 * std::sin(t * 3.0)));
        sim.setReg(1, RegisterOf(deiFrequencyReference), uint16_t(3000 + 2500 * std::sin(t * 1.3)));
        sim.setReg(1, RegisterOf(deiOutputVoltage), uint16_t(1600 + 500 * std::cos(t * 1.7)));
    }

    QString m_folder;
};

// What the screen shows five seconds into a plain run, taken from the screen while the loop
// still runs (not drawn again for the picture).
TEST_F(TrendPictures, LiveChartWhileRunning)
{
    OpenOnTenSeconds();
    Select(1, SignalOf(deiDcBusVoltage));
    Select(2, SignalOf(deiOutputCurrent));
    SwingValues(0);  // the run's first reads see the swing too
    QElapsedTimer clock;
    clock.start();
    bool saved = false;
    RunUntil([&] {
        SwingValues(clock.elapsed() / 1000.0);
        if (clock.elapsed() < 5000)
            return false;
        saved = trender->screen()->grabWindow(trender->winId()).save(file("trend-live-5s"));
        return true;
    });
    EXPECT_TRUE(saved);
}

// Two nodes live, the second silent for a while: its value label greyed while its reads fail
// (the chart and the memory keep nothing of that stretch), then shown again.
TEST_F(TrendPictures, LiveRunWhileANodeDoesNotAnswer)
{
    StartDrive({QStringLiteral("1:1205:1870"), QStringLiteral("2:1205:1870")}, true);
    ScannedNodes({1, 2});
    setup->Response_Delay_Ip->setText(QStringLiteral("30"));
    setup->open_communications();
    Open();
    trender->resize(1280, 860);
    trender->TimeBase->setCurrentIndex(trender->TimeBase->findText(QStringLiteral("10 s")));
    Select(1, SignalOf(deiDcBusVoltage));
    SelectNode(1, 1);
    Select(2, SignalOf(deiDcBusVoltage));
    SelectNode(2, 2);
    const uint16_t reg = RegisterOf(deiDcBusVoltage);
    QElapsedTimer clock;
    clock.start();
    int phase = 0;
    bool savedFailing = false, savedAgain = false;
    RunUntil([&] {
        const double t = clock.elapsed() / 1000.0;
        sim.setReg(1, reg, uint16_t(310 + 25 * std::sin(t * 2.1)));
        sim.setReg(2, reg, uint16_t(290 + 40 * std::sin(t * 1.4)));
        if (phase == 0 && t > 2.5) {
            sim.command(QStringLiteral("fault silent node 2"));
            phase = 1;
        } else if (phase == 1 && t > 5 && !trender->SC[1]->isEnabled()) {
            savedFailing = trender->screen()->grabWindow(trender->winId()).save(file("trend-live-read-failing"));
            sim.command(QStringLiteral("fault none"));
            phase = 2;
        } else if (phase == 2 && t > 7.5 && trender->SC[1]->isEnabled()) {
            savedAgain = trender->screen()->grabWindow(trender->winId()).save(file("trend-live-read-again"));
            return true;
        }
        return false;
    });
    EXPECT_TRUE(savedFailing);
    EXPECT_TRUE(savedAgain);
}

TEST_F(TrendPictures, LiveRecordingWithCursors)
{
    RecordSwingingValues();
    trender->CursorModeOn1Click();
    QApplication::processEvents();
    EXPECT_TRUE(trender->grab().save(file("trend-live-cursors")));
    trender->NormalModeOn1Click();
    trender->MainPageControl->setCurrentWidget(trender->cxTabSheet2);
    QApplication::processEvents();
    EXPECT_TRUE(trender->grab().save(file("trend-setup")));
    trender->MainPageControl->setCurrentWidget(trender->cxTabSheet6);
    QApplication::processEvents();
    EXPECT_TRUE(trender->grab().save(file("trend-export")));
}

TEST_F(TrendPictures, ReportFirstPage)
{
    RecordSwingingValues();
    trender->CursorModeOn1Click();
    ZorExportOptions options;
    options.askFileName = false;
    options.fileName = path(QStringLiteral("page.bmp"));
    options.imageDotsPerInch = 144;
    const ZorReportResult result = trender->ExportClick(ZorExportFormat::Bmp, options);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    QImage page(result.files.value(0));
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(page.save(file("trend-report-page1")));
}

} // namespace

// A long playback as the user watches it: the progress window over the screen part way
// through the samples (shown at once here; a load appears only after a short moment).
TEST_F(TrendPictures, ProgressOfALongPlayback)
{
    Open(true);
    trender->resize(1280, 860);
    FileSpec spec = DefaultFile();
    spec.values.resize(20000);
    for (size_t i = 0; i < spec.values.size(); ++i)
        spec.values[i] = 300 + 40 * std::sin(double(i) / 300);
    const QString playback = WriteTrendFile(QStringLiteral("long.K7O"), spec);
    TLoadTrendWindow *window = trender->LoadTrendWindow;
    window->ShowDelayMs = 0;
    window->ReportMs = 0;
    bool saved = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Part way through the samples.
        if (saved || !window->isVisible() || trender->OSC1->pointCount() == 0 || window->LoadBar->value() < 40)
            return;
        QApplication::processEvents();
        saved = trender->screen()->grabWindow(0).save(file("trend-playback-progress"));
    });
    poll.start();
    EXPECT_TRUE(trender->LoadPlaybackFile(playback, true));
    EXPECT_TRUE(saved);
}
