// The Status and Fault Diagnoses screen without widgets: the lamp rules, the value texts of
// chosen register words, the fixed texts, the node of a round, the blocks a round reads, the
// round and the loop with a recording link, and the event log file.

#include "MonitorCoreFixture.h"

#include "EventLog.h"
#include "FileSizeLimit.h"
#include "KeypadSharing.h"
#include "StatusDisplay.h"
#include "StatusLoop.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

class StatusCoreTest : public MonitorCoreTest {
protected:
    // The locale is fixed to en-US so that value texts such as "45.50" do not depend on the
    // machine. The global screen, keypad and turn state is reset before each test and again after
    // it, because these variables outlive the fixture.
    void SetUp() override
    {
        MonitorCoreTest::SetUp();
        InitNumberFormatFrom(QLocale(QLocale::English, QLocale::UnitedStates));
        StatusScreen = StatusScreenState();
        StatusActive = KeypadActive = false;
        KeypadTurn = ScreenTurn;
        DriveAddress = 1;
    }
    void TearDown() override
    {
        StatusScreen = StatusScreenState();
        StatusActive = KeypadActive = false;
        KeypadTurn = ScreenTurn;
        MonitorCoreTest::TearDown();
    }
    // The signal of a register word, as a block read stores it.
    static void StoreRegister(uint16_t address, uint16_t word)
    {
        // Signals are numbered from 1 to SignalCount. Every non-plain signal at the address gets
        // the word, the same as a block read stores it, and plain signals are left untouched.
        for (int n = 1; n <= SignalCount; ++n) {
            if (SignalList[n]->PRMADDR == address && !IsPlainSignal(SignalList, n))
                StoreSignalRawValue(SignalList, n, word);
        }
    }
};

// --- Lamps and texts ---------------------------------------------------------------------------

TEST_F(StatusCoreTest, LampsFollowTheirRules)
{
    struct Case {
        uint16_t status, terminals, fault;
        const char *lit;   // lamps lit, blank-separated
    };
    // Each row sets the status, fault and terminal registers and lists the lamps that must be lit.
    // For example, terminal word 0x3F lights S1 to S6, and 0x40 lights R1A in place of R1B.
    const Case cases[] = {
        {0x0000, 0x00, 0, "STOP FWD R1B"},
        {0x0005, 0x00, 0, "READY RUN FWD R1B"},
        {0x000A, 0x00, 7, "FAULT STOP REV R1B ERRLED"},
        {0x0004, 0x3F, 0, "READY STOP FWD S1 S2 S3 S4 S5 S6 R1B"},
        {0x0004, 0x40, 0, "READY STOP FWD R1A"},
        {0x0004, 0xC0, 0, "READY STOP FWD R1A R2A"},
    };
    QStringList shown;
    // Only the lamps marked as shown are compared, in the order of the rules, and that order fixes
    // the order of each expected string.
    for (const StatusLedRule &rule : StatusLedRules()) {
        if (rule.shown)
            shown << QString::fromLatin1(rule.control);
    }
    for (const Case &c : cases) {
        // Each row sets all three registers, so no row depends on the row before it.
        SCOPED_TRACE(c.lit);
        StoreRegister(9504, c.status);
        StoreRegister(9505, c.fault);
        StoreRegister(9506, c.terminals);
        const StatusDisplay display = ReadStatusDisplay(SignalList, ParameterList, false);
        QStringList lit;
        for (const QString &name : shown) {
            if (display.leds.value(name))
                lit << name;
        }
        EXPECT_EQ(lit.join(' '), c.lit);
        EXPECT_NE(display.leds.value("R1A"), display.leds.value("R1B")); // R1B is lit exactly when R1A is dark
    }
}

TEST_F(StatusCoreTest, ValueTextsOfChosenRegisters)
{
    struct Case {
        uint16_t address, word;
        const char *label, *text;
    };
    // These rows show the scalings: 4550 gives two decimals ("45.50"), 87 gives one ("8.7") and
    // 311 gives none. Fault 0 shows "---". AI1 word 250 reads as 2.5 V or 5.0 mA, and word 1000
    // reads as 100.0 %.
    const Case cases[] = {
        {9507, 4550, "U01", "45.50"}, {9508, 1234, "U02", "12.34"}, {9511, 87, "U03", "8.7"},
        {9509, 2200, "U04", "220.0"}, {9510, 311, "U05", "311"},    {9505, 0, "FLTCODE", "---"},
        {9505, 5, "FLTCODE", "Motor over load"}, {9516, 1000, "AI1_PCT", "100.0"}, {9516, 250, "AI1_V", "2.5"},
        {9516, 250, "AI1_MA", "5.0"}, {9517, 333, "AI2_PCT", "33.3"}, {9517, 333, "AI2_V", "3.3"},
        {9517, 100, "AI2_MA", "2.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Only this row's register is written. Registers from earlier rows keep their words, and
        // the label checked here does not read them.
        StoreRegister(c.address, c.word);
        EXPECT_EQ(ReadStatusDisplay(SignalList, ParameterList, false).texts.value(c.label), c.text);
    }
    // Items the drive has no signal for give no text (hidden labels).
    EXPECT_EQ(ReadStatusDisplay(SignalList, ParameterList, false).texts.value("U06"), "");
}

TEST_F(StatusCoreTest, EveryWordOfTheStatusAndMonitorRegistersShows)
{
    // All 65,536 words in each status and monitor register (9504..9517, the same word in all
    // at once): every lamp gets a state, every label that shows a value a printable text (a
    // list signal's word that is none of its options, such as an unknown fault code, shows
    // nothing), the labels without a signal stay empty.
    const StatusDisplay zero = ReadStatusDisplay(SignalList, ParameterList, false);
    // The signals that StoreRegister would fill for the addresses 9504 to 9517 are collected once,
    // so that the 65,536 passes do not search the list again.
    QList<int> signalNumbers;
    for (int n = 1; n <= SignalCount; ++n) {
        const int address = SignalList[n]->PRMADDR;
        if (address >= 9504 && address <= 9517 && !IsPlainSignal(SignalList, n))
            signalNumbers << n;
    }
    // There must be at least as many signals as the fourteen addresses, or the sweep would leave
    // registers unwritten.
    ASSERT_GE(signalNumbers.size(), 14);
    // Labels driven by a value-list signal may legitimately show nothing for a word outside their
    // options.
    QSet<QString> listLabels;
    for (const StatusTextRule &rule : StatusTextRules()) {
        if (SignalDependencyAssigned(rule.item) && IsValueListSignal(SignalList, DependencySignalMap[rule.item]))
            listLabels << QString::fromLatin1(rule.control);
    }
    ASSERT_TRUE(listLabels.contains("FLTCODE"));
    // What each label must show, in the display's order of labels: 65,536 displays are
    // checked, so each is walked beside these once instead of looked up label by label.
    enum class Shows { Nothing, Something, PrintableOrNothing };
    QList<std::pair<QString, Shows>> labels;
    // A label that is empty at word 0 has no signal, so it must stay empty for every word. Every
    // other label must show text, unless it is a list label.
    for (auto text = zero.texts.cbegin(); text != zero.texts.cend(); ++text) {
        labels.append({text.key(), text.value().isEmpty()              ? Shows::Nothing
                                   : listLabels.contains(text.key()) ? Shows::PrintableOrNothing
                                                                     : Shows::Something});
    }
    // Only the lamp names and their order are compared. Their on and off states change with the
    // word and are not checked here.
    const auto sameLamps = [&zero](const QMap<QString, bool> &leds) {
        return leds.size() == zero.leds.size()
               && std::equal(leds.keyBegin(), leds.keyEnd(), zero.leds.keyBegin());
    };
    // The counter is 32 bits wide so that the condition word <= 0xFFFF can end the loop. A
    // uint16_t would wrap around to 0 and never stop.
    for (uint32_t word = 0; word <= 0xFFFF; ++word) {
        for (const int n : signalNumbers)
            StoreSignalRawValue(SignalList, n, uint16_t(word));
        const StatusDisplay display = ReadStatusDisplay(SignalList, ParameterList, false);
        ASSERT_TRUE(sameLamps(display.leds))
            << "lamps " << QStringList(display.leds.keys()).join(' ').toStdString() << " at " << word;
        ASSERT_EQ(display.texts.size(), labels.size()) << word;
        qsizetype at = 0;
        // QMap iterates in key order, so the display's texts come in the same order as labels, and
        // a plain index pairs each text with its expectation.
        for (auto text = display.texts.cbegin(); text != display.texts.cend(); ++text, ++at) {
            const auto &[label, shows] = labels[at];
            // FAIL() ends the test at the first bad word, instead of reporting the same fault
            // thousands of times.
            if (text.key() != label)
                FAIL() << "label " << qPrintable(text.key()) << " in place of " << qPrintable(label) << " at " << word;
            if (shows == Shows::Nothing && !text.value().isEmpty())
                FAIL() << qPrintable(label) << " shows \"" << qPrintable(text.value()) << "\" at " << word;
            if (shows == Shows::Something && text.value().isEmpty())
                FAIL() << qPrintable(label) << " shows nothing at " << word;
            if (!std::all_of(text.value().cbegin(), text.value().cend(), [](QChar c) { return c.isPrint(); }))
                FAIL() << qPrintable(label) << " shows an unprintable character at " << word;
        }
    }
}

TEST_F(StatusCoreTest, FixedTexts)
{
    EXPECT_EQ(StatusCaption(true), "K730 Status : ONLINE");
    EXPECT_EQ(StatusCaption(false), "K730 Status : OFFLINE");
    struct Case {
        bool demo, active, online;
        const char *state, *report;
    };
    const Case cases[] = {
        {true, false, false, " STATUS: DEMO RUNNING", "DEMO MODE"},
        {true, false, true, " STATUS: DEMO RUNNING", "ONLINE"},
        {false, true, true, " STATUS: ACTIVE", "ONLINE"},
        {false, false, true, " STATUS: OFF (Click start button to activate real-time status and diagnostics)", "ONLINE"},
        {false, true, false, " STATUS: OFF", "OFFLINE"},
        {false, false, false, " STATUS: OFF", "OFFLINE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        // Demo mode wins over everything else in the state text. The click hint appears only when
        // online and not active. The report text says DEMO MODE only for demo while offline.
        EXPECT_EQ(StatusStateText(c.demo, c.active, c.online), c.state);
        EXPECT_EQ(StatusReportOnlineText(c.online, c.demo), c.report);
    }
}

// --- Nodes and blocks --------------------------------------------------------------------------

TEST_F(StatusCoreTest, RoundNodeNeverComesFromAnEntryThatNamesNoNode)
{
    struct Case {
        bool multiDrop;
        const char *entry;
        uint16_t node;
    };
    const Case cases[] = {
        {true, "Node 005", 5}, {true, "Node 254", 254}, {true, "No Network", 0}, {true, "", 0},
        {true, "Node 255", 0}, {true, "Node 000", 0},   {true, "Node 5", 0},      {true, "Node", 0},
        {false, "No Network", 9}, {false, "", 9},      {false, "Node 005", 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        // With multi-drop, only "Node " followed by three digits from 001 to 254 names a node, and
        // anything else gives 0. Without multi-drop, the fallback 9 is returned whatever the entry
        // says.
        EXPECT_EQ(StatusRoundNode(c.multiDrop, c.entry, 9), c.node);
    }
}

TEST_F(StatusCoreTest, ScannedNodesBecomeEntries)
{
    // Indexed by node number, hence the extra element. A node shows as an entry when its NODE_ID
    // is set.
    std::array<STAT_REC, NetworkNodeCount + 1> nodes{};
    int index = -1;
    EXPECT_TRUE(ScannedNodeEntries(nodes, 3, &index).isEmpty());
    EXPECT_EQ(index, 0);
    nodes[3].NODE_ID = nodes[17].NODE_ID = nodes[254].NODE_ID = true;
    // The entries come in ascending node order as "Node %03d". The index is the position of the
    // given node, here 17 at 1, and 0 when the node is absent or the list is empty.
    EXPECT_EQ(ScannedNodeEntries(nodes, 17, &index), (QStringList{"Node 003", "Node 017", "Node 254"}));
    EXPECT_EQ(index, 1);
    ScannedNodeEntries(nodes, 5, &index);
    EXPECT_EQ(index, 0);
}

TEST_F(StatusCoreTest, EmptyBlocksAreNothingToRead)
{
    // The compiled-in table fills blocks 1 to 6; 7 to 9 stay empty.
    EXPECT_EQ(StatusBlockMask(MonitorBlockRanges), 0x007E);
    // A block whose first signal is past its last, such as {5, 4}, holds no signal and sets no
    // bit. blocks[8] is block 9, so it sets bit 9: 0x0200.
    std::array<TMonitorBlockRange, 9> blocks{};
    EXPECT_EQ(StatusBlockMask(blocks), 0);
    blocks[8] = {40, 41};
    blocks[2] = {5, 4}; // no signals between
    EXPECT_EQ(StatusBlockMask(blocks), 0x0200);
}

// --- Round and loop ----------------------------------------------------------------------------

class StatusLoopTest : public StatusCoreTest {
protected:
    // Every hook appends to log, so the tests compare the exact order of calls. readDependencies
    // and wait must be handed StatusScreen.StopRequested as their cancel flag. refresh calls
    // StopStatusLoop after stopAfter refreshes, and closeLink takes the program offline.
    void SetUp() override
    {
        StatusCoreTest::SetUp();
        hooks.processMessages = [this] { log << "messages"; };
        hooks.online = [this] { return online; };
        hooks.multiDrop = [this] { return multiDrop; };
        hooks.selectedNode = [this] { return entry; };
        hooks.readDependencies = [this](uint16_t node, const volatile bool *cancel) {
            EXPECT_EQ(cancel, &StatusScreen.StopRequested);
            log << QStringLiteral("dependencies %1").arg(node);
            return dependenciesOk;
        };
        hooks.readBlocks = [this](uint16_t node, uint16_t mask, const volatile bool *) {
            log << QStringLiteral("blocks %1 %2").arg(node).arg(mask, 4, 16, QLatin1Char('0'));
            return blocksOk;
        };
        hooks.wait = [this](int ms, const volatile bool *cancel) {
            EXPECT_EQ(cancel, &StatusScreen.StopRequested);
            log << QStringLiteral("wait %1").arg(ms);
        };
        hooks.linkDropped = [this] { return dropped; };
        hooks.closeLink = [this] {
            log << "close link";
            online = false;
        };
        hooks.progress = [](int, int) {};
        hooks.refresh = [this](bool current) {
            log << (current ? "refresh" : "refresh stale");
            if (++refreshes >= stopAfter)
                StopStatusLoop();
        };
        hooks.inform = [this](const QString &text) { log << "inform " + text; };
    }

    StatusLoopHooks hooks;
    QStringList log;
    // The defaults give a working round: online, single-drop, both reads succeed, and the link
    // stays up.
    bool online = true, multiDrop = false, dependenciesOk = true, blocksOk = true, dropped = false;
    QString entry;
    int refreshes = 0;
    int stopAfter = 1;
};

TEST_F(StatusLoopTest, RoundThatReadsEverythingWaits)
{
    DriveAddress = 4;
    EXPECT_TRUE(ReadStatusRound(hooks));
    // Without multi-drop the node comes from DriveAddress. The block mask is the compiled-in
    // 0x007E, and only a round that read everything waits its 250 ms.
    EXPECT_EQ(log, (QStringList{"dependencies 4", "blocks 4 007e", "wait 250"}));
    EXPECT_EQ(StatusScreen.RoundNode, 4);
}

TEST_F(StatusLoopTest, FailedRoundEndsAtItsFailureWithoutWaiting)
{
    dependenciesOk = false;
    // A failed dependency read skips the block read, and neither kind of failure waits.
    EXPECT_FALSE(ReadStatusRound(hooks));
    EXPECT_EQ(log, QStringList{"dependencies 1"});
    log.clear();
    dependenciesOk = true;
    blocksOk = false;
    EXPECT_FALSE(ReadStatusRound(hooks));
    EXPECT_EQ(log, (QStringList{"dependencies 1", "blocks 1 007e"}));
}

TEST_F(StatusLoopTest, RoundWithoutANodeOnlyKeepsThePace)
{
    multiDrop = true;
    // Without a named node there is nothing to read, but the 250 ms wait still keeps the loop from
    // spinning.
    for (const char *text : {"No Network", ""}) {
        entry = QString::fromLatin1(text);
        log.clear();
        EXPECT_TRUE(ReadStatusRound(hooks));
        EXPECT_EQ(log, QStringList{"wait 250"});
    }
    entry = "Node 012";
    log.clear();
    ReadStatusRound(hooks);
    EXPECT_EQ(log.first(), "dependencies 12");
}

TEST_F(StatusLoopTest, LoopAlternatesMessagesAndRoundsUntilStopped)
{
    stopAfter = 2;
    RunStatusLoop(hooks);
    const QStringList round = {"messages", "dependencies 1", "blocks 1 007e", "wait 250", "refresh"};
    // Each pass handles messages, then runs a round, then refreshes. After the second refresh the
    // loop clears StatusActive and LoopRunning, and ValuesCurrent stays true because every round
    // succeeded.
    EXPECT_EQ(log, round + round);
    EXPECT_FALSE(StatusActive);
    EXPECT_FALSE(StatusScreen.LoopRunning);
    EXPECT_TRUE(StatusScreen.ValuesCurrent);
}

TEST_F(StatusLoopTest, FailedRoundMarksTheValuesUntilOneSucceeds)
{
    stopAfter = 3;
    int round = 0;
    // Only the second round fails, so the refreshes report values that are current, then stale,
    // then current again.
    hooks.readBlocks = [&](uint16_t, uint16_t, const volatile bool *) { return ++round != 2; };
    QList<bool> current;
    const auto refresh = hooks.refresh;
    hooks.refresh = [&, refresh](bool c) {
        current << c;
        refresh(c);
    };
    RunStatusLoop(hooks);
    EXPECT_EQ(current, (QList<bool>{true, false, true}));
}

TEST_F(StatusLoopTest, LinkGoneOfflineEndsTheLoopWithItsMessage)
{
    stopAfter = 100;
    const auto refresh = hooks.refresh;
    hooks.refresh = [&, refresh](bool c) {
        refresh(c);
        online = false; // the program went offline meanwhile
    };
    RunStatusLoop(hooks);
    // When the program is found offline after messages, the loop runs no further round. It informs
    // the user, asks itself to stop and clears StatusActive.
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{"messages", "inform Communication has been lost."}));
    EXPECT_TRUE(StatusScreen.StopRequested);
    EXPECT_FALSE(StatusActive);
}

TEST_F(StatusLoopTest, DroppedLinkIsClosedSoThatTheLoopEnds)
{
    stopAfter = 100;
    blocksOk = false;
    dropped = true;
    RunStatusLoop(hooks);
    // A failed round on a dropped link closes the link before its stale refresh, so the next pass
    // finds the program offline and ends with the message.
    EXPECT_EQ(log, (QStringList{"messages", "dependencies 1", "blocks 1 007e", "close link", "refresh stale",
                                "messages", "inform Communication has been lost."}));
}

TEST_F(StatusLoopTest, StopDuringARoundSkipsItsRefresh)
{
    hooks.readBlocks = [](uint16_t, uint16_t, const volatile bool *) {
        StopStatusLoop();
        return false;
    };
    RunStatusLoop(hooks);
    EXPECT_EQ(refreshes, 0);
    // A stop requested during a round skips that round's refresh and does not mark the values
    // stale.
    EXPECT_TRUE(StatusScreen.ValuesCurrent); // a stop is no failure of the link
}

TEST_F(StatusLoopTest, KeypadReadsFirstThenTheyAlternate)
{
    KeypadActive = true;
    stopAfter = 2;
    hooks.processMessages = [this] {
        KeypadTick([this] { log << "keypad"; });
    };
    RunStatusLoop(hooks);
    // With the keypad active, each pass's message handling gives the keypad a poll, and the
    // keypad's poll comes before the round.
    EXPECT_EQ(log, (QStringList{"keypad", "dependencies 1", "blocks 1 007e", "wait 250", "refresh", "keypad",
                                "dependencies 1", "blocks 1 007e", "wait 250", "refresh"}));
}

TEST_F(StatusLoopTest, OffAndOnDuringARoundLetTheKeypadPollOnceBeforeTheNextRound)
{
    KeypadActive = true;
    stopAfter = 2;
    hooks.processMessages = [this] {
        KeypadTick([this] { log << "keypad"; });
    };
    int rounds = 0;
    // The second round is stopped and resumed from inside its block read. That round gets no wait
    // and no refresh, and the keypad polls once before the next full round.
    hooks.readBlocks = [&](uint16_t, uint16_t, const volatile bool *) {
        log << "blocks";
        if (++rounds != 2)
            return true;
        // The user's Off and On, carried out while this round gives way.
        StopStatusLoop();
        EXPECT_TRUE(ResumeStatusLoop());
        return false;
    };
    RunStatusLoop(hooks);
    const QStringList round = {"dependencies 1", "blocks", "wait 250", "refresh"};
    // The keypad's poll in the input carried out took the turn On gave it: the round follows.
    const QStringList offAndOn = {"keypad", "dependencies 1", "blocks", "keypad"};
    EXPECT_EQ(log, QStringList{"keypad"} + round + offAndOn + round);
}

TEST_F(StatusLoopTest, ActionsWaitForTheLoopToReturn)
{
    int scans = 0;
    RunWhenStatusLoopEnded([&] { ++scans; });
    // With no loop running, the action runs at once. During the loop it is held back and a stop is
    // requested instead.
    EXPECT_EQ(scans, 1); // no loop: at once
    hooks.refresh = [&](bool) { RunWhenStatusLoopEnded([&] { ++scans; }); };
    RunStatusLoop(hooks);
    EXPECT_EQ(scans, 1);
    EXPECT_TRUE(StatusScreen.StopRequested);
    // TakeStatusAfterLoop hands over the held action once, and the next call gets an empty
    // function.
    const std::function<void()> after = TakeStatusAfterLoop();
    ASSERT_TRUE(after);
    after();
    EXPECT_EQ(scans, 2);
    EXPECT_FALSE(TakeStatusAfterLoop());
}

// --- Event log ---------------------------------------------------------------------------------

TEST_F(StatusCoreTest, EventLogIsCreatedThenReadAndWrittenBackUnchanged)
{
    const QString file = path("K730LOG.TXT");
    const QDate today(2026, 3, 14);
    TEventLog log;
    EXPECT_TRUE(log.open(file, QString(), today));
    const QString date = LocalFormatSettings.toString(today, LocalShortDateFormat);
    // A new log is two lines: a title and the file date in the local short date format.
    const QByteArray created = Lines({"K730 Event Log", "File Date: " + date});
    EXPECT_EQ(ReadBytes(file), created);

    TEventLog again;
    // Opening an existing log with a different date reads its lines as they are and does not
    // change the date line, so saving writes back the same bytes.
    EXPECT_TRUE(again.open(file, QString(), QDate(2027, 1, 1)));
    EXPECT_EQ(again.lines(), (QStringList{"K730 Event Log", "File Date: " + date}));
    EXPECT_TRUE(again.save());
    EXPECT_EQ(ReadBytes(file), created);
}

TEST_F(StatusCoreTest, EventLogReadsItsTextAsItIs)
{
    const QString file = path("K730LOG.TXT");
    struct Case {
        const char *name;
        QByteArray bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"no last line end", "a\r\nb", {"a", "b"}},
        {"LF only", "a\nb\n", {"a", "b"}},
        {"empty lines kept", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"8-bit text", "Stra\xDF" "e \x80\r\n", {QString::fromUtf8("Straße €")}},
        {"empty file", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is overwritten for each row. Both CR LF and LF end lines, and the 8-bit
        // bytes are read one character each, not as UTF-8.
        WriteBytes(file, c.bytes);
        TEventLog log;
        EXPECT_TRUE(log.open(file, QString(), QDate::currentDate()));
        EXPECT_EQ(log.lines(), c.lines);
    }
}

TEST_F(StatusCoreTest, OlderEventLogIsReadWhileTheUserOneIsMissing)
{
    const QString file = path("user/K730LOG.TXT");
    QDir().mkpath(path("user"));
    const QString older = path("K730LOG.TXT");
    WriteBytes(older, Lines({"K730 Event Log", "File Date: 1/2/2020", "fault #3"}));
    TEventLog log;
    // When the user's log is missing, the older one is read. Nothing is written at open, and the
    // first save copies the older file's bytes to the user's path.
    EXPECT_TRUE(log.open(file, older, QDate::currentDate()));
    EXPECT_EQ(log.lines().size(), 3);
    EXPECT_FALSE(QFile::exists(file)); // nothing written until the screen closes
    EXPECT_TRUE(log.save());
    EXPECT_EQ(ReadBytes(file), ReadBytes(older));

    // With the user's own log there, the older one is no longer read.
    WriteBytes(older, Lines({"changed"}));
    TEventLog again;
    EXPECT_TRUE(again.open(file, older, QDate::currentDate()));
    // Now that the user's file exists, it wins, and the older file, cut to one line, is not read.
    EXPECT_EQ(again.lines().size(), 3);
}

TEST_F(StatusCoreTest, EventLogThatCannotBeReadWholeIsNeverWrittenBack)
{
    const QString file = path("K730LOG.TXT");
    const QByteArray kept = Lines({"K730 Event Log", "File Date: 1/2/2020", "fault #3"});
    struct Case {
        const char *name;
        std::function<void()> spoil;
        std::function<void()> mend;
    };
    const Case cases[] = {
        {"too large",
         [&] {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::Append));
             // The file is grown to one byte past MaxEventLogBytes, just enough to break the
             // limit.
             ASSERT_TRUE(f.resize(MaxEventLogBytes + 1));
         },
         [&] { WriteBytes(file, kept); }},
        {"a folder in its place",
         [&] {
             QFile::remove(file);
             ASSERT_TRUE(QDir().mkdir(file));
         },
         [&] {
             ASSERT_TRUE(QFileInfo(file).isDir()); // still the folder
             QDir().rmdir(file);
             WriteBytes(file, kept);
         }},
        {"unreadable",
         [&] { QFile::setPermissions(file, QFile::WriteOwner); },
         [&] { QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(file, kept);
        c.spoil();
        // The size is taken after spoiling, to prove that the refused save left the file
        // untouched.
        const qint64 size = QFileInfo(file).size();
        if (QFileInfo(file).isFile() && QFile(file).open(QIODevice::ReadOnly)) {
            c.mend(); // permissions do not keep this user (root) out
            continue;
        }
        TEventLog log;
        QString error;
        // A log that could not be read whole reports an error, holds no lines and refuses to save,
        // so the file on disk is never replaced by a part of it.
        EXPECT_FALSE(log.open(file, QString(), QDate::currentDate(), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(log.isWhole());
        EXPECT_TRUE(log.lines().isEmpty());
        EXPECT_FALSE(log.save());
        EXPECT_EQ(QFileInfo(file).size(), size);
        c.mend();
        EXPECT_EQ(ReadBytes(file), kept);
    }
}

TEST_F(StatusCoreTest, NewEventLogThatCouldNotBeWrittenIsWrittenAtTheNextSave)
{
    const QString folder = path("later");
    const QString file = folder + "/K730LOG.TXT";
    TEventLog log;
    QString error;
    // The folder is missing, so creating the file fails, but the new log's lines are complete.
    // isWhole stays true, and a save once the folder exists writes them.
    EXPECT_FALSE(log.open(file, QString(), QDate(2026, 3, 14), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(log.isWhole());
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(log.save());
    EXPECT_EQ(ReadBytes(file).left(16), "K730 Event Log\r\n");
}

} // namespace

TEST_F(StatusCoreTest, EventLogOnAFullDiskIsNotWrittenCutOff)
{
    const QString file = path("user/K730LOG.TXT");
    QDir().mkpath(path("user"));
    const QString older = path("K730LOG.TXT");
    QStringList lines{"K730 Event Log", "File Date: 1/2/2020"};
    for (int n = 0; n < 1000; ++n)
        lines << QStringLiteral("%1 fault #%2 while running").arg(n).arg(n % 40);
    WriteBytes(older, Lines(lines));
    const qint64 fullSize = QFileInfo(older).size();
    TEventLog log;
    ASSERT_TRUE(log.open(file, older, QDate::currentDate()));
    QList<qint64> limits(std::begin(DiskFullLimits), std::end(DiskFullLimits));
    // Besides the fixed limits, one that falls 100 bytes short of the full size lets almost
    // everything through, so only the last part of the write fails.
    limits << fullSize - 100; // only the last flush fails
    for (const qint64 limit : limits) {
        // A limit at or above the full size would let the save succeed and prove nothing.
        ASSERT_LT(limit, fullSize);
        const TLimitedRun run = RunWithFileSizeLimit(limit, [&](QByteArray &output) {
            QString error;
            const bool saved = log.save(&error);
            output = error.toUtf8();
            return saved ? 0 : 1;
        });
        EXPECT_EQ(run.exitCode, 1) << limit;
        // Each failed save must report an error naming the file and must leave the user folder
        // empty, with no cut-off log and no other leftover file.
        EXPECT_TRUE(run.output.contains("K730LOG.TXT")) << limit << run.output.constData();
        EXPECT_TRUE(FilesIn(path("user")).isEmpty()) << limit;
    }
    // Without a limit, the same TEventLog still saves the whole log, so the failed attempts cost
    // it nothing.
    EXPECT_TRUE(log.save());
    EXPECT_EQ(ReadBytes(file), ReadBytes(older));
}
