// Recording, saving and playing back through the trend recorder window, against the drive
// simulator where a recording is made.

#include "TrendRecorderFixture.h"

#include "CtrlSel.h"
#include "DlgOsc.h"
#include "LinkView.h"
#include "ModalHelper.h"

#include <QFileDevice>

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
        for (int i = TrendChannelCount - 1; i < CompleteCycles() * TrendChannelCount; i += TrendChannelCount)
            rows.push_back(Trend.Samples.at(i));
        return rows;
    }
    // Records channels 1 and 2 from the simulator while their values change every few ms.
    void Record(int cycles)
    {
        StartDrive();
        Open();
        Select(1, SignalOf(deiDcBusVoltage));
        Select(2, SignalOf(deiOutputCurrent));
        trender->RecordingClick();
        ASSERT_TRUE(Trend.Recorder.isRecording());
        int tick = 0;
        RunUntil([&] {
            ++tick;
            sim.setReg(1, RegisterOf(deiDcBusVoltage), uint16_t(300 + tick));
            sim.setReg(1, RegisterOf(deiOutputCurrent), uint16_t(100 + 3 * tick));
            // A few changes at least, however fast the link runs.
            return CompleteCycles() >= cycles && tick >= 4;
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
