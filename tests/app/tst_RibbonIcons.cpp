// The command pictures look the same whether drawn at every size up front or only at the size
// a window asks for: the pixels of each picture, at every size and in every mode, against an
// icon holding the picture drawn at all five sizes.

#include "RibbonIcons.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

constexpr int LastIcon = int(TK730Icon::Web);

// The icon as the program built it before: every drawn size added at once.
QIcon IconOfAllSizes(TK730Icon id)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(K730IconPixmap(id, size));
    return icon;
}

QImage Pixels(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage Painted(const QIcon &icon, const QSize &size, QIcon::Mode mode)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode);
    painter.end();
    return image;
}

QImage ButtonPixels(const QIcon &icon, int size, bool enabled)
{
    QToolButton button;
    button.setToolButtonStyle(Qt::ToolButtonIconOnly);
    button.setIconSize(QSize(size, size));
    button.setIcon(icon);
    button.setEnabled(enabled);
    button.resize(size + 12, size + 12);
    return button.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QIcon::Mode Modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
// The drawn sizes, sizes between and beside them, and one above the largest.
const int RequestedSizes[] = {8, 16, 20, 24, 28, 32, 40, 48, 56, 64, 96};

} // namespace

TEST(RibbonIcons, EveryPictureKeepsItsPixelsAtEverySizeAndMode)
{
    for (int i = 0; i <= LastIcon; ++i) {
        const auto id = TK730Icon(i);
        const QIcon before = IconOfAllSizes(id);
        const QIcon now = K730Icon(id);
        EXPECT_EQ(now.availableSizes(), before.availableSizes()) << "icon " << i;
        for (int size : RequestedSizes) {
            const QSize requested(size, size);
            for (QIcon::Mode mode : Modes) {
                SCOPED_TRACE(testing::Message() << "icon " << i << ", size " << size << ", mode " << int(mode));
                EXPECT_EQ(now.actualSize(requested, mode), before.actualSize(requested, mode));
                const QImage expected = Pixels(before.pixmap(requested, mode));
                EXPECT_EQ(Pixels(now.pixmap(requested, mode)), expected);
                // Asked again (from what was kept), the same.
                EXPECT_EQ(Pixels(now.pixmap(requested, mode)), expected);
                EXPECT_EQ(Painted(now, requested, mode), Painted(before, requested, mode));
            }
        }
    }
}

TEST(RibbonIcons, ButtonsLookTheSameEnabledAndDisabled)
{
    for (int i = 0; i <= LastIcon; ++i) {
        const auto id = TK730Icon(i);
        for (int size : {16, 32}) {
            for (bool enabled : {true, false}) {
                SCOPED_TRACE(testing::Message() << "icon " << i << ", size " << size << ", enabled " << enabled);
                EXPECT_EQ(ButtonPixels(K730Icon(id), size, enabled), ButtonPixels(IconOfAllSizes(id), size, enabled));
            }
        }
    }
}

TEST(RibbonIcons, ADisabledPictureFollowsThePalette)
{
    const QPalette original = QApplication::palette();
    const QIcon now = K730Icon(TK730Icon::Save);
    const QIcon before = IconOfAllSizes(TK730Icon::Save);
    const QImage first = Pixels(now.pixmap(QSize(32, 32), QIcon::Disabled));
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(200, 40, 40));
    QApplication::setPalette(dark);
    EXPECT_EQ(Pixels(now.pixmap(QSize(32, 32), QIcon::Disabled)), Pixels(before.pixmap(QSize(32, 32), QIcon::Disabled)));
    EXPECT_EQ(Pixels(now.pixmap(QSize(32, 32), QIcon::Selected)), Pixels(before.pixmap(QSize(32, 32), QIcon::Selected)));
    QApplication::setPalette(original);
    EXPECT_EQ(Pixels(now.pixmap(QSize(32, 32), QIcon::Disabled)), first);
}
