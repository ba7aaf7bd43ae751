// The trend recorder online on the real X server, its loop reading beside the user's mouse: a
// drag held on the chart costs the loop none of its pace, and Trender On and Off clicked fast
// end in the state of the last click without a failure. The drive answers at once (the link is
// idle whenever the loop is not reading), late (its answers held back, so that the clicks come
// while the loop's request waits), or not at all (a request's time-out ends its wait).

#include "TrendRecorderFixture.h"

#include "InputDuringPoll.h"
#include "RealInputDesk.h"
#include "XSession.h"

#include <QElapsedTimer>
#include <QMouseEvent>

#include <iostream>
#include <optional>
#include <string>

namespace {

enum class Drive { AtOnce, Late, Silent };

std::string DriveCaseName(const ::testing::TestParamInfo<Drive> &info)
{
    return info.param == Drive::AtOnce ? "AnsweringAtOnce" : info.param == Drive::Late ? "AnsweringLate" : "Silent";
}

// Mouse moves with the left button held that reach a widget.
class DragMoves : public QObject {
public:
    explicit DragMoves(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~DragMoves() override { m_widget->removeEventFilter(this); }
    int moves() const { return m_moves; }
    QPoint last() const { return m_last; }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->buttons() & Qt::LeftButton) {
                ++m_moves;
                m_last = mouse->globalPosition().toPoint();
            }
        }
        return false;
    }

private:
    QWidget *m_widget;
    int m_moves = 0;
    QPoint m_last;
};

class TrendRecorderBesideTheUser : public TrendRecorderTest, public ::testing::WithParamInterface<Drive> {
protected:
    // How late an answering drive's answers come: longer than a click takes to be handled.
    static constexpr int LateAnswerMs = 150;

    void SetUp() override
    {
        TrendRecorderTest::SetUp();
        ASSERT_TRUE(x.valid()) << "no XTest on " << qgetenv("DISPLAY").constData();
        StartDrive();
        Open();
        Select(1, SignalOf(deiDcBusVoltage));
        ASSERT_TRUE(ShowForInput(x, *trender));
        // Where the clicks go: the window manager may still be placing the window Qt has shown.
        ASSERT_TRUE(WaitUntil([this] { return ShownAsDrawn(trender->START1) && ShownAsDrawn(trender->STOP1); }));
        QObject::connect(trender->START1, &QPushButton::clicked, [this] { ++onClicks; });
        QObject::connect(trender->STOP1, &QPushButton::clicked, [this] { ++offClicks; });
    }
    void TearDown() override
    {
        x.releaseAll();
        sim.command(QStringLiteral("fault none"));
        TrendRecorderTest::TearDown();
    }

    // The drive of the test's parameter from now on.
    void DriveAnswers(Drive drive)
    {
        const QString fault = drive == Drive::AtOnce ? QStringLiteral("fault none")
                              : drive == Drive::Late ? QStringLiteral("fault delay %1").arg(LateAnswerMs)
                                                     : QStringLiteral("fault silent");
        EXPECT_EQ(sim.command(fault), QStringLiteral("OK"));
    }

    // Trender On clicked on an idle link and the recorder reading: what it shows while it
    // runs; then Trender Off clicked: what Off shows.
    void RunOnce(QString *running, QString *afterOff)
    {
        const int clicked = onClicks;
        Trend.Samples.clear();
        x.click(trender->START1);
        ASSERT_TRUE(WaitUntil([&] { return onClicks > clicked && trender->LoopRunning() && CompleteCycles() >= 2; }));
        *running = RecorderStateShown(*trender);
        x.click(trender->STOP1);
        ASSERT_TRUE(WaitUntil([&] { return offClicks > 0 && !trender->LoopRunning(); }));
        *afterOff = RecorderStateShown(*trender);
        ASSERT_TRUE(afterOff->contains(QStringLiteral("stopped")));
    }

    // Requests the simulator receives per second over ms (at least a few), with tick run
    // every 10 ms meanwhile.
    double RequestRate(int ms, const std::function<void()> &tick = {})
    {
        QTimer ticks;
        ticks.setInterval(10);
        if (tick)
            QObject::connect(&ticks, &QTimer::timeout, tick);
        const int before = SimRequestCount(sim);
        QElapsedTimer clock;
        clock.start();
        ticks.start();
        EXPECT_TRUE(WaitUntil([&] { return clock.elapsed() >= ms; }));
        ticks.stop();
        return (SimRequestCount(sim) - before) * 1000.0 / double(clock.elapsed());
    }

    // Failure texts the program showed since answers were last cleared.
    void ExpectNothingShown()
    {
        EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    }

    XInput x;
    int onClicks = 0;
    int offClicks = 0;
};

// Only with a drive that answers: a silent one fails Trender On's ratings, as it should.
class OnOffBesideTheUser : public TrendRecorderBesideTheUser {};
// Only with a drive whose answers (or time-outs) set the loop's pace: one that answers at once
// leaves the pace to how busy the machine is from one second to the next.
class DragBesideTheLoop : public TrendRecorderBesideTheUser {};

} // namespace

// A drag with the left button held down for seconds on the chart of the running recorder, the
// pointer moving over it all the while: the loop reads at the pace it keeps untouched for the
// same time (with a silent drive, its requests time out at that pace), and the chart has every
// move as it comes.
TEST_P(DragBesideTheLoop, ADragHeldOnTheChartKeepsTheLoopsPace)
{
    constexpr int HeldMs = 5000;
    const Drive drive = GetParam();
    Trend.Samples.clear();
    x.click(trender->START1);
    ASSERT_TRUE(WaitUntil([&] { return trender->LoopRunning() && CompleteCycles() >= 2; }))
        << "the recorder reads: On clicked " << onClicks << " times, running " << trender->LoopRunning() << ", cycles "
        << CompleteCycles();
    DriveAnswers(drive);

    // A processor shared by many programs may slow either half now and then; a loop the drag
    // holds back is short in every attempt.
    double untouched = 0, dragged = 0;
    MeasureAgainWhileShort([&] {
        untouched = RequestRate(HeldMs);

        TStripChart *chart = trender->OSC1;
        const QRect area(chart->mapToGlobal(QPoint(20, chart->height() / 2)), QSize(chart->width() - 40, 1));
        const DragMoves seen(chart);
        int step = 0;
        QPoint pointer = area.topLeft();
        std::optional<XInput::Pressed> held(std::in_place, x, pointer);
        dragged = RequestRate(HeldMs, [&] {
            // Back and forth over the chart, a few pixels at a time.
            const int span = area.width();
            const int along = (step++ * 7) % (2 * span);
            pointer = QPoint(area.left() + (along < span ? along : 2 * span - along), area.top());
            x.moveTo(pointer);
        });
        EXPECT_TRUE(WaitUntil([&] { return seen.last() == pointer; })) << "the chart has the pointer's last move";
        held.reset();
        const bool stillRunning = trender->LoopRunning() && TrendActive;

        std::cout << "requests per second untouched " << untouched << ", during the drag " << dragged << " ("
                  << seen.moves() << " moves handled)" << std::endl;
        EXPECT_TRUE(stillRunning);
        EXPECT_GT(untouched, 0);
        EXPECT_GE(seen.moves(), 20);
        return dragged >= 0.8 * untouched;
    });
    EXPECT_GE(dragged, 0.8 * untouched) << "untouched " << untouched << " requests/s";

    DriveAnswers(Drive::AtOnce);
    x.click(trender->STOP1);
    EXPECT_TRUE(WaitUntil([&] { return !trender->LoopRunning(); }));
    ExpectNothingShown();
}

// Trender On and Off clicked one right after the other, 30 and 31 times, the program getting
// the clicks all at once: the recorder ends as one click of the last kind leaves it, running
// and reading or stopped, as on an idle link, and nothing says that communication failed.
TEST_P(OnOffBesideTheUser, FastOnOffClicksEndInTheLastClicksState)
{
    QString running, afterOff;
    RunOnce(&running, &afterOff);
    DriveAnswers(GetParam());
    for (const int clicks : {30, 31}) {
        const bool lastOn = clicks % 2 == 1;
        SCOPED_TRACE(lastOn ? "the last click is On" : "the last click is Off");
        answers.clear();
        onClicks = offClicks = 0;
        for (int k = 0; k < clicks; ++k)
            x.click(k % 2 == 0 ? trender->START1 : trender->STOP1);
        x.sync();
        ASSERT_TRUE(WaitUntil([&] { return onClicks + offClicks == clicks; })) << "the clicks reached the buttons";
        if (lastOn) {
            const int atLastClick = SimRequestCount(sim);
            EXPECT_TRUE(WaitUntil([&] { return trender->LoopRunning() && SimRequestCount(sim) >= atLastClick + 8; }))
                << "the recorder reads";
            EXPECT_EQ(RecorderStateShown(*trender), running);
            x.click(trender->STOP1);
        }
        EXPECT_TRUE(WaitUntil([&] { return !trender->LoopRunning(); }));
        EXPECT_EQ(RecorderStateShown(*trender), afterOff);
        ExpectNothingShown();
    }
}

// Trender Off clicked 0.1 s after Trender On, while the ratings On reads are on the wire (with
// a late or silent drive): the screen shows what Off shows after a run, and no failure.
TEST_P(TrendRecorderBesideTheUser, OffJustAfterOnShowsWhatOffShows)
{
    QString running, afterOff;
    RunOnce(&running, &afterOff);
    DriveAnswers(GetParam());
    answers.clear();
    onClicks = offClicks = 0;
    bool offWhileARequestWaited = false;
    QObject::connect(trender->STOP1, &QPushButton::pressed,
                     [&] { offWhileARequestWaited = DriveLink()->BusyInBackgroundTask(); });
    x.click(trender->START1);
    QTimer::singleShot(100, trender.get(), [&] { x.click(trender->STOP1); });
    EXPECT_TRUE(WaitUntil([&] { return onClicks == 1 && offClicks == 1 && !trender->LoopRunning(); }));
    if (GetParam() != Drive::AtOnce) {
        EXPECT_TRUE(offWhileARequestWaited);
    }
    EXPECT_EQ(RecorderStateShown(*trender), afterOff);
    ExpectNothingShown();
}

INSTANTIATE_TEST_SUITE_P(Drives, TrendRecorderBesideTheUser, ::testing::Values(Drive::AtOnce, Drive::Late, Drive::Silent),
                         DriveCaseName);
INSTANTIATE_TEST_SUITE_P(Drives, DragBesideTheLoop, ::testing::Values(Drive::Late, Drive::Silent), DriveCaseName);
INSTANTIATE_TEST_SUITE_P(Drives, OnOffBesideTheUser, ::testing::Values(Drive::AtOnce, Drive::Late), DriveCaseName);
