/*
 * Registers each hot key as its own portal session, kept in sessions_ under its identifier.
 * registerHotKey turns the shortcut into a portal trigger through ShortcutKeys and creates a
 * PortalShortcutSession, parented to the registrar, that starts talking to the portal at once.
 * unregisterHotKey and the destructor call end() on sessions, and each session deletes itself
 * afterwards. interfaceVersion is a separate, blocking Properties.Get query.
 */
#include "shortcut/portal/PortalHotKeyRegistrar.hpp"

#include "foundation/BusCallPatience.hpp"
#include "foundation/Log.hpp"
#include "shortcut/ShortcutKeys.hpp"
#include "shortcut/portal/PortalRequest.hpp"
#include "shortcut/portal/PortalShortcutSession.hpp"

#include <QDBusMessage>
#include <QDBusVariant>

namespace spinewise {

std::optional<unsigned> PortalHotKeyRegistrar::interfaceVersion(const QDBusConnection& bus) {
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage get =
        QDBusMessage::createMethodCall(PortalRequest::kServiceName, PortalRequest::kObjectPath,
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << PortalShortcutSession::kInterfaceName << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, kBusCallPatienceMilliseconds);
    // An error reply, a timeout or an empty reply all mean no interface.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    bool isNumber = false;
    // The first argument of the Get reply is a variant that wraps the value; the flag tells
    // whether that value converts to a number.
    const unsigned version = reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt(&isNumber);
    if (!isNumber) return std::nullopt;
    return version;
}

PortalHotKeyRegistrar::PortalHotKeyRegistrar(QDBusConnection bus, Describe describe)
    : bus_(std::move(bus)), describe_(std::move(describe)) {}

PortalHotKeyRegistrar::~PortalHotKeyRegistrar() {
    // Ending each session asks the portal to close the sessions it has already made.
    for (auto& [identifier, session] : sessions_) session->end();
}

void PortalHotKeyRegistrar::unregisterHotKey(std::string_view identifier) {
    const auto found = sessions_.find(identifier);
    if (found == sessions_.end()) return;
    // The session deletes itself, so the map only drops its pointer here.
    found->second->end();
    sessions_.erase(found);
}

bool PortalHotKeyRegistrar::registerHotKey(std::string identifier, KeyShortcut shortcut, std::function<void()> action) {
    // A second registration under the same identifier is refused; unregister it first to change
    // its shortcut.
    if (sessions_.contains(identifier)) return false;
    const QString trigger = ShortcutKeys::portalTrigger(shortcut);
    // ShortcutKeys gives an empty trigger for a double tap or a key not in its table; the log says
    // which of the two it was.
    if (trigger.isEmpty()) {
        logLine("Cannot register the global shortcut " + ShortcutKeys::displayText(shortcut).toStdString() +
                (shortcut.doubledModifiers ? ": the desktop's portal takes no double taps" : ": the key has no name"));
        return false;
    }
    // Returning true means the portal has been asked, not that it bound the trigger.
    auto* session = new PortalShortcutSession(
        bus_, {QString::fromStdString(identifier), describe_(identifier), trigger}, std::move(action), this);
    sessions_.emplace(std::move(identifier), session);
    return true;
}

}  // namespace spinewise
