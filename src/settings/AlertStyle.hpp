#pragma once

#include "settings/UserDefaults.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace spinewise {

/// How a confirmed poor posture is brought to the user's attention, beside
/// the alert sound, which its own setting switches.
enum class AlertStyle {
    /// The coloured overlay across every screen.
    coverScreen,
    /// A band of the colour along the edges of every screen, the rest untouched.
    edgeGlow,
    /// A notification of the desktop's notification service.
    desktopNotification,
    /// Nothing to see: the sound alone, when it is on.
    soundOnly,
};

inline constexpr std::array kAlertStyles{AlertStyle::coverScreen, AlertStyle::edgeGlow, AlertStyle::desktopNotification,
                                         AlertStyle::soundOnly};

/// The user defaults key the style is stored under, as its name.
inline constexpr std::string_view kAlertStyleKey = "alertStyle";

/// The stored name of `style`: "coverScreen", "edgeGlow", "desktopNotification", "soundOnly".
std::string_view alertStyleName(AlertStyle style);
/// The style stored as `name`; nothing for any other text.
std::optional<AlertStyle> alertStyleNamed(std::string_view name);

/// The style stored in `defaults`; coverScreen when none is, or what is
/// stored is not a style's name.
AlertStyle storedAlertStyle(const UserDefaults& defaults);
/// Stores `style` in `defaults`. Throws std::system_error when the file cannot be written.
void storeAlertStyle(const UserDefaults& defaults, AlertStyle style);

}  // namespace spinewise
