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
    const auto reply = bus.call(
        QDBusMessage::createMethodCall(kServiceName, kObjectPath, kInterfaceName, QStringLiteral("ShowPreferences")));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        logLine("Spinewise already runs and did not answer on the session bus: " + reply.errorMessage().toStdString());
        return false;
    }
    return true;
}

void ApplicationBusService::ShowPreferences() {
    logLine("Another start asked for the preferences window");
    actions_.showPreferences();
}

void ApplicationBusService::CheckPosture() { actions_.checkPosture(); }

}  // namespace spinewise
