#pragma once
// Where a ribbon tab's commands are on the screen, to compare before and after a change that
// must move none of them (a caption that changes, items that show or hide).

#include "Ribbon.h"

#include <QAction>
#include <QStringList>
#include <QToolButton>

#include <functional>
#include <string>

// One line per command, "group/name: x,y wxh" or "group/name: hidden". name() gives the line's
// name of a command (its caption when it returns the caption); an empty name leaves the
// command out.
inline std::string RibbonPlaces(const TRibbonTab &tab, const std::function<QString(const QAction *)> &name)
{
    QStringList places;
    for (const TRibbonGroup *group : tab.groups()) {
        for (const QToolButton *button : group->buttons()) {
            const QString shownAs = name(button->defaultAction());
            if (shownAs.isEmpty())
                continue;
            const QPoint at = button->mapToGlobal(QPoint(0, 0));
            places << group->caption() + u'/' + shownAs + QStringLiteral(": ")
                          + (button->isVisible() ? QStringLiteral("%1,%2 %3x%4")
                                                       .arg(at.x())
                                                       .arg(at.y())
                                                       .arg(button->width())
                                                       .arg(button->height())
                                                 : QStringLiteral("hidden"));
        }
    }
    return places.join(u'\n').toStdString();
}
