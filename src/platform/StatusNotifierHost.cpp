/*
 * Asks a D-Bus connection whether a StatusNotifierItem host has registered with the watcher, and
 * keeps the session bus's answer for the whole process.
 */
#include "platform/StatusNotifierHost.hpp"

#include "foundation/BusCallPatience.hpp"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QString>

namespace spinewise {

bool isStatusNotifierHostRegistered(const QDBusConnection& bus) {
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    const auto* daemon = bus.interface();
    if (!bus.isConnected() || !daemon || !daemon->isServiceRegistered(watcher).value()) return false;
    QDBusInterface watcherObject(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
    watcherObject.setTimeout(kBusCallPatienceMilliseconds);
    return watcherObject.isValid() && watcherObject.property("IsStatusNotifierHostRegistered").toBool();
}

bool doesStatusNotifierHostDrawMenus() {
    // A function-local static: the blocking bus query runs on the first call only, and later calls
    // return that answer even if a host appears or leaves.
    static const bool drawn = isStatusNotifierHostRegistered(QDBusConnection::sessionBus());
    return drawn;
}

}  // namespace spinewise
