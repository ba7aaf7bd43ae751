/*
 * Keeps the shell's services in one file-level instance and swaps each part into and out of its
 * layer. TDeskInstallation's constructor installs the model, link, shell and help parts, keeping
 * each previous one; the link gets the PLC editor's online button merged in. Its destructor
 * restores them in the reverse order.
 */
#include "DeskServices.h"

#include "uHelp.h"

namespace {

TShellServices g_shell;

// The link's services with the PLC editor's OLN button in them.
TLinkServices WithPlcOnlineButton(TLinkServices link, const TShellServices &shell)
{
    // An unset editor entry leaves the link's own setter in place.
    if (shell.plcEditor.setOnlineButton)
        link.setPlcOnlineButton = shell.plcEditor.setOnlineButton;
    return link;
}

} // namespace

const TShellServices &ShellServices()
{
    return g_shell;
}

TShellServices InstallShellServices(TShellServices services)
{
    std::swap(g_shell, services);
    return services;
}

const TScreenServices &ScreenServices(TDeskScreen screen)
{
    // Indexed by the enum, so DeskScreenCount must cover every TDeskScreen value.
    return g_shell.screens[size_t(screen)];
}

TDeskInstallation::TDeskInstallation(const TDeskServices &services)
    : m_model(InstallModelServices(services.model))
    , m_link(InstallLinkServices(WithPlcOnlineButton(services.link, services.shell)))
    , m_shell(InstallShellServices(services.shell))
    , m_help(ProgramHelp())
{
    SetProgramHelp(services.help);
}

TDeskInstallation::~TDeskInstallation()
{
    SetProgramHelp(m_help);
    InstallShellServices(std::move(m_shell));
    InstallLinkServices(std::move(m_link));
    InstallModelServices(std::move(m_model));
}
