#pragma once

#include "shortcut/HotKeyRegistrar.hpp"

#include <QDBusConnection>

#include <memory>

namespace spinewise {

/// Whether the desktop session is a Wayland one (XDG_SESSION_TYPE=wayland or WAYLAND_DISPLAY set).
bool isWaylandSession();

/// The global hot-key registrar for this desktop. In a Wayland session whose
/// portal on `bus` serves global shortcuts, the portal's: the X server there
/// sees keys only while one of its windows has the focus. Elsewhere the X
/// server's, which also knows double taps. A diagnostic line names the portal
/// when it is chosen.
std::unique_ptr<HotKeyRegistrar> makeHotKeyRegistrar(bool waylandSession,
                                                     QDBusConnection bus = QDBusConnection::sessionBus());

}  // namespace spinewise
