// Project and recovery backup saves on a full disk: the user's old file stays byte for byte
// and the save reports the failure ("FILE ERROR!" and why), wherever the disk runs out.

#include "FileFixture.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <cerrno>
#include <cstring>

namespace {

class DiskFullSaveTest : public FileTest {
protected:
    // A project with information lines, so that its file is larger than every limit tried.
    void SetUp() override
    {
        FileTest::SetUp();
        DriveModelCode = 1205;
        FlashIndex = 6;
        SelectedSoftwareVersion = 1870;
        BuildDriveTables(RebuildMode);
        CurrentProjectName = QStringLiteral("Pump station 3");
        CurrentUserName = QStringLiteral("J. Smith");
        for (INFO_REC &line : ProjectInfoLines)
            line.LINE = QString(80, u'i');
    }
};

} // namespace

TEST_F(DiskFullSaveTest, ProjectAndBackupKeepTheOldFileAndReportTheFailure)
{
    {
        ScopedMessageAnswerer answers;
        answers.answer(MessageButton::No);
        ASSERT_TRUE(WriteProjectFile(ParameterList, path("full.K730Proj")));
    }
    const qint64 fullSize = QFileInfo(path("full.K730Proj")).size();
    QFile::remove(path("full.K730Proj"));
    const QByteArray old = DataFile("info_2P5_1870.K730Proj");
    ASSERT_FALSE(old.isEmpty());

    for (const char *name : {"user.K730Proj", "BACKUP.K7B"}) {
        for (const qint64 limit : DiskFullLimits) {
            ASSERT_GT(fullSize, limit);
            const QString file = path(name);
            ASSERT_TRUE(WriteFileBytes(file, old));
            const TLimitedRun run = RunWithFileSizeLimit(limit, [&](QByteArray &output) {
                ScopedMessageAnswerer answers;
                answers.answer(MessageButton::No);
                const bool saved = WriteProjectFile(ParameterList, file);
                output = answers.texts().join(u'\n').toUtf8();
                return saved ? 0 : 1;
            });
            const auto where = testing::Message() << name << ", limit " << limit;
            EXPECT_TRUE(run.exited) << where;
            EXPECT_EQ(run.exitCode, 1) << where << ": the save must not report success";
            EXPECT_EQ(QString::fromUtf8(run.output),
                      "Would you like to change or view the project information before saving this file?\n"
                      "FILE ERROR!\r" + file + ": " + QString::fromLocal8Bit(std::strerror(EFBIG)))
                << where;
            EXPECT_EQ(ReadBytes(file), old) << where;
            EXPECT_EQ(FilesIn(m_dir.path()), QStringList{QString::fromLatin1(name)}) << where;
            QFile::remove(file);
        }
    }
}
