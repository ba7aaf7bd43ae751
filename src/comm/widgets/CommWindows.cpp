/*
 * Installs the error question, the single Data Transfer window and the scan results window into
 * the link services that the link core calls.
 */
#include "CommWindows.h"

#include "CommErr.h"
#include "GaugeTr.h"
#include "LinkView.h"
#include "WinView.h"

void RegisterCommWindows(TLinkServices &services)
{
    services.askError = [](const QString &text, bool allowIgnore) { ErrForm()->Ask(text, allowIgnore); };
    services.transferProgress = StatusWin();
    services.showScanResults = &ShowScanResultsWindow;
}
