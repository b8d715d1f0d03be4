/*
 * Marshals a PortalShortcut as a D-Bus structure of a string and a string-to-variant dictionary.
 * It registers that type and its list with Qt D-Bus, so they can travel in call arguments and come
 * back through qdbus_cast.
 */
#include "shortcut/portal/PortalShortcutList.hpp"

#include <QDBusMetaType>

namespace spinewise {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.identifier << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    // Fields are read in the same order they are written above.
    argument >> shortcut.identifier >> shortcut.properties;
    argument.endStructure();
    return argument;
}

void registerPortalShortcutTypes() {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcutList>();
}

}  // namespace spinewise
