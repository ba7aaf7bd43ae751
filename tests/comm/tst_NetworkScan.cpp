// The network scan without its window: the scan limit, the probes of a short line in order,
// the nodes it records, a rescan that finds nothing, and the texts of the tree's lines.
#include "NetScanFixture.h"

#include <QRegularExpression>

namespace {

// Uses NetworkTest's helpers unchanged; here the scan is called directly, with no window.
class NetworkScan : public NetworkTest {};

TEST(NetworkScanLimit, TheOptionIsHeldTo1To254)
{
    // Values below 1 become 1 and values above 254 become 254; values in range pass through
    // unchanged.
    const struct {
        int option, limit;
    } cases[] = {{4, 4}, {16, 16}, {254, 254}, {0, 1}, {-5, 1}, {255, 254}, {300, 254}};
    for (const auto &c : cases) {
        OptionMaxScanNode = c.option;
        EXPECT_EQ(ScanNodeLimit(), c.limit) << c.option;
    }
    // Restored so that later tests in the process see a limit of 16.
    OptionMaxScanNode = 16;
}

TEST_F(NetworkScan, ProbesEveryAddressUpToTheLimitAndRecordsTheDrives)
{
    // The drives are at 3 and 5. Option 0 scans only address 1 and option 2 stops short of both
    // drives, so only option 4 finds node 3.
    const struct {
        int option;
        QList<int> found;
    } cases[] = {{0, {}}, {2, {}}, {4, {3}}};
    StartLine(Transport::RtuOverTcp, {"3:205:1870", "5:401:1840"}, 2);
    for (const auto &c : cases) {
        OptionMaxScanNode = c.option;
        ClearProbes();
        QList<int> probed, reported;
        TNetworkScanEvents events;
        events.probing = [&](int address) { probed << address; };
        events.found = [&](int address) { reported << address; };
        EXPECT_EQ(ScanNetworkNodes(ScanNodeLimit(), events), c.found.size()) << c.option;
        // probing fires once per address, however often a silent address is retried.
        EXPECT_EQ(probed.size(), ScanNodeLimit()) << c.option;
        EXPECT_EQ(reported, c.found) << c.option;
        EXPECT_EQ(Probes(), ExpectedProbes(ScanNodeLimit(), c.found)) << c.option;
        EXPECT_EQ(RecordedNodes(), c.found) << c.option;
        EXPECT_EQ(NetworkScanned, !c.found.isEmpty()) << c.option;
    }
    EXPECT_EQ(NetworkNodes[3].SREV, 1870);
    EXPECT_EQ(NetworkNodes[3].STR1, "5HP / 3.7kW 200V");
    // Three scans ran, each logging a start entry and a success entry, including the scans that
    // found nothing.
    EXPECT_EQ(activity.filter("Network scan").size(), 6);
}

TEST_F(NetworkScan, ARescanThatFindsNothingLeavesTheNetworkUnscanned)
{
    OptionMaxScanNode = 4;
    StartLine(Transport::RtuOverTcp, {"2:205:1870", "4:1205:1870"}, 2);
    // An empty event set is allowed; the scan then reports nothing while it runs.
    ASSERT_EQ(ScanNetworkNodes(ScanNodeLimit(), {}), 2);
    ASSERT_TRUE(NetworkScanned);
    Command("fault silent");
    EXPECT_EQ(ScanNetworkNodes(ScanNodeLimit(), {}), 0);
    EXPECT_FALSE(NetworkScanned);
    EXPECT_TRUE(RecordedNodes().isEmpty());
    EXPECT_EQ(activity.filter("Network scan succesful").size(), 2);
}

TEST_F(NetworkScan, CancelStopsBeforeTheNextAddress)
{
    StartLine(Transport::RtuOverTcp, {"1:205:1870", "2:205:1870", "3:205:1870"}, 2);
    TNetworkScanEvents events;
    // Setting ScanCancelled from node 2's found callback must stop the scan before address 3 is
    // probed, even though node 3 would answer.
    events.found = [](int address) { ScanCancelled = address == 2; };
    EXPECT_EQ(ScanNetworkNodes(ScanNodeLimit(), events), 2);
    EXPECT_EQ(RecordedNodes(), (QList<int>{1, 2}));
    EXPECT_TRUE(NetworkScanned);
    EXPECT_EQ(Probes().last().first, 2);
    EXPECT_TRUE(activity.filter("Network scan succesful").isEmpty());
}

TEST_F(NetworkScan, EveryModelAndVersionWordGivesTheNodesLines)
{
    // All 65,536 words as a drive's model code and software version, taken as a probe takes
    // them: a model text, and the lines of the scan window and the tree.
    const int modelSignal = DependencySignalMap[deiDriveModel];
    const int versionSignal = DependencySignalMap[deiSoftwareVersion];
    // Every word, including 0 and 65535, must give a whole part and exactly three decimals.
    const QRegularExpression scanLine(QStringLiteral("^Node 001: Software: [0-9]+\\.[0-9]{3}$"));
    // The counter is 32-bit because a uint16_t would wrap to 0 after 0xFFFF and the loop would
    // never end.
    for (uint32_t word = 0; word <= 0xFFFF; ++word) {
        StoreSignalRawValue(SignalList, modelSignal, uint16_t(word));
        StoreSignalRawValue(SignalList, versionSignal, uint16_t(word));
        // The words go through the signal store and come back out as raw values, the way a probe
        // takes them, before TakeProbedNode sets the probed model text and version.
        TakeProbedNode(SignalValue(SignalList, modelSignal, false).raw, SignalValue(SignalList, versionSignal, false).raw);
        ASSERT_EQ(ProbedSoftwareVersion, word);
        ASSERT_FALSE(ProbedModelText.trimmed().isEmpty()) << word;
        ASSERT_TRUE(scanLine.match(NetworkScanLineText(1, ProbedSoftwareVersion)).hasMatch())
            << word << ": " << qPrintable(NetworkScanLineText(1, ProbedSoftwareVersion));
        ASSERT_EQ(NetworkDriveText(1, ProbedModelText), QStringLiteral("001 K730: ") + ProbedModelText);
    }
}

TEST_F(NetworkScan, DrivesAnsweringTheEdgeWordsAreRecorded)
{
    OptionMaxScanNode = 3;
    // Models and versions at both ends of the 16-bit range and at its top bit must each still be
    // recorded with a non-empty model text.
    StartLine(Transport::RtuOverTcp, {"1:65535:65535", "2:0:0", "3:32768:32768"}, 2);
    ASSERT_EQ(ScanNetworkNodes(ScanNodeLimit(), {}), 3);
    const uint16_t versions[] = {65535, 0, 32768};
    for (int a = 1; a <= 3; ++a) {
        EXPECT_EQ(NetworkNodes[size_t(a)].SREV, versions[a - 1]) << a;
        EXPECT_FALSE(NetworkNodes[size_t(a)].STR1.isEmpty()) << a;
    }
}

// Tree texts parse back to their entry and zero-padded node address, and entry names match without
// regard to case.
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
    EXPECT_EQ(NodeAddressText(5), "005");
    EXPECT_EQ(NodeAddressText(120), "120");
}

} // namespace
