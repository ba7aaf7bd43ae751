#pragma once
// The paint events a widget gets and what they painted: which parts of a window a change
// draws again.

#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;
    QRegion painted; // in the widget's coordinates

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
};
