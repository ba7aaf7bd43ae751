#include "OnlineButton.h"

#include "Ribbon.h"
#include "RibbonIcons.h"

#include <QAction>

QIcon OnlineButtonIcon(const TOnlineButtonState &state)
{
    const bool online = state.LargeImageIndex == OnlineButtonState(true).LargeImageIndex;
    return K730Icon(online ? TK730Icon::Online : TK730Icon::Offline);
}

void ShowOnlineButtonState(QAction *button, const TOnlineButtonState &state)
{
    button->setText(state.Caption);
    button->setIconText(RibbonLargeCaption(RibbonCaption(state.Caption)));
    button->setToolTip(state.Hint);
    button->setIcon(OnlineButtonIcon(state));
}
