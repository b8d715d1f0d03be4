#pragma once

#include <optional>
#include <string>

namespace spinewise {

/// The variables of the environment that decide which Qt platform plugin the
/// program asks for; an absent variable is nothing.
struct SessionEnvironment {
    std::optional<std::string> sessionType;     ///< XDG_SESSION_TYPE
    std::optional<std::string> waylandDisplay;  ///< WAYLAND_DISPLAY
    std::optional<std::string> qtPlatform;      ///< QT_QPA_PLATFORM

    /// The variables of this process.
    static SessionEnvironment current();
    /// Whether they name a Wayland session (XDG_SESSION_TYPE=wayland or WAYLAND_DISPLAY set).
    bool isWayland() const;
};

/// The Qt platform to set for `environment`: "xcb" (XWayland) in a Wayland
/// session, where Qt's own Wayland plugin would give the overlay neither
/// translucency nor click-through nor its place above other windows; nothing
/// when the user chose a platform or the session is not Wayland's. An empty
/// variable counts as unset, as Qt reads it.
std::optional<std::string> chosenQtPlatform(const SessionEnvironment& environment);

/// Sets QT_QPA_PLATFORM to the chosen platform, if any, and says so in one
/// line. Call before the application object exists.
void chooseQtPlatform();

}  // namespace spinewise
