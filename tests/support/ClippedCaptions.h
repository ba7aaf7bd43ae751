#pragma once
// Captions a window cuts: each shown button, label and tab of the window whose text needs more
// room than it has.

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

#include <string>

// One entry per cut caption, "text (needs WxH, has WxH)"; empty when none is cut.
inline std::string ClippedCaptions(const QWidget *window)
{
    QStringList clipped;
    const auto check = [&](const QString &text, QSize needs, QSize has) {
        if (has.width() < needs.width() || has.height() < needs.height())
            clipped << QStringLiteral("%1 (needs %2x%3, has %4x%5)")
                           .arg(text)
                           .arg(needs.width())
                           .arg(needs.height())
                           .arg(has.width())
                           .arg(has.height());
    };
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->window() != window)
            continue;
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            if (!button->text().isEmpty())
                check(button->text(), button->minimumSizeHint(), button->size());
        } else if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            if (!label->text().isEmpty() && !label->wordWrap())
                check(label->text(), label->minimumSizeHint(), label->size());
        } else if (const auto *bar = qobject_cast<const QTabBar *>(widget)) {
            for (int i = 0; i < bar->count(); ++i) {
                const QString text = bar->tabText(i);
                const int needs = bar->fontMetrics().size(Qt::TextShowMnemonic, text).width();
                if (bar->isTabVisible(i))
                    check(text, QSize(needs, 0), bar->tabRect(i).size());
            }
        }
    }
    return clipped.join(QStringLiteral("; ")).toStdString();
}
