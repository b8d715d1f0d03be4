/*
 * Drives the notification service with at most one Notify call in flight. notify() sends at once,
 * or parks the newest content in queued_ while a call is pending. notified() takes the answer and
 * records the service's number; it then closes the notification if withdraw() came in the
 * meantime, or sends the parked content. The service's NotificationClosed and ActionInvoked
 * signals, subscribed in the constructor, clear id_ and run the recalibrate handler.
 */
#include "platform/DesktopNotifier.hpp"

#include "foundation/BusCallPatience.hpp"
#include "foundation/Log.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace spinewise {
namespace {

const QString kApplicationName = QStringLiteral("Spinewise");
/// The program's desktop entry, whose name its icon has too.
const QString kDesktopEntry = QStringLiteral("com.brightfold.spinewise");
/// The notification stays until it is withdrawn or replaced.
constexpr std::int32_t kNeverExpires = 0;
/// The urgency hint's "normal".
constexpr unsigned char kNormalUrgency = 1;

}  // namespace

const QString DesktopNotifier::kServiceName = QStringLiteral("org.freedesktop.Notifications");
const QString DesktopNotifier::kObjectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString DesktopNotifier::kInterfaceName = QStringLiteral("org.freedesktop.Notifications");
const QString DesktopNotifier::kRecalibrateAction = QStringLiteral("recalibrate");

DesktopNotifier::DesktopNotifier(Handlers handlers, QDBusConnection bus)
    : handlers_(std::move(handlers)), bus_(std::move(bus)) {
    // The SLOT strings must match the slots' signatures, (uint, uint) and (uint, QString), or the
    // signals are not delivered.
    bus_.connect(kServiceName, kObjectPath, kInterfaceName, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
    bus_.connect(kServiceName, kObjectPath, kInterfaceName, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
}

void DesktopNotifier::notify(const QString& summary, const QString& body) {
    wanted_ = true;
    // Only the latest content is parked: after notify A, B and C in quick succession, A is sent, C
    // replaces B, and C is sent once A's answer arrives.
    if (callPending_) {
        queued_ = Content{summary, body};
        return;
    }
    send({summary, body});
}

void DesktopNotifier::withdraw() {
    wanted_ = false;
    queued_.reset();
    // A pending call's answer closes what it numbered.
    if (!callPending_) close();
}

void DesktopNotifier::send(const Content& content) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kServiceName, kObjectPath, kInterfaceName, QStringLiteral("Notify"));
    // A replaces_id of 0 asks for a new notification, while a known id_ replaces the one shown;
    // the actions list pairs the key with its label, and the unsigned char goes over the bus as
    // the byte the urgency hint takes.
    call << kApplicationName << id_.value_or(0U) << kDesktopEntry << content.summary << content.body
         << QStringList{kRecalibrateAction, QStringLiteral("Recalibrate")}
         << QVariantMap{{QStringLiteral("urgency"), QVariant::fromValue(kNormalUrgency)},
                        {QStringLiteral("desktop-entry"), kDesktopEntry}}
         << kNeverExpires;
    // Set before the call goes out, so that notify() and withdraw() made while waiting take the
    // parked path.
    callPending_ = true;
    // The watcher is parented to this and deleted with deleteLater once it has finished.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kBusCallPatienceMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        notified(*finished);
    });
}

void DesktopNotifier::notified(QDBusPendingCallWatcher& call) {
    callPending_ = false;
    const QDBusPendingReply<std::uint32_t> reply = call;
    if (reply.isError()) {
        // On failure both the number and the parked content are dropped, so the next notify()
        // starts a new notification; absenceLogged_ keeps this to one log line per outage.
        id_.reset();
        queued_.reset();
        if (!absenceLogged_) {
            logLine("No desktop notification service answers (" + reply.error().message().toStdString() +
                    "): the alert covers the screen instead");
            absenceLogged_ = true;
        }
        // Reported only while a notification is still wanted.
        if (wanted_ && handlers_.unavailable) handlers_.unavailable();
        return;
    }
    absenceLogged_ = false;
    id_ = reply.value();
    // lastId_ outlives a close, so the Recalibrate action on a closed notification still counts.
    lastId_ = id_;
    // withdraw() came while the call was pending: the newly numbered notification is closed at
    // once.
    if (!wanted_) {
        close();
    } else if (queued_) {
        const Content next = *queued_;
        queued_.reset();
        send(next);
    }
}

void DesktopNotifier::close() {
    // Without a number there is nothing to close; the call's answer is not awaited, and id_ is
    // cleared at once.
    if (!id_) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kServiceName, kObjectPath, kInterfaceName, QStringLiteral("CloseNotification"));
    call << *id_;
    bus_.asyncCall(call, kBusCallPatienceMilliseconds);
    id_.reset();
}

void DesktopNotifier::notificationClosed(uint id, uint) {
    // Only our current notification clears id_; other programs' notifications are ignored.
    if (id_ == id) id_.reset();
}

void DesktopNotifier::actionInvoked(uint id, const QString& action) {
    // Matched against lastId_, not id_, so the action still works after the notification was
    // closed.
    if (lastId_ == id && action == kRecalibrateAction && handlers_.recalibrate) handlers_.recalibrate();
}

}  // namespace spinewise
