/*
 * Turns a link state into the ribbon button's look. The icon comes from comparing image indexes,
 * and the caption is the large ribbon form of the state's caption. The width is fixed by measuring
 * both possible captions.
 */
#include "OnlineButton.h"

#include "Ribbon.h"
#include "RibbonIcons.h"

#include <QAction>

QIcon OnlineButtonIcon(const TOnlineButtonState &state)
{
    // Any large image index other than the online state's counts as offline.
    const bool online = state.LargeImageIndex == OnlineButtonState(true).LargeImageIndex;
    return K730Icon(online ? TK730Icon::Online : TK730Icon::Offline);
}

namespace {

QString OnlineButtonCaption(const TOnlineButtonState &state)
{
    return RibbonLargeCaption(RibbonCaption(state.Caption));
}

} // namespace

void ShowOnlineButtonState(QAction *button, const TOnlineButtonState &state)
{
    button->setText(state.Caption);
    button->setIconText(OnlineButtonCaption(state));
    button->setToolTip(state.Hint);
    button->setIcon(OnlineButtonIcon(state));
}

void KeepOnlineButtonWidth(QToolButton *button)
{
    // Both captions are measured, so switching state never resizes the button.
    KeepRibbonButtonWidth(button, {OnlineButtonCaption(OnlineButtonState(false)), OnlineButtonCaption(OnlineButtonState(true))});
}
