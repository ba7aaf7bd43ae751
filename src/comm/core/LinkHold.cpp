#include "LinkHold.h"

#include "DriveLink.h"
#include "Messages.h"
#include "VarDrive.h"

TLinkHold::TLinkHold() { ++BusyCount; }

TLinkHold::~TLinkHold()
{
    if (m_held)
        --BusyCount;
}

TLinkHold::TLinkHold(TLinkHold &&other) noexcept : m_held(other.m_held) { other.m_held = false; }

TLinkHold &TLinkHold::operator=(TLinkHold &&other) noexcept
{
    if (this != &other) {
        if (m_held)
            --BusyCount;
        m_held = other.m_held;
        other.m_held = false;
    }
    return *this;
}

std::optional<TLinkHold> TLinkHold::ForCommand()
{
    // A command started while another request waits for its answer would interleave its
    // requests with that one.
    if (!LinkIdle()) {
        ShowMessageDialog(LinkBusyText(), MessageKind::Information, MessageButton::Ok);
        return std::nullopt;
    }
    return std::optional<TLinkHold>(std::in_place);
}

bool TLinkHold::LinkIdle() { return BusyCount == 0; }
