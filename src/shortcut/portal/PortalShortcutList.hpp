#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace spinewise {

/// One shortcut as the global shortcuts portal passes it, D-Bus "(sa{sv})": its
/// identifier and its properties ("description", "preferred_trigger" when
/// asked for, "trigger_description" when answered).
struct PortalShortcut {
    QString identifier;
    QVariantMap properties;
};

/// D-Bus "a(sa{sv})".
using PortalShortcutList = QList<PortalShortcut>;

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

/// Makes both types known to Qt D-Bus; once is enough, more is harmless.
void registerPortalShortcutTypes();

}  // namespace spinewise

Q_DECLARE_METATYPE(spinewise::PortalShortcut)
