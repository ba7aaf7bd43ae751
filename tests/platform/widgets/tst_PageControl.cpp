// Tab pages that show changing values: a value that changes repaints itself, not the page
// and every control around it; what moves the tab bar or needs more room still gets it.

#include "PageControl.h"

#include "PaintCounter.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QWindow>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A window with two pages; the first shows a value with a button below it.
class PageControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        pages = new TPageControl(&window);
        layout->addWidget(pages);
        auto *page = new QWidget;
        auto *grid = new QGridLayout(page);
        value = new QLabel(QStringLiteral("1:"), page);
        value->setMinimumWidth(200);
        value->setFrameShape(QFrame::StyledPanel);
        button = new QPushButton(QStringLiteral("Beside"), page);
        grid->addWidget(value, 0, 0);
        grid->addWidget(button, 1, 0);
        grid->setRowStretch(2, 1);
        pages->addTab(page, QStringLiteral("Values"));
        pages->addTab(new QWidget, QStringLiteral("Setup"));
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(WaitUntil([this] { return window.windowHandle() && window.windowHandle()->isExposed(); }))
            << "the window was never shown";
        Settle();
    }

    // What the window had to paint is painted: one pass paints everything that changed.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    QWidget window;
    TPageControl *pages = nullptr;
    QLabel *value = nullptr;
    QPushButton *button = nullptr;
};

} // namespace

TEST_F(PageControlTest, ANewValueRepaintsItselfNotTheControlsAroundIt)
{
    PaintCounter atValue(value), atButton(button), atPages(pages);
    for (const QString &text : {QStringLiteral("1: 230.4 V"), QStringLiteral("1: -"), QStringLiteral("1: 12.0 A")}) {
        SCOPED_TRACE(text.toStdString());
        const int before = atValue.paints;
        value->setText(text);
        ASSERT_TRUE(WaitUntil([&] { return atValue.paints > before; })) << "the value was not repainted";
        Settle();
        EXPECT_EQ(atButton.paints, 0);
        // The pages' frame only under the value, which lets it show through.
        const QRect underValue(value->mapTo(pages, QPoint()), value->size());
        EXPECT_TRUE(underValue.contains(atPages.painted.boundingRect())) << "the pages were repainted beyond the value";
    }
}

// What moves the tab bar (a caption that grows, larger letters on the tabs) draws the pages
// whole again, their frame around the moved parts. A value that needs more room than the
// window has gets it: the window grows and shows the value whole.
TEST_F(PageControlTest, WhatNeedsMoreRoomGetsItAndIsDrawnWhole)
{
    const struct {
        const char *name;
        std::function<void(TPageControl *)> change;
    } moves[] = {
        {"a caption that grows", [](TPageControl *p) { p->setTabText(0, QStringLiteral("Values of the six channels")); }},
        {"larger letters on the tabs",
         [](TPageControl *p) {
             QFont larger = p->tabBar()->font();
             larger.setPointSizeF(larger.pointSizeF() * 2);
             p->tabBar()->setFont(larger);
         }},
    };
    for (const auto &m : moves) {
        SCOPED_TRACE(m.name);
        PaintCounter atPages(pages);
        const QRect bar = pages->tabBar()->geometry();
        m.change(pages);
        ASSERT_TRUE(WaitUntil([&] { return pages->tabBar()->geometry() != bar; })) << "the tab bar did not move";
        EXPECT_TRUE(WaitUntil([&] { return atPages.painted.contains(pages->rect()); })) << "the pages were not drawn again";
    }

    value->setMinimumWidth(600);
    EXPECT_TRUE(WaitUntil([&] { return value->mapTo(&window, value->rect().bottomRight()).x() < window.width(); }))
        << "the value is cut at the window's edge, " << window.width() << " pixels";
}
