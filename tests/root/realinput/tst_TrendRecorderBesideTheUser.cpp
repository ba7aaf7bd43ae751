// The trend recorder online on the real X server, its loop reading beside the user's mouse: a
// drag held on the chart does not hold the loop back, and Trender On and Off clicked fast
// end in the state of the last click without a failure. The drive answers at once (the link is
// idle whenever the loop is not reading), late (its answers held back, so that the clicks come
// while the loop's request waits), or not at all (a request's time-out ends its wait).

#include "TrendRecorderFixture.h"

#include "InputDuringPoll.h"
#include "RealInputDesk.h"
#include "RealInputDuringPoll.h"
#include "XSession.h"

#include <QMouseEvent>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>

namespace {

enum class Drive { AtOnce, Late, Silent };

std::string DriveCaseName(const ::testing::TestParamInfo<Drive> &info)
{
    return info.param == Drive::AtOnce ? "AnsweringAtOnce" : info.param == Drive::Late ? "AnsweringLate" : "Silent";
}

// Mouse moves with the left button held that reach a widget, and those of them that came while
// a poll's request waited for the drive.
class DragMoves : public QObject {
public:
    explicit DragMoves(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~DragMoves() override { m_widget->removeEventFilter(this); }
    int moves() const { return m_moves; }
    int whileARequestWaited() const { return m_whileARequestWaited; }
    QPoint last() const { return m_last; }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->buttons() & Qt::LeftButton) {
                ++m_moves;
                m_whileARequestWaited += DriveLink() && DriveLink()->BusyInBackgroundTask() ? 1 : 0;
                m_last = mouse->globalPosition().toPoint();
            }
        }
        return false;
    }

private:
    QWidget *m_widget;
    int m_moves = 0;
    int m_whileARequestWaited = 0;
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

// A drag with the left button held down on the chart of the running recorder, the user's hand
// moving the pointer over it all the while: the loop goes on reading while the button is held
// (each answer, or a silent drive's time-out, is followed by the loop's next request), the chart
// takes the moves while the loop's request waits, and it has every move as it comes. The button
// is held until the loop has had a few answers and the chart a move while a request waited, how
// long that takes being the processor's business; a loop the drag held back would read once at
// most while the button is down, and is given up on after a patient wait.
TEST_P(DragBesideTheLoop, ADragHeldOnTheChartDoesNotHoldTheLoopBack)
{
    constexpr int AnswersHeld = 4;
    const Drive drive = GetParam();
    Trend.Samples.clear();
    x.click(trender->START1);
    ASSERT_TRUE(WaitUntil([&] { return trender->LoopRunning() && CompleteCycles() >= 2; }))
        << "the recorder reads: On clicked " << onClicks << " times, running " << trender->LoopRunning() << ", cycles "
        << CompleteCycles();
    DriveAnswers(drive);

    TStripChart *chart = trender->OSC1;
    const QRect line(chart->mapToGlobal(QPoint(20, chart->height() / 2)), QSize(chart->width() - 40, 1));
    const DragMoves seen(chart);
    int sent = 0, answered = 0;
    link.Modbus().SetSendEvent([&](const TZorBuffer &) { ++sent; });
    link.Modbus().SetReceiveEvent([&](const TZorBuffer &) { ++answered; });
    std::optional<XInput::Pressed> held(std::in_place, x, line.topLeft());
    // Back and forth along the line, a few pixels every 10 ms.
    const auto pointAt = [&line](int n) {
        const int span = std::max(1, line.width());
        const int along = (n * 7) % (2 * span);
        return QPoint(line.left() + (along < span ? along : 2 * span - along), line.top());
    };
    QPoint last;
    {
        UserHand hand(10, [&pointAt](XInput &mouse, int n) { mouse.moveTo(pointAt(n)); });
        WaitUntil([&] { return answered >= AnswersHeld && seen.whileARequestWaited() > 0; });
        hand.stop();
        last = hand.steps() > 0 ? pointAt(hand.steps() - 1) : line.topLeft();
    }
    x.sync();
    const int sentWhileHeld = sent, answeredWhileHeld = answered;
    EXPECT_TRUE(WaitUntil([&] { return seen.last() == last; })) << "the chart has the pointer's last move";
    held.reset();
    link.Modbus().SetSendEvent(nullptr);
    link.Modbus().SetReceiveEvent(nullptr);
    const bool stillRunning = trender->LoopRunning() && TrendActive;

    std::cout << "while the button was held: " << sentWhileHeld << " requests, "
              << answeredWhileHeld << " answers or time-outs, " << seen.moves() << " moves handled ("
              << seen.whileARequestWaited() << " while a request waited)" << std::endl;
    EXPECT_TRUE(stillRunning);
    EXPECT_GE(answeredWhileHeld, AnswersHeld) << "the loop read again after each answer while the button was held";
    EXPECT_GT(seen.whileARequestWaited(), 0) << "the chart took no move while the loop's request waited";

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

// Trender Off clicked right after Trender On: 0.1 s later with a drive that answers at once; with
// a late or silent one, while the first of On's reads waits for the drive (a late drive keeps
// its answer until the program has the click). The screen shows what Off shows after a run, and
// no failure.
TEST_P(TrendRecorderBesideTheUser, OffJustAfterOnShowsWhatOffShows)
{
    QString running, afterOff;
    RunOnce(&running, &afterOff);
    if (GetParam() == Drive::Silent) {
        // A silent drive's time-out leaves the program time to have the click on a loaded machine;
        // Off ends the wait.
        setup->Close_Communications();
        setup->Response_Delay_Ip->setText(QString::number(5 * PatientResponseEntry));
        setup->open_communications();
        ASSERT_TRUE(DriveOnline);
    }
    answers.clear();
    onClicks = offClicks = 0;
    bool offWhileARequestWaited = false;
    QObject::connect(trender->STOP1, &QPushButton::pressed,
                     [&] { offWhileARequestWaited = DriveLink()->BusyInBackgroundTask(); });
    const auto off = [&] { x.click(trender->STOP1); };
    std::optional<RealInputDuringPoll> during;
    if (GetParam() == Drive::AtOnce) {
        x.click(trender->START1);
        QTimer::singleShot(100, trender.get(), off);
    } else {
        during.emplace(sim, x, off, GetParam() == Drive::Late ? DriveAnswer::Gated : DriveAnswer::Silent);
        x.click(trender->START1);
    }
    EXPECT_TRUE(WaitUntil([&] { return onClicks == 1 && offClicks == 1 && !trender->LoopRunning(); }))
        << "On clicked " << onClicks << " times, Off " << offClicks << " times, the loop "
        << (trender->LoopRunning() ? "running" : "stopped") << (during && !during->delivered() ? "; Off not made" : "");
    if (during) {
        EXPECT_TRUE(during->taken()) << "Off came while a read of On waited" << during->untaken();
        EXPECT_TRUE(offWhileARequestWaited);
        during.reset();
    }
    EXPECT_EQ(RecorderStateShown(*trender), afterOff);
    ExpectNothingShown();
}

INSTANTIATE_TEST_SUITE_P(Drives, TrendRecorderBesideTheUser, ::testing::Values(Drive::AtOnce, Drive::Late, Drive::Silent),
                         DriveCaseName);
INSTANTIATE_TEST_SUITE_P(Drives, DragBesideTheLoop, ::testing::Values(Drive::Late, Drive::Silent), DriveCaseName);
INSTANTIATE_TEST_SUITE_P(Drives, OnOffBesideTheUser, ::testing::Values(Drive::AtOnce, Drive::Late), DriveCaseName);
