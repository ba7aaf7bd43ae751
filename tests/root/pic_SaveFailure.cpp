// A picture of the message of a project save that met the file-size limit, with the reason on
// its second line, for a person to look at. scripts/screenshots.sh runs this program under
// xvfb-run with K730_SCREENSHOT_DIR set.

#include "DriveSize.h"
#include "FileSizeLimit.h"
#include "MainCommands.h"
#include "MessageBoxes.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "TestSupport.h"
#include "VarDrive.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

TEST(SaveFailurePictures, AProjectSavePastTheFileSizeLimitSaysWhy)
{
    const QString pictures = qEnvironmentVariable("K730_SCREENSHOT_DIR");
    ASSERT_FALSE(pictures.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    InitializeDriveModel();
    CurrentFileName = dir.filePath(QStringLiteral("Pump station.K730Proj"));
    ASSERT_TRUE(WriteFileBytes(CurrentFileName, "the old project\r\n"));

    ScopedMessageAnswerer answers;
    answers.answerWith([](const MessageRequest &request) {
        // The project information is left as it is; the failure is shown as the program shows it.
        return request.buttons.testFlag(MessageButton::No) ? MessageButton::No : ShowMessageBox(request);
    });
    QImage picture;
    WhenModal<QMessageBox>([&](QMessageBox *box) {
        QApplication::processEvents();
        picture = box->grab().toImage();
        box->accept();
    });
    {
        // The picture is saved once the limit is gone.
        const FileSizeLimit limit(200);
        TMainCommands().SaveFileClick();
    }
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QDir(pictures).filePath(QStringLiteral("project-save-file-too-large.png"))));
    EXPECT_EQ(ReadFileBytes(CurrentFileName), "the old project\r\n");
    CurrentFileName.clear();
    FreeDriveTables();
}
