// The program copied into an empty folder, away from the build: with nothing beside it, the
// network module and the workbook library are missing, and a TCP link, a workbook export and
// an update check say which part is missing and where it was looked for; with both beside it,
// all three work (or fail for their own reasons, in their own words).
//
// The copy is this test program (the whole program composed in-process, as the other tests of
// this folder drive it), started again in a user and mount namespace where the build's module
// folder is an empty one and the system's library folder lacks libxlsxwriter, as on a machine
// without that package.

#include "DeskWindowsFixture.h"
#include "DriveSim.h"
#include "PrmOverview.h"
#include "SaveFileDialog.h"
#include "Setup.h"
#include "TcpLinkEntries.h"
#include "TestSupport.h"
#include "ZorAutoUpdate.h"
#include "ZorReportExport.h"
#include "ZorReportWriters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Set in the copy's environment: "missing" (nothing beside it) or "beside" (both parts beside it).
constexpr const char *CopyVariable = "K730_TEST_COPIED_PROGRAM";
const QString BuildModuleFolder = QStringLiteral(K730_TEST_BINARY_DIR "/src");

// The file of a library this process has loaded whose name starts with prefix.
QString LoadedLibrary(const QString &prefix)
{
    const QList<QByteArray> lines = ReadFileBytes(QStringLiteral("/proc/self/maps")).split('\n');
    for (const QByteArray &line : lines) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (line.contains('/') && QFileInfo(path).fileName().startsWith(prefix))
            return path;
    }
    return {};
}

bool UserNamespacesWork()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {"-rm", "true"});
    return probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

TEST(CopiedProgram, NamesTheMissingPartsAndWhereItLookedAndWorksWithThemBeside)
{
    if (!UserNamespacesWork())
        GTEST_SKIP() << "no user namespaces here: the build's folders cannot be hidden from a copy";
    ASSERT_TRUE(QFile::exists(BuildModuleFolder + "/libk730network.so"));
    ASSERT_EQ(XlsxWriterLoadError(), QString());
    const QString workbookLibrary = LoadedLibrary(QStringLiteral("libxlsxwriter.so"));
    ASSERT_FALSE(workbookLibrary.isEmpty());
    const QDir libraryFolder = QFileInfo(workbookLibrary).absoluteDir();

    for (const char *copy : {"missing", "beside"}) {
        SCOPED_TRACE(copy);
        QTemporaryDir folder; // the empty folder the program is copied to
        QTemporaryDir mounts;
        ASSERT_TRUE(folder.isValid() && mounts.isValid());
        const QString program = folder.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
        if (QByteArrayView(copy) == "beside") {
            ASSERT_TRUE(QFile::copy(BuildModuleFolder + "/libk730network.so", folder.filePath("libk730network.so")));
            for (const QString &name : libraryFolder.entryList({"libxlsxwriter.so.*"}, QDir::Files))
                ASSERT_TRUE(QFile::copy(libraryFolder.filePath(name), folder.filePath(name)));
        }
        // The system's library folder as seen by the copy: every entry of it but the workbook
        // library, each a link to the real one, mounted over it.
        const QString system = mounts.filePath("system");
        const QString libraries = mounts.filePath("libraries");
        ASSERT_TRUE(QDir().mkpath(system) && QDir().mkpath(libraries));
        for (const QString &name : libraryFolder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (name.startsWith("libxlsxwriter"))
                continue;
            ASSERT_TRUE(QFile::link(system + "/" + name, libraries + "/" + name)) << qPrintable(name);
        }

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(CopyVariable, copy);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("unshare"),
                  {"-rm", "sh", "-euc",
                   R"(mount -t tmpfs k730-empty "$1"; mount --bind "$2" "$3"; mount --bind "$4" "$2"; shift 4; exec "$@")",
                   "sh", BuildModuleFolder, libraryFolder.path(), system, libraries, program,
                   "--gtest_filter=CopiedProgramRun.*"});
        ASSERT_TRUE(run.waitForFinished(LoadedMachineWaitMs * 2));
        const QString output = QString::fromLocal8Bit(run.readAll());
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0) << qPrintable(output);
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << qPrintable(output);
    }
}

// What the copy does: open a TCP link to the simulator from the Communication Setup, export
// the parameter report as a workbook and check for an update.
class CopiedProgramRun : public DeskWindowsTest {
public:
    void TestBody() override
    {
        const bool beside = qgetenv(CopyVariable) == "beside";
        const QString programFolder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
        const QString missingNetwork =
            QStringLiteral("The network part of the program could not be loaded: libk730network.so is in none of the "
                           "folders it was looked for in:\n%1 (beside the program)\n%2 (where the build put it)")
                .arg(programFolder, BuildModuleFolder);

        DriveSim sim;
        ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
        setup = std::make_unique<TSerialSetup>(link);
        setup->show();
        EnterTcpLink(*setup, sim, {.frames = DriveSimOptions::Transport::Tcp, .responseEntry = {}, .multiDrop = {}});
        setup->OkBtn->click();
        EXPECT_EQ(DriveOnline, beside);
        EXPECT_EQ(answers.texts(), beside ? QStringList{} : QStringList{missingNetwork});
        setup->hide();

        answers.clear();
        TParameterOverview page;
        page.RefreshAfterTableRebuild();
        ScopedSaveFileAnswerer save;
        save.answer(dir.filePath("parameters.xlsx"));
        const ZorReportResult exported = page.ExportClick(ZorExportFormat::Xls);
        EXPECT_EQ(exported.ok, beside);
        EXPECT_EQ(ReadFileBytes(dir.filePath("parameters.xlsx")).left(2), beside ? "PK" : "<m");
        if (beside) {
            EXPECT_EQ(answers.texts(), QStringList{});
        } else {
            ASSERT_EQ(answers.texts().size(), 1);
            const QString shown = answers.texts().value(0);
            EXPECT_TRUE(shown.startsWith("An error occurred during export of the report !\nThe workbook library could "
                                         "not be loaded: libxlsxwriter.so."))
                << qPrintable(shown);
            EXPECT_TRUE(shown.contains(" is in none of the folders it was looked for in:\n" + programFolder
                                       + " (beside the program)\n/"))
                << qPrintable(shown);
            EXPECT_TRUE(shown.endsWith(" (the system's library folders)\nIt comes with the libxlsxwriter package."))
                << qPrintable(shown);
        }

        // Nothing listens at the update server's port: with the network part there, that is the
        // connection's failure, in its usual words.
        answers.clear();
        TReg store;
        store.setPath(QString::fromLatin1(SetupSettingsPath));
        store.WriteString(QString::fromLatin1(UpdateServerKey), "URL",
                          QStringLiteral("http://127.0.0.1:%1/").arg(UnusedLoopbackPort()));
        store.WriteString(QString::fromLatin1(UpdateNotificationKey), "FirstTimeStartID",
                          QString::fromLatin1(UpdateStartKey));
        TUpdateAvailableDialog *dialog = InitAutoUpdate();
        dialog->prepareUpdateDialog(QString());
        dialog->show();
        dialog->CheckNowButton->click();
        EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Update aborted : ")
                                               + (beside ? QStringLiteral("Access Error #1\n\nPlease check your "
                                                                          "connection or retry at a later time.")
                                                         : missingNetwork)});
        FreeAutoUpdate();
    }
};

// Only the copy runs it.
[[maybe_unused]] const bool CopiedProgramRunRegistered =
    qEnvironmentVariableIsSet(CopyVariable)
    && testing::RegisterTest("CopiedProgramRun", "OpensALinkExportsAWorkbookAndChecksForAnUpdate", nullptr, nullptr,
                             __FILE__, __LINE__, []() -> DeskWindowsTest * { return new CopiedProgramRun; });

} // namespace
