/*
 * Picks the global hot-key registrar: a portal registrar in a Wayland session whose desktop portal
 * reports a GlobalShortcuts interface version, and the X11 registrar in every other case.
 */
#include "app/HotKeyRegistrarChoice.hpp"

#include "foundation/Log.hpp"
#include "platform/QtPlatformChoice.hpp"
#include "shortcut/portal/PortalHotKeyRegistrar.hpp"
#include "shortcut/x11/X11HotKeyRegistrar.hpp"

#include <string>

namespace spinewise {

bool isWaylandSession() { return SessionEnvironment::current().isWayland(); }

std::unique_ptr<HotKeyRegistrar> makeHotKeyRegistrar(bool waylandSession, QDBusConnection bus) {
    if (waylandSession) {
        // An empty result means the bus offers no usable portal, so control falls through to the
        // X11 registrar even under Wayland.
        if (const auto version = PortalHotKeyRegistrar::interfaceVersion(bus)) {
            logLine("Global shortcuts go through the desktop's portal (GlobalShortcuts version " +
                    std::to_string(*version) + ")");
            // The program's one hot key checks posture.
            return std::make_unique<PortalHotKeyRegistrar>(
                std::move(bus), [](std::string_view) { return QStringLiteral("Check posture"); });
        }
    }
    return X11HotKeyRegistrar::make();
}

}  // namespace spinewise
