// A stand-in for the desktop's portal, for the tests of the global shortcuts
// client: on the session bus it names (DBUS_SESSION_BUS_ADDRESS) it owns
// org.freedesktop.portal.Desktop and serves the global shortcuts interface as
// the real portal does: each call creates a request object whose Response
// signal answers later; sessions close through org.freedesktop.portal.Session.
//
//   fake_global_shortcuts_portal [--version N] [--without-global-shortcuts] [--refuse-bindings]
//
// It writes one line per event on stdout:
//   ready
//   CreateSession <session path>
//   BindShortcuts <session path> <id> <preferred trigger> <description>
//   Close <session path>
// and reads commands on stdin:
//   activate <session path> <id>     emits Activated
#include "shortcut/portal/PortalShortcutList.hpp"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <iostream>

#include <unistd.h>

namespace {

using spinewise::PortalShortcut;

// The well-known name, object path and interface a portal client looks for; the Activated signal
// is also emitted from this path.
const QString kServiceName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObjectPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterfaceName = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Joins the words with spaces into one stdout line; std::endl flushes it, so a test reading the
// pipe sees each event as it happens.
void report(const QStringList& words) { std::cout << words.join(QLatin1Char(' ')).toStdString() << std::endl; }

// Turns the caller's unique bus name into one path element: the leading colon is dropped and dots
// become underscores, so ":1.42" becomes "1_42". Request and session paths embed it, which lets a
// client work out those paths in advance.
QString senderElement(const QDBusMessage& message) {
    QString sender = message.service().mid(1);
    return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
}

/// One session, closed by its client.
class Session final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")

public:
    // Keeps its own path only so that Close can report which session ended.
    explicit Session(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {}

public slots:
    // Exported as a scriptable slot, so a client's org.freedesktop.portal.Session.Close call on
    // the session path lands here.
    Q_SCRIPTABLE void Close() {
        report({QStringLiteral("Close"), path_});
        // The bus forgets an exported object as it is destroyed.
        deleteLater();
    }

private:
    QString path_;
};

// QDBusContext makes message() available inside the slots, which is how the caller's unique name
// reaches the request and session paths; the version property is exported through
// ExportAllProperties in main.
class GlobalShortcutsPortal final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)

public:
    GlobalShortcutsPortal(uint version, bool refuseBindings) : version_(version), refuseBindings_(refuseBindings) {}

    uint version() const { return version_; }

    // Emits Activated with the session path, the shortcut id, a timestamp of 0 and empty options.
    // It does not check that the session or the id was ever created or bound.
    void activate(const QString& session, const QString& identifier) {
        QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kInterfaceName, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << identifier << qulonglong(0) << QVariantMap();
        QDBusConnection::sessionBus().send(signal);
    }

public slots:
    // The session path is the portal path, then "/session/", the sender element and the client's
    // session_handle_token. The call returns a request path at once, and the session_handle comes
    // later in that request's Response.
    Q_SCRIPTABLE QDBusObjectPath CreateSession(const QVariantMap& options) {
        const QString sender = senderElement(message());
        const QString session =
            kObjectPath + "/session/" + sender + "/" + options.value(QStringLiteral("session_handle_token")).toString();
        // The Session is a child of the portal, so it is destroyed with the portal if no client
        // closes it; only its scriptable slots, that is Close, are exported.
        QDBusConnection::sessionBus().registerObject(session, new Session(session, this),
                                                     QDBusConnection::ExportScriptableSlots);
        report({QStringLiteral("CreateSession"), session});
        return answerLater(options, 0, {{QStringLiteral("session_handle"), session}});
    }

    // Reports one line per shortcut and answers with each identifier, its description and its
    // preferred trigger echoed back as trigger_description, as if the desktop had accepted every
    // trigger unchanged.
    Q_SCRIPTABLE QDBusObjectPath BindShortcuts(const QDBusObjectPath& session,
                                               const QList<spinewise::PortalShortcut>& shortcuts,
                                               const QString& /*parentWindow*/, const QVariantMap& options) {
        QList<PortalShortcut> bound;
        for (const PortalShortcut& shortcut : shortcuts) {
            const QString trigger = shortcut.properties.value(QStringLiteral("preferred_trigger")).toString();
            report({QStringLiteral("BindShortcuts"), session.path(), shortcut.identifier, trigger,
                    shortcut.properties.value(QStringLiteral("description")).toString()});
            bound.append({shortcut.identifier,
                          {{QStringLiteral("description"), shortcut.properties.value(QStringLiteral("description"))},
                           {QStringLiteral("trigger_description"), trigger}}});
        }
        // With --refuse-bindings the Response carries code 1 and no results; the lines above are
        // reported either way.
        if (refuseBindings_) return answerLater(options, 1, {});
        return answerLater(options, 0, {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
    }

private:
    /// The request's path at once, its Response once the reply has gone.
    QDBusObjectPath answerLater(const QVariantMap& options, uint response, const QVariantMap& results) {
        // The request path follows the same scheme as the session path, ending in the caller's
        // handle_token.
        const QString request = kObjectPath + "/request/" + senderElement(message()) + "/" +
                                options.value(QStringLiteral("handle_token")).toString();
        // A zero-delay timer queues the signal until control returns to the event loop, after the
        // slot has returned its request path.
        QTimer::singleShot(0, this, [request, response, results] {
            QDBusMessage signal = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
            // Response code 0 with its results, or the refusal code with an empty map.
            signal << response << results;
            QDBusConnection::sessionBus().send(signal);
        });
        return QDBusObjectPath(request);
    }

    uint version_;
    bool refuseBindings_;
};

/// A portal without the global shortcuts interface: the desktop has no backend for it.
class SettingsOnlyPortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
    Q_PROPERTY(uint version READ version)

public:
    // Exported in place of the global shortcuts object under --without-global-shortcuts: the path
    // then answers only for the Settings interface and a version property.
    uint version() const { return 2; }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Runs before any object is exported, so the shortcut list that BindShortcuts takes can be
    // handled when the first call arrives.
    spinewise::registerPortalShortcutTypes();
    const QStringList arguments = QCoreApplication::arguments();
    const auto versionAt = arguments.indexOf(QStringLiteral("--version"));
    // Index 0 is the program itself, so only a real flag counts. "--version 2" gives 2, a missing
    // or non-numeric value gives 0, and no flag gives 1.
    const uint version = versionAt > 0 ? arguments.value(versionAt + 1).toUInt() : 1;

    QDBusConnection bus = QDBusConnection::sessionBus();
    GlobalShortcutsPortal portal(version, arguments.contains(QStringLiteral("--refuse-bindings")));
    SettingsOnlyPortal settings;
    // Only one of the two objects is served at the portal path, chosen by the flag.
    QObject* exported = &portal;
    if (arguments.contains(QStringLiteral("--without-global-shortcuts"))) exported = &settings;
    // The object is registered before the name is claimed, so any caller that finds the name also
    // finds the object. On failure the bus error goes to stderr and the process exits with 1.
    if (!bus.registerObject(kObjectPath, exported,
                            QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllProperties) ||
        !bus.registerService(kServiceName)) {
        std::cerr << "cannot serve the portal: " << bus.lastError().message().toStdString() << std::endl;
        return 1;
    }

    // Commands arrive on stdin; the notifier fires when it has bytes to read, inside the same
    // event loop that serves the bus.
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // End of input or a read error ends the process, so a test stops the helper by closing its
        // stdin.
        if (count <= 0) {
            QCoreApplication::quit();
            return;
        }
        // A read may end mid-line, so bytes accumulate in pending. Each complete line is taken off
        // the front, and any unfinished tail waits for the next read.
        pending.append(buffer, count);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QStringList words = QString::fromUtf8(pending.left(end)).split(QLatin1Char(' '));
            pending.remove(0, end + 1);
            // Only a line of exactly three space-separated words starting with "activate" does
            // anything; every other line is silently dropped.
            if (words.size() == 3 && words[0] == QLatin1String("activate")) portal.activate(words[1], words[2]);
        }
    });
    // Printed only after the name and object are in place, so a test that waits for "ready" can
    // call the portal at once.
    report({QStringLiteral("ready")});
    return QCoreApplication::exec();
}

#include "FakeGlobalShortcutsPortal.moc"
