#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

namespace spinewise {

/// The running program on the session bus: it owns the name
/// "com.brightfold.spinewise" and answers, at "/com/brightfold/spinewise" on
/// the interface "com.brightfold.spinewise.Application", ShowPreferences()
/// and CheckPosture(). A later start of the program calls ShowPreferences()
/// rather than running twice.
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

    /// Registers on `bus`; a bus that cannot be reached or a name already
    /// owned is reported in one diagnostic line.
    ApplicationBusService(Actions actions, QDBusConnection bus = QDBusConnection::sessionBus());
    ~ApplicationBusService() override;
    ApplicationBusService(const ApplicationBusService&) = delete;
    ApplicationBusService& operator=(const ApplicationBusService&) = delete;

    /// Asks the program registered on `bus` to show its preferences window
    /// and waits for its answer; false, with one diagnostic line, when no
    /// program answered.
    static bool askToShowPreferences(QDBusConnection bus = QDBusConnection::sessionBus());

public slots:
    Q_SCRIPTABLE void ShowPreferences();
    Q_SCRIPTABLE void CheckPosture();

private:
    Actions actions_;
    QDBusConnection bus_;
    bool registered_ = false;
};

}  // namespace spinewise
