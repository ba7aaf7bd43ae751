#include "LinkHold.h"

#include "BackgroundTask.h"
#include "DriveLink.h"
#include "Messages.h"
#include "VarDrive.h"

#include <algorithm>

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

TBackgroundWork::TBackgroundWork() : m_task(TBackgroundTask::Current())
{
    if (m_task)
        Open().push_back(this);
}

TBackgroundWork::~TBackgroundWork()
{
    if (m_task)
        std::erase(Open(), this);
}

std::vector<TBackgroundWork *> &TBackgroundWork::Open()
{
    // The passes of every task, suspended ones too: each lives on its task's stack.
    static std::vector<TBackgroundWork *> passes;
    return passes;
}

bool TBackgroundWork::Running()
{
    return TBackgroundTask::Current() != nullptr;
}

void TBackgroundWork::RequestRefused()
{
    const TBackgroundTask *task = TBackgroundTask::Current();
    if (!task)
        return;
    for (TBackgroundWork *pass : Open())
        if (pass->m_task == task)
            ++pass->m_refusals;
}
