/*
 * Exports this object's scriptable slots on a D-Bus connection and queues for the program's
 * well-known name, so that each incoming slot call runs the matching Actions callback. The static
 * ask functions act as the caller: they make a blocking method call to that name and turn an error
 * reply into a log line or a message for the user. registered_ is set only once the bus is
 * connected and the object is exported, and only then does the destructor release the name and the
 * object.
 */
#include "platform/ApplicationBusService.hpp"

#include "foundation/BusCallPatience.hpp"
#include "foundation/Log.hpp"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>

#include <string>

namespace spinewise {

const QString ApplicationBusService::kServiceName = QStringLiteral("com.brightfold.spinewise");
const QString ApplicationBusService::kObjectPath = QStringLiteral("/com/brightfold/spinewise");
const QString ApplicationBusService::kInterfaceName = QStringLiteral("com.brightfold.spinewise.Application");

namespace {

// One log line: the given text, then the bus error's message.
void logBusFailure(const std::string& what, const QDBusError& error) {
    logLine(what + ": " + error.message().toStdString());
}

/// Whether a call ran out of patience: the name's owner never answered.
bool wentUnanswered(const QDBusMessage& reply) {
    // Either error name counts as the owner not answering within the patience given.
    return reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout");
}

const std::string kNoAnswer = "Another Spinewise does not answer";

}  // namespace

ApplicationBusService::ApplicationBusService(Actions actions, QDBusConnection bus)
    : actions_(std::move(actions)), bus_(std::move(bus)) {
    // Neither the object nor the name is registered here, so registered_ stays false and the
    // destructor does nothing.
    if (!bus_.isConnected()) {
        logBusFailure("Later starts cannot reach Spinewise on the session bus", bus_.lastError());
        return;
    }
    // ExportScriptableSlots exports only the Q_SCRIPTABLE slots, ShowPreferences and CheckPosture.
    if (!bus_.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots)) {
        logBusFailure("Cannot export Spinewise's object on the session bus", bus_.lastError());
        return;
    }
    registered_ = true;
    ownName();
}

void ApplicationBusService::ownName() {
    auto* daemon = bus_.interface();
    // QueueService waits in line for a name that is already held, and DontAllowReplacement keeps a
    // later program from taking the name once it is ours.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = daemon->registerService(
        kServiceName, QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        logBusFailure("Cannot own the name " + kServiceName.toStdString() + " on the session bus", reply.error());
        return;
    }
    // Any other valid reply returns without a log line.
    if (reply.value() != QDBusConnectionInterface::ServiceQueued) return;
    // Queued behind another owner: the bus hands the name over when it is released.
    logLine("Another program holds the name " + kServiceName.toStdString() +
            " on the session bus; Spinewise takes it when it is released");
    // The signal can carry other names, so only kServiceName is logged.
    connect(daemon, &QDBusConnectionInterface::serviceRegistered, this, [](const QString& name) {
        if (name == kServiceName) logLine("Now owning the name " + kServiceName.toStdString() + " on the session bus");
    });
}

ApplicationBusService::~ApplicationBusService() {
    if (!registered_) return;
    bus_.unregisterService(kServiceName);
    bus_.unregisterObject(kObjectPath);
}

// False both when the bus is unreachable and when the call comes back as an error.
bool ApplicationBusService::askToShowPreferences(QDBusConnection bus) {
    if (!bus.isConnected()) {
        logBusFailure("Spinewise already runs and the session bus cannot be reached", bus.lastError());
        return false;
    }
    const auto reply = call(bus, QStringLiteral("ShowPreferences"));
    // An unanswered call gets the short kNoAnswer line; any other error is logged with the bus's
    // own message.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        logLine(wentUnanswered(reply) ? kNoAnswer
                                      : "Spinewise already runs and did not answer on the session bus: " +
                                            reply.errorMessage().toStdString());
        return false;
    }
    return true;
}

std::optional<std::string> ApplicationBusService::askToCheckPosture(QDBusConnection bus) {
    // Returns the text rather than logging it, so the caller decides how the user sees it.
    if (!bus.isConnected()) return "the session bus cannot be reached: " + bus.lastError().message().toStdString();
    const auto reply = call(bus, QStringLiteral("CheckPosture"));
    if (reply.type() != QDBusMessage::ErrorMessage) return std::nullopt;
    // No one owns the name, so no instance is running.
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
        return "Spinewise is not running";
    if (wentUnanswered(reply)) return kNoAnswer;
    return "Spinewise did not answer on the session bus: " + reply.errorMessage().toStdString();
}

// QDBus::Block waits for the answer for up to kBusCallPatienceMilliseconds; when the wait runs
// out, the result is an error message rather than a hang.
QDBusMessage ApplicationBusService::call(const QDBusConnection& bus, const QString& method) {
    return bus.call(QDBusMessage::createMethodCall(kServiceName, kObjectPath, kInterfaceName, method), QDBus::Block,
                    kBusCallPatienceMilliseconds);
}

// Runs when another start calls ShowPreferences on the bus; it logs the request, then hands it to
// the Actions callback.
void ApplicationBusService::ShowPreferences() {
    logLine("Another start asked for the preferences window");
    actions_.showPreferences();
}

void ApplicationBusService::CheckPosture() {
    logLine("Another program asked for a posture check");
    actions_.checkPosture();
}

}  // namespace spinewise
