#pragma once
// Acting on a modal window from inside the test that opened it.

#include <QApplication>
#include <QStringList>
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

// Closes every modal window but the one named as soon as it is the active one, and keeps
// their class names in opened, for as long as it lives. A window that refuses its close box
// (it wants a choice first) is hidden, which ends its modal loop all the same.
class ModalCloser {
public:
    explicit ModalCloser(const QWidget *except)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, except] {
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != except) {
                opened << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
                if (modal->isVisible()) {
                    opened.last() += QStringLiteral(" (refused its close box)");
                    modal->hide();
                }
            }
        });
        m_timer.start();
    }
    ModalCloser(const ModalCloser &) = delete;
    ModalCloser &operator=(const ModalCloser &) = delete;

    QStringList opened;

private:
    QTimer m_timer;
};
