#include "Ribbon.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(Ribbon, TabsGroupsAndButtonsShowTheirActions)
{
    TRibbon ribbon;
    QAction open("&Open"), save("&Save"), saveAs("Save As..."), info("Project &Info"), hidden("Hidden");
    hidden.setVisible(false);
    TRibbonTab *home = ribbon.addTab("HOME", "H");
    ribbon.addTab("EDIT");
    TRibbonGroup *project = home->addGroup("Project");
    QToolButton *large = project->addLargeButton(&open);
    const QList<QToolButton *> small = project->addSmallButtons({&save, &saveAs, &info, &hidden});
    ASSERT_EQ(small.size(), 4);
    EXPECT_EQ(ribbon.count(), 2);
    EXPECT_EQ(ribbon.indexOfTab("EDIT"), 1);
    EXPECT_EQ(home->group("Project"), project);
    EXPECT_EQ(home->group("Missing"), nullptr);
    EXPECT_EQ(large->text(), "Open");
    EXPECT_EQ(small[1]->text(), "Save As...");
    EXPECT_EQ(large->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(small[0]->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_TRUE(small[3]->isHidden());
    hidden.setVisible(true);
    EXPECT_FALSE(small[3]->isHidden());
    EXPECT_EQ(ribbon.buttonsOf(&open), QList<QToolButton *>{large});

    open.setEnabled(false);
    EXPECT_FALSE(large->isEnabled());
    ribbon.setTabVisible(1, false);
    EXPECT_FALSE(ribbon.isTabVisible(1));
    ribbon.setCurrentIndex(0);
    EXPECT_EQ(ribbon.currentIndex(), 0);
}

TEST(Ribbon, CaptionsLeaveOutMnemonicsAndBreakLongLargeCaptions)
{
    EXPECT_EQ(RibbonCaption("Save &As && more"), "Save As & more");
    EXPECT_EQ(RibbonCaption("&Read from Drive"), "Read from Drive");
    EXPECT_EQ(RibbonLargeCaption("Read from Drive"), "Read from\nDrive");
    EXPECT_EQ(RibbonLargeCaption("Modified Parameters"), "Modified\nParameters");
    EXPECT_EQ(RibbonLargeCaption("Restore"), "Restore");
    EXPECT_EQ(RibbonLargeCaption("Unbreakablecaption"), "Unbreakablecaption");
}

TEST(Backstage, TabsPagesAndCommandButtons)
{
    TBackstageView view;
    QWidget *open = new QWidget, *about = new QWidget;
    view.addTab("Open", open);
    view.addTab("About", about);
    EXPECT_EQ(view.activeTab(), 0);
    int changes = 0, closes = 0;
    QObject::connect(&view, &TBackstageView::activeTabChanged, [&](int) { ++changes; });
    QObject::connect(&view, &TBackstageView::closeRequested, [&] { ++closes; });
    view.setActiveTab(view.indexOfTab("About"));
    EXPECT_EQ(view.activeTab(), 1);
    EXPECT_EQ(view.page(1), about);
    EXPECT_EQ(changes, 1);
    view.setActiveTab(7); // no such tab
    EXPECT_EQ(view.activeTab(), 1);
    view.setTabEnabled(0, false);
    EXPECT_FALSE(view.isTabEnabled(0));

    QAction properties("Properties");
    int runs = 0;
    QObject::connect(&properties, &QAction::triggered, [&] { ++runs; });
    QPushButton *button = view.addButton(&properties);
    button->click();
    EXPECT_EQ(runs, 1);
    properties.setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(closes, 0);
}

} // namespace
