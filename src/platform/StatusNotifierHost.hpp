#pragma once

#include <QDBusConnection>

namespace spinewise {

/// Whether a StatusNotifierItem host runs on `bus`: the watcher
/// (org.kde.StatusNotifierWatcher) is there and says a host registered with
/// it. Qt's status icon then goes over D-Bus, and the host draws the icon's
/// menu from what DBusMenu exports; otherwise Qt embeds the icon in an XEmbed
/// tray. Blocks for the watcher's answer.
bool isStatusNotifierHostRegistered(const QDBusConnection& bus);

/// isStatusNotifierHostRegistered on the session bus, asked once: Qt makes
/// its choice once per process too.
bool doesStatusNotifierHostDrawMenus();

}  // namespace spinewise
