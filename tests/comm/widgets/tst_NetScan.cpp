// The "Scan Network..." window on a multi-drop line: the nodes it records, its lines, the
// network tree it rebuilds, the probes in order and cancelling.
#include "NetworkWindowsFixture.h"
#include "NetScan.h"

#include <QLCDNumber>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace {

const QStringList FourDrives{"3:205:1870", "5:1205:1870", "9:999:1150", "12:405:1840"};

// What the scan window showed when it closed.
struct ScanWindowView {
    QString maxNode, found;
    QStringList lines;
    bool closed = false;
};

class NetworkScan : public NetworkWindowTest {
protected:
    // Runs the scan; cancelAt > 0 presses Cancel while that address is probed.
    ScanWindowView Scan(int cancelAt = 0)
    {
        ScanWindowView view;
        WhenModal<TNetwScan>([&view, cancelAt](TNetwScan *window) {
            QObject::connect(window, &QDialog::finished, window, [&view, window] {
                view.closed = true;
                view.maxNode = window->LabelMaxNode->text();
                view.found = window->lblFond_Valu->text();
                for (int i = 0; i < window->lstNode->count(); ++i)
                    view.lines << window->lstNode->item(i)->text();
            });
            if (cancelAt > 0) {
                auto *watch = new QTimer(window);
                QObject::connect(watch, &QTimer::timeout, window, [window, cancelAt] {
                    if (window->NodeAddressDisplay->intValue() >= cancelAt)
                        window->ESCCANCEL->click();
                });
                watch->start(1);
            }
        });
        ScanNetwork(&tree);
        return view;
    }
};

const QStringList FourDriveTree{
    "003 K730: 5HP / 3.7kW 200V", "003: Parameters", "003: Monitor Panel", "003: Trend Recorder",
    "003: Diagnostics",           "003: Software: 1.870",
    "009 K730: UNKNOWN",          "009: Parameters", "009: Monitor Panel", "009: Trend Recorder",
    "009: Diagnostics",           "009: Software: 1.150",
    "012 K730: 5HP / 3.7kW 400V", "012: Parameters", "012: Monitor Panel", "012: Trend Recorder",
    "012: Diagnostics",           "012: Software: 1.840"};

TEST_F(NetworkScan, RecordsEveryAnsweringNodeOfAMultiDropLine)
{
    StartLine(Transport::RtuOverTcp, FourDrives);
    Command("fault silent node 5");
    const ScanWindowView view = Scan();

    ASSERT_TRUE(view.closed);
    EXPECT_EQ(view.maxNode, "16");
    EXPECT_EQ(view.found, "3");
    EXPECT_EQ(view.lines, (QStringList{"Node 003: Software: 1.870", "Node 009: Software: 1.150",
                                       "Node 012: Software: 1.840"}));
    EXPECT_TRUE(NetworkScanned);
    EXPECT_EQ(RecordedNodes(), (QList<int>{3, 9, 12}));
    EXPECT_EQ(NetworkNodes[3].SREV, 1870);
    EXPECT_EQ(NetworkNodes[3].STR1, "5HP / 3.7kW 200V");
    EXPECT_EQ(NetworkNodes[9].STR1, "UNKNOWN"); // a model outside the table is still a drive
    EXPECT_EQ(NetworkNodes[12].SREV, 1840);

    EXPECT_EQ(tree.Root()->text(0), "K730 Network");
    EXPECT_TRUE(tree.Root()->isExpanded());
    EXPECT_EQ(tree.Root()->childCount(), 3);
    EXPECT_EQ(tree.Lines(), FourDriveTree);

    // Model, then version; an address without an answer gets its second attempt.
    EXPECT_EQ(Probes(), ExpectedProbes(16, {3, 9, 12}));
    EXPECT_EQ(activity.filter("Network scan").join('|'), "Network scan activated|Network scan succesful");
    EXPECT_EQ(BusyCount, 0);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

TEST_F(NetworkScan, SerialLine)
{
    // Patient: through the pty pair the simulator and socat each need their turn, and a starved
    // pair can miss both of a short time-out's attempts, which the scan rightly takes for no drive.
    StartLine(Transport::RtuSerial, {"2:201:1740", "4:1205:422"}, PatientResponseEntry);
    OptionMaxScanNode = 5;
    const ScanWindowView view = Scan();
    EXPECT_EQ(view.lines, (QStringList{"Node 002: Software: 1.740", "Node 004: Software: 0.422"}));
    EXPECT_EQ(tree.Lines().filter(" K730: "), (QStringList{"002 K730: 1HP / 0.75kW 200V", "004 K730: 0.5HP / 0.4kW 200V"}));
    EXPECT_EQ(Probes(), ExpectedProbes(5, {2, 4}));
}

TEST_F(NetworkScan, CancelKeepsTheNodesFoundBeforeIt)
{
    const struct {
        int cancelAt;
        QList<int> found;
    } cases[] = {{7, {3}}, {2, {}}};
    StartLine(Transport::RtuOverTcp, FourDrives);
    Command("fault silent node 5");
    for (const auto &c : cases) {
        NetworkScanned = true; // an earlier scan
        NetworkNodes[200].NODE_ID = true;
        ClearProbes();
        const ScanWindowView view = Scan(c.cancelAt);
        ASSERT_TRUE(view.closed);
        EXPECT_EQ(RecordedNodes(), c.found) << c.cancelAt;
        EXPECT_EQ(NetworkScanned, !c.found.isEmpty()) << c.cancelAt;
        EXPECT_EQ(tree.Root()->childCount(), c.found.size()) << c.cancelAt;
        ASSERT_FALSE(Probes().isEmpty());
        EXPECT_EQ(Probes().last().first, c.cancelAt) << "no probe after the cancelled one";
        EXPECT_TRUE(ScanCancelled);
        EXPECT_EQ(BusyCount, 0);
    }
    EXPECT_TRUE(activity.filter("Network scan succesful").isEmpty());
}

} // namespace
