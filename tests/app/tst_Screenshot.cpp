// Pictures of the main window for a person to look at: set K730_SCREENSHOT_DIR (for example
// under xvfb-run) and the pages are written there as PNG files. Skipped otherwise.

#include "MainFormFixture.h"
#include "Ribbon.h"

#include <QCoreApplication>
#include <QDir>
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
    main.ShowBackstage(true);
    grab("backstage");
    main.BackstageView->setActiveTab(4);
    grab("about");
}

} // namespace
