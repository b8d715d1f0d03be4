// A stand-in for the StatusNotifierWatcher of a tray host, for the tests of
// the status item's menu over DBusMenu: on the session bus it names
// (DBUS_SESSION_BUS_ADDRESS) it owns org.kde.StatusNotifierWatcher and says
// that a host registered with it, unless started with --without-host.
//
//   fake_status_notifier_watcher [--without-host]
//
// It writes one line per event on stdout:
//   ready
//   registered <sender's unique name> <service or path it gave>
// and ends when its standard input closes.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

#include <iostream>

#include <unistd.h>

namespace {

const QString kServiceName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kObjectPath = QStringLiteral("/StatusNotifierWatcher");

class Watcher final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit Watcher(bool hostRegistered) : hostRegistered_(hostRegistered) {}

    bool isHostRegistered() const { return hostRegistered_; }
    QStringList items() const { return items_; }
    int protocolVersion() const { return 0; }

public slots:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& serviceOrPath) {
        const QString sender = message().service();
        items_ << sender + serviceOrPath;
        std::cout << "registered " << sender.toStdString() << ' ' << serviceOrPath.toStdString() << std::endl;
        emit StatusNotifierItemRegistered(serviceOrPath);
    }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString&) {}

signals:
    Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString& service);

private:
    bool hostRegistered_;
    QStringList items_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Watcher watcher(!QCoreApplication::arguments().contains(QStringLiteral("--without-host")));
    if (!bus.registerObject(kObjectPath, &watcher,
                            QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(kServiceName)) {
        std::cerr << "cannot serve the watcher: " << bus.lastError().message().toStdString() << std::endl;
        return 1;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) QCoreApplication::quit();
    });
    std::cout << "ready" << std::endl;
    return QCoreApplication::exec();
}

#include "FakeStatusNotifierWatcher.moc"
