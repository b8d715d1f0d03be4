#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace spinewise {

/// A private message bus of the test's own (a dbus-daemon it starts and
/// stops), with as many connections to it as the test asks for.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.start("dbus-daemon", {"--session", "--print-address", "--nofork"});
        if (!daemon_.waitForStarted(kPatienceMs) || !daemon_.waitForReadyRead(kPatienceMs)) {
            throw std::runtime_error("dbus-daemon did not start");
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const auto& name : names_) QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished(kPatienceMs);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    /// What DBUS_SESSION_BUS_ADDRESS names for a process that is to use this bus.
    const QString& address() const { return address_; }

    /// A new connection that owns the well-known names `services`.
    QDBusConnection connect(const QStringList& services = {}) {
        const QString name = QStringLiteral("connection-%1").arg(names_.size());
        names_.push_back(name);
        QDBusConnection connection = QDBusConnection::connectToBus(address_, name);
        if (!connection.isConnected()) throw std::runtime_error("cannot connect to the private bus");
        for (const QString& service : services) {
            if (!connection.registerService(service)) throw std::runtime_error("cannot own " + service.toStdString());
        }
        return connection;
    }

private:
    static constexpr int kPatienceMs = 5000;

    QProcess daemon_;
    QString address_;
    std::vector<QString> names_;
};

}  // namespace spinewise
