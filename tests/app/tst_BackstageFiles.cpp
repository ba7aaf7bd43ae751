// The backstage view's Open, Save and Save As pages: the recent-project and recent-folder
// galleries, opening from them, their context menu kept in the recent documents file, and
// the Browse, Backup and Save commands.
#include "BackstageFiles.h"
#include "MainCommands.h"
#include "MainFormFixture.h"
#include "Ribbon.h"
#include "SaveFileDialog.h"
#include "Win1252.h"

#include <QAction>
#include <array>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

// Main-window fixture whose projects go to a "projects" folder inside the temporary settings
// store. The recent documents file is removed before and after each test, so every gallery starts
// empty and no list carries over into the next test.
class BackstageTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Every main window keeps its recent list in the (test-mode) user data folder.
        QFile::remove(RecentDocumentsFileName());
        // SaveProject writes into this folder, so the test stops here if it cannot be made.
        ASSERT_TRUE(QDir().mkpath(Folder()));
        OptionUserInfoAfterLoad = false;
        OptionOverviewAfterLoad = false;
        OptionOverviewAfterRead = false;
    }
    void TearDown() override
    {
        // ProjectModified and CurrentFileName are process-wide, so they are cleared for the next
        // test's window.
        ProjectModified = false;
        CurrentFileName.clear();
        MainFormTest::TearDown();
        // This runs after the base tear-down because destroying the main window writes the recent
        // documents file, as RemoveAndPinAreKeptInTheRecentDocumentsFile relies on.
        QFile::remove(RecentDocumentsFileName());
    }

    QString Folder() const { return m_dir.filePath(QStringLiteral("projects")); }
    QString FilePath(const QString &name) const { return Folder() + u'/' + name; }

    // Searches by title on every call. If the title is missing it records a failure but still
    // returns index 1, so callers keep a usable parameter.
    static int Acceleration()
    {
        for (int n = 1; n <= ParameterCount; ++n) {
            if (ParameterList[n]->Title == QStringLiteral("Acceleration Time 1"))
                return n;
        }
        ADD_FAILURE() << "no acceleration time";
        return 1;
    }
    // Program and SetProgram read and write only the acceleration's value column. The value is set
    // without the true flag the fixtures use elsewhere.
    static Currency Program() { return ParameterColumnValue(ParameterList, Acceleration(), ValueColumn, false); }
    static void SetProgram(double value)
    {
        SetParameterValue(ParameterList, Acceleration(), ValueColumn, false, Currency::fromDouble(value));
    }

    // Saves the program settings with the acceleration time under name through "Save As...".
    QString SaveProject(const QString &name, double acceleration)
    {
        // The value is set before the dialog is answered, so the saved file carries it. The
        // answerer lives only for this call.
        SetProgram(acceleration);
        ScopedSaveFileAnswerer save;
        save.answer(FilePath(name));
        EXPECT_TRUE(form->driveCommands().SaveProjectAs()) << name.toStdString();
        return FilePath(name);
    }

    // Saved in the order a, b, c with 11, 12 and 13, so a newest-first list reads c, b, a.
    std::array<QString, 3> SaveThreeProjects()
    {
        return {SaveProject("a.K730Proj", 11), SaveProject("b.K730Proj", 12), SaveProject("c.K730Proj", 13)};
    }

    // Only the caption "Open" maps to the Open page; "Save" and "Save As" both return the Save As
    // page. Activating the "Save" tab itself saves, as SaveTabSavesAndShowsSaveAsNextTime shows.
    TBackstageFilePage *ShowPage(const QString &tab)
    {
        form->ShowBackstage(true);
        form->BackstageView->setActiveTab(form->BackstageView->indexOfTab(tab));
        return tab == QStringLiteral("Open") ? form->BackstageOpenPage : form->BackstageSaveAsPage;
    }

    // A gallery item keeps its full path in Qt::UserRole, while its text is a caption starting
    // with the file name and a newline.
    static QStringList Paths(const QListWidget *gallery)
    {
        QStringList paths;
        for (int i = 0; i < gallery->count(); ++i)
            paths << gallery->item(i)->data(Qt::UserRole).toString();
        return paths;
    }
    static QStringList Captions(const QListWidget *list)
    {
        QStringList captions;
        for (int i = 0; i < list->count(); ++i)
            captions << list->item(i)->text();
        return captions;
    }
    // The itemClicked signal is emitted directly, without mouse events.
    static void Click(QListWidget *list, int row) { Q_EMIT list->itemClicked(list->item(row)); }
    // Triggers the first action whose text matches exactly, and records a failure when none does.
    static void Trigger(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action->trigger();
        }
        ADD_FAILURE() << "no menu item " << text.toStdString();
    }
};

} // namespace

// The backstage is built lazily, so it is null until the application button is clicked.
TEST_F(BackstageTest, FileTabsAreEnabledWithTheirLocations)
{
    Show();
    // The backstage's pages are made when it is first shown.
    EXPECT_EQ(form->BackstageView, nullptr);
    form->RibbonMenu->applicationButton()->click();
    for (const char *tab : {"Open", "Save", "Save As"})
        EXPECT_TRUE(form->BackstageView->isTabEnabled(form->BackstageView->indexOfTab(tab))) << tab;
    EXPECT_EQ(Captions(form->BackstageOpenPage->bvgcLocations),
              (QStringList{"Recent Projects", "Computer", "Backup"}));
    EXPECT_EQ(Captions(form->BackstageSaveAsPage->bvgcLocations), QStringList{"Computer"});
    EXPECT_EQ(form->BackstageView->tabCaption(form->BackstageView->activeTab()), QStringLiteral("Open"));
    EXPECT_EQ(form->BackstageOpenPage->selectedLocation(), QStringLiteral("Recent Projects"));
    EXPECT_EQ(ShowPage("Save As")->selectedLocation(), QStringLiteral("Computer"));
}

// Three saves into one folder list that folder once. Re-saving a turns c, b, a into a, c, b, and
// the list is refreshed only when the backstage is shown again.
TEST_F(BackstageTest, GalleriesListTheRecentProjectsNewestFirst)
{
    Show();
    const auto [a, b, c] = SaveThreeProjects();
    TBackstageFilePage *page = ShowPage("Open");
    EXPECT_EQ(Paths(page->bvgcRecentDocuments), (QStringList{c, b, a}));
    EXPECT_TRUE(page->bvgcRecentDocuments->item(0)->text().startsWith(QStringLiteral("c.K730Proj\n")));
    EXPECT_EQ(Paths(page->bvgcRecentPaths), QStringList{Folder()});
    EXPECT_EQ(Paths(ShowPage("Save As")->bvgcRecentPaths), QStringList{Folder()});

    // Re-saving a listed project moves it to the top; showing the backstage refreshes.
    form->ShowBackstage(false);
    SaveProject("a.K730Proj", 11);
    EXPECT_EQ(Paths(ShowPage("Open")->bvgcRecentDocuments), (QStringList{a, c, b}));
}

TEST_F(BackstageTest, ClickingARecentProjectOpensIt)
{
    Show();
    const QString pump = SaveProject("pump.K730Proj", 21);
    const QString fan = SaveProject("fan.K730Proj", 5);
    // The value 9 differs from both files, so a load is visible in Program().
    SetProgram(9);
    ProjectModified = false;
    TBackstageFilePage *page = ShowPage("Open");
    // The list is fan, pump (newest first), so row 1 loads pump and the value changes from 9 to
    // 21.
    Click(page->bvgcRecentDocuments, 1);
    EXPECT_EQ(Program(), Currency::fromDouble(21));
    EXPECT_EQ(CurrentFileName, pump);
    EXPECT_FALSE(form->isBackstageShown());

    // A file that is gone is reported and stays in the list.
    ASSERT_TRUE(QFile::remove(fan));
    page = ShowPage("Open");
    answers.clear();
    // Row 0 is the deleted fan. The load fails with a message, the value stays 21 and the row is
    // kept.
    Click(page->bvgcRecentDocuments, 0);
    EXPECT_EQ(answers.texts(), QStringList{"The file you are trying to load does not exist!"});
    EXPECT_EQ(Program(), Currency::fromDouble(21));
    EXPECT_EQ(Paths(page->bvgcRecentDocuments), (QStringList{fan, pump}));
}

TEST_F(BackstageTest, RemoveAndPinAreKeptInTheRecentDocumentsFile)
{
    Show();
    const auto [a, b, c] = SaveThreeProjects();
    TBackstageFilePage *page = ShowPage("Open");
    // From c, b, a, pinning row 1 marks b and removing row 2 drops a. The file then reads Count=2,
    // 0=c with 0Pinned=0, and 1=b with 1Pinned=1.
    Trigger(page->recentDocumentsMenu(1), QStringLiteral("Pin project to list"));
    Trigger(page->recentDocumentsMenu(2), QStringLiteral("Remove project from list"));
    EXPECT_EQ(Paths(page->bvgcRecentDocuments), (QStringList{c, b}));
    EXPECT_TRUE(page->bvgcRecentDocuments->item(1)->font().bold());
    EXPECT_TRUE(page->recentDocumentsMenu(1)->actions().last()->isChecked());

    form.reset();
    QFile ini(RecentDocumentsFileName());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(RecentDocumentsFileName().endsWith(QStringLiteral("/K730DESK_RecentDocuments.ini")));
    EXPECT_TRUE(FromWin1252(ini.readAll())
                    .startsWith(QStringLiteral("[RecentDocuments]\r\nCount=2\r\n0=") + c + QStringLiteral("\r\n0Pinned=0\r\n1=")
                                + b + QStringLiteral("\r\n1Pinned=1\r\n")));

    Show();
    page = ShowPage("Open");
    EXPECT_EQ(Paths(page->bvgcRecentDocuments), (QStringList{c, b}));
    // After reloading, b's pin item is checked, so triggering it again unpins b.
    Trigger(page->recentDocumentsMenu(1), QStringLiteral("Pin project to list"));
    EXPECT_FALSE(form->driveCommands().recentDocuments().recentDocuments()[1].pinned);
}

TEST_F(BackstageTest, BrowseOnSaveAsSavesThroughTheDialog)
{
    Show();
    TBackstageFilePage *page = ShowPage("Save As");
    {
        // No answer is given, so the dialog is asked once, cancelled, and the backstage stays
        // open.
        ScopedSaveFileAnswerer save; // cancelled: the backstage stays
        page->btnBrowsePath->click();
        EXPECT_EQ(save.requests().size(), 1);
        EXPECT_TRUE(form->isBackstageShown());
    }
    ScopedSaveFileAnswerer save;
    save.answer(FilePath("browsed"));
    page->btnBrowsePath->click();
    // The answer "browsed" has no extension, and the saved file gets .K730Proj appended.
    EXPECT_TRUE(QFile::exists(FilePath("browsed.K730Proj")));
    EXPECT_EQ(CurrentFileName, FilePath("browsed.K730Proj"));
    EXPECT_FALSE(form->isBackstageShown());

    // A recent folder starts the dialog there.
    page = ShowPage("Save As");
    ASSERT_EQ(Paths(page->bvgcRecentPaths), QStringList{Folder()});
    // The single answer was already used, so this second request is cancelled. It suggests the
    // current file's path, and the backstage and the empty dialog folder are left as they were.
    Click(page->bvgcRecentPaths, 0);
    ASSERT_EQ(save.requests().size(), 2);
    EXPECT_EQ(save.requests()[1].suggestedPath, FilePath("browsed.K730Proj"));
    EXPECT_TRUE(form->isBackstageShown());
    EXPECT_TRUE(form->driveCommands().dialogFolder().isEmpty());
}

TEST_F(BackstageTest, OpenPageCommandsUseTheOpenDialogs)
{
    Show();
    SaveProject("pump.K730Proj", 21);
    // Browse and Backup start in ProjectDialogFolder(), a recent folder starts in that folder.
    // Every case must ask exactly one cancelled dialog and leave "Computer" selected.
    const struct {
        const char *name;
        std::function<void(TBackstageFilePage *)> click;
        const char *caption;
        QString folder;
    } cases[] = {
        {"browse", [](TBackstageFilePage *p) { p->btnBrowsePath->click(); }, "Open K730 File", ProjectDialogFolder()},
        {"recent folder", [](TBackstageFilePage *p) { Click(p->bvgcRecentPaths, 0); }, "Open K730 File", Folder()},
        {"backup", [](TBackstageFilePage *p) { Click(p->bvgcLocations, 2); }, "Open K730 Backup File",
         ProjectDialogFolder()},
    };
    for (const auto &c : cases) {
        TBackstageFilePage *page = ShowPage("Open");
        page->SelectLocation(QStringLiteral("Computer"));
        ScopedOpenFileAnswerer open; // cancelled
        c.click(page);
        ASSERT_EQ(open.requests().size(), 1) << c.name;
        EXPECT_EQ(open.requests()[0].caption, QString::fromLatin1(c.caption)) << c.name;
        EXPECT_EQ(open.requests()[0].folder, c.folder) << c.name;
        EXPECT_EQ(page->selectedLocation(), QStringLiteral("Computer")) << c.name;
    }
}

TEST_F(BackstageTest, SaveTabSavesAndShowsSaveAsNextTime)
{
    Show();
    const QString pump = SaveProject("pump.K730Proj", 21);
    SetProgram(7);
    ProjectModified = true;
    // Showing the Save tab saves 7 into pump, clears ProjectModified and closes the backstage. The
    // next backstage then opens on Save As.
    ShowPage("Save");
    EXPECT_FALSE(ProjectModified);
    EXPECT_FALSE(form->isBackstageShown());
    EXPECT_EQ(form->BackstageView->tabCaption(form->BackstageView->activeTab()), QStringLiteral("Save As"));
    SetProgram(1);
    ScopedOpenFileAnswerer open;
    // The value is changed to 1 before reopening pump, so reading back 7 proves that the Save tab
    // wrote the file.
    open.answer(pump);
    ShowPage("Open");
    ProjectModified = false;
    EXPECT_TRUE(form->driveCommands().OpenProject());
    EXPECT_EQ(Program(), Currency::fromDouble(7));
}
