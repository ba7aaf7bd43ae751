#include "LinkHold.h"

#include "DriveLink.h"
#include "Messages.h"
#include "VarDrive.h"

namespace {

// A poll's request is not in the way: the command's first request waits for its answer.
bool RequestOnTheWire()
{
    return DriveLink() && DriveLink()->Busy() && !DriveLink()->BusyInBackgroundTask();
}

} // namespace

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
    // A second command while the user's first one runs would interleave its requests with
    // that one's. A poll's request on the wire is no reason: the command's first request waits
    // for its answer.
    if (!LinkIdle() || RequestOnTheWire()) {
        ShowMessageDialog(LinkBusyText(), MessageKind::Information, MessageButton::Ok);
        return std::nullopt;
    }
    return std::optional<TLinkHold>(std::in_place);
}

bool TLinkHold::LinkIdle() { return BusyCount == 0; }

// Nor while another request is in the pause before it: the two passes would interleave.
TLinkPoll::TLinkPoll() : m_linkFree(!(DriveLink() && DriveLink()->InUse())) {}
