// The network scan of a multi-drop line: the nodes it records, the scan window's lines, the
// main window's network tree, the probes in order, the scan limit and cancelling.
#include "NetScanFixture.h"
#include "NetScan.h"

#include <QLCDNumber>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Each entry is node:model:version. The version is shown divided by 1000 with three decimals (1870
// as 1.870), and model 999 has no table entry, so its text is UNKNOWN.
const QStringList FourDrives{"3:205:1870", "5:1205:1870", "9:999:1150", "12:405:1840"};

// What the scan window showed when it closed.
struct ScanWindowView {
    QString maxNode, found;
    QStringList lines;
    bool closed = false;
};

// Drives the real scan window, which runs modal. Its contents are therefore captured from a
// callback installed when it opens, not after ScanNetwork returns.
class NetworkScan : public NetworkTest {
protected:
    // Runs the scan; cancelAt > 0 presses Cancel while that address is probed.
    ScanWindowView Scan(int cancelAt = 0)
    {
        ScanWindowView view;
        WhenModal<TNetwScan>([&view, cancelAt](TNetwScan *window) {
            // The labels and list lines are copied when the window finishes, so what it showed at
            // the end is kept for the test.
            QObject::connect(window, &QDialog::finished, window, [&view, window] {
                view.closed = true;
                view.maxNode = window->LabelMaxNode->text();
                view.found = window->lblFond_Valu->text();
                for (int i = 0; i < window->lstNode->count(); ++i)
                    view.lines << window->lstNode->item(i)->text();
            });
            if (cancelAt > 0) {
                // The timer is parented to the window, so it stops with it. It checks every
                // millisecond and clicks Cancel once the displayed address reaches cancelAt, which
                // makes the cancel land while that address is probed.
                auto *watch = new QTimer(window);
                QObject::connect(watch, &QTimer::timeout, window, [window, cancelAt] {
                    if (window->NodeAddressDisplay->intValue() >= cancelAt)
                        window->ESCCANCEL->click();
                });
                watch->start(1);
            }
        });
        ScanNetwork();
        return view;
    }

    // Builds the probe log a scan should leave. For last 3 with answering {2} it is (1,model)
    // twice, (2,model), (2,version), (3,model) twice: a silent address is asked again for its
    // model, while an answering one is asked once for model and once for version.
    QList<QPair<int, int>> ExpectedProbes(int last, const QList<int> &answering, int attemptsWhenSilent = 2) const
    {
        QList<QPair<int, int>> probes;
        for (int a = 1; a <= last; ++a) {
            if (answering.contains(a)) {
                probes << qMakePair(a, ModelRegister) << qMakePair(a, VersionRegister);
            } else {
                for (int i = 0; i < attemptsWhenSilent; ++i)
                    probes << qMakePair(a, ModelRegister);
            }
        }
        return probes;
    }
};

// The tree has six lines per recorded node, the drive line followed by its five entries. Node 5 is
// absent because the test silences it.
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
    // Node 5 stays silent, so only three of the four drives answer.
    Command("fault silent node 5");
    const ScanWindowView view = Scan();

    ASSERT_TRUE(view.closed);
    // The window shows the scan limit, which is 16 here.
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
    // The scan logs exactly one start entry and one success entry.
    EXPECT_EQ(activity.filter("Network scan").join('|'), "Network scan activated|Network scan succesful");
    EXPECT_EQ(BusyCount, 0);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

TEST_F(NetworkScan, SerialLine)
{
    StartLine(Transport::RtuSerial, {"2:201:1740", "4:1205:422"});
    // A limit of 5 ends the scan at address 5. Version 422 shows as 0.422, padded to three
    // decimals.
    OptionMaxScanNode = 5;
    const ScanWindowView view = Scan();
    EXPECT_EQ(view.lines, (QStringList{"Node 002: Software: 1.740", "Node 004: Software: 0.422"}));
    EXPECT_EQ(tree.Lines().filter(" K730: "), (QStringList{"002 K730: 1HP / 0.75kW 200V", "004 K730: 0.5HP / 0.4kW 200V"}));
    EXPECT_EQ(Probes(), ExpectedProbes(5, {2, 4}));
}

TEST_F(NetworkScan, ProbesOnlyUpToTheScanLimitHeldTo1To254)
{
    // The option is clamped: 0 and -5 scan only address 1, and 300 scans up to 254, which reaches
    // the drive at 247.
    const struct {
        int option;
        int last;
        QList<int> found;
    } cases[] = {{4, 4, {3}}, {0, 1, {}}, {-5, 1, {}}, {300, 254, {3, 247}}};
    StartLine(Transport::RtuOverTcp, {"3:205:1870", "247:401:1870"}, 2);
    for (const auto &c : cases) {
        OptionMaxScanNode = c.option;
        sim.clearRequestLog();
        const ScanWindowView view = Scan();
        EXPECT_EQ(view.maxNode, QString::number(c.last)) << c.option;
        EXPECT_EQ(Probes(), ExpectedProbes(c.last, c.found)) << c.option;
        EXPECT_EQ(RecordedNodes(), c.found) << c.option;
        // The network counts as scanned only when at least one node answered.
        EXPECT_EQ(NetworkScanned, !c.found.isEmpty()) << c.option;
    }
}

TEST_F(NetworkScan, ARescanThatFindsNothingLeavesTheNetworkUnscanned)
{
    StartLine(Transport::RtuOverTcp, FourDrives);
    Scan();
    ASSERT_TRUE(NetworkScanned);
    // With every node silent, the rescan finds nothing and must clear what the first scan
    // recorded.
    Command("fault silent");
    const ScanWindowView view = Scan();
    EXPECT_EQ(view.found, "0");
    EXPECT_TRUE(view.lines.isEmpty());
    EXPECT_FALSE(NetworkScanned);
    EXPECT_TRUE(RecordedNodes().isEmpty());
    EXPECT_TRUE(tree.Lines().isEmpty());
    // Both scans log success, the empty one included.
    EXPECT_EQ(activity.filter("Network scan succesful").size(), 2);
}

TEST_F(NetworkScan, CancelKeepsTheNodesFoundBeforeIt)
{
    // Cancelling at 7 keeps node 3, since node 5 is silent; cancelling at 2 comes before any drive
    // has answered.
    const struct {
        int cancelAt;
        QList<int> found;
    } cases[] = {{7, {3}}, {2, {}}};
    StartLine(Transport::RtuOverTcp, FourDrives);
    Command("fault silent node 5");
    for (const auto &c : cases) {
        // Stale state from an earlier scan, including node 200, which no drive answers, shows that
        // a cancelled scan replaces the record rather than adding to it.
        NetworkScanned = true; // an earlier scan
        NetworkNodes[200].NODE_ID = true;
        sim.clearRequestLog();
        const ScanWindowView view = Scan(c.cancelAt);
        ASSERT_TRUE(view.closed);
        EXPECT_EQ(RecordedNodes(), c.found) << c.cancelAt;
        EXPECT_EQ(NetworkScanned, !c.found.isEmpty()) << c.cancelAt;
        EXPECT_EQ(tree.Root()->childCount(), c.found.size()) << c.cancelAt;
        ASSERT_FALSE(Probes().isEmpty());
        // The scan stops on the address that was being probed when Cancel was pressed.
        EXPECT_EQ(Probes().last().first, c.cancelAt) << "no probe after the cancelled one";
        EXPECT_TRUE(ScanCancelled);
        EXPECT_EQ(BusyCount, 0);
    }
    // A cancelled scan never logs success.
    EXPECT_TRUE(activity.filter("Network scan succesful").isEmpty());
}

// Tree texts map back to their entry and node address, and the entry names match without regard to
// case. The root text and an empty text give None with address -1.
TEST(NetworkTreeTexts, EntriesAndTheirNodes)
{
    const struct {
        const char *text;
        TNetworkEntry entry;
        int address;
    } cases[] = {
        {"012: Parameters", TNetworkEntry::Parameters, 12},
        {"003: monitor panel", TNetworkEntry::MonitorPanel, 3},
        {"120: Trend Recorder", TNetworkEntry::TrendRecorder, 120},
        {"007: Diagnostics", TNetworkEntry::Diagnostics, 7},
        {"042: Software: 1.870", TNetworkEntry::Software, 42},
        {"005 K730: 0.5HP / 0.4kW 200V", TNetworkEntry::Drive, 5},
        {"K730 Network", TNetworkEntry::None, -1},
        {"", TNetworkEntry::None, -1},
    };
    for (const auto &c : cases) {
        int address = 0;
        EXPECT_EQ(NetworkEntryOfText(QString::fromLatin1(c.text), &address), c.entry) << c.text;
        EXPECT_EQ(address, c.address) << c.text;
    }
    // Addresses are zero-padded to three digits, matching the tree's texts.
    EXPECT_EQ(NodeAddressText(5), "005");
    EXPECT_EQ(NodeAddressText(120), "120");
}

} // namespace
