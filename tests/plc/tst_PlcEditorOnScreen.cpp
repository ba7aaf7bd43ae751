// The editor on screens of the sizes users have: it opens inside the screen it starts on, and
// at its least size on a 1024x768 screen every command, tab and the PLC lamp can be reached
// with the mouse, and no caption is cut.

#include "PlcEditorFixture.h"

#include "ClippedCaptions.h"
#include "FILEPLC.h"
#include "OffscreenScreenSize.h"
#include "Ribbon.h"
#include "SystemInput.h"
#include "TestSupport.h"

#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

QRect ScreenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QRect OnScreen(const QWidget *widget, const QRect &local)
{
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// The whole widget shows: on the screen, and cut neither by what holds it (a scrolled band,
// the window's edge) nor by a widget over it.
bool WhollyShown(const QWidget *widget)
{
    return widget->isVisible() && widget->visibleRegion() == QRegion(widget->rect())
        && ScreenArea().contains(OnScreen(widget, widget->rect()));
}

std::string Describe(const QWidget *widget)
{
    const QRect at = OnScreen(widget, widget->rect());
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    const QString name = button && !button->text().isEmpty() ? button->text() : widget->objectName();
    return QStringLiteral("%1 at %2,%3 %4x%5 on a screen of %6x%7")
        .arg(name)
        .arg(at.x())
        .arg(at.y())
        .arg(at.width())
        .arg(at.height())
        .arg(ScreenArea().width())
        .arg(ScreenArea().height())
        .toStdString();
}

class PlcEditorOnScreen : public PlcEditorTest {
protected:
    // Four recent files, so that the recent items show on the ribbon too.
    void storeRecentFiles()
    {
        for (int i = 1; i <= Plc::RecentFileCount; ++i) {
            const QString file = m_dir.filePath(QStringLiteral("line %1 of the bottling plant.K730PLC").arg(i));
            ASSERT_TRUE(Plc::WritePlcFile(file, Plc::EmptyLadder(), nullptr, nullptr));
            storeSetting(QStringLiteral("PHIS"), QStringLiteral("P%1").arg(i), file);
        }
    }

    // Clicks the ribbon's arrows, as a user would, until the button shows whole.
    static void scrollIntoView(TPLCForm1 &form, const QToolButton *button)
    {
        const auto *left = form.Ribbon->findChild<QToolButton *>(QStringLiteral("RibbonScrollLeft"));
        const auto *right = form.Ribbon->findChild<QToolButton *>(QStringLiteral("RibbonScrollRight"));
        ASSERT_TRUE(left && right);
        for (int clicks = 0; clicks < 20 && !WhollyShown(button); ++clicks) {
            const int bandStart = left->mapToGlobal(QPoint(left->width(), 0)).x();
            const bool beforeTheBand = button->mapToGlobal(QPoint(0, 0)).x() < bandStart;
            const QToolButton *arrow = beforeTheBand ? left : right;
            ASSERT_TRUE(arrow->isVisible() && arrow->isEnabled()) << Describe(button);
            ASSERT_TRUE(WhollyShown(arrow)) << Describe(arrow);
            SystemInput::Click(arrow);
            SystemInput::Flush();
            QApplication::processEvents();
        }
    }

    // Clicks the tab bar's scroll buttons until tab `index` shows whole, then the tab.
    static void clickTab(QTabBar *bar, int index)
    {
        const auto scrollButtonOver = [bar](const QRect &tab) -> QToolButton * {
            for (QToolButton *scroll : bar->findChildren<QToolButton *>()) {
                if (scroll->isVisible() && scroll->geometry().intersects(tab))
                    return scroll;
            }
            return nullptr;
        };
        for (int clicks = 0; clicks < 10; ++clicks) {
            const QRect tab = bar->tabRect(index);
            if (bar->rect().contains(tab) && !scrollButtonOver(tab))
                break;
            const bool beyondTheRight = tab.center().x() > bar->width() / 2;
            QToolButton *scroll = bar->findChild<QToolButton *>(beyondTheRight ? QStringLiteral("ScrollRightButton")
                                                                                : QStringLiteral("ScrollLeftButton"));
            ASSERT_TRUE(scroll && WhollyShown(scroll)) << bar->tabText(index).toStdString();
            SystemInput::Click(scroll);
            SystemInput::Flush();
            QApplication::processEvents();
        }
        const QRect tab = bar->tabRect(index);
        ASSERT_TRUE(bar->rect().contains(tab) && !scrollButtonOver(tab)) << bar->tabText(index).toStdString();
        ASSERT_TRUE(ScreenArea().contains(OnScreen(bar, tab))) << bar->tabText(index).toStdString();
        SystemInput::Click(bar, tab.center());
        ASSERT_TRUE(WaitUntil([&] { return bar->currentIndex() == index; })) << bar->tabText(index).toStdString();
    }
};

// The frame of the window inside the screen's available area, at the size the editor asks for
// where the screen has room for it.
TEST_F(PlcEditorOnScreen, TheEditorOpensInsideTheScreenItStartsOn)
{
    const struct {
        QSize screen;
        bool withParent; // a window near the screen's corner opens it
        QSize size;      // the editor's size, frame left out; empty: the area less the frame
    } cases[] = {
        {{1024, 768}, false, {}},
        {{1024, 768}, true, {}},
        {{1366, 768}, false, {1300, 0}},
        {{1366, 768}, true, {1300, 0}},
        {{1920, 1080}, false, {1300, 860}},
        {{1920, 1080}, true, {1300, 860}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height()
                                        << (c.withParent ? " from a window" : ""));
        ScopedOffscreenScreenSize screen(c.screen);
        QWidget parent;
        if (c.withParent) {
            parent.setGeometry(c.screen.width() - 500, c.screen.height() - 300, 400, 200);
            parent.show();
            ASSERT_TRUE(WaitUntil([&] { return parent.isVisible(); }));
            editor = std::make_unique<TPLCForm1>(&parent);
        }
        TPLCForm1 &form = Show();
        const QRect frame = form.frameGeometry();
        const QSize frameSize = frame.size() - form.size();
        EXPECT_TRUE(ScreenArea().contains(frame)) << Describe(&form);
        EXPECT_EQ(form.width(), c.size.width() > 0 ? c.size.width() : c.screen.width() - frameSize.width());
        EXPECT_EQ(form.height(), c.size.height() > 0 ? c.size.height() : c.screen.height() - frameSize.height());
        EXPECT_EQ(ClippedCaptions(&form), "");
        editor.reset();
    }
}

TEST_F(PlcEditorOnScreen, AtItsLeastSizeOnA1024x768ScreenEveryCommandTabAndTheLampCanBeReached)
{
    storeRecentFiles();
    ScopedOffscreenScreenSize screen(QSize(1024, 768));
    TPLCForm1 &form = Show();
    // The output cell: the function buttons show in place of their note.
    select(1, Plc::OutputCell);
    form.resize(form.minimumSize());
    ASSERT_TRUE(WaitUntil([&] { return form.size() == form.minimumSize(); }));
    EXPECT_TRUE(ScreenArea().contains(form.frameGeometry())) << Describe(&form);
    EXPECT_EQ(ClippedCaptions(&form), "");

    // The ribbon, narrower than its groups need, scrolls: each command shows whole in turn.
    const auto *right = form.Ribbon->findChild<QToolButton *>(QStringLiteral("RibbonScrollRight"));
    ASSERT_TRUE(right && right->isVisible()) << "the ribbon does not fit and scrolls";
    int commands = 0;
    for (const TRibbonGroup *group : form.Ribbon->tab(0)->groups()) {
        for (const QToolButton *button : group->buttons()) {
            if (button->isHidden())
                continue;
            ++commands;
            scrollIntoView(form, button);
            EXPECT_TRUE(WhollyShown(button)) << Describe(button);
            EXPECT_EQ(ClippedCaptions(&form), "");
        }
    }
    EXPECT_EQ(commands, 21) << "every command of the ribbon, the four recent files among them";

    // Every page's tab, and what each page shows.
    QTabBar *tabs = form.PLC_OPTIONS->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        clickTab(tabs, i);
        EXPECT_EQ(form.PLC_OPTIONS->currentIndex(), i);
        EXPECT_EQ(ClippedCaptions(&form), "");
        for (const QAbstractButton *button : form.PLC_OPTIONS->currentWidget()->findChildren<QAbstractButton *>()) {
            if (button->isVisible()) {
                EXPECT_TRUE(WhollyShown(button)) << Describe(button);
            }
        }
    }

    // The tools beside and above the grid (those of the output cell), the lamp, the grid and
    // the menu bar.
    QList<const QWidget *> shown{form.PLCSTATUS, form.PLCGRID->viewport()};
    for (const QWidget *button : {form.Contact_NO, form.Contact_NC, form.Horizontal_Line_left, form.Output_block,
                                  form.Vertical_Line_up, form.Vertical_Line_down, form.InputSymbolButton,
                                  form.OutputSymbolButton, form.UsageButton, form.CellInfoButton, form.SpeedButton2,
                                  form.DeleteButton})
        shown << button;
    for (const QToolButton *button : form.FunctionButtons)
        shown << button;
    for (const QWidget *widget : shown)
        EXPECT_TRUE(WhollyShown(widget)) << Describe(widget);
    for (QAction *menu : form.MenuBar->actions())
        EXPECT_TRUE(ScreenArea().contains(OnScreen(form.MenuBar, form.MenuBar->actionGeometry(menu))))
            << menu->text().toStdString();
}

} // namespace
