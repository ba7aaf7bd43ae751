// The trend recorder playing back a file, on the real X server: what the user does as the load
// starts, before its progress window shows, is carried out during the load or right after it,
// without waiting for more input. A click gives what the same click gives on the file once it
// is shown, however long the file; Escape or Close ends the load and closes the recorder.

#include "TrendRecorderFixture.h"

#include "InputDuringPoll.h"
#include "RealInputDesk.h"
#include "TrendLoad.h"
#include "WaitEvents.h"
#include "XSession.h"

#include <QAbstractButton>
#include <QScreen>
#include <QTimer>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>

namespace {

class InputDuringTrendLoad : public TrendRecorderTest {
protected:
    void SetUp() override
    {
        TrendRecorderTest::SetUp();
        ASSERT_TRUE(x.valid()) << "no XTest on " << qgetenv("DISPLAY").constData();
    }
    void TearDown() override
    {
        x.releaseAll();
        TrendRecorderTest::TearDown();
    }

    // A trend file of the program's drive with `rows` rows, written as the recorder writes one.
    QString FileOf(int rows) const
    {
        FileSpec spec = DefaultFile();
        spec.values.assign(size_t(rows), 10);
        return WriteTrendFile(QStringLiteral("rows%1.K7O").arg(rows), spec);
    }

    // A fresh recorder, offline (playback only) unless the link is open, shown and active on
    // the screen.
    TTrender &OnScreen()
    {
        Trend = TrendState();
        TrendActive = false;
        TTrender &recorder = Open(!DriveOnline);
        EXPECT_TRUE(ShowForInput(x, recorder));
        return recorder;
    }

    // Loads file as "&Playback" does, the input made as the load starts: at the load's first
    // turn to the user's input, which goes on once the program has the whole input (a press, and
    // a button's release). Having the X server's events in the program's connection is not
    // enough: on a loaded machine Qt's reader of that connection may hand them over only after a
    // short load has ended.
    // Without showProgress no progress window shows: the window manager gives one the keyboard
    // as it shows, and a key meant for the recorder would go to it.
    bool LoadWith(const QString &file, const std::function<void()> &input, bool showProgress = true)
    {
        const InputArrivals received;
        bool made = false;
        QTimer::singleShot(0, trender.get(), [&] {
            made = true;
            input();
            x.sync();
            EXPECT_TRUE(WaitUntil([&] { return received.whole(); })) << "the input never reached the program";
        });
        const bool loaded = trender->LoadPlaybackFile(file, showProgress);
        EXPECT_TRUE(made) << "the load never turned to the user's input";
        return loaded;
    }

    // Once whatever the event loop still has is handled.
    void Settle()
    {
        RouteSentInput(x);
    }

    // What the recorder shows: the legend, what the chart plays, its status and caption.
    static std::string Shown(TTrender &recorder)
    {
        return QStringLiteral("legend %1 (%2 on the chart), demonstration %3, file %4, %5, %6")
            .arg(recorder.Showlegend1->isChecked() ? "on" : "off")
            .arg(recorder.OSC1->isLegendVisible() ? "shown" : "not shown")
            .arg(recorder.DemoTimer->isActive() ? "running" : "off")
            .arg(Trend.ShowingFile ? "shown" : "not shown")
            .arg(recorder.StatusPanel2->text(), recorder.windowTitle())
            .toStdString();
    }

    // With K730_SCREENSHOTS set: the screen as the X server shows it once the recorder has
    // painted what it shows now.
    void SaveScreen(const QString &name) const
    {
        if (qEnvironmentVariableIsEmpty("K730_SCREENSHOTS"))
            return;
        trender->repaint();
        QGuiApplicationPrivate::platformIntegration()->sync();
        SaveScreenshot(name);
    }

    XInput x;
};

// The controls a click as the load starts is aimed at, one test case each: the case stays well
// within ctest's time for a test on a loaded machine.
struct ClickedControl {
    const char *name;
    std::function<QWidget *(TTrender &)> page;
    std::function<QAbstractButton *(TTrender &)> control;
    bool fileStays;
};

const ClickedControl ClickedControls[] = {
    {"ShowLegend", [](TTrender &r) { return r.cxTabSheet2; }, [](TTrender &r) { return r.Showlegend1; }, true},
    {"DemoOnOff", [](TTrender &r) { return r.cxTabSheet1; }, [](TTrender &r) { return r.DemoMode; }, false},
};

class ClickAsTheTrendLoadStarts : public InputDuringTrendLoad, public ::testing::WithParamInterface<ClickedControl> {};

} // namespace

// A click as the file starts to load (and, the second time, the pointer nudged a pixel after
// it): "Show legend" on the Setup page, or "Demo On/Off". Each gives what it gives once the file
// is shown: the legend switched, the file shown whole; the demonstration in its place. What the
// click gives on the shown file is seen once for each file.
TEST_P(ClickAsTheTrendLoadStarts, GivesWhatItGivesOnTheShownFile)
{
    const ClickedControl &c = GetParam();
    for (const int rows : {2000, 30000}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        const QString file = FileOf(rows);
        ASSERT_FALSE(file.isEmpty());
        int clicks = 0;
        // The recorder as the user left it, and the click on its control.
        const auto ready = [&]() -> QPoint {
            TTrender &recorder = OnScreen();
            recorder.MainPageControl->setCurrentWidget(c.page(recorder));
            EXPECT_TRUE(ShowForInput(x, recorder));
            QAbstractButton *control = c.control(recorder);
            EXPECT_TRUE(control->isVisible());
            QObject::connect(control, &QAbstractButton::clicked, [&] { ++clicks; });
            return control->mapToGlobal(QPoint(8, control->height() / 2));
        };

        // The click on the file once it is shown.
        const QPoint atTheShownFile = ready();
        answers.clear();
        ASSERT_TRUE(trender->LoadPlaybackFile(file, true));
        Settle();
        // The load shows the chart's page: the user brings the control's page back.
        trender->MainPageControl->setCurrentWidget(c.page(*trender));
        x.click(atTheShownFile);
        ASSERT_TRUE(WaitUntil([&] { return clicks > 0; }));
        Settle();
        ASSERT_EQ(clicks, 1);
        const std::string onTheShownFile = Shown(*trender);
        const QStringList asked = answers.texts();

        for (const bool nudge : {false, true}) {
            SCOPED_TRACE(nudge ? "the pointer nudged" : "the pointer still");
            // The same click as the load starts.
            clicks = 0;
            const QPoint at = ready();
            answers.clear();
            EXPECT_TRUE(LoadWith(file, [&] {
                x.click(at);
                if (nudge)
                    x.moveTo(at + QPoint(1, 0));
            }));
            EXPECT_TRUE(WaitUntil([&] { return clicks > 0; })) << "the click was lost";
            Settle();
            EXPECT_EQ(clicks, 1);
            EXPECT_EQ(Shown(*trender), onTheShownFile);
            EXPECT_EQ(trender->MainPageControl->currentWidget(), trender->cxTabSheet1) << "the chart's page";
            EXPECT_EQ(answers.texts(), asked);
            if (c.fileStays) {
                EXPECT_EQ(Trend.Samples.count(), rows);
                EXPECT_EQ(trender->OSC1->pointCount(), rows);
            }
            // The X server shows the recorder on top, the progress window gone.
            EXPECT_TRUE(WaitUntil(
                [&] { return !trender->LoadTrendWindow->isVisible() && TopmostProgramWindow(x) == trender.get(); }));
            SaveScreen(QStringLiteral("trend-load-%1-%2%3.png")
                           .arg(QString::fromLatin1(c.name))
                           .arg(rows)
                           .arg(nudge ? "-nudged" : ""));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, ClickAsTheTrendLoadStarts, ::testing::ValuesIn(ClickedControls),
                         [](const ::testing::TestParamInfo<ClickedControl> &info) { return std::string(info.param.name); });

// Escape, or a click on Close, as a long file starts to load: the load ends there and the
// recorder closes, without a message; nothing of the file is kept.
TEST_F(InputDuringTrendLoad, EscapeOrCloseAsTheLoadStartsEndsItAndClosesTheRecorder)
{
    const QString file = FileOf(30000);
    ASSERT_FALSE(file.isEmpty());
    const struct {
        const char *name;
        std::function<void()> input;
        bool key; // the recorder must have the keyboard
    } cases[] = {
        {"Escape", [&] { x.key("Escape"); }, true},
        {"a click on Close", [&] { x.click(trender->CloseButton); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTrender &recorder = OnScreen();
        if (c.key) {
            ASSERT_TRUE(ShowForKeys(x, recorder));
        }
        const unsigned long window = recorder.internalWinId();
        answers.clear();
        const InputTakers takers;
        // A key, as the load starts, before its progress window could show and take the keyboard
        // (Escape there aborts the load alone).
        EXPECT_FALSE(LoadWith(file, c.input, !c.key)) << "the load ended; " << takers.text();
        EXPECT_TRUE(!takers.tookBy.isEmpty() && takers.tookBy.first() == &recorder) << "what took the input; " << takers.text();
        EXPECT_FALSE(recorder.isVisible());
        EXPECT_FALSE(recorder.LoadTrendWindow->isVisible());
        EXPECT_EQ(Trend.Samples.count(), 0);
        EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
        Settle();
        EXPECT_TRUE(WaitUntil([&] { return x.topmostClientWindow() != window; })) << "the X server still shows it";
        EXPECT_TRUE(OtherVisibleWindows({}).isEmpty());
    }
}

// Online, "Trender On" as the file starts to load: the live recording starts once the file is
// shown and takes its place, as it does when clicked on the shown file; "Trender Off" ends it.
TEST_F(InputDuringTrendLoad, TrenderOnAsTheLoadStartsRecordsAsOnTheShownFile)
{
    StartDrive();
    const QString file = FileOf(30000);
    ASSERT_FALSE(file.isEmpty());
    // What the recorder shows while it records (once it has read from the drive) and after
    // "Trender Off", clicked then.
    struct Recorded {
        std::string recording, after;
    };
    const auto recordedAfter = [&](const std::function<bool()> &load) {
        Recorded seen;
        const int before = SimRequestCount(sim);
        QTimer stopper;
        stopper.setInterval(5);
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            if (seen.recording.empty() && TrendActive && SimRequestCount(sim) > before) {
                seen.recording = Shown(*trender);
                x.click(trender->STOP1);
            }
        });
        stopper.start();
        EXPECT_TRUE(load());
        EXPECT_TRUE(WaitUntil([&] { return !seen.recording.empty() && !trender->LoopRunning(); })) << "it recorded";
        Settle();
        seen.after = Shown(*trender);
        return seen;
    };

    OnScreen();
    const Recorded onTheShownFile = recordedAfter([&] {
        const bool loaded = trender->LoadPlaybackFile(file, true);
        Settle();
        x.click(trender->START1);
        return loaded;
    });

    OnScreen();
    answers.clear();
    const Recorded asTheLoadStarts = recordedAfter([&] { return LoadWith(file, [&] { x.click(trender->START1); }); });
    EXPECT_EQ(asTheLoadStarts.recording, onTheShownFile.recording);
    EXPECT_EQ(asTheLoadStarts.after, onTheShownFile.after);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

// Online, "Trender On" as a long file starts to load and "Trender Off" right after it or 0.1 s
// later, while the file loads: the recorder shows what Off shows after On and Off clicked on
// the shown file, and nothing failed.
TEST_F(InputDuringTrendLoad, TrenderOnThenOffAsTheLoadStartsShowsWhatOffShows)
{
    StartDrive();
    const QString file = FileOf(30000);
    ASSERT_FALSE(file.isEmpty());
    for (const int offAfterMs : {0, 100}) {
        SCOPED_TRACE("Off " + std::to_string(offAfterMs) + " ms after On");
        int offClicks = 0;
        bool loading = false, offDuringTheLoad = false;
        const auto onThenOff = [&] {
            x.click(trender->START1);
            if (offAfterMs == 0) {
                x.click(trender->STOP1);
                return;
            }
            QTimer::singleShot(offAfterMs, trender.get(), [&] { x.click(trender->STOP1); });
        };
        const auto offShown = [&] {
            QObject::connect(trender->STOP1, &QPushButton::pressed,
                             [&] { offDuringTheLoad = loading; });
            QObject::connect(trender->STOP1, &QPushButton::clicked, [&] { ++offClicks; });
        };

        OnScreen();
        offShown();
        ASSERT_TRUE(trender->LoadPlaybackFile(file, true));
        Settle();
        onThenOff();
        EXPECT_TRUE(WaitUntil([&] { return offClicks == 1 && !trender->LoopRunning(); }));
        Settle();
        const QString onTheShownFile = RecorderStateShown(*trender);
        EXPECT_TRUE(onTheShownFile.contains(QStringLiteral("stopped")));

        OnScreen();
        offShown();
        offClicks = 0;
        answers.clear();
        loading = true;
        EXPECT_TRUE(LoadWith(file, onThenOff));
        loading = false;
        EXPECT_TRUE(WaitUntil([&] { return offClicks == 1 && !trender->LoopRunning(); }));
        Settle();
        EXPECT_EQ(RecorderStateShown(*trender), onTheShownFile);
        EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
        if (offAfterMs == 0) {
            EXPECT_TRUE(offDuringTheLoad);
        }
    }
}
