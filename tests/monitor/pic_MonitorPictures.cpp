// Pictures of the Monitor Panel for a person to look at: scripts/screenshots.sh runs this
// program under xvfb-run with K730_SCREENSHOT_DIR set, and the screen with live simulator
// values on all five meter kinds, its report, its export page and its dialogs are written
// there as PNG files.

#include "MoniSet.h"
#include "MonitorFixture.h"
#include "Scl.h"
#include "TestSupport.h"
#include "UserInfo2.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <cmath>

namespace {

class MonitorScreenshots : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        m_folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
        ASSERT_FALSE(m_folder.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
    }
    void Grab(QWidget *window, const QString &name)
    {
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(m_folder).filePath(name + QStringLiteral(".png"))));
    }
    // Polls for a while with the drive's values moving, then takes the picture mid-run.
    void RunAndGrab(const QString &name)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 lastChange = -1000;
        EXPECT_TRUE(RunMonitor([&] {
            const qint64 t = clock.elapsed();
            if (t - lastChange >= 150) {
                lastChange = t;
                const double phase = t / 700.0;
                sim.setReg(1, 9508, quint16(4200 + 1100 * std::sin(phase)));  // output frequency
                sim.setReg(1, 9509, quint16(1700 + 300 * std::sin(phase)));   // output voltage
                sim.setReg(1, 9511, quint16(38 + 14 * std::sin(phase * 1.3)));  // output current
                sim.setReg(1, 9510, quint16(540 + 25 * std::sin(phase * 0.7))); // DC bus voltage
            }
            if (t < 4000)
                return false;
            Grab(moni.get(), name);
            // The report of this moment, as a page picture.
            ZorExportOptions options;
            options.askFileName = false;
            options.fileName = QDir(m_folder).filePath(name + QStringLiteral("-report.pdf"));
            const ZorReportResult pdf = ExportMonitorReport(moni->ReportData(), ZorExportFormat::Pdf, nullptr, options);
            EXPECT_TRUE(pdf.ok) << pdf.error.toStdString();
            RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                                 QStringLiteral("-singlefile"), options.fileName,
                                                 QDir(m_folder).filePath(name + QStringLiteral("-report"))});
            return true;
        }));
    }

    QString m_folder;
};

} // namespace

TEST_F(MonitorScreenshots, PanelDialogsAndExportPage)
{
    StartDrive();
    GoOnline();
    CurrentProjectName = QStringLiteral("Pump station 4");
    TMoni &moni = Show();
    moni.move(0, 0);
    ChooseSignal(1, Signal(deiDemoMode1));
    ChooseSignal(2, Signal(deiOutputVoltage));
    ChooseSignal(3, Signal(deiOutputCurrent));
    ChooseSignal(4, Signal(deiDcBusVoltage));
    Monitor.ShowMeterSelection = false;
    Monitor.MeterKinds = {mkAngularGauge, mkSlidingScale, mkLedDisplay, mkStripChart};
    Monitor.MeterLedColors[2] = 0;
    Monitor.MeterChannelColors[3] = 2;
    Monitor.MeterTimeSpans[3] = 5; // "10 sec"
    for (int n = 1; n <= MeterCount; ++n)
        moni.MonitorSetup(n);
    RunAndGrab(QStringLiteral("monitor-panel"));

    Monitor.MeterKinds = {mkLinearGauge, mkStripChart, mkAngularGauge, mkLedDisplay};
    Monitor.MeterLedColors[3] = 1;
    Monitor.MeterChannelColors[1] = 1;
    for (int n = 1; n <= MeterCount; ++n)
        moni.MonitorSetup(n);
    RunAndGrab(QStringLiteral("monitor-panel-2"));
    Monitor.ShowMeterSelection = true;

    // The drive falls silent: Monitor On fails at its first reads, and what the meters keep of
    // the last run is greyed.
    sim.command(QStringLiteral("fault silent"));
    moni.StartBClick();
    EXPECT_TRUE(WaitUntil([&] { return !moni.LoopRunning(); }));
    Grab(&moni, QStringLiteral("monitor-read-failed"));
    sim.command(QStringLiteral("fault none"));

    moni.PageControl->setCurrentWidget(moni.ExportPage);
    Grab(&moni, QStringLiteral("monitor-export"));
    moni.PageControl->setCurrentWidget(moni.MonitorPage);

    Monitor.MeterUnderSetup = 2;
    TSetMoni *selection = MeterSelectionDialog(&moni);
    selection->show();
    Grab(selection, QStringLiteral("meter-selection"));
    selection->hide();

    Monitor.ScaleSignalIndex = 3;
    TScale *scaling = SignalScalingDialog(&moni);
    scaling->show();
    Grab(scaling, QStringLiteral("signal-scaling"));
    scaling->hide();

    ReportInfo.Text = QStringLiteral("Readings taken after the motor change.\nPump runs at 45 Hz for the test.");
    TUserInformation2 *info = UserInformation2(&moni);
    info->show();
    Grab(info, QStringLiteral("report-information"));
    info->hide();
}
