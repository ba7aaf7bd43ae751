#include "WindowOnScreen.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

QMargins KnownFrame(const QWidget *window)
{
    const QWindow *handle = window ? window->windowHandle() : nullptr;
    return handle && window->isVisible() ? handle->frameMargins() : QMargins();
}

// The frame the window system puts around the window: its own once it has one, else that of
// another framed window of the program (its parent window first: one window manager draws
// them all alike), else none known. On X11 a window's frame is known only once the manager
// has framed it, after its first show.
QMargins FrameOf(const QWidget *window, const QWidget *parent)
{
    if (const QWindow *handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    if (const QMargins frame = KnownFrame(parent); !frame.isNull())
        return frame;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || other->windowType() == Qt::Popup || other->windowType() == Qt::ToolTip)
            continue;
        if (const QMargins frame = KnownFrame(other); !frame.isNull())
            return frame;
    }
    return {};
}

// Fits the window; false where its frame is not known yet (it is fitted again once framed).
bool Fit(QWidget *window)
{
    const QWidget *parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (parent && !parent->isVisible())
        parent = nullptr;
    const QScreen *screen = parent ? parent->screen() : window->screen();
    if (!screen)
        return true;
    const QRect area = screen->availableGeometry();
    const QMargins frame = FrameOf(window, parent);
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());

    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    const QSize size = window->size().boundedTo(area.size() - frameSize).expandedTo(least);

    const QSize outer = size + frameSize;
    const QRect around = parent ? parent->frameGeometry() : area;
    QPoint place = around.center() - QPoint(outer.width() / 2, outer.height() / 2);
    // Inside the area; a window larger than the area keeps its top left corner (its title bar)
    // in view.
    place.setX(qMax(area.left(), qMin(place.x(), area.left() + area.width() - outer.width())));
    place.setY(qMax(area.top(), qMin(place.y(), area.top() + area.height() - outer.height())));
    if (frame.isNull() && !window->testAttribute(Qt::WA_WState_Created)) {
        // Not yet made in the window system: the window manager puts its frame, whatever it
        // is, at the place asked for.
        window->resize(size);
        window->move(place);
        return false;
    }
    // The window's own rectangle, inside its frame: a move() of a window the window system
    // has made but not yet framed would put the window itself where its frame belongs, and its
    // title bar above the area.
    window->setGeometry(QRect(place + QPoint(frame.left(), frame.top()), size));
    return !frame.isNull();
}

// Once the window manager has framed a window whose frame was not known when it was fitted,
// the window is fitted again with its frame, before the user can do anything with it. The
// frame is looked at as the window moves, is painted or becomes active: the manager frames a
// window before it shows it.
class TFitOnceFramed : public QObject {
public:
    static constexpr const char *Name = "FitOnceFramed";

    explicit TFitOnceFramed(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(Name));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_window
            && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Paint || type == QEvent::WindowActivate)
            && !KnownFrame(m_window).isNull()) {
            m_window->removeEventFilter(this);
            const QRect area = m_window->screen() ? m_window->screen()->availableGeometry() : QRect();
            if (!(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
                && !area.contains(m_window->frameGeometry()))
                Fit(m_window);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

void FitWindowToScreen(QWidget *window)
{
    if (!window || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    if (!Fit(window) && !window->findChild<QObject *>(QLatin1String(TFitOnceFramed::Name), Qt::FindDirectChildrenOnly))
        new TFitOnceFramed(window);
}
