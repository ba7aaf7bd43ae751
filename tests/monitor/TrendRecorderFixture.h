#pragma once
// Tests of the trend recorder window: the program's start-up model, a settings store and a
// recording folder of their own, every question answered by the test, and the drive
// simulator behind a real link when a test goes online.

#include "Default.h"
#include "DriveSim.h"
#include "TcpLinkEntries.h"
#include "TemporarySettingsStore.h"
#include "TestSupport.h"
#include "ScreenFiles.h"
#include "TrendFile.h"
#include "DriveSize.h"
#include "DriveLink.h"
#include "KeypadSharing.h"
#include "LinkView.h"
#include "Messages.h"
#include "Oscil.h"
#include "OscSig.h"
#include "SaveFileDialog.h"
#include "Sampler.h"
#include "Serial.h"
#include "StripChart.h"
#include "Transmit.h"
#include "TrendDisplay.h"
#include "Trigger.h"
#include "VarDrive.h"
#include "ZorUiHelper.h"
#include "uReg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using Transport = DriveSimOptions::Transport;

class TrendRecorderTest : public ::testing::Test {
protected:
    TrendRecorderTest() { QStandardPaths::setTestModeEnabled(true); }

    void SetUp() override
    {
        ASSERT_TRUE(storeDir.isValid());
        ASSERT_TRUE(files.isValid());
        InitializeDriveModel();
        ResetGlobals();
        QDir(TrendRecordingFolder()).removeRecursively();
        previousLinkServices = InstallLinkServices({});
    }
    void TearDown() override
    {
        if (trender) {
            Trend.StopRequested = true;
            trender->hide();
        }
        trender.reset();
        if (setup) {
            setup->Close_Communications();
            setup.reset();
        }
        sim.stop();
        InstallLinkServices(previousLinkServices);
        SetKeypadWindowHooks({});
        SetColorQuestion({});
        FreeDriveTables();
        ResetGlobals();
        QDir(TrendRecordingFolder()).removeRecursively();
    }
    static void ResetGlobals()
    {
        Trend = TrendState();
        TrendActive = false;
        TrendOpenedOffline = false;
        DriveOnline = false;
        DriveAddress = 1;
        NetworkScanned = false;
        for (STAT_REC &node : NetworkNodes)
            node = STAT_REC();
        KeypadActive = false;
        KeypadTurn = ScreenTurn;
        CustomSampleRate = 10;
        TrendCustomRate = 10;
        ProjectModified = false;
        BusyCount = 0;
    }

    // The recorder as the main window shows it (offline: opened while the link was closed).
    TTrender &Open(bool openedOffline = false)
    {
        TrendOpenedOffline = openedOffline;
        trender = std::make_unique<TTrender>();
        trender->show();
        QApplication::processEvents();
        return *trender;
    }

    // --- The link --------------------------------------------------------------------------
    // wireTime: the simulator answers as late as a 19,200-baud line would. The answer time-out
    // is patient: a simulator answering late on a busy machine is no failed read.
    void StartDrive(const QStringList &nodes = {}, bool multiDrop = false, bool wireTime = false)
    {
        DriveSimOptions options;
        options.transport = Transport::Tcp;
        options.nodes = nodes;
        options.wireTime = wireTime;
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        setup = std::make_unique<TSerialSetup>(link);
        EnterTcpLink(*setup, sim, {Transport::Tcp, wireTime ? 5 * PatientResponseEntry : PatientResponseEntry, multiDrop});
        setup->open_communications();
        ASSERT_TRUE(DriveOnline);
        sim.clearRequestLog();
    }
    // The nodes a network scan would have found.
    static void ScannedNodes(std::initializer_list<int> addresses)
    {
        for (int address : addresses)
            NetworkNodes[size_t(address)].NODE_ID = true;
        NetworkScanned = true;
    }

    // --- Channels --------------------------------------------------------------------------
    static int SignalOf(TDependencyIndex index) { return DependencySignalMap[size_t(index)]; }
    static uint16_t RegisterOf(TDependencyIndex index) { return SignalList[SignalOf(index)]->PRMADDR; }
    void Select(int channel, int signal)
    {
        QComboBox *box = trender->Signal[size_t(channel - 1)];
        const int at = CxComboBoxIndexOfValue(box, signal);
        ASSERT_GT(at, 0) << "signal " << signal << " not offered";
        box->setCurrentIndex(at);
    }
    void SelectNode(int channel, int address)
    {
        QComboBox *box = trender->Node[size_t(channel - 1)];
        const int at = box->findText(QStringLiteral("Node %1").arg(address, 3, 10, QLatin1Char('0')));
        ASSERT_GE(at, 0);
        box->setCurrentIndex(at);
    }

    // --- The loop ----------------------------------------------------------------------------
    // Runs the acquisition loop; every 10 ms during it, tick may act and returns true once the
    // run may end (or the time is up), then the recorder is stopped as by "Trender Off".
    void RunUntil(const std::function<bool()> &tick, int timeoutMs = LoadedMachineWaitMs)
    {
        // The ticks start before the loop does (the scale reads come first and take long on a
        // busy machine): they must not see the rows of an earlier run.
        Trend.Samples.clear();
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.setInterval(10);
        bool stopped = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!stopped && (tick() || clock.elapsed() > timeoutMs)) {
                stopped = true;
                trender->StopBClick();
            }
        });
        poll.start();
        // Trender On starts the loop beside the event loop and returns at once.
        trender->StartBClick();
        EXPECT_TRUE(WaitUntil([this] { return !trender->LoopRunning(); }, 2 * timeoutMs)) << "the loop did not end";
        poll.stop();
        EXPECT_LT(clock.elapsed(), timeoutMs) << "the run did not reach its end condition in time";
    }
    // What the recorder shows of its run: its status line, whether it records, and which of
    // its controls are enabled (after Trender Off: what Off leaves on the screen).
    static QString RecorderStateShown(TTrender &trender)
    {
        trender.Timer2Timer();
        QStringList shown{trender.StatusPanel2->text(), TrendActive ? "active" : "stopped"};
        const std::pair<const char *, QWidget *> controls[] = {
            {"On", trender.START1},          {"Playback", trender.PlayBack1}, {"Print", trender.Print1},
            {"Clear", trender.CLEAR1},       {"Trigger", trender.Trigger1},   {"Signal 1", trender.Signal[0]},
            {"Signal 6", trender.Signal[5]}, {"Record", trender.Recording1},  {"Record off", trender.Recording_Off1},
            {"Save", trender.SaveRecord1},   {"Sample rate", trender.SampleBox},
        };
        for (const auto &[name, control] : controls)
            shown << QStringLiteral("%1 %2").arg(QLatin1String(name), control->isEnabled() ? "on" : "off");
        shown << QStringLiteral("Copy %1").arg(trender.CopytoClipboard1->isEnabled() ? "on" : "off");
        return shown.join(QStringLiteral(", "));
    }
    // Rows of the first cycle of a run that the sample memory does not keep: those of the steps
    // before every selected channel has been read once.
    static int RowsBeforeEveryChannelRead()
    {
        int last = 0;
        for (size_t k = 0; k < Trend.Channels.size(); ++k)
            last = Trend.Channels[k].SignalNumber > 0 ? int(k) + 1 : last;
        return last > 0 ? last - 1 : 0;
    }
    // Complete cycles of the run just ended: each adds six rows to the sample memory (the first
    // fewer, see above).
    static int CompleteCycles() { return (Trend.Samples.count() + RowsBeforeEveryChannelRead()) / TrendChannelCount; }
    // Function-3 requests of the simulator's log that read from register first at a node, each
    // once however many attempts it took: an answer late on a loaded machine is asked for
    // again, and on Modbus TCP every attempt of a request carries its transaction identifier.
    int ReadsAt(int node, int first) const
    {
        QStringList requests;
        QString lastTransaction;
        for (const QString &line : sim.requestLog()) {
            const QString transaction = line.left(5);
            if (transaction != std::exchange(lastTransaction, transaction))
                requests << line;
        }
        return TcpReadsFrom(requests, node, first);
    }

    QString path(const QString &name) const { return files.filePath(name); }

    // A trend file of a drive (the program's selection by default) with channels 1..3 on
    // DC bus voltage, output current and frequency reference and one row per value;
    // extraSections go before the drive type.
    struct FileSpec {
        int modelCode = -1;
        int softwareVersion = -1;
        std::array<int, TrendChannelCount> signalNumbers{};
        QStringList extraSections;
        QString signalsLine;  // replaces the written one when set
        std::vector<double> values{10, 20, 30};
    };
    FileSpec DefaultFile() const
    {
        FileSpec spec;
        spec.signalNumbers = {SignalOf(deiDcBusVoltage), SignalOf(deiOutputCurrent), SignalOf(deiFrequencyReference), 1,
                              1, 1};
        return spec;
    }
    QString WriteTrendFile(const QString &name, const FileSpec &spec) const
    {
        TrendFileHeader header;
        for (int k = 0; k < TrendChannelCount; ++k) {
            const int number = spec.signalNumbers[size_t(k)];
            header.signalTexts[size_t(k)] = SignalList[number > 0 ? number : 1]->Title;
            header.signalIds[size_t(k)] = FileSignalId(SignalList, number);
        }
        header.driveModelName = DriveModelNameText(spec.modelCode >= 0 ? spec.modelCode : DriveModelCode);
        header.softwareVersion = uint16_t(spec.softwareVersion >= 0 ? spec.softwareVersion : SelectedSoftwareVersion);
        QStringList lines = TrendFileHeaderLines(header, QDate::currentDate());
        if (!spec.signalsLine.isEmpty())
            lines[lines.indexOf(QStringLiteral("[TREND RECORDER SIGNALS K730]")) + 2] = spec.signalsLine;
        const qsizetype driveType = lines.indexOf(QStringLiteral("[DRIVE TYPE]"));
        for (qsizetype i = 0; i < spec.extraSections.size(); ++i)
            lines.insert(driveType + i, spec.extraSections[i]);
        TrendScaling scaling;
        for (int k = 0; k < 3; ++k) {
            const int number = spec.signalNumbers[size_t(k)];
            scaling.minimum[size_t(k)] = SignalMinimum(SignalList, number);
            scaling.maximum[size_t(k)] = SignalMaximum(SignalList, number);
            scaling.units[size_t(k)] = SignalUnitText(SignalList, number, false);
        }
        lines << TrendScalingLines(scaling);
        QTime time(10, 0, 0);
        for (double value : spec.values) {
            lines << TrendDataLine({Currency::fromDouble(value), Currency::fromDouble(value / 10), Currency(), Currency(),
                                    Currency(), Currency()},
                                   time);
            time = time.addMSecs(100);
        }
        const QString fileName = path(name);
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(TextFileBytes(lines));
        return fileName;
    }

    TemporarySettingsStore storeDir;
    QTemporaryDir files;
    ScopedMessageAnswerer answers;
    ScopedSaveFileAnswerer saveAnswers;
    ScopedOpenFileAnswerer openAnswers;
    DriveSim sim;
    TDriveLink link;
    TLinkServices previousLinkServices;
    std::unique_ptr<TSerialSetup> setup;
    std::unique_ptr<TTrender> trender;
};
