#include "ScreenServices.h"

#include <array>
#include <utility>

namespace {
std::array<std::function<void()>, 5> &Starts()
{
    static std::array<std::function<void()>, 5> starts;
    return starts;
}
} // namespace

std::function<void()> SetScreenStart(TDeskScreen screen, std::function<void()> show)
{
    return std::exchange(Starts()[size_t(screen)], std::move(show));
}

const std::function<void()> &ScreenStart(TDeskScreen screen)
{
    return Starts()[size_t(screen)];
}
