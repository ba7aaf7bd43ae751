#pragma once
// The one hold on the drive link for a command or a window that uses it. While any hold is
// taken BusyCount is above 0 and the main window's heartbeat keeps off the link. A hold is an
// object: taken when it is made and given back when it goes, on every way out.

#include <optional>

class TLinkHold {
public:
    // Taken whatever else holds the link: a window shown, the heartbeat's own poll.
    TLinkHold();
    ~TLinkHold();
    TLinkHold(TLinkHold &&other) noexcept;
    TLinkHold &operator=(TLinkHold &&other) noexcept;
    TLinkHold(const TLinkHold &) = delete;
    TLinkHold &operator=(const TLinkHold &) = delete;

    // The hold of a user command: none while something else holds the link (the heartbeat's
    // request waits for its answer, another command runs), and the user is told why.
    static std::optional<TLinkHold> ForCommand();
    // Nothing holds the link.
    static bool LinkIdle();

private:
    bool m_held = true;
};
