#include "LinkView.h"

TOnlineButtonState PlcEditorOnlineButton = OnlineButtonState(false);

namespace {

TLinkViewHooks g_hooks;
TOnlineButtonSetter g_plcSetter;

void ShowLinkState(bool online)
{
    LogActivity(online ? QStringLiteral("Communication ONLINE") : QStringLiteral("Communication OFFLINE"));
    const TOnlineButtonState state = OnlineButtonState(online);
    if (g_hooks.setMainOnlineButton)
        g_hooks.setMainOnlineButton(state);
    PlcEditorOnlineButton = state;
    if (g_plcSetter)
        g_plcSetter(state);
    if (g_hooks.updateStatusBar)
        g_hooks.updateStatusBar();
}

} // namespace

TOnlineButtonState OnlineButtonState(bool online)
{
    if (online)
        return {QStringLiteral("&ONLINE"), QStringLiteral("Click here to go Offline!"), 50};
    return {QStringLiteral("&OFFLINE"), QStringLiteral("Click here to go Online!"), 49};
}

TLinkViewHooks SetLinkViewHooks(TLinkViewHooks hooks)
{
    std::swap(g_hooks, hooks);
    return hooks;
}

TOnlineButtonSetter SetPlcEditorOnlineButtonSetter(TOnlineButtonSetter setter)
{
    std::swap(g_plcSetter, setter);
    return setter;
}

void ShowOnlineState() { ShowLinkState(true); }
void ShowOfflineState() { ShowLinkState(false); }

void LogActivity(const QString &text)
{
    if (g_hooks.logActivity)
        g_hooks.logActivity(text);
}
