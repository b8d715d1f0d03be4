#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace spinewise {

/// The running program on the session bus: it owns the name
/// "com.brightfold.spinewise" and answers, at "/com/brightfold/spinewise" on
/// the interface "com.brightfold.spinewise.Application", ShowPreferences()
/// and CheckPosture(). A later start of the program calls ShowPreferences()
/// rather than running twice; "spinewise --check-posture" calls CheckPosture().
class ApplicationBusService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.brightfold.spinewise.Application")

public:
    struct Actions {
        std::function<void()> showPreferences;
        std::function<void()> checkPosture;
    };

    static const QString kServiceName;
    static const QString kObjectPath;
    static const QString kInterfaceName;

    /// Registers on `bus`; a bus that cannot be reached is reported in one
    /// diagnostic line. A name another program holds is waited for: the bus
    /// hands it over when that program releases it.
    ApplicationBusService(Actions actions, QDBusConnection bus = QDBusConnection::sessionBus());
    ~ApplicationBusService() override;
    ApplicationBusService(const ApplicationBusService&) = delete;
    ApplicationBusService& operator=(const ApplicationBusService&) = delete;

    /// Asks the program registered on `bus` to show its preferences window
    /// and waits for its answer, two seconds at most; false, with one
    /// diagnostic line, when no program answered.
    static bool askToShowPreferences(QDBusConnection bus = QDBusConnection::sessionBus());

    /// Asks the program registered on `bus` to check posture and waits for
    /// its answer, two seconds at most; none when it answered, otherwise what
    /// the user is told: that Spinewise is not running, that the name's owner
    /// does not answer, or why the bus cannot be reached.
    static std::optional<std::string> askToCheckPosture(QDBusConnection bus = QDBusConnection::sessionBus());

public slots:
    Q_SCRIPTABLE void ShowPreferences();
    Q_SCRIPTABLE void CheckPosture();

private:
    void ownName();

    /// Calls `method` of the running program and waits for the answer.
    static QDBusMessage call(const QDBusConnection& bus, const QString& method);

    Actions actions_;
    QDBusConnection bus_;
    bool registered_ = false;
};

}  // namespace spinewise
