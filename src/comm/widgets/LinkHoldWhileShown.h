#pragma once
// Windows that use the drive link while they are shown hold it from show to hide (and at
// the latest until they go), so that the heartbeat keeps off the link meanwhile.

class QWidget;

// Ties a link hold to the window's shown state; call once, in its constructor.
void HoldLinkWhileShown(QWidget *window);
