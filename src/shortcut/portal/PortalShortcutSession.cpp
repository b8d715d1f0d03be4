/*
 * Drives one portal session through its steps. The constructor sends CreateSession, sessionCreated
 * stores the session path, subscribes to Activated and sends BindShortcuts, shortcutsBound logs
 * the outcome, and handleActivated runs the action. The flags creating_ and ended_ let end() come
 * at any time: before the session exists it only marks the session as ended, and sessionCreated
 * closes it later. close() unsubscribes, asks the portal to close the session and deletes this
 * object.
 */
#include "shortcut/portal/PortalShortcutSession.hpp"

#include "foundation/Log.hpp"
#include "shortcut/portal/PortalRequest.hpp"
#include "shortcut/portal/PortalShortcutList.hpp"

#include <QDBusMessage>

#include <string>

namespace spinewise {
namespace {

std::string text(const QString& value) { return value.toStdString(); }

/// "session_handle" is documented as a string holding an object path; some portals send an object path.
QString sessionPathOf(const QVariant& handle) {
    // The value arrives either as an object path or as a string.
    if (handle.canConvert<QDBusObjectPath>()) return handle.value<QDBusObjectPath>().path();
    return handle.toString();
}

}  // namespace

const QString PortalShortcutSession::kInterfaceName = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

PortalShortcutSession::PortalShortcutSession(QDBusConnection bus, Shortcut shortcut, std::function<void()> action,
                                             QObject* parent)
    : QObject(parent), bus_(std::move(bus)), shortcut_(std::move(shortcut)), action_(std::move(action)) {
    // The types must be known before the list is marshalled or cast.
    registerPortalShortcutTypes();
    // session_handle_token names the session; PortalRequest adds the request's own handle_token
    // separately.
    const QVariantMap options{{QStringLiteral("session_handle_token"), PortalRequest::newToken()}};
    PortalRequest::send(
        bus_, kInterfaceName, QStringLiteral("CreateSession"), {}, options,
        [this](unsigned response, const QVariantMap& results) { sessionCreated(response, results); }, this);
}

void PortalShortcutSession::end() {
    ended_ = true;
    // While the portal is still creating the session there is no path to close; sessionCreated
    // closes it instead.
    if (creating_) return;
    close();
}

void PortalShortcutSession::sessionCreated(unsigned response, const QVariantMap& results) {
    creating_ = false;
    // On any other response sessionPath_ stays empty, which is logged just below.
    if (response == PortalRequest::kSuccess)
        sessionPath_ = sessionPathOf(results.value(QStringLiteral("session_handle")));
    if (sessionPath_.isEmpty()) {
        logLine("The desktop did not open a global shortcuts session for " + text(shortcut_.identifier) +
                " (response " + std::to_string(response) + ")");
    }
    // The session was ended while it was being created: close it now, which closes the session
    // just made or, when none was made, only deletes this object.
    if (ended_) {
        close();
        return;
    }
    if (sessionPath_.isEmpty()) return;
    // The subscription hears Activated for every session of the portal, so handleActivated filters
    // by session and identifier.
    bus_.connect(PortalRequest::kServiceName, PortalRequest::kObjectPath, kInterfaceName, QStringLiteral("Activated"),
                 this, SLOT(handleActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    const PortalShortcutList shortcuts{{shortcut_.identifier,
                                        {{QStringLiteral("description"), shortcut_.description},
                                         {QStringLiteral("preferred_trigger"), shortcut_.preferredTrigger}}}};
    PortalRequest::send(
        bus_, kInterfaceName, QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(sessionPath_)), QVariant::fromValue(shortcuts), QString()}, {},
        [this](unsigned answer, const QVariantMap& bound) { shortcutsBound(answer, bound); }, this);
}

void PortalShortcutSession::shortcutsBound(unsigned response, const QVariantMap& results) {
    if (response != PortalRequest::kSuccess) {
        logLine("The desktop did not bind the global shortcut " + text(shortcut_.preferredTrigger) + " (response " +
                std::to_string(response) + ")");
        return;
    }
    // The portal's "shortcuts" result lists what it actually bound; only this session's shortcut
    // is logged.
    const auto bound = qdbus_cast<PortalShortcutList>(results.value(QStringLiteral("shortcuts")));
    for (const PortalShortcut& shortcut : bound) {
        if (shortcut.identifier != shortcut_.identifier) continue;
        logLine("The desktop bound the global shortcut to " +
                text(shortcut.properties.value(QStringLiteral("trigger_description")).toString()));
    }
}

void PortalShortcutSession::handleActivated(const QDBusObjectPath& session, const QString& identifier, qulonglong,
                                            const QVariantMap&) {
    if (session.path() != sessionPath_ || identifier != shortcut_.identifier) return;
    action_();
}

void PortalShortcutSession::close() {
    if (!sessionPath_.isEmpty()) {
        bus_.disconnect(PortalRequest::kServiceName, PortalRequest::kObjectPath, kInterfaceName,
                        QStringLiteral("Activated"), this,
                        SLOT(handleActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        // Sent without waiting for a reply.
        bus_.send(QDBusMessage::createMethodCall(PortalRequest::kServiceName, sessionPath_,
                                                 QStringLiteral("org.freedesktop.portal.Session"),
                                                 QStringLiteral("Close")));
    }
    // The object is deleted even when no session was ever made.
    deleteLater();
}

}  // namespace spinewise
