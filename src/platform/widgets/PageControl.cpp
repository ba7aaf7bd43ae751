#include "PageControl.h"

#include <QEvent>
#include <QList>
#include <QRect>

namespace {

// Where the tab bar, the pages and any corner widgets are.
QList<QRect> PartPlaces(const QWidget *pages)
{
    QList<QRect> places;
    for (const QWidget *part : pages->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        places.append(part->geometry());
    return places;
}

} // namespace

bool TPageControl::event(QEvent *event)
{
    if (event->type() != QEvent::LayoutRequest || !isVisible() || !updatesEnabled())
        return QTabWidget::event(event);
    // The parts are laid out again and the request passed on as QTabWidget does; its repaint
    // of the whole is kept for when a part has moved. A changed label repaints itself.
    const QList<QRect> before = PartPlaces(this);
    setAttribute(Qt::WA_UpdatesDisabled);
    const bool handled = QTabWidget::event(event);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    if (PartPlaces(this) != before)
        update();
    return handled;
}
