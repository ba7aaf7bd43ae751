#include "DeferredIconStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <memory>

namespace {

// What the icon is asked for with, kept until it is first needed; the copies of one icon
// share it, so the picture is read once.
struct DeferredIconState {
    QPointer<QStyle> style; // the base style; gone after a change of the application's style
    QStyle::StandardPixmap which{};
    bool hasOption = false;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QPointer<const QWidget> widget;
    bool resolved = false;
    QIcon icon;
};

class TDeferredIconEngine : public QIconEngine {
public:
    explicit TDeferredIconEngine(std::shared_ptr<DeferredIconState> state)
        : m_state(std::move(state))
    {
    }

    // The rect comes aligned to the icon's actual size already: painted as the base style's
    // pixmap icons paint, the picture for the rect's device pixels.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice *device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    // The size is in device pixels already, as the base style's pixmaps are looked up.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("TDeferredIconEngine"); }
    QIconEngine *clone() const override { return new TDeferredIconEngine(m_state); }

private:
    const QIcon &icon()
    {
        DeferredIconState &s = *m_state;
        if (!s.resolved) {
            s.resolved = true;
            QStyleOption option;
            option.direction = s.direction;
            const QStyle *style = s.style ? s.style.data() : QApplication::style();
            s.icon = style->standardIcon(s.which, s.hasOption ? &option : nullptr, s.widget.data());
        }
        return s.icon;
    }

    std::shared_ptr<DeferredIconState> m_state;
};

} // namespace

TDeferredIconStyle::TDeferredIconStyle(QStyle *base)
    : QProxyStyle(base)
{
}

bool TDeferredIconStyle::isDeferred(StandardPixmap standardIcon)
{
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
    case SP_CommandLink:
    case SP_LineEditClearButton:
        return true;
    default:
        return false;
    }
}

QIcon TDeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                       const QWidget *widget) const
{
    if (!isDeferred(standardIcon))
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    auto state = std::make_shared<DeferredIconState>();
    state->style = baseStyle();
    state->which = standardIcon;
    state->hasOption = option != nullptr;
    if (option)
        state->direction = option->direction;
    state->widget = widget;
    return QIcon(new TDeferredIconEngine(std::move(state)));
}
