#include "WindowOnScreen.h"

#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// The frame the window system puts around the window: its own once it has one, else that of
// its parent window (the same window manager draws both), else none.
QMargins FrameOf(const QWidget *window, const QWidget *parent)
{
    if (const QWindow *handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    if (parent && parent->windowHandle())
        return parent->windowHandle()->frameMargins();
    return {};
}

} // namespace

void FitWindowToScreen(QWidget *window)
{
    if (!window || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QWidget *parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (parent && !parent->isVisible())
        parent = nullptr;
    const QScreen *screen = parent ? parent->screen() : window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Its window in the window system, as showing would make it: some platforms know its frame
    // from then on.
    if (!window->windowHandle())
        window->winId();
    const QMargins frame = FrameOf(window, parent);
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());

    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    window->resize(window->size().boundedTo(area.size() - frameSize).expandedTo(least));

    const QSize outer = window->size() + frameSize;
    const QRect around = parent ? parent->frameGeometry() : area;
    QPoint place = around.center() - QPoint(outer.width() / 2, outer.height() / 2);
    // Inside the area; a window larger than the area keeps its top left corner (its title bar)
    // in view.
    place.setX(qMax(area.left(), qMin(place.x(), area.left() + area.width() - outer.width())));
    place.setY(qMax(area.top(), qMin(place.y(), area.top() + area.height() - outer.height())));
    window->move(place);
}
