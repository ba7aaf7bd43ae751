// The windows a user meets first, at the program's default font: nothing cut or hidden
// behind an overflow arrow. With K730_SCREENSHOT_DIR set (under xvfb-run, a 1600x1000
// screen) each is also written there as a PNG file to look at.

#include "MainFormFixture.h"
#include "FileDialogListing.h"
#include "MainServices.h"
#include "NetScan.h"
#include "NetwTree.h"
#include "OffscreenScreenSize.h"
#include "PrmOverview.h"
#include "SaveFileDialog.h"
#include "Serial.h"
#include "WinView4.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QLCDNumber>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidgetItem>
#include <functional>

namespace {

void Picture(QWidget *window, const QString &name)
{
    // Without K730_SCREENSHOT_DIR this returns at once, so the layout checks run the same with or
    // without screenshots.
    const QString folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // Lets pending layout and paint events run so that the grab shows the finished window.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(name + ".png"))) << name.toStdString();
}

// Every text of the list is as wide as its view shows.
void ExpectWholeLines(const QAbstractItemView *view, const QStringList &lines, const char *what)
{
    // A line passes when its text width plus 8 pixels is no wider than the view's viewport.
    for (const QString &line : lines)
        EXPECT_LE(view->fontMetrics().horizontalAdvance(line) + 8, view->viewport()->width())
            << what << ": " << line.toStdString();
}

class WindowLayouts : public MainFormTest {
protected:
    void TearDown() override
    {
        // Clears every node entry so that the drives TwoScannedDrives puts at nodes 3 and 12 do
        // not carry into later tests.
        for (STAT_REC &node : NetworkNodes)
            node = STAT_REC{};
        MainFormTest::TearDown();
    }
    // Two drives on a multi-drop Ethernet line, as a scan left them.
    static void TwoScannedDrives()
    {
        // Nodes 3 and 12 as found drives; the second field is read back as SREV when the scan
        // lines are built.
        NetworkNodes[3] = STAT_REC{true, 1870, QStringLiteral("5HP / 3.7kW 200V")};
        NetworkNodes[12] = STAT_REC{true, 1840, QStringLiteral("20HP / 15kW 400V")};
    }
};

TEST_F(WindowLayouts, ConnectedQuestionShowsItsWholeText)
{
    TConnectedWindow window;
    ConnectedQuestion = DriveConnectedQuestion();
    ConnectedHint = "-";
    window.show();
    QCoreApplication::processEvents();
    Picture(&window, "connected");
    const QLabel *text = window.Comment;
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    EXPECT_TRUE(window.rect().contains(text->geometry()));
}

TEST_F(WindowLayouts, MainWindowPagesAndTheNetworkBar)
{
    // A multi-drop line: the network bar shows.
    {
        // Saves a Modbus TCP multi-drop line in its own block, before the main window is built, so
        // the new window finds a network line and shows its network bar.
        TSerialSetup setup(link);
        setup.CommunicationPage->setCurrentWidget(setup.ctsModbTcp);
        setup.optModbTcp_Mult->setChecked(true);
        setup.Save_Baud();
    }
    TwoScannedDrives();
    InstallWholeShell();
    form = std::make_unique<TMainForm>(link);
    // The size of the screenshot screen described at the top.
    form->resize(1600, 1000);
    form->show();
    TMainForm &main = *form;
    ASSERT_TRUE(main.NetworkBar->isVisible());
    // The tree is filled from NetworkNodes and expanded so that the picture and the drop-down
    // check see both drives.
    main.networkTree()->FillFromNetworkNodes(true);
    main.networkTree()->expandAll();
    QCoreApplication::processEvents();
    Picture(&main, "main-network");

    // Every command of the bar at a glance: none behind the overflow arrow.
    for (QAction *action : main.NetworkBar->actions()) {
        if (action->isSeparator())
            continue;
        QWidget *button = main.NetworkBar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
        EXPECT_TRUE(main.NetworkBar->rect().contains(button->geometry())) << action->text().toStdString();
    }

    // The drop-down of the network box shows its lines whole.
    main.networkBox()->showPopup();
    QCoreApplication::processEvents();
    Picture(main.networkBox()->view()->window(), "network-dropdown");
    const TNetworkTree *tree = main.NetworkTree;
    // The box's popup view is the network tree itself, so the width check walks the tree items.
    ASSERT_EQ(main.networkBox()->view(), tree);
    // Recursive from Root: each item's left edge plus its text width must stay within the viewport
    // width.
    const std::function<void(QTreeWidgetItem *)> expectWhole = [&](QTreeWidgetItem *item) {
        const QRect cell = tree->visualItemRect(item);
        EXPECT_LE(cell.left() + tree->fontMetrics().horizontalAdvance(item->text(0)), tree->viewport()->width())
            << "network box: " << item->text(0).toStdString();
        for (int i = 0; i < item->childCount(); ++i)
            expectWhole(item->child(i));
    };
    expectWhole(tree->Root());
    main.networkBox()->hidePopup();

    main.overview()->btnExportClick();
    Picture(&main, "parameters-export");
    const QTabWidget *panel = main.overview()->ReportSelection;
    for (const QLabel *label : panel->currentWidget()->findChildren<QLabel *>())
        EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
    EXPECT_GE(main.overview()->ParameterGroupTree->width(), main.overview()->TreeWidthForNames());
    // Index 2 of the report panel is the E-Mail page.
    main.overview()->ReportSelection->setCurrentIndex(2);
    Picture(&main, "parameters-mail");
}

TEST_F(WindowLayouts, ScanWindowListsItsLinesWhole)
{
    TwoScannedDrives();
    // The top of the scan range, also put on the node LCD below, so the window lays out with that
    // three-digit number; it is set back to 16 at the end.
    OptionMaxScanNode = 254;
    TNetwScan window;
    window.show();
    // Stopping the timer keeps the window from scanning; the lines are filled in by hand from
    // NetworkScanLineText, as a finished scan would show them.
    window.Timer1->stop(); // the lines of a finished scan, without scanning
    QStringList lines;
    for (int node : {3, 12})
        lines << NetworkScanLineText(node, NetworkNodes[size_t(node)].SREV);
    window.lstNode->addItems(lines);
    window.lblFond_Valu->setText("2");
    window.NodeAddressDisplay->display(254);
    QCoreApplication::processEvents();
    Picture(&window, "scan");
    ExpectWholeLines(window.lstNode, lines, "scan list");
    // Closes the window before the scan range is set back.
    window.ESCCANCELClick();
    OptionMaxScanNode = 16;
}

} // namespace

TEST_F(WindowLayouts, OverviewHeadersFitTheirColumnsAtTheDefaultSize)
{
    // A screen with room for the size the window starts with.
    ScopedOffscreenScreenSize screen(QSize(1920, 1080));
    InstallWholeShell();
    form = std::make_unique<TMainForm>(link);
    form->show(); // the size it starts with
    TMainForm &main = *form;
    ASSERT_EQ(main.size(), QSize(1180, 780));
    // Opens the parameter overview grid.
    main.MemorySettings1Click();
    const QTableView *grid = main.overview()->PRMGRID;
    const QHeaderView *header = grid->horizontalHeader();
    // Every visible header section must be as wide as its caption plus the header margin on both
    // sides and must end inside the viewport; 5 columns show for the program alone and 7 in the
    // comparison.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (bool comparison : {false, true}) {
        SCOPED_TRACE(comparison ? "program and drive" : "program");
        if (comparison)
            main.overview()->ShowComparison();
        QCoreApplication::processEvents();
        Picture(&main, comparison ? "overview-comparison" : "overview-program");
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "no sideways scrolling";
        int shown = 0;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            ++shown;
            const QString text = grid->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(text) + 2 * margin)
                << text.toStdString();
            EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), header->viewport()->width())
                << text.toStdString();
        }
        EXPECT_EQ(shown, comparison ? 7 : 5);
    }
}

TEST_F(WindowLayouts, OpenFromTheRibbonListsTheProjectsOfTheFolder)
{
    QTemporaryDir folder;
    // Two project files, one PLC file and a text file: the Open dialog is expected to list the
    // three program files by name and leave out notes.txt.
    for (const char *name : {"Pump line 1.K730Proj", "Pump line 2.K730Proj", "Conveyor.K730PLC", "notes.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    RememberDialogFolder(folder.path());
    InstallWholeShell();
    form = std::make_unique<TMainForm>(link);
    form->show();
    TMainForm &main = *form;
    QStringList listed;
    bool shown = false;
    // The Open dialog is modal, so trigger() does not return while it is shown; a 5 ms timer looks
    // for it as the active modal widget, records its names once (guarded by shown), takes the
    // picture and rejects it so that trigger() returns.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || shown)
            return;
        shown = true;
        listed = ListedNames(dialog, folder.path(), 3);
        Picture(dialog, "open-dialog");
        dialog->reject();
    });
    watch.start();
    main.command(QStringLiteral("&Open"))->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(listed, (QStringList{"Conveyor.K730PLC", "Pump line 1.K730Proj", "Pump line 2.K730Proj"}));
    // Clears the remembered folder for the tests that follow.
    RememberDialogFolder({});
}
