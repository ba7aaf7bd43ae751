// The acquisition loop against the drive simulator: reads per node and cycle, the recording
// divider, the trigger, the refusals of "Trender On", a lost link and the demonstration.

#include "TrendRecorderFixture.h"

#include "TrendFile.h"
#include "UserPause.h"

#include <QFile>
#include <QKeyEvent>

#include <cmath>

namespace {

// The data lines of a trend file.
QList<QByteArray> DataLinesIn(const QString &fileName)
{
    QFile file(fileName);
    QList<QByteArray> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray text = line.trimmed();
        if (text.size() == TrendDataLineLength && text.startsWith("S1="))
            lines << text;
    }
    return lines;
}

int DataLinesOf(const QString &fileName)
{
    QFile file(fileName);
    return file.exists() ? int(DataLinesIn(fileName).size()) : -1;
}

// The value of channel 1..6 in a data line.
double DataLineValue(const QByteArray &line, int channel)
{
    return line.mid(12 * (channel - 1) + 3, 8).trimmed().toDouble();
}

// The chart's paint events, each with the time of the newest point it drew; a paint that
// drew a newer point than the one before it moved the chart.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(TStripChart *chart) : m_chart(chart) { chart->installEventFilter(this); }
    int paints = 0;
    int moves = 0;
    double newestPainted = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (m_chart->pointCount() > 0) {
                const double newest = m_chart->data().x(m_chart->pointCount() - 1);
                moves += newest > newestPainted ? 1 : 0;
                newestPainted = newest;
            }
        }
        return false;
    }

private:
    TStripChart *m_chart;
};

} // namespace

struct LiveChartCase {
    const char *name;
    bool slowLink;  // 19,200 baud
    bool trigger;   // armed on channel 1, met at every cycle
    bool recording;
};

class TrendLiveChartTest : public TrendRecorderTest, public ::testing::WithParamInterface<LiveChartCase> {};

// The chart moves while the loop runs: at its frame rate on a fast link, at every cycle on a
// slow one, and its X axis keeps up with the newest point.
TEST_P(TrendLiveChartTest, TheChartIsPaintedWhileTheLoopRuns)
{
    const LiveChartCase c = GetParam();
    StartDrive({}, false, c.slowLink);
    Open();
    sim.setReg(1, RegisterOf(deiDcBusVoltage), 300);
    Select(1, SignalOf(deiDcBusVoltage));
    Select(2, SignalOf(deiOutputCurrent));
    if (c.trigger) {
        trender->Trigger1->Triggerchannel->setCurrentIndex(1);
        trender->Trigger1->TRIGGERLEV->setText(QStringLiteral("50"));
    }
    if (c.recording)
        trender->RecordingClick();
    PaintWatch watch(trender->OSC1);
    const TStripChart &chart = *trender->OSC1;
    int paintsAtFirstCycle = -1;
    int movesAtFirstCycle = 0;
    int firstCycles = 0;
    double newestWhenShown = -1;  // the newest point once the run had moved the chart enough
    RunUntil([&] {
        if (paintsAtFirstCycle < 0 && CompleteCycles() >= 1) {
            paintsAtFirstCycle = watch.paints;
            movesAtFirstCycle = watch.moves;
            firstCycles = CompleteCycles();
        }
        if (paintsAtFirstCycle < 0)
            return false;
        if (newestWhenShown < 0) {
            const bool enough = c.slowLink ? CompleteCycles() >= firstCycles + 10
                                           : watch.moves - movesAtFirstCycle >= 15;
            if (!enough || chart.pointCount() == 0)
                return false;
            newestWhenShown = chart.data().x(chart.pointCount() - 1);
        }
        // The paints keep up: one shows that point while the loop still runs.
        return watch.newestPainted >= newestWhenShown;
    });
    ASSERT_GE(paintsAtFirstCycle, 0);
    if (c.trigger) {
        EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    }
    if (c.slowLink) {
        // The cycle under way when counting began aside.
        const int cycles = CompleteCycles() - firstCycles;
        EXPECT_GE(watch.paints - paintsAtFirstCycle, cycles - 1) << "cycles " << cycles;
    } else {
        EXPECT_GE(watch.moves - movesAtFirstCycle, 15);
    }
    ASSERT_GT(newestWhenShown, 0);
    EXPECT_GE(watch.newestPainted, newestWhenShown);
    EXPECT_GE(trender->OSC1->xMaximum(), watch.newestPainted);
}

INSTANTIATE_TEST_SUITE_P(Runs, TrendLiveChartTest,
                         ::testing::Values(LiveChartCase{"Plain", false, false, false},
                                           LiveChartCase{"Trigger", false, true, false},
                                           LiveChartCase{"Recording", false, false, true},
                                           LiveChartCase{"SlowPlain", true, false, false},
                                           LiveChartCase{"SlowTrigger", true, true, false},
                                           LiveChartCase{"SlowRecording", true, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Four seconds of a plain run on a 5 s window over loopback TCP, far more cycles than the
// chart has points: the chart keeps the run's first point, and what is painted reaches back to
// it, or to the window's start once the run has passed the window's end.
TEST_F(TrendRecorderTest, ALiveRunIsShownFromTheStartOfItsWindow)
{
    StartDrive();
    Open();
    trender->resize(1000, 700);
    trender->TimeBase->setCurrentIndex(trender->TimeBase->findText(QStringLiteral("10 s")));
    ASSERT_EQ(trender->Timebase_label->text(), QStringLiteral("5.00 s"));
    sim.setReg(1, RegisterOf(deiDcBusVoltage), 300);
    Select(1, SignalOf(deiDcBusVoltage));
    const TStripChart &chart = *trender->OSC1;
    constexpr double Second = 1.0 / 86400;
    // The run's first row: the scale reads come before it, and on a busy machine they take a
    // while, so the first point may come late in the window.
    double first = -1;
    QElapsedTimer clock;
    clock.start();
    RunUntil([&] {
        if (first < 0 && Trend.Samples.count() > 0)
            first = Trend.Samples.at(0).Time;
        // At least a second of the chart after the first point, however late that came.
        return clock.elapsed() >= 4000 && first >= 0 && chart.pointCount() > 0
               && chart.data().x(chart.pointCount() - 1) > first + Second;
    });

    ASSERT_GE(first, 0);
    ASSERT_GT(chart.pointCount(), 0);
    EXPECT_EQ(chart.data().x(0), first) << "the chart holds the run's first cycles";
    // The window stays where Trender On put it while the run fits it; a run that came late in
    // it (slow scale reads) and passed its end moved it along to the newest point.
    const double newest = chart.data().x(chart.pointCount() - 1);
    const double millisecond = Second / 1000;
    if (newest <= Trend.HomeEnd) {
        ASSERT_DOUBLE_EQ(chart.xMinimum(), Trend.HomeStart) << "the window moved, the run within it";
    } else {
        ASSERT_NEAR(chart.xMaximum(), newest, millisecond)
            << "the run passed the window's end by " << (newest - Trend.HomeEnd) / millisecond
            << " ms and the window did not follow";
    }

    // The channel's line crosses every pixel column of the oldest second shown.
    const QColor line = chart.channel(TrendChartChannel(1, tbPercent)).visible
                            ? chart.channel(TrendChartChannel(1, tbPercent)).color
                            : chart.channel(TrendChartChannel(1, tbActual)).color;
    const QImage image = trender->OSC1->grab().toImage();
    const TChartScale scale = chart.scale();
    const double oldestShown = std::max(first, chart.xMinimum());
    const int from = int(std::ceil(scale.pixelX(oldestShown)));
    const int to = int(scale.pixelX(oldestShown + Second));
    ASSERT_GT(to - from, 50);
    QList<int> missed;
    for (int x = from; x < to; ++x) {
        bool hit = false;
        for (int y = int(scale.plot.top()); y < int(scale.plot.bottom()) && !hit; ++y)
            hit = image.pixelColor(x, y).rgb() == line.rgb();
        if (!hit)
            missed << x;
    }
    EXPECT_TRUE(missed.isEmpty()) << "columns " << from << ".." << to << " without the line: " << missed.size()
                                  << ", the first at " << (missed.isEmpty() ? -1 : missed.first());
}

TEST_F(TrendRecorderTest, OneReadPerNodeAndCycleKeepsEachNodesValue)
{
    StartDrive({QStringLiteral("1:1205:1870"), QStringLiteral("2:1205:1870")}, true);
    ScannedNodes({1, 2});
    Open();
    const int dcBus = SignalOf(deiDcBusVoltage);
    sim.setReg(1, RegisterOf(deiDcBusVoltage), 300);
    sim.setReg(2, RegisterOf(deiDcBusVoltage), 500);
    sim.setReg(1, RegisterOf(deiOutputCurrent), 123);
    // The same signal on two nodes, and a second channel on node 1.
    Select(1, dcBus);
    SelectNode(1, 1);
    Select(2, dcBus);
    SelectNode(2, 2);
    Select(3, SignalOf(deiOutputCurrent));
    SelectNode(3, 1);
    sim.clearRequestLog();

    QString statusWhileRunning;
    RunUntil([&] {
        statusWhileRunning = trender->StatusPanel2->text();
        return CompleteCycles() >= 20;
    });
    // The status line follows the run at once, not at its next tick.
    EXPECT_EQ(statusWhileRunning, QStringLiteral(" STATUS: ACTIVE"));
    EXPECT_EQ(trender->StatusPanel2->text(),
              QStringLiteral(" STATUS: OFF (Click start button to activate trend-recorder real-time)"));

    ASSERT_GE(CompleteCycles(), 20);
    const TrendSample &last = Trend.Samples.at(Trend.Samples.count() - 1);
    EXPECT_EQ(last.Values[0], Currency::fromInt(300));
    EXPECT_EQ(last.Values[1], Currency::fromInt(500));
    EXPECT_EQ(last.Values[2], Currency::fromDouble(12.3));
    EXPECT_EQ(trender->SC[0]->text(), QStringLiteral("1: 300 V DC"));
    EXPECT_EQ(trender->SC[1]->text(), QStringLiteral("2: 500 V DC"));
    EXPECT_EQ(trender->SC[2]->text(), QStringLiteral("3: 12.3 A"));
    // Every point, the first included, holds each channel's value.
    for (int point : {0, 1, trender->OSC1->pointCount() - 1}) {
        EXPECT_DOUBLE_EQ(trender->ChannelValueAt(1, point), 300) << point;
        EXPECT_DOUBLE_EQ(trender->ChannelValueAt(2, point), 500) << point;
        EXPECT_NEAR(trender->ChannelValueAt(3, point), 12.3, 1e-6) << point;
    }

    // Both channels of node 1 come from one block read per cycle.
    const int block = SignalList[MonitorBlockRanges[4].First]->PRMADDR;
    ASSERT_EQ(SignalList[dcBus]->PRMADDR - block, dcBus - MonitorBlockRanges[4].First) << "DC bus lies in block 5";
    const int cycles = CompleteCycles();
    EXPECT_GE(ReadsAt(1, block), cycles);
    EXPECT_LE(ReadsAt(1, block), cycles + 1);
    EXPECT_GE(ReadsAt(2, block), cycles);
    EXPECT_LE(ReadsAt(2, block), cycles + 1);
    EXPECT_FALSE(TrendActive);
}

class TrendDividerTest : public TrendRecorderTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(TrendDividerTest, RecordsEveryNthCycle)
{
    const auto [item, divider] = GetParam();
    TrendCustomRate = uint16_t(divider);
    StartDrive();
    Open();
    Select(1, SignalOf(deiDcBusVoltage));
    trender->SampleBox->setCurrentIndex(item);
    ASSERT_EQ(Trend.SampleDivider, divider);
    trender->RecordingClick();
    ASSERT_TRUE(Trend.Recorder.isRecording());

    RunUntil([] { return CompleteCycles() >= 24; });

    EXPECT_FALSE(Trend.Recorder.isRecording()) << "Trender Off ends the recording";
    EXPECT_EQ(DataLinesOf(trender->recordingFile()), CompleteCycles() / divider);
}

INSTANTIATE_TEST_SUITE_P(Items, TrendDividerTest,
                         ::testing::Values(std::make_pair(0, 1), std::make_pair(1, 5), std::make_pair(5, 3)));

// The typed sample rate is clamped to 1..9999 however it is confirmed: Enter, leaving the
// field or Accept; Cancel brings back the rate the dialog showed with.
TEST(TrendSampleRateDialog, TypedRatesAreClampedOnEveryPath)
{
    struct Case {
        const char *typed;
        uint16_t taken;
    };
    const Case cases[] = {{"0", 1}, {"-5", 1}, {"", 1}, {"-", 1}, {"7", 7}, {" 12 ", 12}, {"9999", 9999}};
    CustomSampleRate = 10;
    TSmp dialog;
    dialog.show();
    QApplication::processEvents();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        dialog.SAMPLER->setText(QString::fromLatin1(c.typed));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(dialog.SAMPLER, &enter);
        EXPECT_EQ(CustomSampleRate, c.taken);
        EXPECT_EQ(dialog.SAMPLER->text(), QString::number(c.taken));
        dialog.SAMPLER->setText(QString::fromLatin1(c.typed));
        dialog.AcceptClick();
        EXPECT_EQ(CustomSampleRate, c.taken);
        dialog.show();
    }
    dialog.SAMPLER->setText(QStringLiteral("0"));
    dialog.CancelClick();
    EXPECT_EQ(CustomSampleRate, 9999); // the rate the dialog was last shown with
    CustomSampleRate = 10;
}

struct TriggerCase {
    const char *name;
    bool falling;
    bool singleShot;
    int waiting;  // register value before the trigger fires
    int firing;   // and after
};

class TrendTriggerTest : public TrendRecorderTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TrendTriggerTest, NothingIsPlottedBeforeTheTriggerFires)
{
    const TriggerCase c = GetParam();
    StartDrive();
    Open();
    const uint16_t reg = RegisterOf(deiDcBusVoltage);
    sim.setReg(1, reg, uint16_t(c.waiting));
    Select(1, SignalOf(deiDcBusVoltage));
    trender->Trigger1->Triggerchannel->setCurrentIndex(1);
    trender->Trigger1->Edge->setCurrentIndex(c.falling ? 1 : 0);
    trender->Trigger1->Singleshot->setChecked(c.singleShot);
    trender->Trigger1->TRIGGERLEV->setText(QStringLiteral("50"));
    trender->RecordingClick();
    const int block = SignalList[MonitorBlockRanges[4].First]->PRMADDR;

    int phase = 0;
    int readsWhenBack = 0;
    RunUntil([&] {
        switch (phase) {
        case 0:
            // The trigger channel is read every cycle, but nothing is drawn, kept or recorded.
            if (ReadsAt(1, block) < 10)
                return false;
            EXPECT_TRUE(Trend.Trigger.armed);
            EXPECT_EQ(Trend.Samples.count(), 0);
            EXPECT_FALSE(trender->OSC1->data().hasValue(TrendChartChannel(1, tbPercent), 0));
            EXPECT_EQ(Trend.Recorder.rows(), 0);
            sim.setReg(1, reg, uint16_t(c.firing));
            phase = 1;
            return false;
        case 1:
            if (CompleteCycles() < 5)
                return false;
            sim.setReg(1, reg, uint16_t(c.waiting));
            readsWhenBack = ReadsAt(1, block);
            phase = 2;
            return false;
        default:
            return ReadsAt(1, block) >= readsWhenBack + 12;
        }
    });

    ASSERT_EQ(phase, 2);
    EXPECT_GT(DataLinesOf(trender->recordingFile()), 0);
    EXPECT_EQ(Trend.Samples.at(0).Values[0], Currency::fromInt(c.firing));
    // Back on the waiting side: a gate stops sampling again, a single shot goes on.
    bool sawWaitingValue = false;
    for (int i = 0; i < Trend.Samples.count(); ++i)
        sawWaitingValue = sawWaitingValue || Trend.Samples.at(i).Values[0] == Currency::fromInt(c.waiting);
    EXPECT_EQ(sawWaitingValue, c.singleShot);
    EXPECT_FALSE(Trend.Trigger.armed);
}

INSTANTIATE_TEST_SUITE_P(Edges, TrendTriggerTest,
                         ::testing::Values(TriggerCase{"Rise", false, false, 40, 60},
                                           TriggerCase{"Fall", true, false, 60, 40},
                                           TriggerCase{"RiseSingleShot", false, true, 40, 60}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TrendRecorderTest, TrenderOnRefusesWithItsMessages)
{
    // Offline.
    Open();
    trender->StartBClick();
    EXPECT_EQ(answers.texts(), QStringList{TrendOfflineMessage});
    EXPECT_EQ(answers.requests().last().kind, MessageKind::Confirmation);
    trender.reset();
    answers.clear();

    // Opened offline, link open since: playback only.
    Open(true);
    StartDrive();
    trender->StartBClick();
    EXPECT_EQ(answers.texts(), QStringList{TrendPlaybackOnlyMessage});
    trender.reset();
    answers.clear();

    // No signal chosen.
    Open();
    trender->StartBClick();
    EXPECT_EQ(answers.texts(), QStringList{TrendNoSignalsMessage});
    EXPECT_FALSE(TrendActive);
    EXPECT_TRUE(trender->START1->isEnabled());
    EXPECT_TRUE(trender->Signal[0]->isEnabled());
    answers.clear();

    // A trigger channel without a signal: the run goes on with "Auto".
    Select(1, SignalOf(deiDcBusVoltage));
    trender->Trigger1->Triggerchannel->setCurrentIndex(3);
    RunUntil([] { return CompleteCycles() >= 2; });
    EXPECT_EQ(answers.texts(), QStringList{TriggerNotActivatedMessage});
    EXPECT_EQ(trender->Trigger1->Triggerchannel->currentIndex(), 0);
    EXPECT_GE(CompleteCycles(), 2);
    answers.clear();

    // The drive does not answer the rating reads; nothing is answered from here on, so the
    // link waits for no answer long.
    setup->Response_Delay_Ip->setText(QString::number(ShortResponseEntry));
    setup->open_communications();
    ASSERT_TRUE(DriveOnline);
    sim.command(QStringLiteral("fault silent"));
    trender->StartBClick();
    EXPECT_TRUE(WaitUntil([&] { return !trender->LoopRunning(); }));
    EXPECT_EQ(answers.texts(), QStringList{TrendCommFailedMessage});
    EXPECT_FALSE(TrendActive);
    EXPECT_TRUE(trender->Signal[0]->isEnabled());
}

TEST_F(TrendRecorderTest, MultiDropNeedsAScan)
{
    StartDrive({}, true);
    // Not scanned: the recorder offers the scan when it shows (declined here).
    answers.answer(MessageButton::No);
    Open();
    EXPECT_EQ(answers.texts(), QStringList{TrendScanQuestion});
    EXPECT_EQ(trender->Node[0]->currentText(), TrendNoNetworkText);
    answers.clear();
    Select(1, SignalOf(deiDcBusVoltage));
    trender->StartBClick();
    EXPECT_EQ(answers.texts(), QStringList{TrendScanFirstMessage});
}

TEST_F(TrendRecorderTest, ChannelsWithoutANodeOrSignalAreNotRead)
{
    // A scan that found no drive leaves "No Network" in every node list: such a channel is
    // never read, and a list with nothing chosen names no signal.
    StartDrive({}, true);
    NetworkScanned = true;
    Open();
    ASSERT_EQ(trender->Node[0]->currentText(), TrendNoNetworkText);
    Select(1, SignalOf(deiDcBusVoltage));
    trender->Signal[1]->setCurrentIndex(-1);
    EXPECT_EQ(trender->channelSignal(2), -1);
    EXPECT_EQ(trender->channelNode(1), 0);
    const int block = SignalList[MonitorBlockRanges[4].First]->PRMADDR;
    RunUntil([] { return CompleteCycles() >= 3; });
    EXPECT_EQ(ReadsAt(1, block), 0);
    EXPECT_GE(CompleteCycles(), 3);
    EXPECT_EQ(Trend.Samples.at(0).Values[0], Currency());
}

TEST_F(TrendRecorderTest, LostLinkStopsTheRecorder)
{
    StartDrive();
    Open();
    Select(1, SignalOf(deiDcBusVoltage));
    bool closed = false;
    RunUntil([&] {
        if (!closed && CompleteCycles() >= 3) {
            closed = true;
            setup->Close_Communications();
        }
        return false;
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(answers.texts().contains(CommunicationLostMessage)) << answers.texts().join('|').toStdString();
    EXPECT_FALSE(TrendActive);
    EXPECT_TRUE(trender->START1->isEnabled());
}

// The drive's end goes away mid-run: the recorder notices the closed link, takes the
// program offline and stops, and keeps no row of the read that found it gone.
TEST_F(TrendRecorderTest, ADriveThatGoesAwayStopsTheRecorderAndTakesTheLinkOffline)
{
    StartDrive();
    Open();
    Select(1, SignalOf(deiDcBusVoltage));
    trender->RecordingClick();
    ASSERT_TRUE(Trend.Recorder.isRecording());
    int rowsAtStop = -1;
    int recordedAtStop = -1;
    RunUntil([&] {
        if (rowsAtStop < 0 && CompleteCycles() >= 3) {
            rowsAtStop = Trend.Samples.count();
            recordedAtStop = Trend.Recorder.rows();
            sim.stop();
        }
        return false;
    });
    ASSERT_GE(rowsAtStop, 0);
    EXPECT_EQ(answers.texts(), QStringList{CommunicationLostMessage});
    EXPECT_FALSE(DriveOnline);
    EXPECT_FALSE(TrendActive);
    // The cycle under way ends on the values it read before (the loop runs beside the event
    // loop, so a read on the wire when the drive went may still have had its answer: its cycle
    // is whole as well); the next cycle's read finds the link gone and adds nothing.
    const int cyclesAtStop = (rowsAtStop + TrendChannelCount - 1) / TrendChannelCount;
    const int cycles = Trend.Samples.count() / TrendChannelCount;
    EXPECT_EQ(Trend.Samples.count(), cycles * TrendChannelCount);
    EXPECT_GE(cycles, cyclesAtStop);
    EXPECT_LE(cycles, cyclesAtStop + 1);
    EXPECT_EQ(DataLinesOf(trender->recordingFile()), cycles);
    EXPECT_GE(cycles - recordedAtStop, 0);
    EXPECT_LE(cycles - recordedAtStop, 1);
    trender->Timer2Timer();
    EXPECT_EQ(trender->StatusPanel1->text(), QStringLiteral("OFFLINE"));
    EXPECT_EQ(trender->StatusPanel2->text(), QStringLiteral(" STATUS: OFF"));
    EXPECT_TRUE(trender->START1->isEnabled());
}

struct FailingReadsCase {
    const char *name;
    bool secondNode;    // channel 1 on node 1, channel 2 on node 2 whose reads fail
    const char *fault;  // what the drive does while its reads fail
};

class TrendFailingReadsTest : public TrendRecorderTest, public ::testing::WithParamInterface<FailingReadsCase> {};

// A drive that stops answering in time for a while, the link still open, then answers again:
// no row of the memory or of the recording holds a value the recorder did not read (the drive's
// value changed meanwhile), the failing channel's value label is greyed while its reads fail
// and shows the new value once they succeed, and the recorder runs on throughout.
TEST_P(TrendFailingReadsTest, NoRowHoldsAValueThatWasNotRead)
{
    const FailingReadsCase c = GetParam();
    const int node = c.secondNode ? 2 : 1;
    const int channel = c.secondNode ? 2 : 1;
    const uint16_t reg = RegisterOf(deiDcBusVoltage);
    const int block = SignalList[MonitorBlockRanges[4].First]->PRMADDR;
    // At 19,200 baud, as a serial line would answer: the run's rows fit the memory and the
    // recording however long the test takes.
    if (c.secondNode) {
        StartDrive({QStringLiteral("1:1205:1870"), QStringLiteral("2:1205:1870")}, true, true);
        ScannedNodes({1, 2});
    } else {
        StartDrive({}, false, true);
    }
    // A read is given up after 300 ms: a stretch of failing reads is short.
    setup->Response_Delay_Ip->setText(QStringLiteral("30"));
    setup->open_communications();
    ASSERT_TRUE(DriveOnline);
    Open();
    sim.setReg(1, reg, 300);
    Select(1, SignalOf(deiDcBusVoltage));
    if (c.secondNode) {
        sim.setReg(2, reg, 310);
        SelectNode(1, 1);
        Select(2, SignalOf(deiDcBusVoltage));
        SelectNode(2, 2);
    }
    const double before = c.secondNode ? 310 : 300, after = 500;
    trender->RecordingClick();
    ASSERT_TRUE(Trend.Recorder.isRecording());
    QLabel *label = trender->SC[size_t(channel - 1)];
    const QString shownAfter = QStringLiteral("%1: 500 V DC").arg(channel);

    int phase = 0;
    int reads = 0;  // reads of the node when the phase began
    // A read of the node sent since then has failed, and the next one is on its way.
    const auto aReadFailed = [&] { return ReadsAt(node, block) >= reads + 2; };
    int rowsFailing = -1, recordedFailing = -1;
    QStringList failingShown, lastShown;
    RunUntil([&] {
        switch (phase) {
        case 0:
            if (Trend.Recorder.rows() < 3)
                return false;
            // From here on the node's reads fail, and its value changes meanwhile.
            EXPECT_TRUE(sim.command(QStringLiteral("%1%2").arg(QLatin1String(c.fault), c.secondNode ? " node 2" : ""))
                            .startsWith(QLatin1String("OK")));
            sim.setReg(node, reg, uint16_t(after));
            reads = ReadsAt(node, block);
            phase = 1;
            return false;
        case 1:
            // The first read after the fault has failed, and its cycle has ended.
            if (!aReadFailed())
                return false;
            rowsFailing = Trend.Samples.count();
            recordedFailing = Trend.Recorder.rows();
            failingShown = {label->text(), label->isEnabled() ? "shown" : "greyed"};
            reads = ReadsAt(node, block);
            phase = 2;
            return false;
        case 2:
            if (!aReadFailed())
                return false;
            EXPECT_EQ(Trend.Samples.count(), rowsFailing) << "rows kept while the reads failed";
            EXPECT_EQ(Trend.Recorder.rows(), recordedFailing) << "rows recorded while the reads failed";
            EXPECT_FALSE(label->isEnabled());
            EXPECT_TRUE(sim.command(QStringLiteral("fault none")).startsWith(QLatin1String("OK")));
            phase = 3;
            return false;
        default:
            // The node answers again: the label shows its new value, and the recording goes on.
            lastShown = {label->text(), label->isEnabled() ? "shown" : "greyed"};
            return label->isEnabled() && label->text() == shownAfter && Trend.Recorder.rows() >= recordedFailing + 3;
        }
    });

    ASSERT_EQ(phase, 3);
    const QString shownBefore = QStringLiteral("%1: %2 V DC").arg(channel).arg(before);
    EXPECT_EQ(failingShown, (QStringList{shownBefore, "greyed"}));
    EXPECT_EQ(lastShown, (QStringList{shownAfter, "shown"}));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    EXPECT_TRUE(DriveOnline);

    // The memory: the value read before the fault, then the one read after it; with two
    // nodes, node 1's value in every row.
    ASSERT_GT(Trend.Samples.count(), rowsFailing);
    for (int i = 0; i < Trend.Samples.count(); ++i) {
        const TrendSample &row = Trend.Samples.at(i);
        EXPECT_EQ(row.Values[size_t(channel - 1)], Currency::fromDouble(i < rowsFailing ? before : after)) << "row " << i;
        if (c.secondNode) {
            EXPECT_EQ(row.Values[0], Currency::fromInt(300)) << "row " << i;
        }
    }
    // The recording the same.
    const QList<QByteArray> lines = DataLinesIn(trender->recordingFile());
    ASSERT_GT(lines.size(), recordedFailing);
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(DataLineValue(lines[i], channel), i < recordedFailing ? before : after) << lines[i].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Drives, TrendFailingReadsTest,
                         ::testing::Values(FailingReadsCase{"Silent", false, "fault silent"},
                                           FailingReadsCase{"Late", false, "fault delay 700"},
                                           FailingReadsCase{"SecondNodeSilent", true, "fault silent"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TrendRecorderTest, DemonstrationOnlyOffline)
{
    StartDrive();
    Open();
    trender->DemoModeClick();
    EXPECT_EQ(answers.texts(), QStringList{TrendDemoOfflineMessage});
    EXPECT_FALSE(trender->DemoTimer->isActive());
    setup->Close_Communications();
    answers.clear();

    trender->DemoModeClick();
    ASSERT_TRUE(trender->DemoTimer->isActive());
    EXPECT_EQ(trender->channelSignal(1), SignalOf(deiDemoMode1));
    EXPECT_EQ(trender->channelSignal(2), SignalOf(deiDemoMode2));
    EXPECT_EQ(trender->channelSignal(3), SignalOf(deiDemoMode3));
    EXPECT_EQ(trender->channelSignal(5), -1);
    EXPECT_TRUE(WaitUntil([&] { return trender->OSC1->pointCount() >= 3; })) << "the demonstration ticks";
    EXPECT_TRUE(trender->OSC1->data().hasValue(TrendChartChannel(1, tbPercent), 0));
    trender->Timer2Timer();
    EXPECT_EQ(trender->StatusPanel2->text(), QStringLiteral(" STATUS: DEMO RUNNING"));
    trender->StopBClick();
    EXPECT_FALSE(trender->DemoTimer->isActive());
    EXPECT_FALSE(TrendActive);
    EXPECT_TRUE(answers.texts().isEmpty());
}

// Trender On and Off clicked fast, in any number and with any gaps: the recorder ends in the
// state of the last click, and nothing says that communication failed.
TEST_F(TrendRecorderTest, FastOnOffClicksEndInTheLastClicksState)
{
    StartDrive();
    Open();
    Select(1, SignalOf(deiDcBusVoltage));
    for (const bool lastOn : {true, false}) {
        SCOPED_TRACE(lastOn ? "the last click is On" : "the last click is Off");
        answers.clear();
        const int clicks = lastOn ? 31 : 30;
        ClickOnOffFast(clicks, [&] { trender->StartBClick(); }, [&] { trender->StopBClick(); });
        if (lastOn) {
            EXPECT_TRUE(WaitUntil([] { return TrendActive && CompleteCycles() >= 3; })) << "the recorder runs";
            trender->StopBClick();
        }
        EXPECT_TRUE(WaitUntil([&] { return !trender->LoopRunning(); }));
        EXPECT_FALSE(TrendActive);
        EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    }
}

// Trender Off a moment after Trender On (the ratings may still be on their way), also when On
// was clicked while a file loaded: the screen shows what Off shows after a run.
TEST_F(TrendRecorderTest, OffJustAfterOnShowsWhatOffShows)
{
    StartDrive();
    Open();
    Select(1, SignalOf(deiDcBusVoltage));
    RunUntil([] { return CompleteCycles() >= 2; });
    const QString afterARun = RecorderStateShown(*trender);
    ASSERT_TRUE(afterARun.contains(QStringLiteral("stopped")));

    trender->StartBClick();
    UserPause(100);
    trender->StopBClick();
    EXPECT_TRUE(WaitUntil([&] { return !trender->LoopRunning(); }));
    EXPECT_EQ(RecorderStateShown(*trender), afterARun);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();

    // On clicked while a file loads, Off 0.1 s later (while it loads, or once it has).
    FileSpec spec = DefaultFile();
    spec.values.assign(5000, 10);
    const QString file = WriteTrendFile(QStringLiteral("long.K7O"), spec);
    bool clicked = false, offClicked = false;
    QTimer during;
    during.setInterval(0);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (clicked || trender->OSC1->pointCount() == 0)
            return;
        clicked = true;
        trender->StartBClick();
        QTimer::singleShot(100, trender.get(), [&] {
            trender->StopBClick();
            offClicked = true;
        });
    });
    during.start();
    EXPECT_TRUE(trender->LoadPlaybackFile(file, false));
    during.stop();
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(WaitUntil([&] { return offClicked && !trender->LoopRunning(); }));
    QApplication::processEvents(); // a command kept for the load's end runs from the event loop
    EXPECT_TRUE(WaitUntil([&] { return !trender->LoopRunning(); }));
    EXPECT_EQ(RecorderStateShown(*trender), afterARun);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

// Closing the window while the recorder runs ends the run at once; the window can go.
TEST_F(TrendRecorderTest, ClosingTheWindowEndsTheRun)
{
    StartDrive();
    Open();
    Select(1, SignalOf(deiDcBusVoltage));
    trender->StartBClick();
    ASSERT_TRUE(WaitUntil([] { return TrendActive && CompleteCycles() >= 2; }));
    trender->close();
    EXPECT_FALSE(trender->LoopRunning());
    EXPECT_FALSE(TrendActive);
    trender.reset();
    sim.clearRequestLog();
    QApplication::processEvents();
    EXPECT_TRUE(sim.requestLog().isEmpty());
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

// A drag on the chart while the recorder runs: its moves are handled as they come and the loop
// goes on reading meanwhile.
TEST_F(TrendRecorderTest, TheLoopReadsOnWhileTheChartIsDragged)
{
    StartDrive();
    Open();
    Select(1, SignalOf(deiDcBusVoltage));
    TStripChart *chart = trender->OSC1;
    const auto send = [chart](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, chart->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(chart, &event);
    };
    const QRectF area(chart->rect());
    int moves = 0, cyclesAtPress = -1;
    QTimer drag;
    drag.setInterval(1);
    QObject::connect(&drag, &QTimer::timeout, [&] {
        const QPointF at(area.left() + 10 + (moves % 50) * (area.width() - 20) / 50, area.center().y());
        if (cyclesAtPress < 0) {
            cyclesAtPress = CompleteCycles();
            send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        }
        send(QEvent::MouseMove, at, Qt::LeftButton);
        ++moves;
    });
    RunUntil([&] {
        if (!drag.isActive() && CompleteCycles() >= 2)
            drag.start();
        return cyclesAtPress >= 0 && moves >= 100 && CompleteCycles() >= cyclesAtPress + 20;
    });
    drag.stop();
    send(QEvent::MouseButtonRelease, area.center(), Qt::NoButton);
    EXPECT_GE(moves, 100);
    EXPECT_GE(CompleteCycles(), cyclesAtPress + 20) << "cycles read during the drag";
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}
