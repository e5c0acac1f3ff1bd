#pragma once

#include <QCoroTimer>

#include <chrono>

// The pauses of start-up that a user can see, by name. They only pace what is shown; nothing is read back
// after one of them.
namespace session_waits {

// After the playlists are handed to the playlist state, before the selection shows: the state publishes
// its list 50 ms after the update, and the selection is shown after it.
inline constexpr std::chrono::milliseconds listShown{100};
// From the start of the catalogue load to the home screen: the splash screen stays while the catalogue
// comes in.
inline constexpr std::chrono::milliseconds catalogueHeadStart{5000};

inline QCoro::Task<> pause(std::chrono::milliseconds wait)
{
    co_await QCoro::sleepFor(wait);
}

} // namespace session_waits
