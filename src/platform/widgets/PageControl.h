#pragma once
// Tab pages that repaint themselves only where something changed. QTabWidget repaints itself
// whole at every layout request it gets, and its pages send one whenever a label on them
// changes its text: a screen of pages that shows values would be painted whole for each new
// value, every control on it, as if the window had been uncovered.

#include <QTabWidget>

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    using QTabWidget::QTabWidget;

protected:
    bool event(QEvent *event) override;
};
