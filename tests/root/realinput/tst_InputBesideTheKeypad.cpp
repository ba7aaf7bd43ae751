// The Monitor Panel running with the keypad open beside it, the two reading by turns: a click
// the user makes on either while a poll's request waits for the drive is carried out once, on
// what was aimed at, at once while the request waits.

#include "RealInputScreens.h"

#include "KeypadKey.h"

namespace {

class InputBesideTheKeypad : public ScreenInputTest {
protected:
    // Writes of the drive's command word from the log entry `from` on, and where the first is.
    QList<qsizetype> CommandWordWrites(qsizetype from) const
    {
        const QList<MonitorRequest> all = Requests();
        QList<qsizetype> at;
        for (qsizetype i = from; i < all.size(); ++i) {
            if (IsCommandWordWrite(all[i]))
                at.append(i);
        }
        return at;
    }

    // The keypad's polls that reached their command step from the last frame the program had
    // sent before RUN's click was carried out (`sentAtClick` frames) up to the command word's
    // write: a poll reaches it at the end of the scale reads that start it, the last read before
    // the command word's own read. A frame sent twice in a row is the link's second try of one
    // request (a silent drive). -1 without the write.
    int CommandStepsUpToTheWrite(qsizetype sentAtClick) const
    {
        QList<MonitorRequest> frames;
        for (const TZorBuffer &frame : wire->sent().mid(std::max<qsizetype>(sentAtClick - 1, 0)))
            frames.append(ParseRequest(QString::fromLatin1(frame.toHex(' '))));
        qsizetype write = 0;
        while (write < frames.size() && !IsCommandWordWrite(frames[write]))
            ++write;
        qsizetype last = write - 1;
        while (last >= 0 && frames[last].first == CommandWord)
            --last;
        if (write == frames.size() || last < 0)
            return -1;
        const MonitorRequest lastScaleRead = frames[last];
        int steps = 0;
        for (qsizetype i = 0; i <= last; ++i)
            steps += frames[i] == lastScaleRead && (i == 0 || frames[i - 1] != lastScaleRead) ? 1 : 0;
        return steps;
    }
    static bool IsCommandWordWrite(const MonitorRequest &r)
    {
        return (r.function == 6 || r.function == 16) && r.first == CommandWord;
    }

    static constexpr int CommandWord = 9473;
};

} // namespace

TEST_P(InputBesideTheKeypad, AClickDuringAPollIsCarriedOutOnceOnWhatItWasAimedAt)
{
    // The keypad has the run command and the reference (00-02 = 2, 00-05 = 5); RUN asks nothing.
    sim.setReg(1, 2, 2);
    sim.setReg(1, 5, 5);
    OptionConfirmRun = false;
    sim.setReg(1, CommandWord, 0);
    TMoni *screen = MonitorPanelWindow();
    TOperatorPanel *keypad = OperatorPanelWindow();
    QMenu *control = MenuTitled(screen, QStringLiteral("&Control"));
    ASSERT_NE(control, nullptr);

    int stopTriggers = 0, runClicks = 0;
    qsizetype sentAtClick = -1; // the frames the program had sent when RUN's click was carried out
    QObject::connect(screen->Stop1, &QAction::triggered, [&] { ++stopTriggers; });
    QObject::connect(keypad->RUN1, &QAbstractButton::clicked, [&] {
        ++runClicks;
        sentAtClick = wire->sent().size();
    });
    std::optional<OpeningWatch> opening;
    bool monitorAtDone = false, keypadAtDone = false;
    int triggersAtDone = 0; // before the test stops the screen itself
    QWidgetList othersAtDone;

    const struct {
        const char *name;
        QWidget *target;
        std::function<void()> input;
        QMenu *opens;
        std::function<bool()> done;
        std::function<void()> expect;
    } cases[] = {
        {"Monitor Off", screen, [&] { x.click(screen->ToolBar->widgetForAction(screen->Stop1)); }, nullptr,
         [] { return !MonitorActive; },
         [&] {
             EXPECT_EQ(triggersAtDone, 1);
             EXPECT_TRUE(keypadAtDone) << "the keypad goes on alone";
             // After the poll's answer (a silent drive's second try of it left out).
             EXPECT_EQ(ScreenReads(RequestsThroughTheAnswer()), 0) << "the screen read nothing more";
         }},
        {"the keypad's RUN key", keypad, [&] { x.click(keypad->RUN1); }, nullptr,
         [&] { return (sim.reg(1, CommandWord) & 1) != 0; },
         [&] {
             EXPECT_EQ(runClicks, 1);
             const QList<qsizetype> writes = CommandWordWrites(answeredAt);
             ASSERT_EQ(writes.size(), 1) << "the command word written once";
             // Keys only set requests: RUN goes with the first of the keypad's polls to reach its
             // command step after the click, after the scale reads that start it. A button acts on
             // its release: on a starved processor the release the X server sent with the press
             // may be handled after the poll's answer let go, and a keypad poll whose answer came
             // at that very moment may have passed its command step just before. Counted on the
             // frames the program sent, not on those the drive had received by then.
             EXPECT_EQ(CommandStepsUpToTheWrite(sentAtClick), 1)
                 << "RUN went with the first keypad poll to reach its command step after the click (frames "
                 << sentAtClick << " sent then, answer at request " << answeredAt
                 << "): " << fromThePoll.join(" / ").toStdString();
             EXPECT_TRUE(monitorAtDone) << "the screen goes on";
         }},
        {"the Control menu's title clicked", screen, [&] { ClickMenuTitle(screen, QStringLiteral("&Control")); },
         control, [&] { return control->isVisible(); },
         [&] { EXPECT_TRUE(monitorAtDone && keypadAtDone) << "both go on behind the menu"; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        stopTriggers = runClicks = 0;
        answeredAt = -1;
        sentAtClick = -1;
        if (c.opens)
            opening.emplace(c.opens, sim);
        Run run;
        run.prepare = [screen] { screen->DigitalOperator1->trigger(); };
        // The keypad has read that it has the run command (its keys act), in this session.
        const qsizetype logAtStart = sim.requestLog().size();
        run.ready = [this, logAtStart] { return KeypadShown() && KeypadPolls(logAtStart) >= 2 && Keypad.view.cseq; };
        run.target = [&c] { return c.target; };
        run.input = c.input;
        run.done = c.done;
        run.atDone = [&] {
            RecordAtDone();
            monitorAtDone = MonitorActive;
            triggersAtDone = stopTriggers;
            keypadAtDone = KeypadShown();
            QWidgetList expected{main.get(), screen, keypad};
            if (c.opens)
                expected.append(c.opens);
            othersAtDone = OtherVisibleWindows(expected);
        };
        if (!DuringScreenPoll(MonitorPanel(), run))
            continue;
        ASSERT_FALSE(fromThePoll.isEmpty());
        EXPECT_TRUE(othersAtDone.isEmpty()) << "another window: " << othersAtDone.first()->windowTitle().toStdString();
        if (c.opens) {
            ExpectOpenedOnceWhileThePollWaits(*opening);
            opening.reset();
        }
        c.expect();
        ExpectNoFailure();
        sim.setReg(1, CommandWord, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Drive, InputBesideTheKeypad, ::testing::Values(DriveAnswer::Gated, DriveAnswer::Silent),
                         DriveAnswerCaseName);
