/*
 * Reads the session's environment variables and, in a Wayland session where the user named no Qt
 * platform, sets QT_QPA_PLATFORM to xcb before Qt starts.
 */
#include "platform/QtPlatformChoice.hpp"

#include "foundation/Log.hpp"

#include <cstdlib>

namespace spinewise {
namespace {

// Keeps an empty value apart from an unset one; isSet treats both as absent.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

bool isSet(const std::optional<std::string>& value) { return value && !value->empty(); }

}  // namespace

SessionEnvironment SessionEnvironment::current() {
    return {
        .sessionType = variable("XDG_SESSION_TYPE"),
        .waylandDisplay = variable("WAYLAND_DISPLAY"),
        .qtPlatform = variable("QT_QPA_PLATFORM"),
    };
}

bool SessionEnvironment::isWayland() const { return sessionType == "wayland" || isSet(waylandDisplay); }

std::optional<std::string> chosenQtPlatform(const SessionEnvironment& environment) {
    // A non-empty QT_QPA_PLATFORM from the user always wins; an empty one counts as unset, as it
    // does for Qt.
    if (isSet(environment.qtPlatform) || !environment.isWayland()) return std::nullopt;
    return "xcb";
}

void chooseQtPlatform() {
    const auto platform = chosenQtPlatform(SessionEnvironment::current());
    if (!platform) return;
    ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
    logLine("Wayland session: using Qt's " + *platform +
            " platform through XWayland (set QT_QPA_PLATFORM=wayland to use Wayland directly)");
}

}  // namespace spinewise
