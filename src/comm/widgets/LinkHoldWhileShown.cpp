#include "LinkHoldWhileShown.h"

#include "LinkHold.h"

#include <QEvent>
#include <QWidget>

#include <optional>

namespace {

// A child of the window: sees its show and hide first and gives the hold back when the
// window goes.
class TShownLinkHold : public QObject {
public:
    explicit TShownLinkHold(QWidget *window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // A minimised window is still open: only the program's own show and hide count.
        if (event->spontaneous())
            return false;
        if (event->type() == QEvent::Show && !m_hold)
            m_hold.emplace();
        else if (event->type() == QEvent::Hide)
            m_hold.reset();
        return false;
    }

private:
    std::optional<TLinkHold> m_hold;
};

} // namespace

void HoldLinkWhileShown(QWidget *window)
{
    new TShownLinkHold(window);
}
