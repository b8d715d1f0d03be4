#include "platform/ApplicationBusService.hpp"

#include "foundation/Log.hpp"

#include <QDBusError>
#include <QDBusMessage>

#include <string>

namespace spinewise {

const QString ApplicationBusService::kServiceName = QStringLiteral("com.brightfold.spinewise");
const QString ApplicationBusService::kObjectPath = QStringLiteral("/com/brightfold/spinewise");
const QString ApplicationBusService::kInterfaceName = QStringLiteral("com.brightfold.spinewise.Application");

namespace {

void logBusFailure(const std::string& what, const QDBusError& error) {
    logLine(what + ": " + error.message().toStdString());
}

}  // namespace

ApplicationBusService::ApplicationBusService(Actions actions, QDBusConnection bus)
    : actions_(std::move(actions)), bus_(std::move(bus)) {
    if (!bus_.isConnected()) {
        logBusFailure("Later starts cannot reach Spinewise on the session bus", bus_.lastError());
        return;
    }
    if (!bus_.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots)) {
        logBusFailure("Cannot export Spinewise's object on the session bus", bus_.lastError());
        return;
    }
    registered_ = true;
    if (!bus_.registerService(kServiceName)) {
        logBusFailure("Cannot own the name " + kServiceName.toStdString() + " on the session bus", bus_.lastError());
    }
}

ApplicationBusService::~ApplicationBusService() {
    if (!registered_) return;
    bus_.unregisterService(kServiceName);
    bus_.unregisterObject(kObjectPath);
}

bool ApplicationBusService::askToShowPreferences(QDBusConnection bus) {
    if (!bus.isConnected()) {
        logBusFailure("Spinewise already runs and the session bus cannot be reached", bus.lastError());
        return false;
    }
    const auto reply = call(bus, QStringLiteral("ShowPreferences"));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        logLine("Spinewise already runs and did not answer on the session bus: " + reply.errorMessage().toStdString());
        return false;
    }
    return true;
}

std::optional<std::string> ApplicationBusService::askToCheckPosture(QDBusConnection bus) {
    if (!bus.isConnected()) return "the session bus cannot be reached: " + bus.lastError().message().toStdString();
    const auto reply = call(bus, QStringLiteral("CheckPosture"));
    if (reply.type() != QDBusMessage::ErrorMessage) return std::nullopt;
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
        return "Spinewise is not running";
    return "Spinewise did not answer on the session bus: " + reply.errorMessage().toStdString();
}

QDBusMessage ApplicationBusService::call(const QDBusConnection& bus, const QString& method) {
    return bus.call(QDBusMessage::createMethodCall(kServiceName, kObjectPath, kInterfaceName, method));
}

void ApplicationBusService::ShowPreferences() {
    logLine("Another start asked for the preferences window");
    actions_.showPreferences();
}

void ApplicationBusService::CheckPosture() {
    logLine("Another program asked for a posture check");
    actions_.checkPosture();
}

}  // namespace spinewise
