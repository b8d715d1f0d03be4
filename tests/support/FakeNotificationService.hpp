/*
 * Stands in for the desktop notification service inside the test process. It is a virtual object,
 * so every message sent to its path reaches handleMessage. There, Notify and CloseNotification are
 * answered and recorded in public vectors that the test reads. The recording happens only while
 * the Qt event loop dispatches messages, which is why the wait helpers spin that loop. A test
 * plays the user's side with invokeAction and dismiss, which emit the service's signals on the
 * connection passed to the constructor.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QTest>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace spinewise::testing {

/// A stand-in for the desktop's notification service, in the test's own
/// process: it owns org.freedesktop.Notifications on the connection it is
/// given and records each Notify and CloseNotification, numbering
/// notifications as the real service does (a replaced one keeps its number).
class FakeNotificationService final : public QDBusVirtualObject {
public:
    // One Notify call: replacesId is the number the caller asked to replace (0 for none), and id
    // is the number it was answered with.
    struct Notification {
        std::uint32_t replacesId;
        QString summary;
        QString body;
        QStringList actions;
        std::uint32_t id;
    };

    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";

    // Claims the well-known name, which is the same string as the interface, then serves the path;
    // the constructor throws if either step fails.
    explicit FakeNotificationService(QDBusConnection connection) : connection_(std::move(connection)) {
        if (!connection_.registerService(QString::fromLatin1(kInterface)) ||
            !connection_.registerVirtualObject(QString::fromLatin1(kPath), this)) {
            throw std::runtime_error("cannot serve the notifications");
        }
    }
    // Unregisters the path, so no later message is routed to a destroyed object.
    ~FakeNotificationService() override { connection_.unregisterObject(QString::fromLatin1(kPath)); }

    std::vector<Notification> notifications;
    std::vector<std::uint32_t> closed;

    /// Waits, running the event loop, until `count` notifications came.
    bool waitForNotifications(std::size_t count) {
        // Both waits return false if the count is not reached within QTest::qWaitFor's default
        // timeout.
        return QTest::qWaitFor([&] { return notifications.size() >= count; });
    }
    bool waitForClosed(std::size_t count) {
        return QTest::qWaitFor([&] { return closed.size() >= count; });
    }

    /// The user picks `action` on notification `id`.
    void invokeAction(std::uint32_t id, const QString& action) { emitSignal("ActionInvoked", {id, action}); }
    /// The user dismisses notification `id` (reason 2).
    void dismiss(std::uint32_t id) { emitSignal("NotificationClosed", {id, 2U}); }

    // Answers introspection with nothing; callers must know the interface without asking.
    QString introspect(const QString&) const override { return {}; }

    // Notify must carry the specification's eight arguments: summary, body and actions sit at
    // indexes 3, 4 and 5. A nonzero replaces_id is answered with that same id, and otherwise the
    // next counter value is used. Two new notifications get 1 and 2, and one replacing 1 is
    // answered with 1 while the counter stays at 2.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QList<QVariant> arguments = message.arguments();
        if (message.member() == QLatin1String("Notify") && arguments.size() == 8) {
            const std::uint32_t replaces = arguments[1].toUInt();
            const std::uint32_t id = replaces != 0 ? replaces : ++lastId_;
            notifications.push_back(
                {replaces, arguments[3].toString(), arguments[4].toString(), arguments[5].toStringList(), id});
            connection.send(message.createReply(QVariant::fromValue(id)));
            return true;
        }
        // Any id is recorded, known or not. The reply goes first, then NotificationClosed with
        // reason 3, the specification's reason for a close made by a call.
        if (message.member() == QLatin1String("CloseNotification") && arguments.size() == 1) {
            const std::uint32_t id = arguments[0].toUInt();
            closed.push_back(id);
            connection.send(message.createReply());
            emitSignal("NotificationClosed", {id, 3U});
            return true;
        }
        // Any other member, or a wrong argument count, leaves the message unhandled.
        return false;
    }

private:
    // Signals come from the service's path and interface; the method throws when the connection
    // cannot send.
    void emitSignal(const char* name, const QList<QVariant>& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                                                         QString::fromLatin1(name));
        signal.setArguments(arguments);
        if (!connection_.send(signal)) throw std::runtime_error(std::string("cannot send ") + name);
    }

    QDBusConnection connection_;
    // The last id handed out; starting at 0, the first new notification gets 1.
    std::uint32_t lastId_ = 0;
};

}  // namespace spinewise::testing
