#pragma once
// What of a window's controls a user can see and click on the screen: each control whole (cut
// neither by what holds it nor by the edge of the work area) and none over another; what a
// scrolled part holds is brought into view the way its user would, first.

#include "Ribbon.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSizeGrip>
#include <QSplitterHandle>
#include <QStringList>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <string>

// The room the window manager gives windows on the screen.
inline QRect WorkArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

inline QString ControlName(const QWidget *widget)
{
    QString text;
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.isEmpty())
        text = !widget->toolTip().isEmpty() ? widget->toolTip() : widget->objectName();
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()), text.left(40));
}

// The part of the widget its window shows: its rectangle cut by every widget that holds it,
// in the window's coordinates.
inline QRect ShownPart(const QWidget *widget)
{
    const QWidget *window = widget->window();
    QRect part(widget->mapTo(window, QPoint()), widget->size());
    for (const QWidget *holder = widget->parentWidget(); holder && holder != window; holder = holder->parentWidget())
        part &= QRect(holder->mapTo(window, QPoint()), holder->size());
    return part & window->rect();
}

inline QRect OnTheScreen(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint()), widget->size());
}

// Shown, cut by nothing that holds it, and inside the work area.
inline bool WhollyOnScreen(const QWidget *widget)
{
    return widget->isVisible() && ShownPart(widget) == QRect(widget->mapTo(widget->window(), QPoint()), widget->size())
        && WorkArea().contains(OnTheScreen(widget));
}

inline std::string Described(const QWidget *widget)
{
    const QRect at = OnTheScreen(widget);
    const QRect shown = ShownPart(widget);
    return QStringLiteral("%1 at %2,%3 %4x%5 (shown %6x%7) in a work area of %8x%9")
        .arg(ControlName(widget))
        .arg(at.x())
        .arg(at.y())
        .arg(at.width())
        .arg(at.height())
        .arg(shown.width())
        .arg(shown.height())
        .arg(WorkArea().width())
        .arg(WorkArea().height())
        .toStdString();
}

// What a user points at: buttons, fields, lists, tabs, captions, and every shown widget that
// holds no other (instruments, pictures). The parts of a scroll area (its viewport, its bars)
// are judged with it.
inline bool IsControl(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (qobject_cast<const QLineEdit *>(widget)
        && (qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent)))
        return false;
    if (qobject_cast<const QSizeGrip *>(widget) || qobject_cast<const QSplitterHandle *>(widget))
        return false;
    if (qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QAbstractScrollArea *>(widget) || qobject_cast<const QTabBar *>(widget)
        || qobject_cast<const QProgressBar *>(widget))
        return true;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    if (qobject_cast<const QAbstractSlider *>(widget))
        return !qobject_cast<const QScrollBar *>(widget);
    // Inside a scroll area's frame: its own parts.
    for (const QWidget *holder = parent; holder && !holder->isWindow(); holder = holder->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(holder) && !qobject_cast<const QScrollArea *>(holder))
            return false;
    }
    for (const QObject *child : widget->children()) {
        if (child->isWidgetType() && static_cast<const QWidget *>(child)->isVisible())
            return false;
    }
    return true;
}

inline QWidgetList ShownControls(const QWidget *window)
{
    QWidgetList controls;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // One an opaque widget covers whole (a note over buttons it stands for) is not shown.
        if (widget->isVisible() && widget->window() == window && !widget->visibleRegion().isEmpty() && IsControl(widget))
            controls << widget;
    }
    return controls;
}

// One entry per two controls of which one lies over the other.
inline QStringList OverlappingControls(const QWidget *window)
{
    QStringList overlaps;
    const QWidgetList controls = ShownControls(window);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget *a = controls[i];
            const QWidget *b = controls[j];
            // The scroll buttons of a tab bar meet as its style draws them.
            if (a->isAncestorOf(b) || b->isAncestorOf(a)
                || (a->parentWidget() == b->parentWidget() && qobject_cast<const QTabBar *>(a->parentWidget())))
                continue;
            const QRect both = ShownPart(a) & ShownPart(b);
            if (!both.isEmpty())
                overlaps << QString::fromStdString(Described(a)) + QStringLiteral(" and ")
                                + QString::fromStdString(Described(b));
        }
    }
    return overlaps;
}

// The arrows of the ribbon's band that holds the button are clicked until it shows whole (a
// group at a time).
inline void ScrollRibbonTo(const QWidget *button)
{
    QToolButton *left = nullptr, *right = nullptr;
    for (const QWidget *w = button->parentWidget(); w && !w->isWindow() && !left; w = w->parentWidget()) {
        left = w->findChild<QToolButton *>(QStringLiteral("RibbonScrollLeft"), Qt::FindDirectChildrenOnly);
        right = w->findChild<QToolButton *>(QStringLiteral("RibbonScrollRight"), Qt::FindDirectChildrenOnly);
    }
    for (int clicks = 0; clicks < 30 && left && right && !WhollyOnScreen(button); ++clicks) {
        const bool beforeTheBand = button->mapToGlobal(QPoint()).x() < left->mapToGlobal(QPoint(left->width(), 0)).x();
        QToolButton *arrow = beforeTheBand ? left : right;
        if (!arrow->isVisible() || !arrow->isEnabled() || !WhollyOnScreen(arrow))
            return;
        arrow->click();
        QApplication::processEvents();
    }
}

// A control in a scrolled part is brought into view the way a user would: the ribbon's arrows,
// a scroll area's bars (whole themselves).
inline void BringIntoView(QWidget *control)
{
    ScrollRibbonTo(control);
    for (QWidget *w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(control))
            continue;
        // The bars moved until the whole control shows, as far as it can.
        const QRect wanted(control->mapTo(area->widget(), QPoint()), control->size());
        const auto scroll = [](QScrollBar *bar, int from, int to, int shown) {
            if (to >= bar->value() + shown)
                bar->setValue(to + 1 - shown);
            if (from < bar->value())
                bar->setValue(from);
        };
        scroll(area->horizontalScrollBar(), wanted.left(), wanted.right(), area->viewport()->width());
        scroll(area->verticalScrollBar(), wanted.top(), wanted.bottom(), area->viewport()->height());
        QApplication::processEvents();
    }
}

// One entry per control the window does not show whole; with reach, a control a user brings
// into view first (BringIntoView) counts once it shows whole.
inline QStringList ControlsNotWhole(const QWidget *window, bool reach)
{
    QStringList cut;
    for (QWidget *control : ShownControls(window)) {
        if (reach && !WhollyOnScreen(control))
            BringIntoView(control);
        if (!WhollyOnScreen(control))
            cut << QString::fromStdString(Described(control));
    }
    return cut;
}

// check(page) on the window as it shows now, and again on every page of every tab bar it shows
// (and of the tab bars those pages show), each brought up as a click on its tab would; then
// each bar goes back to the page it showed.
inline void OnEveryPage(QWidget *window, const std::function<void(const QString &page)> &check, QSet<QTabBar *> *walked = nullptr,
                        const QString &page = QStringLiteral("as opened"))
{
    QSet<QTabBar *> own;
    if (!walked)
        walked = &own;
    check(page);
    for (QTabBar *bar : window->findChildren<QTabBar *>()) {
        if (walked->contains(bar) || !bar->isVisible() || bar->window() != window)
            continue;
        walked->insert(bar);
        const int shown = bar->currentIndex();
        for (int i = 0; i < bar->count(); ++i) {
            if (i == shown || !bar->isTabVisible(i) || !bar->isTabEnabled(i))
                continue;
            bar->setCurrentIndex(i);
            QApplication::processEvents();
            OnEveryPage(window, check, walked, page + QStringLiteral(" > ") + bar->tabText(i));
        }
        bar->setCurrentIndex(shown);
        QApplication::processEvents();
    }
}
