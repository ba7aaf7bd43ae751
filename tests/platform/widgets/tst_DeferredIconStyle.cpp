/*
 * Checks TDeferredIconStyle installed over a Fusion base. For the pixmaps it defers, its icons ask
 * the base for their picture only when first drawn, and copies of an icon share that picture.
 * These icons match Fusion in every size, mode and direction, and they still draw after the style
 * is replaced. Other pixmaps are asked of the base at once. CountingStyle counts the base's
 * standardIcon calls, and m_reference is a separate Fusion used for comparison.
 */
#include "DeferredIconStyle.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Fusion, counting the standard icons it is asked for.
class CountingStyle : public QProxyStyle {
public:
    // The proxy wraps a Fusion style made for it alone.
    CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const override
    {
        // The counter is mutable because standardIcon is const.
        ++asked;
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
    mutable int asked = 0;
};

class DeferredIcons : public testing::Test {
protected:
    // Only the style's name is saved, because QApplication::setStyle deletes the style it
    // replaces. The destructor restores the style by that name.
    DeferredIcons() : m_savedStyle(QApplication::style()->name())
    {
        m_counting = new CountingStyle;
        QApplication::setStyle(new TDeferredIconStyle(m_counting)); // takes both
        // The reference is owned by the fixture and never installed, so asking it for icons adds
        // nothing to the count.
        m_reference.reset(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    ~DeferredIcons() override { QApplication::setStyle(m_savedStyle); }

    // The icon's pictures as a user sees them: each size in each mode, and painted.
    static void expectSamePictures(const QIcon &icon, const QIcon &reference)
    {
        // Both lists come out in the same order. A difference in count stops the test before any
        // indexing.
        const QList<QImage> ours = pictures(icon), theirs = pictures(reference);
        ASSERT_EQ(ours.size(), theirs.size());
        for (qsizetype i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i].size(), theirs[i].size()) << "picture " << i;
            EXPECT_TRUE(ours[i] == theirs[i]) << "picture " << i;
        }
    }
    // Gives 25 images: for each of five sizes, one pixmap per mode and then one painted picture.
    // The painted canvas is wider than it is high, so it also checks how the icon places itself.
    static QList<QImage> pictures(const QIcon &icon)
    {
        QList<QImage> images;
        for (const int size : {8, 16, 24, 32, 48}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
                images << icon.pixmap(QSize(size, size), mode).toImage();
            QImage painted(size + 6, size + 4, QImage::Format_ARGB32_Premultiplied);
            painted.fill(Qt::white);
            QPainter painter(&painted);
            icon.paint(&painter, painted.rect());
            painter.end();
            images << painted;
        }
        return images;
    }

    QString m_savedStyle;
    // Owned by the installed deferring style, so the pointer is valid only until that style is
    // replaced.
    CountingStyle *m_counting = nullptr;
    std::unique_ptr<QStyle> m_reference;
};

TEST_F(DeferredIcons, ToolBarsAndCommandLinksReadTheirPicturesOnlyWhenDrawn)
{
    QToolBar bar;
    QCommandLinkButton link(QStringLiteral("Program Help"));
    EXPECT_EQ(m_counting->asked, 0);

    // Making the toolbar and the link asked for no icon. The extension button is found by the
    // object name Qt gives it.
    const auto *extension = bar.findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    const QImage drawn = extension->icon().pixmap(16).toImage();
    // Drawing the icon once asks the base exactly once.
    EXPECT_EQ(m_counting->asked, 1);
    QStyleOption option;
    // The option is taken from the button, so the reference icon is made for the same state and
    // direction.
    option.initFrom(extension);
    EXPECT_EQ(drawn, m_reference->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &option).pixmap(16).toImage());
    // Copies share the picture read once.
    const QIcon copy = extension->icon();
    // A copy drawn at another size reads nothing more.
    copy.pixmap(32);
    EXPECT_EQ(m_counting->asked, 1);
}

TEST_F(DeferredIcons, DeferredIconsDrawWhatTheBaseStyleDraws)
{
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_CommandLink, QStyle::SP_LineEditClearButton}) {
        SCOPED_TRACE(int(which));
        ASSERT_TRUE(TDeferredIconStyle::isDeferred(which));
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QStyleOption option;
            option.direction = direction;
            // Each pixmap is checked in both directions, since a style may give mirrored pictures.
            const QIcon icon = QApplication::style()->standardIcon(which, &option);
            const QIcon reference = m_reference->standardIcon(which, &option);
            EXPECT_FALSE(icon.isNull());
            EXPECT_EQ(icon.availableSizes(), reference.availableSizes());
            EXPECT_EQ(icon.actualSize(QSize(64, 64)), reference.actualSize(QSize(64, 64)));
            expectSamePictures(icon, reference);
        }
        // A request without an option must also match.
        const QIcon noOption = QApplication::style()->standardIcon(which);
        expectSamePictures(noOption, m_reference->standardIcon(which));
    }
}

TEST_F(DeferredIcons, OtherIconsComeFromTheBaseStyleAtOnce)
{
    EXPECT_FALSE(TDeferredIconStyle::isDeferred(QStyle::SP_DialogOkButton));
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // A pixmap that is not deferred is asked of the base at request time, before anything is
    // drawn.
    EXPECT_EQ(m_counting->asked, 1);
    expectSamePictures(icon, m_reference->standardIcon(QStyle::SP_MessageBoxWarning));
}

TEST_F(DeferredIcons, AnIconOutlivesTheStyleThatGaveIt)
{
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_CommandLink);
    // Setting the style by name deletes the deferring style, and CountingStyle with it.
    QApplication::setStyle(QStringLiteral("Fusion")); // the deferring style and its base are gone
    expectSamePictures(icon, m_reference->standardIcon(QStyle::SP_CommandLink));
}

} // namespace
