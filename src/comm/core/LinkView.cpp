/*
 * Holds the one installed set of link services and routes the link's state changes through it.
 * ShowOnlineState and ShowOfflineState log the change, push the same OnlineButtonState to both
 * buttons and refresh the status bar. Each step is skipped when its service is unset.
 */
#include "LinkView.h"

namespace {

TLinkServices g_services;

void ShowLinkState(bool online)
{
    LogActivity(online ? QStringLiteral("Communication ONLINE") : QStringLiteral("Communication OFFLINE"));
    const TOnlineButtonState state = OnlineButtonState(online);
    if (g_services.setMainOnlineButton)
        g_services.setMainOnlineButton(state);
    if (g_services.setPlcOnlineButton)
        g_services.setPlcOnlineButton(state);
    if (g_services.updateStatusBar)
        g_services.updateStatusBar();
}

} // namespace

TOnlineButtonState OnlineButtonState(bool online)
{
    if (online)
        return {QStringLiteral("&ONLINE"), QStringLiteral("Click here to go Offline!"), 50};
    return {QStringLiteral("&OFFLINE"), QStringLiteral("Click here to go Online!"), 49};
}

TLinkServices InstallLinkServices(TLinkServices services)
{
    // The swap leaves the previous services in the parameter, which is returned so the caller can
    // put them back later.
    std::swap(g_services, services);
    return services;
}

const TLinkServices &LinkServices()
{
    return g_services;
}

void ShowOnlineState() { ShowLinkState(true); }
void ShowOfflineState() { ShowLinkState(false); }

void LogActivity(const QString &text)
{
    if (g_services.logActivity)
        g_services.logActivity(text);
}

void ShowBusyText(const QString &)
{
}
