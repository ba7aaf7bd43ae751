#pragma once
// Acting on a modal window from inside the test that opened it.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Polls for a modal window of type W and hands it to act once.
template <typename W>
void WhenModal(std::function<void(W *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto *window = qobject_cast<W *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(window);
        }
    });
    timer->start();
}
