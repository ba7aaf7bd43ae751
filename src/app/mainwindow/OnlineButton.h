#pragma once
// The ONLINE/OFFLINE bar button: the main window and the PLC editor each have one, and both
// show the link's state alike, down to the picture.

#include "LinkView.h"

#include <QIcon>

class QAction;
class QToolButton;

// The picture of the state's large image (the plug joined or pulled apart).
QIcon OnlineButtonIcon(const TOnlineButtonState &state);
// Caption, hint and picture of a ribbon button's command.
void ShowOnlineButtonState(QAction *button, const TOnlineButtonState &state);
// The ribbon button keeps one width, online or offline.
void KeepOnlineButtonWidth(QToolButton *button);
