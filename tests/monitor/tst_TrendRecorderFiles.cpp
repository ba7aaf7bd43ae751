// Recording, saving and playing back through the trend recorder window, against the drive
// simulator where a recording is made.

#include "TrendRecorderFixture.h"

#include "CtrlSel.h"
#include "DlgOsc.h"
#include "FileDialogListing.h"
#include "FileSizeLimit.h"
#include "LinkView.h"
#include "ModalHelper.h"
#include "PaintCounter.h"
#include "SaveDialogQuestions.h"
#include "TrendLoad.h"
#include "Win1252.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QImage>
#include <QProgressBar>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window's save question as the program installs it: Yes saves, No goes on
// without, Abort keeps everything as it is.
class SaveQuestion {
public:
    SaveQuestion()
    {
        TLinkServices services = LinkServices();
        services.askSaveBeforeSelectionChange = [] {
            return ShowMessageDialog(QStringLiteral("Save K730 active parameter settings?"), MessageKind::Confirmation,
                                     MessageButton::Yes | MessageButton::No | MessageButton::Abort)
                   != MessageButton::Abort;
        };
        m_previous = InstallLinkServices(services);
    }
    ~SaveQuestion() { InstallLinkServices(m_previous); }

private:
    TLinkServices m_previous;
};

} // namespace

class TrendRecordingTest : public TrendRecorderTest {
protected:
    // The rows a recording with divider 1 wrote: the memory's row of each complete cycle's
    // last step.
    static std::vector<TrendSample> RecordedRows()
    {
        std::vector<TrendSample> rows;
        const int leftOut = RowsBeforeEveryChannelRead();
        for (int i = TrendChannelCount - 1 - leftOut; i < CompleteCycles() * TrendChannelCount - leftOut;
             i += TrendChannelCount)
            rows.push_back(Trend.Samples.at(i));
        return rows;
    }
    // Records channels 1 and 2 from the simulator while their values change every few ms,
    // until at least `cycles` complete cycles are recorded and one of them saw a changed value;
    // prepare runs on the screen just before recording starts.
    void Record(int cycles, const std::function<void()> &prepare = {})
    {
        StartDrive();
        Open();
        Select(1, SignalOf(deiDcBusVoltage));
        Select(2, SignalOf(deiOutputCurrent));
        if (prepare)
            prepare();
        trender->RecordingClick();
        ASSERT_TRUE(Trend.Recorder.isRecording());
        // Values that only grow from the drive's own: once a recorded cycle saw one, the first
        // cycle and the last differ, also after the cycles that end the run.
        const uint16_t voltage = sim.reg(1, RegisterOf(deiDcBusVoltage));
        const uint16_t current = sim.reg(1, RegisterOf(deiOutputCurrent));
        int tick = 0;
        RunUntil([&] {
            if (CompleteCycles() >= cycles && RecordedRows().front().Values[0] != RecordedRows().back().Values[0])
                return true;
            ++tick;
            sim.setReg(1, RegisterOf(deiDcBusVoltage), uint16_t(voltage + tick));
            sim.setReg(1, RegisterOf(deiOutputCurrent), uint16_t(current + 3 * tick));
            return false;
        });
        ASSERT_FALSE(Trend.Recorder.isRecording());
    }
};

TEST_F(TrendRecordingTest, RecordSaveAndPlayBackGiveTheSameValuesTimesAndSignals)
{
    Record(40);
    const std::vector<TrendSample> recorded = RecordedRows();
    ASSERT_GE(recorded.size(), 40u);
    ASSERT_NE(recorded.front().Values[0], recorded.back().Values[0]) << "the values changed while recording";
    const int signal1 = trender->channelSignal(1), signal2 = trender->channelSignal(2);

    saveAnswers.answer(path("run.K7O"));
    trender->SaveRecordClick();
    EXPECT_EQ(answers.texts(), QStringList{TrendSaveRecordingQuestion});
    ASSERT_TRUE(QFile::exists(path("run.K7O")));
    EXPECT_EQ(ReadAll(path("run.K7O")), ReadAll(trender->recordingFile())) << "the recording stays for later saves";

    trender->Signal[0]->setCurrentIndex(0);  // nothing of the live set-up is left to the playback
    ASSERT_TRUE(trender->LoadPlaybackFile(path("run.K7O"), false));
    EXPECT_TRUE(Trend.ShowingFile);
    EXPECT_EQ(trender->channelSignal(1), signal1);
    EXPECT_EQ(trender->channelSignal(2), signal2);
    EXPECT_EQ(trender->channelSignal(3), -1);
    ASSERT_EQ(size_t(Trend.Samples.count()), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        const TrendSample &played = Trend.Samples.at(int(i));
        EXPECT_EQ(played.Values, recorded[i].Values) << "row " << i;
        EXPECT_NEAR(played.Time, recorded[i].Time, 0.6 / 86400000.0) << "row " << i;
    }
    EXPECT_EQ(trender->OSC1->pointCount(), int(recorded.size()));
    EXPECT_EQ(trender->PLAYBACKBAR->maximum(), int(recorded.size()));
}

// The disk ends under a recording (the file-size limit, as the program starts: a write past
// it fails): the recorder's message with the reason, the recorder stopped with its buttons as
// after "Recorder OFF", and the rows recorded so far play back.
TEST_F(TrendRecordingTest, ADiskEndingUnderARecordingStopsItAndItsRowsPlayBack)
{
    StartDrive();
    Open();
    Select(1, SignalOf(deiDcBusVoltage));
    std::optional<FileSizeLimit> limit;
    limit.emplace(8192); // the header and some 70 rows
    trender->RecordingClick();
    ASSERT_TRUE(Trend.Recorder.isRecording());
    RunUntil([] { return !Trend.Recorder.isRecording(); });
    limit.reset();
    ASSERT_EQ(answers.texts(), QStringList{TrendFileErrorMessage + u'\r' + trender->recordingFile() + QStringLiteral(": ")
                                           + QString::fromLocal8Bit(std::strerror(EFBIG))});
    EXPECT_EQ(answers.requests()[0].kind, MessageKind::Warning);
    EXPECT_TRUE(trender->Recording1->isEnabled());
    EXPECT_FALSE(trender->Recording_Off1->isEnabled());

    ASSERT_TRUE(trender->LoadPlaybackFile(trender->recordingFile(), false));
    EXPECT_GT(Trend.Samples.count(), 5);
    EXPECT_EQ(Trend.Samples.count(), Trend.Recorder.rows());
}

// A unit typed into a unit field goes into the recording and comes back with it; a character
// a trend file cannot hold, or its unit separator ";", is refused as it is typed and the user
// is told, never written as "?".
TEST_F(TrendRecordingTest, ATypedUnitComesBackFromTheFileAsTyped)
{
    Record(3, [this] {
        trender->MainPageControl->setCurrentWidget(trender->cxTabSheet2);
        trender->CB[0]->setChecked(true);
        for (QLineEdit *unit : {trender->SIGUNIT[0], trender->SIGUNIT[2]}) {
            unit->clear();
            for (const QChar c : QStringLiteral("\u00B0\u03A9;C"))
                QTest::sendKeyEvent(QTest::Click, unit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QApplication::processEvents();
    });
    EXPECT_EQ(answers.texts(), (QStringList{"\"\u03A9\" and \";\" cannot be saved in a trend file.",
                                            "\"\u03A9\" and \";\" cannot be saved in a trend file."}));
    saveAnswers.answer(path("units.K7O"));
    answers.clear();
    trender->SaveRecordClick();
    const QByteArray bytes = ReadAll(path("units.K7O"));
    EXPECT_TRUE(bytes.contains(ToWin1252(u"U1=\u00B0C;U2=A;U3=\u00B0C;")))
        << bytes.mid(bytes.indexOf("[TREND RECORDER UNITS]"), 60).toStdString();

    trender->SIGUNIT[0]->clear();
    ASSERT_TRUE(trender->LoadPlaybackFile(path("units.K7O"), false));
    EXPECT_EQ(trender->SIGUNIT[0]->text(), QStringLiteral("\u00B0C"));
    EXPECT_EQ(Trend.FileUnits[0], QStringLiteral("\u00B0C"));
    EXPECT_EQ(Trend.FileUnits[2], QStringLiteral("\u00B0C"));
}

TEST_F(TrendRecordingTest, CancelledSaveKeepsTheRecording)
{
    Record(3);
    trender->SaveRecordClick();  // Yes, then the file dialog is cancelled
    ASSERT_EQ(saveAnswers.requests().size(), 1);
    EXPECT_EQ(saveAnswers.requests()[0].caption, QStringLiteral("Save File"));
    answers.clear();

    trender->SaveRecordClick();
    EXPECT_EQ(answers.texts(), QStringList{TrendSaveRecordingQuestion}) << "not \"No recording to save!\"";
    answers.clear();

    answers.answer(MessageButton::Cancel);
    trender->RecordingClick();
    EXPECT_EQ(answers.texts(), QStringList{TrendSavePreviousQuestion});
    EXPECT_FALSE(Trend.Recorder.isRecording());
    EXPECT_TRUE(trender->Recording1->isEnabled());
}

TEST_F(TrendRecordingTest, ALinkAtTheRecordingFileIsReplacedNotWrittenThrough)
{
    Record(3);
    const QString recording = trender->recordingFile();
    const QString victim = path("victim.txt");
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not to be written");
    file.close();
    ASSERT_TRUE(QFile::remove(recording));
    ASSERT_TRUE(QFile::link(victim, recording));

    answers.answer(MessageButton::No);  // "Save previous recording?": record over it
    trender->RecordingClick();
    EXPECT_EQ(answers.texts(), QStringList{TrendSavePreviousQuestion});
    EXPECT_TRUE(Trend.Recorder.isRecording());
    trender->Turn_record_off();
    EXPECT_EQ(ReadAll(victim), QByteArray("not to be written"));
    EXPECT_FALSE(QFileInfo(recording).isSymLink());
    EXPECT_TRUE(ReadAll(recording).contains("[DRIVE TYPE]")) << ReadAll(recording).left(200).toStdString();
}

TEST_F(TrendRecordingTest, SaveAsksBeforeReplacingAndFixesTheExtension)
{
    Record(3);
    QFile old(path("run.K7O"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old file");
    old.close();

    saveAnswers.answer(path("run.txt"));
    answers.answer(MessageButton::Yes);  // "Save recording?"
    answers.answer(MessageButton::Ok);   // the extension warning
    answers.answer(MessageButton::No);   // do not replace
    trender->SaveRecordClick();
    EXPECT_EQ(answers.texts(), (QStringList{TrendSaveRecordingQuestion, TrendExtensionWarning,
                                            ReplaceQuestionText(path("run.K7O"))}));
    EXPECT_EQ(ReadAll(path("run.K7O")), QByteArray("old file"));
    answers.clear();

    // Still there to be saved; a name without extension gets one without a warning.
    saveAnswers.answer(path("second"));
    trender->SaveRecordClick();
    EXPECT_EQ(answers.texts(), QStringList{TrendSaveRecordingQuestion});
    EXPECT_EQ(ReadAll(path("second.K7O")), ReadAll(trender->recordingFile()));
    answers.clear();
    trender->SaveRecordClick();
    EXPECT_EQ(answers.texts(), QStringList{TrendNoRecordingMessage}) << "saved once, nothing new to save";
}

TEST_F(TrendRecordingTest, TheLastRecordingIsKeptForTheNextShowing)
{
    Record(6);
    const std::vector<TrendSample> recorded = RecordedRows();
    const QFileInfo folder(TrendRecordingFolder());
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
    EXPECT_TRUE(folder.permissions() & QFileDevice::ExeOwner);
    trender->CloseBClick();
    trender.reset();
    setup->Close_Communications();

    Open(true);
    EXPECT_TRUE(Trend.Recorder.recordingAvailable());
    WhenModal<TOscTransfer>([](TOscTransfer *dialog) { dialog->LastRecording->click(); });
    trender->PlaybackClick();
    ASSERT_TRUE(Trend.ShowingFile);
    ASSERT_EQ(size_t(Trend.Samples.count()), recorded.size());
    EXPECT_EQ(Trend.Samples.at(0).Values, recorded[0].Values);
}

TEST_F(TrendRecordingTest, LongTermSaveTakesWhatWasRecorded)
{
    // An older recording file is still there; the long-term recording must not save it.
    ASSERT_TRUE(PrepareRecordingFolder(TrendRecordingFolder(), nullptr));
    QFile stale(TrendRecordingFileIn(TrendRecordingFolder()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale recording");
    stale.close();

    StartDrive();
    Open();
    Select(1, SignalOf(deiDcBusVoltage));
    trender->chkLongTerm->setChecked(true);
    trender->lblLongTermFile_Valu->setText(path("plant.K7O"));
    trender->RecordingClick();
    ASSERT_TRUE(Trend.Recorder.isRecording());
    EXPECT_TRUE(answers.texts().isEmpty()) << "long-term files are saved as they are written";

    saveAnswers.answer(path("saved.K7O"));
    bool closed = false;
    RunUntil([&] {
        if (!closed && CompleteCycles() >= 5) {
            closed = true;
            trender->CloseBClick();  // "Save recorder data?" Yes
        }
        return false;
    });
    EXPECT_EQ(answers.texts().value(0), TrendSaveRecorderQuestion);
    const QStringList longTermFiles = QDir(files.path()).entryList({QStringLiteral("plant.*.K7O")});
    ASSERT_EQ(longTermFiles.size(), 1);
    const QByteArray recorded = ReadAll(path(longTermFiles[0]));
    EXPECT_TRUE(recorded.contains("[TREND RECORDER DATA]"));
    EXPECT_EQ(ReadAll(path("saved.K7O")), recorded);
}

TEST_F(TrendRecordingTest, LongTermNeedsABaseName)
{
    StartDrive();
    Open();
    Select(1, SignalOf(deiDcBusVoltage));
    trender->chkLongTerm->setChecked(true);
    trender->lblLongTermFile_Valu->clear();
    trender->RecordingClick();
    EXPECT_EQ(answers.texts(), QStringList{LongTermBaseMissingMessage});
    EXPECT_FALSE(Trend.Recorder.isRecording());
    EXPECT_TRUE(trender->Recording1->isEnabled());
    EXPECT_FALSE(trender->Recording_Off1->isEnabled());
}

TEST_F(TrendRecordingTest, CsvOfTheSamplesInMemory)
{
    Open(true);
    trender->CSVClick();
    EXPECT_EQ(answers.texts(), QStringList{TrendCsvNoDataMessage});
    trender.reset();
    answers.clear();

    Record(3);
    saveAnswers.answer(path("samples.txt"));
    trender->CSVClick();
    EXPECT_EQ(answers.texts(), QStringList{TrendExtensionWarning});
    const QList<QByteArray> lines = ReadAll(path("samples.CSV")).split('\n');
    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Time,S1 : " + SignalList[SignalOf(deiDcBusVoltage)]->Title.toLatin1() + ",S2 : "));
    EXPECT_EQ(lines.size() - 3, Trend.Samples.count());
}

TEST_F(TrendRecorderTest, PlaybackOfAnotherDriveAsksToSaveFirst)
{
    SaveQuestion question;
    FileSpec spec = DefaultFile();
    const int otherModel = DriveModelList[DriveModelIndex == 2 ? 3 : 2]->InvNum.Maximum;
    ASSERT_NE(otherModel, DriveModelCode);
    spec.modelCode = otherModel;
    const QString file = WriteTrendFile(QStringLiteral("other.K7O"), spec);
    const int model = DriveModelCode;
    Open(true);

    ProjectModified = true;
    answers.answer(MessageButton::Abort);
    EXPECT_FALSE(trender->LoadPlaybackFile(file, false));
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Save K730 active parameter settings?")});
    EXPECT_EQ(DriveModelCode, model);
    EXPECT_TRUE(ProjectModified) << "the unsaved settings are still there";
    EXPECT_FALSE(Trend.ShowingFile);
    answers.clear();

    answers.answer(MessageButton::No);
    EXPECT_TRUE(trender->LoadPlaybackFile(file, false));
    EXPECT_EQ(DriveModelCode, otherModel);
    EXPECT_FALSE(ProjectModified) << "the settings are the new model's defaults, nothing unsaved";
    EXPECT_TRUE(Trend.ShowingFile);
    EXPECT_EQ(Trend.Samples.count(), 3);
    EXPECT_EQ(trender->channelSignal(1), SignalOf(deiDcBusVoltage));
    answers.clear();

    // Not modified: nothing to ask.
    spec.modelCode = model;
    const QString back = WriteTrendFile(QStringLiteral("back.K7O"), spec);
    EXPECT_TRUE(trender->LoadPlaybackFile(back, false));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    EXPECT_EQ(DriveModelCode, model);
}

TEST_F(TrendRecorderTest, InformationLinesOfAFileAskToSaveFirstAndMarkTheProjectModified)
{
    SaveQuestion question;
    FileSpec spec = DefaultFile();
    spec.extraSections = {QStringLiteral("[INFO]"), QStringLiteral("Pump 3 commissioning"), QStringLiteral("Run B")};
    const QString file = WriteTrendFile(QStringLiteral("info.K7O"), spec);
    ProjectInfoLines[0].LINE = QStringLiteral("Our own line");
    Open(true);

    ProjectModified = true;
    answers.answer(MessageButton::Abort);
    EXPECT_FALSE(trender->LoadPlaybackFile(file, false));
    EXPECT_EQ(ProjectInfoLines[0].LINE, QStringLiteral("Our own line"));
    answers.clear();

    ProjectModified = false;
    EXPECT_TRUE(trender->LoadPlaybackFile(file, false));
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_EQ(ProjectInfoLines[0].LINE, QStringLiteral("Pump 3 commissioning"));
    EXPECT_EQ(ProjectInfoLines[1].LINE, QStringLiteral("Run B"));
    EXPECT_EQ(ProjectInfoLines[2].LINE, QString());
    EXPECT_EQ(InfoLineCount, 2);
    EXPECT_TRUE(ProjectModified);
}

TEST_F(TrendRecorderTest, AFileNamingFewerChannelsClearsTheOthers)
{
    Open(true);
    ASSERT_TRUE(trender->LoadPlaybackFile(WriteTrendFile(QStringLiteral("three.K7O"), DefaultFile()), false));
    ASSERT_EQ(trender->channelSignal(3), SignalOf(deiFrequencyReference));
    FileSpec one = DefaultFile();
    one.signalsLine = QStringLiteral("S1=") + FileSignalId(SignalList, SignalOf(deiOutputCurrent)) + QLatin1Char(';');
    ASSERT_TRUE(trender->LoadPlaybackFile(WriteTrendFile(QStringLiteral("one.K7O"), one), false));
    EXPECT_EQ(trender->channelSignal(1), SignalOf(deiOutputCurrent));
    EXPECT_EQ(trender->channelSignal(2), -1);
    EXPECT_EQ(trender->channelSignal(3), -1);
}

TEST_F(TrendRecorderTest, AFileTheReaderRefusesLoadsNothing)
{
    FileSpec spec = DefaultFile();
    const QString file = WriteTrendFile(QStringLiteral("bad.K7O"), spec);
    QByteArray bytes = ReadAll(file);
    bytes.replace("S2=", "X2=");
    QFile rewrite(file);
    ASSERT_TRUE(rewrite.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rewrite.write(bytes);
    rewrite.close();
    Open(true);
    EXPECT_FALSE(trender->LoadPlaybackFile(file, false));
    ASSERT_EQ(answers.texts().size(), 2);
    EXPECT_TRUE(answers.texts()[0].startsWith(QStringLiteral("Error Trend Recorder")));
    EXPECT_EQ(answers.texts()[1], TrendNoFileDataMessage);
    EXPECT_FALSE(Trend.ShowingFile);
    EXPECT_TRUE(trender->PlayBack1->isEnabled());
}

TEST_F(TrendRecordingTest, EachFileDialogListsTheFilesOfItsKind)
{
    Record(3);
    for (const char *name : {"a.K7O", "b.CSV", "c.K7M", "d.txt", "e.k7o"}) {
        QFile file(path(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    answers.answerWith([](const MessageRequest &) { return MessageButton::Yes; });
    const auto playbackFromDisk = [&] {
        WhenModal<TOscTransfer>([](TOscTransfer *dialog) { dialog->OpenFromDisk->click(); });
        trender->PlaybackClick();
    };
    ExpectFileDialogListings(files.path(),
                             {
                                 {"CSV", [&] { trender->CSVClick(); }, {"b.CSV"}},
                                 {"long-term base name", [&] { trender->btnLongTermFileClick(); }, {"a.K7O", "e.k7o"}},
                                 {"Playback from disk", playbackFromDisk, {"a.K7O", "e.k7o"}},
                                 {"Save recording", [&] { trender->SaveRecordClick(); }, {"a.K7O", "e.k7o"}},
                             });
}

// "&Playback", "Open Trend file from disk": the open dialog names its files and offers "*.K7O"
// as the file name, as the Monitor Panel's offers "*.K7M".
TEST_F(TrendRecorderTest, TheOpenDialogOffersTheTrendFiles)
{
    const QString file = WriteTrendFile(QStringLiteral("plant.K7O"), DefaultFile());
    Open(true);
    WhenModal<TOscTransfer>([](TOscTransfer *dialog) { dialog->OpenFromDisk->click(); });
    openAnswers.answer(file);
    trender->PlayBack1->click();
    ASSERT_EQ(openAnswers.requests().size(), 1);
    const OpenFileRequest &request = openAnswers.requests()[0];
    EXPECT_EQ(request.caption, QStringLiteral("Open K730 Trend Recorder Files"));
    EXPECT_EQ(request.filter, QStringLiteral("K730 Trend Recorder Files (*.K7O)"));
    EXPECT_EQ(request.fileName, QStringLiteral("*.K7O"));
    EXPECT_TRUE(Trend.ShowingFile) << "the chosen file is played back";
}

// "&Playback" while the offline demonstration runs: the demonstration ends and the file is
// shown.
TEST_F(TrendRecorderTest, PlaybackDuringTheDemonstrationShowsTheFile)
{
    const QString file = WriteTrendFile(QStringLiteral("demo.K7O"), DefaultFile());
    Open(true);
    trender->DemoModeClick();
    ASSERT_TRUE(trender->DemoTimer->isActive());
    ASSERT_TRUE(WaitUntil([] { return TrendActive; })) << "the demonstration ticks";
    ASSERT_TRUE(trender->PlayBack1->isEnabled());

    WhenModal<TOscTransfer>([](TOscTransfer *dialog) { dialog->OpenFromDisk->click(); });
    openAnswers.answer(file);
    trender->PlayBack1->click();

    EXPECT_FALSE(trender->DemoTimer->isActive());
    EXPECT_FALSE(TrendActive);
    EXPECT_TRUE(Trend.ShowingFile);
    EXPECT_EQ(Trend.Samples.count(), 3);
    EXPECT_EQ(trender->channelSignal(1), SignalOf(deiDcBusVoltage));
    EXPECT_EQ(trender->OSC1->pointCount(), 3);
    trender->Timer2Timer();
    EXPECT_EQ(trender->StatusPanel2->text(), QStringLiteral(" STATUS: OFF"));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

// Playing a file back again repaints the chart and the channels' values, not the controls of
// the page that stay as they were: on a window of that size those would cost more than the
// chart.
TEST_F(TrendRecorderTest, APlaybackRepaintsTheChartNotTheControlsBesideIt)
{
    const QString file = WriteTrendFile(QStringLiteral("again.K7O"), DefaultFile());
    Open(true);
    ASSERT_TRUE(trender->LoadPlaybackFile(file, true));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    PaintCounter chart(trender->OSC1), value(trender->SC[0]), width(trender->W[0]), colour(trender->SIGCOLOR[0]);
    ASSERT_TRUE(trender->LoadPlaybackFile(file, true));
    ASSERT_TRUE(WaitUntil([&] { return chart.paints > 0 && value.paints > 0; })) << "the file was not drawn";
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(width.paints, 0);
    EXPECT_EQ(colour.paints, 0);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

// A channel's value and scale are shown whole, the largest a file can hold too.
TEST_F(TrendRecorderTest, HugeValuesOfAFileAreShownWhole)
{
    FileSpec spec = DefaultFile();
    spec.values = {1e13, 2e13, 3e13};
    const QString file = WriteTrendFile(QStringLiteral("huge.K7O"), spec);
    Open(true);
    ASSERT_TRUE(trender->LoadPlaybackFile(file, true));
    ASSERT_TRUE(WaitUntil([&] { return trender->SC[0]->text().endsWith(QStringLiteral(" V DC")); }))
        << trender->SC[0]->text().toStdString();
    for (QLabel *label : {trender->SC[0], trender->SIGSCALE[0]}) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->width(), label->sizeHint().width()) << "the text is cut";
    }
}

// Lines of "hh:mm:ss" times: the chart steps the rows apart, each row in memory and in the
// CSV carries the first line's time.
TEST_F(TrendRecordingTest, RowsOfAFileWithoutMillisecondsCarryTheFirstLinesTime)
{
    FileSpec spec = DefaultFile();
    spec.values = {10, 20, 30, 40};
    const QString file = WriteTrendFile(QStringLiteral("legacy.K7O"), spec);
    QStringList lines = QString::fromLatin1(ReadAll(file)).split(QStringLiteral("\r\n"));
    int second = 5;
    for (QString &line : lines) {
        if (line.size() == TrendDataLineLength && line.startsWith(QStringLiteral("S1=")))
            line = line.left(75) + QStringLiteral("10:00:%1;").arg(second++, 2, 10, QLatin1Char('0'));
    }
    QFile rewrite(file);
    ASSERT_TRUE(rewrite.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rewrite.write(lines.join(QStringLiteral("\r\n")).toLatin1());
    rewrite.close();
    Open(true);
    ASSERT_TRUE(trender->LoadPlaybackFile(file, false));
    ASSERT_EQ(Trend.Samples.count(), 4);
    EXPECT_LT(trender->OSC1->data().x(0), trender->OSC1->data().x(3)) << "the chart's points are stepped";

    saveAnswers.answer(path("legacy.CSV"));
    trender->CSVClick();
    const QList<QByteArray> csv = ReadAll(path("legacy.CSV")).split('\n');
    ASSERT_GE(csv.size(), 6);
    for (int row = 2; row < 6; ++row)
        EXPECT_TRUE(csv[row].startsWith("10:00:05:000,")) << csv[row].toStdString();
}

// An older file takes its channels' ranges and units from the signals ("VALUES" sections) and
// carries times without milliseconds. It plays back the same in a fresh start and after a live
// run: the scales of its drive's ratings and the same lines, neither an empty scale table nor
// the ratings the last run read from a drive.
TEST_F(TrendRecorderTest, AnOlderFilePlaysBackTheSameFreshAndAfterALiveRun)
{
    const auto signalNamed = [](const char *id) {
        for (int s = 1; s <= SignalCount; ++s) {
            if (SignalList[s] && SignalList[s]->SaveId == QLatin1String(id))
                return s;
        }
        return 1;
    };
    const std::array<int, TrendChannelCount> signalNumbers{signalNamed("OtpFrq"), 1, signalNamed("FrqRef"), 1,
                                                           signalNamed("OtpVlt"), 1};
    TrendFileHeader header;
    for (int k = 0; k < TrendChannelCount; ++k) {
        header.signalTexts[size_t(k)] = SignalList[signalNumbers[size_t(k)]]->Title;
        header.signalIds[size_t(k)] = FileSignalId(SignalList, signalNumbers[size_t(k)]);
    }
    header.driveModelName = DriveModelNameText(DriveModelCode);
    header.softwareVersion = SelectedSoftwareVersion;
    QStringList lines = TrendFileHeaderLines(header, QDate::currentDate());
    for (QString line : TrendScalingLines(TrendScaling())) {
        line.replace(QStringLiteral(" SCALING]"), QStringLiteral(" VALUES]"));
        lines << line;
    }
    for (int i = 0; i < 4; ++i) {
        const QTime time(9, 30, i);
        const QString line = TrendDataLine({Currency::fromInt(30 + 6 * i), Currency(), Currency::fromInt(15 * i),
                                            Currency(), Currency::fromInt(66 * (i + 1)), Currency()},
                                           time);
        lines << line.left(75) + time.toString(QStringLiteral("hh:mm:ss")) + u';';
    }
    ASSERT_EQ(lines.last().size(), 84);
    const QString file = path(QStringLiteral("older.K7O"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(TextFileBytes(lines));
    }

    struct Shown {
        std::string scales; // the six scale labels
        std::vector<double> percent; // channels 1, 3 and 5, point by point
        QImage chart;                // as painted
    };
    const auto playBack = [&] {
        Shown shown;
        EXPECT_TRUE(trender->LoadPlaybackFile(file, false));
        QStringList scales;
        for (QLabel *label : trender->SIGSCALE)
            scales << label->text();
        shown.scales = scales.join(QStringLiteral(" | ")).toStdString();
        for (int n : {1, 3, 5}) {
            for (int i = 0; i < trender->OSC1->pointCount(); ++i)
                shown.percent.push_back(trender->OSC1->value(TrendChartChannel(n, tbPercent), i));
        }
        shown.chart = trender->OSC1->grab().toImage();
        return shown;
    };

    Open(true);
    const Shown fresh = playBack();
    EXPECT_EQ(fresh.scales, "100% = 60.00 Hz | - | 100% = 60.00 Hz | - | 100% = 264.0 V | -");
    ASSERT_EQ(fresh.percent.size(), 12u);
    EXPECT_DOUBLE_EQ(fresh.percent[0], 50.0) << "30 Hz of 60 Hz";
    EXPECT_DOUBLE_EQ(fresh.percent[11], 100.0) << "264 V of 264 V";
    trender->hide();
    trender.reset();

    // A live run against a drive rated otherwise leaves its ratings in the scale table.
    StartDrive();
    const int maximumFrequency = DependencyParameterMap[size_t(deiMaximumFrequency)];
    ASSERT_GT(maximumFrequency, 0);
    sim.setReg(1, ParameterList[maximumFrequency]->PRMADDR, 5000);
    Open();
    Select(1, SignalOf(deiDcBusVoltage));
    RunUntil([] { return CompleteCycles() >= 2; });
    const Shown afterRun = playBack();
    EXPECT_EQ(afterRun.scales, fresh.scales);
    EXPECT_EQ(afterRun.percent, fresh.percent);
    EXPECT_EQ(afterRun.chart, fresh.chart);
}

// A file of a software version the program does not know: refused with its warning, but the
// caption names the file it came from.
TEST_F(TrendRecorderTest, AnUnsupportedFileStillNamesItselfInTheCaption)
{
    FileSpec spec = DefaultFile();
    spec.softwareVersion = 9999;
    ASSERT_LT(FlashIndexOfVersion(9999), 0);
    const QString file = WriteTrendFile(QStringLiteral("unknown.K7O"), spec);
    Open(true);
    EXPECT_FALSE(trender->LoadPlaybackFile(file, false));
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Software Version not supported by program.")});
    EXPECT_EQ(trender->windowTitle(), TrendCaption + QStringLiteral(" : unknown.K7O : ")
                                          + QFileInfo(file).lastModified().date().toString(QStringLiteral("MM/dd/yyyy")));
    EXPECT_FALSE(Trend.ShowingFile);
}

// The unit fields limit what a user types, not a unit the program sets: "V DC" stays whole
// in the field, in the settings and as the channel's unit.
TEST_F(TrendRecorderTest, AUnitSetByTheProgramIsKeptWhole)
{
    Open(true);
    ASSERT_TRUE(trender->LoadPlaybackFile(WriteTrendFile(QStringLiteral("units.K7O"), DefaultFile()), false));
    EXPECT_EQ(trender->SIGUNIT[0]->text(), QStringLiteral("V DC"));
    trender->CloseBClick();
    trender.reset();

    Open(true);
    EXPECT_EQ(trender->SIGUNIT[0]->text(), QStringLiteral("V DC"));
    Select(1, SignalOf(deiDcBusVoltage));
    trender->CB[0]->setChecked(true);
    EXPECT_EQ(trender->channelUnit(1), QStringLiteral("V DC"));

    // Typed: three characters at most; the longer unit can be shortened but not lengthened.
    trender->MainPageControl->setCurrentWidget(trender->cxTabSheet2);
    trender->SIGUNIT[1]->clear();
    QTest::keyClicks(trender->SIGUNIT[1], QStringLiteral("rpmX"));
    EXPECT_EQ(trender->SIGUNIT[1]->text(), QStringLiteral("rpm"));
    trender->SIGUNIT[0]->end(false);
    QTest::keyClicks(trender->SIGUNIT[0], QStringLiteral("X"));
    EXPECT_EQ(trender->SIGUNIT[0]->text(), QStringLiteral("V DC"));
    QTest::keyClick(trender->SIGUNIT[0], Qt::Key_Backspace);
    EXPECT_EQ(trender->SIGUNIT[0]->text(), QStringLiteral("V D"));
}

namespace {

// The window activated, once the application has made it the active one: an activation that
// has not come yet would leave the recorder active throughout and its handler unrun.
void ActivateTrendWindow(QWidget *window)
{
    window->activateWindow();
    EXPECT_TRUE(WaitUntil([window] { return QApplication::activeWindow() == window; }))
        << "aimed at " << window->metaObject()->className() << ", active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
}

} // namespace

// The activation handler runs each time the screen becomes active again, and coming back
// from "Save previous recording?" leaves the recording just begun running.
TEST_F(TrendRecordingTest, ActivationAfterTheSaveQuestionKeepsTheNewRecording)
{
    Record(2);
    ASSERT_TRUE(Trend.Recorder.recordingAvailable());
    ASSERT_TRUE(QFileInfo::exists(trender->recordingFile())) << trender->recordingFile().toStdString();
    ASSERT_TRUE(trender->Recording1->isEnabled());
    const struct {
        MessageButton answer;
        bool recording;
    } cases[] = {{MessageButton::No, true}, {MessageButton::Yes, true}, {MessageButton::Cancel, false}};
    QWidget elsewhere;
    for (const auto &c : cases) {
        answers.clear();
        answers.answer(c.answer);
        saveAnswers.answer(path("kept.K7O"));
        trender->RecordingClick();
        ASSERT_EQ(answers.texts().value(0), TrendSavePreviousQuestion);
        // Another window, then back to the recorder.
        elsewhere.show();
        ActivateTrendWindow(&elsewhere);
        ActivateTrendWindow(trender.get());
        EXPECT_EQ(Trend.Recorder.isRecording(), c.recording);
        EXPECT_EQ(trender->Recording_Off1->isEnabled(), c.recording);
        EXPECT_EQ(trender->Recording1->isEnabled(), !c.recording);
        // The new recording gets its rows; "Trender Off" ends it.
        if (c.recording)
            RunUntil([] { return CompleteCycles() >= 2; });
        ASSERT_FALSE(Trend.Recorder.isRecording());
    }

    // A software version changed while the screen was in the background empties the
    // selections when it comes back.
    ASSERT_GT(trender->channelSignal(1), 0);
    Trend.SignalsVersion = uint16_t(Trend.SignalsVersion + 1);
    ActivateTrendWindow(&elsewhere);
    ActivateTrendWindow(trender.get());
    EXPECT_EQ(trender->channelSignal(1), -1);
}

namespace {

// The file with the time of its data line n (1-based) made no time.
bool BreakTimeOfDataLine(const QString &file, int n)
{
    QList<QByteArray> lines = ReadAll(file).split('\n');
    int data = 0;
    for (QByteArray &line : lines) {
        if (line.startsWith("S1=") && line.trimmed().size() == TrendDataLineLength && ++data == n) {
            line.replace(75, 2, "25");
            QFile rewrite(file);
            return rewrite.open(QIODevice::WriteOnly | QIODevice::Truncate) && rewrite.write(lines.join('\n')) > 0;
        }
    }
    return false;
}

} // namespace

// A load that fails in the middle of the samples leaves what a load that fails at the first
// one leaves: an empty chart and memory, the same messages, and the scaling boxes, the
// channels' ranges and the Y axis as they were before, although the samples read before the
// failure were on the chart already and would have switched on the automatic scaling.
TEST_F(TrendRecorderTest, ALoadFailingPartWayLeavesWhatAFailureAtTheFirstSampleLeaves)
{
    FileSpec spec = DefaultFile();
    spec.values.assign(3000, 10);
    spec.values[0] = 5000;
    struct State {
        int points = -1, rows = -1;
        bool autoScale = false, maximumAdjust = false, minimumAdjust = false;
        double yMinimum = 0, yMaximum = 0, homeStart = 0, homeEnd = 0, dataEnd = 0;
        std::array<Currency, TrendChannelCount> channelMaximum{}, channelMinimum{};
        std::array<double, 2> trackedMaximum{}, trackedMinimum{};
        bool operator==(const State &) const = default;
    };
    const auto state = [&] {
        State s;
        s.points = trender->OSC1->pointCount();
        s.rows = Trend.Samples.count();
        s.autoScale = trender->AutoScaleCheckBox->isChecked();
        s.maximumAdjust = trender->MaxScaleAdjust->isChecked();
        s.minimumAdjust = trender->MinScaleAdjust->isChecked();
        s.yMinimum = trender->OSC1->yMinimum();
        s.yMaximum = trender->OSC1->yMaximum();
        s.homeStart = Trend.HomeStart;
        s.homeEnd = Trend.HomeEnd;
        s.dataEnd = Trend.DataEnd;
        s.channelMaximum = Trend.ChannelMaximum;
        s.channelMinimum = Trend.ChannelMinimum;
        s.trackedMaximum = Trend.YAxis.trackedMaximum;
        s.trackedMinimum = Trend.YAxis.trackedMinimum;
        return s;
    };
    QStringList messages[2];
    for (int run = 0; run < 2; ++run) {
        const int failingRow = run == 0 ? 1 : 2000;
        trender.reset();
        ResetGlobals();
        Open(true);
        // A file shown, then actual values without automatic scaling, which a large value
        // switches on.
        ASSERT_TRUE(trender->LoadPlaybackFile(WriteTrendFile(QStringLiteral("good.K7O"), DefaultFile()), false));
        trender->RealVal->click();
        trender->AutoScaleCheckBox->click();
        ASSERT_TRUE(trender->RealVal->isChecked());
        ASSERT_FALSE(trender->AutoScaleCheckBox->isChecked());
        const QString file = WriteTrendFile(QStringLiteral("broken.K7O"), spec);
        ASSERT_TRUE(BreakTimeOfDataLine(file, failingRow));
        State before = state();
        answers.clear();
        EXPECT_FALSE(trender->LoadPlaybackFile(file, false)) << failingRow;
        messages[run] = answers.texts();
        const State after = state();
        EXPECT_EQ(after.points, 0) << failingRow;
        EXPECT_EQ(after.rows, 0) << failingRow;
        EXPECT_EQ(Trend.ChartIndex, 0) << failingRow;
        before.points = before.rows = 0;
        EXPECT_TRUE(after == before) << failingRow;
        EXPECT_FALSE(after.autoScale) << failingRow;
    }
    EXPECT_EQ(messages[0], QStringList{TrendNoFileDataMessage});
    EXPECT_EQ(messages[1], messages[0]);

    // The same file whole does switch the automatic scaling on.
    FileSpec whole = spec;
    whole.values.resize(1999);
    EXPECT_TRUE(trender->LoadPlaybackFile(WriteTrendFile(QStringLiteral("whole.K7O"), whole), false));
    EXPECT_EQ(Trend.Samples.count(), 1999);
    EXPECT_EQ(trender->OSC1->pointCount(), 1999);
    EXPECT_TRUE(trender->AutoScaleCheckBox->isChecked());
}

// Abort in the middle of the samples, by the button or by Escape on the progress window
// (shown at once and answering at every report here): the load ends with nothing shown and
// nothing in memory, without a message.
TEST_F(TrendRecorderTest, AbortWhileTheSamplesLoadLeavesTheChartAndTheMemoryEmpty)
{
    FileSpec spec = DefaultFile();
    spec.values.assign(5000, 10);
    for (bool byEscape : {false, true}) {
        Open(true);
        ASSERT_TRUE(trender->LoadPlaybackFile(WriteTrendFile(QStringLiteral("good.K7O"), DefaultFile()), false));
        TLoadTrendWindow *window = trender->LoadTrendWindow;
        window->ShowDelayMs = 0;
        window->ReportMs = 0;
        const QString file = WriteTrendFile(QStringLiteral("long.K7O"), spec);
        bool aborted = false, shown = false;
        int bar = -1, pointsAtAbort = -1;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Once the samples are on their way to the chart (which held the three of the
            // file shown before).
            if (aborted || trender->OSC1->pointCount() <= 3)
                return;
            aborted = true;
            shown = window->isVisible();
            bar = window->LoadBar->value();
            pointsAtAbort = trender->OSC1->pointCount();
            if (byEscape)
                QTest::keyClick(window, Qt::Key_Escape);
            else
                window->AbortButton->click();
        });
        poll.start();
        answers.clear();
        EXPECT_FALSE(trender->LoadPlaybackFile(file, true)) << byEscape;
        poll.stop();
        EXPECT_TRUE(aborted) << byEscape;
        EXPECT_TRUE(shown) << byEscape;
        EXPECT_GT(bar, 0) << byEscape;
        EXPECT_LT(bar, 100) << byEscape;
        EXPECT_GT(pointsAtAbort, 0) << byEscape;
        EXPECT_FALSE(window->isVisible()) << byEscape;
        EXPECT_EQ(trender->OSC1->pointCount(), 0) << byEscape;
        EXPECT_EQ(Trend.Samples.count(), 0) << byEscape;
        EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
        EXPECT_TRUE(trender->PlayBack1->isEnabled()) << byEscape;

        // The next load is not aborted.
        EXPECT_TRUE(trender->LoadPlaybackFile(file, true)) << byEscape;
        EXPECT_EQ(Trend.Samples.count(), 5000) << byEscape;
        EXPECT_FALSE(window->isVisible()) << byEscape;
    }
}

// Over a file that is there, the recording's and the CSV's saves ask their own question once;
// choosing the long-term base name asks none; the report's export, typed without its
// extension, asks the file dialog's question about the file it writes.
TEST_F(TrendRecordingTest, ASaveOverAFileThereAsksOnce)
{
    Record(3);
    ExpectSaveQuestions(files.path(),
                        {
                            {"Save recording", [&] { trender->SaveScopeFile1(); }, "run.K7O", "run.K7O",
                             {ReplaceQuestionText(path("run.K7O"))}},
                            {"CSV", [&] { trender->CSVClick(); }, "run.CSV", "run.CSV",
                             {ReplaceQuestionText(path("run.CSV"))}},
                            {"long-term base name", [&] { trender->btnLongTermFileClick(); }, "base.K7O", "base.K7O",
                             {}},
                            {"PDF export", [&] { trender->ExportClick(ZorExportFormat::Pdf); }, "run.pdf", "run",
                             {"run.pdf already exists.\nDo you want to replace it?"}},
                        });
    EXPECT_EQ(trender->lblLongTermFile_Valu->text(), path("base.K7O"));
}

// A recorder ended while shown (the program's end, a test's) with a scale limit being typed: the
// edit loses the focus as the window hides, and its handler must run while the window is still
// whole (the sanitizers see a call on a half-destroyed window otherwise). It takes the value as
// leaving the field would.
TEST_F(TrendRecorderTest, EndedWhileShownWithAScaleLimitBeingTypedTakesItWhileWhole)
{
    ScopedMessageAnswerer answers;
    Open();
    trender->Scaling->setVisible(true); // a panel the window keeps hidden, shown for the edit
    QLineEdit *minimum = trender->MINL[0];
    trender->activateWindow();
    minimum->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return minimum->hasFocus(); })) << "the edit never had the focus";
    minimum->setText(QStringLiteral("-12"));
    Trend.StopRequested = true;
    trender.reset();
    EXPECT_EQ(Trend.ScaleMinimum[0], Currency::fromInt(-12));
    EXPECT_EQ(answers.texts(), QStringList());
}
