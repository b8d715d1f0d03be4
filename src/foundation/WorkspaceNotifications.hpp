#pragma once

#include <string_view>

namespace spinewise {

/// The desktop's own events, posted by the desktop shell on the main thread,
/// on a centre of their own (apart from the program's).
struct WorkspaceNotifications {
    /// Every screen went to sleep.
    static constexpr std::string_view screensDidSleep = "screensDidSleep";
    /// The screens woke up.
    static constexpr std::string_view screensDidWake = "screensDidWake";
};

}  // namespace spinewise
