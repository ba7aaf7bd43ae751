// A picture of the open dialog as the Monitor Panel asks it (its pattern in the name field,
// started in the last folder used), for a person to look at. scripts/screenshots.sh runs this
// program under xvfb-run with K730_SCREENSHOT_DIR set.

#include "MonitorFile.h"
#include "SaveFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(OpenDialogPictures, MonitorSetUpFiles)
{
    const QString folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
    QTemporaryDir files;
    for (const char *name : {"pump.K7M", "fan.K7M", "notes.txt"}) {
        QFile file(files.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    RememberDialogFolder(files.path());
    bool grabbed = false;
    QTimer::singleShot(800, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible()) {
                grabbed = dialog->grab().save(QDir(folder).filePath(QStringLiteral("monitor-open-dialog.png")));
                dialog->reject();
            }
        }
    });
    const QString chosen = AskOpenFileName(nullptr, {QStringLiteral("Open File"), LastDialogFolder(),
                                                     QtFileFilter(MonitorFileFilter), QStringLiteral("*.K7M")});
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(grabbed);
    RememberDialogFolder(QString());
}
