// Saves that meet the file-size limit or a full disk, through the program's own commands in a
// child process that starts as the program does: SIGXFSZ at its default disposition, then the
// program's start routine (PrepareProgramProcess). The child lives, shows the save's message
// with the system's reason as its second line, the old file stays byte for byte and no
// temporary file is left; the recent documents written at the end of a run never stop the
// program from ending normally.

#include "DeskWindowsFixture.h"
#include "FileSizeLimit.h"
#include "MainCommands.h"
#include "Monitor.h"
#include "PlcFileCommands.h"
#include "RecentDocuments.h"
#include "SaveFileDialog.h"
#include "ScreenFiles.h"
#include "TestSupport.h"

#include <QDataStream>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Where the save meets the end of the disk.
enum class Medium { FileSizeLimit, FullDisk };

struct MediumCase {
    const char *name;
    Medium medium;
    int error; // what the system says
};
const MediumCase Media[] = {
    {"FileSizeLimit", Medium::FileSizeLimit, EFBIG},
    {"FullDisk", Medium::FullDisk, ENOSPC},
};

void PrintTo(const MediumCase &medium, std::ostream *out) { *out << medium.name; }

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The child's prepare runs before the disk is limited; roomBytes is what is left for the save.
TLimitedRun RunOn(const MediumCase &medium, const QString &folder, qint64 roomBytes,
                  const std::function<bool()> &prepare, const std::function<int(QByteArray &)> &work)
{
    if (medium.medium == Medium::FullDisk)
        return RunOnFullDisk(folder, roomBytes, prepare, work);
    return RunInChildProcess([&](QByteArray &) { return prepare() && SetFileSizeLimit(roomBytes); }, work);
}

// What the child hands back: the folder's files are gone with a full disk's child.
struct Outcome {
    QStringList messages;
    QByteArray file;   // the saved file's bytes after the save
    QStringList files; // the folder's files, the full disk's filler left out
};

QByteArray Encode(const Outcome &outcome)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << outcome.messages << outcome.file << outcome.files;
    return bytes;
}

Outcome Decode(const QByteArray &bytes)
{
    Outcome outcome;
    QDataStream in(bytes);
    in >> outcome.messages >> outcome.file >> outcome.files;
    return outcome;
}

Outcome Look(const QString &folder, const QString &file, const QStringList &messages)
{
    QStringList files = FilesIn(folder);
    files.removeAll(FullDiskFillerName);
    return {messages, ReadFileBytes(file), files};
}

class SaveFailures : public DeskWindowsTest, public testing::WithParamInterface<MediumCase> {
public:
    using DeskWindowsTest::make;

protected:
    void SetUp() override
    {
        if (GetParam().medium == Medium::FullDisk && !FullDiskUnavailableReason().isEmpty())
            GTEST_SKIP() << "no full disk here: " << FullDiskUnavailableReason().toStdString();
        DeskWindowsTest::SetUp();
        // Questions: a file is replaced; the project information is not edited.
        answers.answerWith([](const MessageRequest &request) {
            if (request.text.endsWith(QStringLiteral("Do you want to replace it?")))
                return MessageButton::Yes;
            return request.buttons.testFlag(MessageButton::No) ? MessageButton::No : MessageButton::Ok;
        });
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        CurrentFileName.clear();
        DeskWindowsTest::TearDown();
    }
    // The saves' own folder, for the full disk to be mounted over; empty for each save.
    QString folder() const { return dir.filePath(QStringLiteral("saves")); }
    void emptyFolder() const
    {
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
    }
};

// A save command of the program over an existing file.
struct SaveCase {
    const char *name;
    const char *file;
    QStringList questions; // asked before the failure is shown
    std::function<void(SaveFailures &, const QString &file)> save;
};

const QString ProjectInformationQuestion =
    QStringLiteral("Would you like to change or view the project information before saving this file?");

} // namespace

TEST_P(SaveFailures, EverySaveKeepsTheOldFileAndSaysWhy)
{
    const SaveCase saves[] = {
        {"project", "pump.K730Proj", {ProjectInformationQuestion},
         [](SaveFailures &, const QString &file) {
             CurrentFileName = file;
             TMainCommands().SaveFileClick();
         }},
        {"PLC file", "conveyor.K730PLC", {ProjectInformationQuestion},
         [](SaveFailures &test, const QString &file) {
             Plc::VarPlc.PlcFileName = file;
             test.make<TPLCForm1>()->files().SaveClick();
         }},
        {"monitor set-up", "meters.K7M", {},
         [](SaveFailures &test, const QString &file) {
             ScopedSaveFileAnswerer dialog;
             dialog.answer(file);
             test.make<TMoni>()->Savesetup1Click();
         }},
    };
    const QByteArray old = "the user's old file\r\n";
    const MediumCase &medium = GetParam();
    {
        for (const SaveCase &c : saves) {
            SCOPED_TRACE(c.name);
            emptyFolder();
            const QString file = QDir(folder()).filePath(QString::fromLatin1(c.file));
            // Less room than any of the files needs.
            const TLimitedRun run = RunOn(
                medium, folder(), 200, [&] { return WriteFileBytes(file, old); },
                [&](QByteArray &output) {
                    answers.clear();
                    c.save(*this, file);
                    output = Encode(Look(folder(), file, answers.texts()));
                    return 0;
                });
            ASSERT_TRUE(run.exited) << "the program died";
            ASSERT_EQ(run.exitCode, 0) << run.output.constData();
            const Outcome outcome = Decode(run.output);
            QStringList questions = c.questions;
            if (questions.isEmpty())
                questions << ReplaceQuestionText(file);
            EXPECT_EQ(outcome.messages,
                      questions + QStringList{QStringLiteral("FILE ERROR!\r") + file + QStringLiteral(": ")
                                              + SystemReason(medium.error)});
            EXPECT_EQ(outcome.file, old);
            EXPECT_EQ(outcome.files, QStringList{QString::fromLatin1(c.file)});
        }
    }
}

// The recent documents are written when the main window goes at the end of a run: the real
// program, closed by its test hook, ends normally and leaves the old list as it was.
TEST_P(SaveFailures, TheRecentDocumentsAtTheEndNeverStopTheProgram)
{
    const QString home = dir.filePath(QStringLiteral("home"));
    // The program's data folder (the recent documents' folder) is the folder of the saves.
    const QString dataHome = home + QStringLiteral("/data");
    const QString appData = dataHome + QStringLiteral("/KAPO/K730");
    ASSERT_TRUE(QDir().mkpath(appData));
    WriteTestStartSettings(home + QStringLiteral("/config/KAPO"));
    const QString ini = QDir(appData).filePath(QString::fromLatin1(RecentDocumentsIniName));
    // Long paths make the list the program writes larger than the room; LF line ends make
    // it differ from the old file byte for byte.
    QByteArray old = "[RecentDocuments]\nCount=10\n";
    for (int i = 0; i < 10; ++i)
        old += QByteArray::number(i) + "=/data/" + QByteArray(1990, char('a' + i)) + "/" + QByteArray::number(i)
               + ".K730Proj\n";
    const QByteArray program = QFile::encodeName(QStringLiteral(K730_TEST_BINARY_DIR) + "/src/k730desk");
    const QList<QByteArray> environment{
        "QT_QPA_PLATFORM=offscreen", "K730DESK_AUTOCLOSE_MS=300", "HOME=" + QFile::encodeName(home),
        "XDG_CONFIG_HOME=" + QFile::encodeName(home + "/config"), "XDG_DATA_HOME=" + QFile::encodeName(dataHome),
        "PATH=/usr/bin:/bin"};

    const MediumCase &medium = GetParam();
    {
        const TLimitedRun run = RunOn(
            medium, appData, 2000, [&] { return WriteFileBytes(ini, old); },
            [&](QByteArray &output) {
                // The program as it is started: SIGXFSZ at its default, whatever this child has.
                const pid_t desk = ::fork();
                if (desk == 0) {
                    std::signal(SIGXFSZ, SIG_DFL);
                    std::vector<char *> env;
                    for (const QByteArray &variable : environment)
                        env.push_back(const_cast<char *>(variable.constData()));
                    env.push_back(nullptr);
                    char *argv[] = {const_cast<char *>(program.constData()), nullptr};
                    ::execve(argv[0], argv, env.data());
                    ::_exit(127);
                }
                int status = 0;
                ::waitpid(desk, &status, 0);
                QDataStream out(&output, QIODevice::WriteOnly);
                out << (WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status)) << ReadFileBytes(ini);
                QStringList files = FilesIn(appData);
                files.removeAll(FullDiskFillerName);
                out << files;
                return 0;
            });
        ASSERT_TRUE(run.exited);
        ASSERT_EQ(run.exitCode, 0) << run.output.constData();
        QDataStream in(run.output);
        int exit = -1;
        QByteArray kept;
        QStringList files;
        in >> exit >> kept >> files;
        EXPECT_EQ(exit, 0) << "exit status (1000 + signal when killed)";
        EXPECT_EQ(kept, old);
        EXPECT_EQ(files, QStringList{QString::fromLatin1(RecentDocumentsIniName)});
    }
}

INSTANTIATE_TEST_SUITE_P(Media, SaveFailures, testing::ValuesIn(Media),
                         [](const testing::TestParamInfo<MediumCase> &info) { return std::string(info.param.name); });
