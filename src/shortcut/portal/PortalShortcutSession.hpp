#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace spinewise {

/// One session of the desktop's global shortcuts portal holding one shortcut:
/// it creates the session, asks the portal to bind the shortcut with the
/// trigger it prefers, and runs an action on each activation. The desktop may
/// ask its user and choose another trigger; what it bound is logged.
class PortalShortcutSession final : public QObject {
    Q_OBJECT

public:
    struct Shortcut {
        QString identifier;
        /// What the desktop shows its user.
        QString description;
        /// In the portal's syntax, "CTRL+SHIFT+P".
        QString preferredTrigger;
    };

    static const QString kInterfaceName;

    /// Opens the session at once. `action` runs on the main thread at each activation.
    PortalShortcutSession(QDBusConnection bus, Shortcut shortcut, std::function<void()> action, QObject* parent);

    /// No activation runs any more; the session is closed (once the portal has
    /// made it, if it is still making it) and this object deletes itself.
    void end();

private slots:
    void handleActivated(const QDBusObjectPath& session, const QString& identifier, qulonglong timestamp,
                         const QVariantMap& options);

private:
    void sessionCreated(unsigned response, const QVariantMap& results);
    void shortcutsBound(unsigned response, const QVariantMap& results);
    void close();

    QDBusConnection bus_;
    Shortcut shortcut_;
    std::function<void()> action_;
    /// Empty until the portal has made the session.
    QString sessionPath_;
    bool creating_ = true;
    bool ended_ = false;
};

}  // namespace spinewise
