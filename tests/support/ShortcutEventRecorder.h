#pragma once
// Shortcut events as Qt hands them out to the controls that claim a key, recorded for as long as
// the recorder lives. Holding, each is kept from its control and no key reaches a widget, so
// that nothing acts.

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QShortcutEvent>
#include <QStringList>

#include <vector>

class ShortcutEventRecorder : public QObject {
public:
    struct Seen {
        QPointer<QObject> owner;
        int shortcutId;
        QKeySequence key;
        bool ambiguous; // claimed by more than one control: Qt runs none of them
    };

    explicit ShortcutEventRecorder(bool holding = false) : m_holding(holding) { qApp->installEventFilter(this); }
    ~ShortcutEventRecorder() override { qApp->removeEventFilter(this); }
    ShortcutEventRecorder(const ShortcutEventRecorder &) = delete;
    ShortcutEventRecorder &operator=(const ShortcutEventRecorder &) = delete;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut) {
            const auto *shortcut = static_cast<QShortcutEvent *>(event);
            seen.push_back({watched, shortcut->shortcutId(), shortcut->key(), shortcut->isAmbiguous()});
            return m_holding;
        }
        return m_holding && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease);
    }

    // The keys Qt handed out as ambiguous, in their order ("Alt+S").
    QStringList ambiguousKeys() const
    {
        QStringList keys;
        for (const Seen &event : seen)
            if (event.ambiguous)
                keys << event.key.toString();
        return keys;
    }

    std::vector<Seen> seen;

private:
    bool m_holding;
};
