// Pictures of the main window for a person to look at: set K730_SCREENSHOT_DIR (for example
// under xvfb-run) and the pages are written there as PNG files. Skipped otherwise.

#include "MainCommands.h"
#include "MainFormFixture.h"
#include "Ribbon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>

namespace {

TEST_F(MainFormTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "K730_SCREENSHOT_DIR not set";
    TMainForm &main = Show();
    auto grab = [&](const QString &name) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(main.grab().save(QDir(folder).filePath(name + ".png")));
    };
    grab("welcome");
    main.ShowHelpScreen();
    grab("help");
    main.RibbonMenu->setCurrentIndex(1);
    main.ShowParametersScreen();
    grab("edit");
    main.RibbonMenu->setCurrentIndex(2);
    grab("startup");
    for (const char *path : {"/home/plant/line 2/fan.K730Proj", "/home/plant/mixer.K730Proj",
                             "/home/plant/pumps/pump.K730Proj"})
        main.driveCommands().recentDocuments().Add(QString::fromLatin1(path));
    main.driveCommands().recentDocuments().SetPinned(1, true);
    main.ShowBackstage(true);
    grab("backstage");
    main.BackstageView->setActiveTab(main.BackstageView->indexOfTab(QStringLiteral("Save As")));
    grab("backstage-saveas");
    main.BackstageView->setActiveTab(4);
    grab("about");
    form.reset(); // the made-up recent list goes with the window
    QFile::remove(RecentDocumentsFileName());
}

} // namespace
