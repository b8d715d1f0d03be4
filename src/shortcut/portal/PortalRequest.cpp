/*
 * Implements portal requests. send() takes a fresh token and builds the request object, which
 * subscribes to Response at the handle path predicted from that token. It then adds the token as
 * "handle_token" and sends the call asynchronously. Either the Response signal or a failed call
 * leads to finish(), which runs the answer at most once, unsubscribes and schedules the object's
 * deletion.
 */
#include "shortcut/portal/PortalRequest.hpp"

#include "foundation/BusCallPatience.hpp"
#include "foundation/Log.hpp"

#include <QDBusPendingCallWatcher>

#include <atomic>
#include <utility>

namespace spinewise {
namespace {

const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

}  // namespace

const QString PortalRequest::kServiceName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalRequest::kObjectPath = QStringLiteral("/org/freedesktop/portal/desktop");

QString PortalRequest::newToken() {
    // An atomic counter keeps tokens unique across threads of the process; the first token is
    // "spinewise_1".
    static std::atomic<unsigned> issued{0};
    return QStringLiteral("spinewise_%1").arg(++issued);
}

QString PortalRequest::handlePath(const QDBusConnection& bus, const QString& kind, const QString& token) {
    // ":1.42" becomes "1_42".
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    // For example, kind "request" and token "spinewise_3" on ":1.42" give
    // "/org/freedesktop/portal/desktop/request/1_42/spinewise_3".
    return kObjectPath + QLatin1Char('/') + kind + QLatin1Char('/') + sender + QLatin1Char('/') + token;
}

void PortalRequest::send(QDBusConnection bus, const QString& interface, const QString& method, QVariantList arguments,
                         QVariantMap options, Answer answer, QObject* parent) {
    const QString token = newToken();
    // The request is built, and so subscribed, before the call goes out.
    auto* request =
        new PortalRequest(bus, handlePath(bus, QStringLiteral("request"), token), std::move(answer), parent);
    // This must be the same token that named the path, or the Response would arrive at a path no
    // one follows.
    options.insert(QStringLiteral("handle_token"), token);
    arguments << options;
    QDBusMessage call = QDBusMessage::createMethodCall(kServiceName, kObjectPath, interface, method);
    call.setArguments(arguments);
    // The reply (the request's path) says nothing the Response will not; only a failure matters.
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call, kBusCallPatienceMilliseconds), request);
    connect(pending, &QDBusPendingCallWatcher::finished, request, [request, pending] {
        // The watcher is deleted later, because it is still emitting its signal here.
        pending->deleteLater();
        if (pending->isError()) request->callFailed(pending->error());
    });
}

PortalRequest::PortalRequest(QDBusConnection bus, QString path, Answer answer, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), path_(std::move(path)), answer_(std::move(answer)) {
    bus_.connect(kServiceName, path_, kRequestInterface, QStringLiteral("Response"), this,
                 SLOT(handleResponse(uint, QVariantMap)));
}

void PortalRequest::handleResponse(uint response, const QVariantMap& results) { finish(response, results); }

void PortalRequest::callFailed(const QDBusError& error) {
    logLine("The desktop portal refused a call: " + error.message().toStdString());
    finish(kFailed, {});
}

void PortalRequest::finish(unsigned response, const QVariantMap& results) {
    // answer_ is empty after the first finish, so a second ending (a Response after a failure, or
    // the reverse) is ignored.
    if (!answer_) return;
    bus_.disconnect(kServiceName, path_, kRequestInterface, QStringLiteral("Response"), this,
                    SLOT(handleResponse(uint, QVariantMap)));
    // Deletion is deferred, so this object stays valid while the answer runs.
    const Answer answer = std::exchange(answer_, nullptr);
    deleteLater();
    answer(response, results);
}

}  // namespace spinewise
