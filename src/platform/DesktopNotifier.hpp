#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QDBusPendingCallWatcher;

namespace spinewise {

/// One notification at a time through the desktop's notification service
/// (org.freedesktop.Notifications on `bus`), with the action "Recalibrate":
/// a new one replaces the one shown (replaces_id) rather than stacking, and
/// withdrawing it closes it. Every call is asynchronous, so a slow or missing
/// service never holds the main thread. Main thread only.
class DesktopNotifier final : public QObject {
    Q_OBJECT

public:
    static const QString kServiceName;
    static const QString kObjectPath;
    static const QString kInterfaceName;
    /// The key of the "Recalibrate" action.
    static const QString kRecalibrateAction;

    struct Handlers {
        /// The user chose "Recalibrate" on a notification of ours.
        std::function<void()> recalibrate;
        /// A notification could not be shown: no service answers on the bus.
        std::function<void()> unavailable;
    };

    explicit DesktopNotifier(Handlers handlers, QDBusConnection bus = QDBusConnection::sessionBus());
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    /// Shows `summary` and `body`, in place of the notification shown.
    void notify(const QString& summary, const QString& body);
    /// Closes the notification shown, or the one on its way once the service
    /// has numbered it.
    void withdraw();
    /// Whether the service shows a notification of ours: numbered by it, and
    /// neither closed nor dismissed since.
    bool isShown() const { return id_.has_value(); }

private slots:
    // The service's signals.
    void notificationClosed(uint id, uint reason);
    void actionInvoked(uint id, const QString& action);

private:
    struct Content {
        QString summary;
        QString body;
    };

    void send(const Content& content);
    void notified(QDBusPendingCallWatcher& call);
    void close();

    Handlers handlers_;
    QDBusConnection bus_;
    /// The service's number of the notification shown.
    std::optional<std::uint32_t> id_;
    /// The number of the last notification shown, closed or not: its action still counts.
    std::optional<std::uint32_t> lastId_;
    /// Whether a notification is wanted: notify() and no withdraw() since.
    bool wanted_ = false;
    bool callPending_ = false;
    /// What notify() asked for while a call was pending: sent once the call has its answer.
    std::optional<Content> queued_;
    /// Whether the service's absence was logged since a notification last got through.
    bool absenceLogged_ = false;
};

}  // namespace spinewise
