// Pictures of the overview page and of the parameter report of a known project, to look at:
// with K730_SNAPSHOT_DIR set they are written there (overview.png, editor.png, report.pdf,
// program.pdf, modified.pdf).

#include "OverviewFixture.h"
#include "PrmGrp2.h"
#include "PrmOverview.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>

// Gives two plain number parameters something to compare: the first one's value column becomes its
// default plus 1, and after the copy to the transfer column the second one's transfer value
// becomes its default plus 2. The comparison page, at 1280x720, is grabbed as an image and
// exported as three PDFs (full report, after MemorySettings1Click, after ModifiedParametersClick)
// with no file-name prompt. The editor dialog for the first parameter is grabbed as well. Output
// goes to K730_SNAPSHOT_DIR if it is set, otherwise to a temporary folder deleted at the end. The
// project name, user and first info line are cleared afterwards.
TEST_F(OverviewTest, PageAndReportPictures)
{
    CurrentProjectName = QStringLiteral("Pump station 3");
    CurrentUserName = QStringLiteral("J. Smith");
    ProjectInfoLines[0].LINE = QStringLiteral("Commissioning of the supply pump, line 2");
    const int first = PlainNumberParameter();
    const int second = PlainNumberParameter(3);
    SetParameterValue(ParameterList, first, ValueColumn, true,
                      ParameterValue(ParameterList, first, DefaultColumn, false) + Currency::fromInt(1));
    CopyProgramToTransferColumn();
    SetParameterValue(ParameterList, second, TransferColumn, false,
                      ParameterValue(ParameterList, second, DefaultColumn, false) + Currency::fromInt(2));

    TParameterOverview page;
    page.resize(1280, 720);
    page.RefreshAfterTableRebuild();
    page.ShowComparison();
    page.show();
    const QImage picture = page.grab().toImage();
    EXPECT_EQ(picture.size(), QSize(1280, 720));

    QTemporaryDir scratch;
    const QString folder = qEnvironmentVariableIsSet("K730_SNAPSHOT_DIR") ? qEnvironmentVariable("K730_SNAPSHOT_DIR")
                                                                          : scratch.path();
    picture.save(QDir(folder).filePath("overview.png"));
    ZorExportOptions options;
    options.askFileName = false;
    options.fileName = QDir(folder).filePath("report.pdf");
    EXPECT_TRUE(page.ExportClick(ZorExportFormat::Pdf, options).ok);
    options.fileName = QDir(folder).filePath("program.pdf");
    page.MemorySettings1Click();
    EXPECT_TRUE(page.ExportClick(ZorExportFormat::Pdf, options).ok);
    options.fileName = QDir(folder).filePath("modified.pdf");
    page.ModifiedParametersClick();
    EXPECT_TRUE(page.ExportClick(ZorExportFormat::Pdf, options).ok);

    TGroupPrm2 dialog;
    dialog.FillControls(first, 0);
    dialog.show();
    const QImage editor = dialog.grab().toImage();
    EXPECT_FALSE(editor.isNull());
    editor.save(QDir(folder).filePath("editor.png"));
    dialog.hide();

    CurrentProjectName.clear();
    CurrentUserName.clear();
    ProjectInfoLines[0].LINE.clear();
}
