/*
 * Each test shows a dialog, lets adjustSize fit it to its layout, and checks its width and height
 * against 800 by 600. A picture of it is taken through save, which writes a file only when the
 * screenshot folder is named.
 */
#include "AppTestSupport.h"
#include "InitF.h"
#include "Passw.h"
#include "Setup.h"
#include "WinView3.h"
#include "WinView4.h"

#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <memory>

// The dialogs at their natural size: each fits a small screen and shows its controls. With
// K730_SCREENSHOT_DIR set, the pages are also saved there as PNG for a look by eye.
namespace {

using Screens = AppTest;

void save(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
    // With the variable unset nothing is written, so the checks run the same either way; a failed
    // save is not reported.
    if (!folder.isEmpty())
        w.grab().save(QDir(folder).filePath(name + ".png"));
}

TEST_F(Screens, ProgramPropertiesPagesFitASmallScreen)
{
    TPSetup dialog;
    dialog.show();
    // The size is adjusted after show so that it reflects the laid-out controls.
    dialog.adjustSize();
    for (int page = 0; page < dialog.SetupTabs->count(); ++page) {
        // Hidden pages are skipped; only pages a user can reach are measured and saved.
        if (!dialog.SetupTabs->isTabVisible(page))
            continue;
        dialog.SetupTabs->setCurrentIndex(page);
        const QSize size = dialog.size();
        EXPECT_GE(size.width(), 300);
        EXPECT_LE(size.width(), 800);
        EXPECT_GE(size.height(), 200);
        EXPECT_LE(size.height(), 600);
        save(dialog, QStringLiteral("ProgramProperties-%1").arg(page));
    }
}

TEST_F(Screens, SmallDialogsFitASmallScreen)
{
    // The question is set before the array is built, so it is already in place when the dialogs
    // are constructed and shown.
    ConnectedQuestion = DriveConnectedQuestion();
    std::unique_ptr<QDialog> dialogs[] = {std::make_unique<TPasswordDlg>(), std::make_unique<TWarning>(),
                                          std::make_unique<TConnectedWindow>(), std::make_unique<TInitMode>()};
    for (auto &dialog : dialogs) {
        dialog->show();
        dialog->adjustSize();
        // The class name in the failure message tells which of the four dialogs is too large.
        EXPECT_LE(dialog->width(), 800) << dialog->metaObject()->className();
        EXPECT_LE(dialog->height(), 600) << dialog->metaObject()->className();
        save(*dialog, QString::fromLatin1(dialog->metaObject()->className()));
    }
}

} // namespace
