// Pictures of the Status and Fault Diagnoses screen and its report for a person to look at:
// scripts/screenshots.sh runs this program under xvfb-run with K730_SCREENSHOT_DIR set and
// they are written there as PNG files.

#include "StatusFixture.h"

#include "StatusReport.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

namespace {

class StatusPictures : public StatusScreenTest {
protected:
    void SetUp() override
    {
        StatusScreenTest::SetUp();
        m_folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
        ASSERT_FALSE(m_folder.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
    }
    QString file(const QString &name) const { return QDir(m_folder).filePath(name + QStringLiteral(".png")); }

    QString m_folder;
};

TEST_F(StatusPictures, ScreenOnlineWithATrippedDrive)
{
    TStatFault &s = ScreenAfterATrip();
    s.Timer1Timer();
    QApplication::processEvents();
    EXPECT_TRUE(s.grab().save(file("status-screen-tripped")));
    s.SetActiveTab(3);
    QApplication::processEvents();
    EXPECT_TRUE(s.grab().save(file("status-screen-export")));
}

TEST_F(StatusPictures, ScreenWhileTheDriveDoesNotAnswer)
{
    TStatFault &s = ScreenAfterATrip();
    RunLoop([this](int refresh, bool) {
        if (refresh == 1)
            Command(QStringLiteral("fault silent"));
        return refresh < 2;
    });
    s.COMMLOSTLABEL->show(); // the blink's lit phase
    QApplication::processEvents();
    EXPECT_TRUE(s.grab().save(file("status-screen-not-current")));
}

TEST_F(StatusPictures, ReportFirstPage)
{
    TStatFault &s = ScreenAfterATrip();
    const TStatusReportData data = s.reportData();
    ZorReport report;
    BuildStatusReport(report, data);
    ZorPreparedReport prepared;
    QString error;
    ASSERT_TRUE(report.prepare(prepared, &error)) << error.toStdString();
    ASSERT_EQ(prepared.pages.size(), 1u);
    // 144 dots per inch: the page at one and a half times its report units.
    const double scale = 1.5;
    QImage page((prepared.pageSize * scale).toSize(), QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(kReportUnitsPerInch * scale / 0.0254));
    page.setDotsPerMeterY(qRound(kReportUnitsPerInch * scale / 0.0254));
    page.fill(Qt::white);
    QPainter painter(&page);
    RenderReportPage(prepared, 0, painter);
    painter.end();
    EXPECT_TRUE(page.save(file("status-report-page1")));
}

} // namespace
