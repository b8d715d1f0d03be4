/*
 * Converts alert styles to their stored names and back, and keeps the chosen style in user
 * defaults under kAlertStyleKey.
 */
#include "settings/AlertStyle.hpp"

namespace spinewise {

std::string_view alertStyleName(AlertStyle style) {
    switch (style) {
    case AlertStyle::coverScreen: return "coverScreen";
    case AlertStyle::edgeGlow: return "edgeGlow";
    case AlertStyle::desktopNotification: return "desktopNotification";
    case AlertStyle::soundOnly: return "soundOnly";
    }
    // Reached only for a value outside the enum.
    return "coverScreen";
}

std::optional<AlertStyle> alertStyleNamed(std::string_view name) {
    // Searches kAlertStyles by name, so a style missing from that array can never be read back.
    for (const AlertStyle style : kAlertStyles) {
        if (alertStyleName(style) == name) return style;
    }
    return std::nullopt;
}

AlertStyle storedAlertStyle(const UserDefaults& defaults) {
    const auto name = defaults.string(kAlertStyleKey);
    // A missing key or an unknown name, such as "glow", both give coverScreen.
    return name ? alertStyleNamed(*name).value_or(AlertStyle::coverScreen) : AlertStyle::coverScreen;
}

void storeAlertStyle(const UserDefaults& defaults, AlertStyle style) {
    defaults.setString(kAlertStyleKey, alertStyleName(style));
}

}  // namespace spinewise
