#pragma once
// Counts the emissions of one signal (the tests link no Qt Test module).

#include <QObject>

class SignalCounter {
public:
    template <typename Object, typename Signal>
    SignalCounter(Object *object, Signal signal)
    {
        QObject::connect(object, signal, &m_context, [this] { ++m_count; });
    }
    int count() const { return m_count; }

private:
    QObject m_context;
    int m_count = 0;
};
