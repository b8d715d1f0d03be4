#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace spinewise {

/// One call to a desktop portal method that answers later: the portal creates
/// a request object, named after the caller and the call's "handle_token", and
/// its Response signal carries the answer. The signal is followed before the
/// call is sent, so that no answer comes too soon to be heard.
class PortalRequest final : public QObject {
    Q_OBJECT

public:
    static const QString kServiceName;
    static const QString kObjectPath;

    /// The Response codes: 0 success, 1 cancelled by the user, 2 failed
    /// otherwise (also what a call the portal refuses gives here).
    static constexpr unsigned kSuccess = 0;
    static constexpr unsigned kFailed = 2;

    using Answer = std::function<void(unsigned response, const QVariantMap& results)>;

    /// Calls `method` of the portal's `interface` with `arguments` followed by
    /// `options`, to which a fresh "handle_token" is added. `answer` runs once,
    /// on the thread of `parent`, after which the request deletes itself; it
    /// never runs once `parent` is gone.
    static void send(QDBusConnection bus, const QString& interface, const QString& method, QVariantList arguments,
                     QVariantMap options, Answer answer, QObject* parent);

    /// A token no other request or session of this process has, usable as an
    /// object path element.
    static QString newToken();

    /// Where the portal puts the request or session named `token` of the caller on `bus`.
    static QString handlePath(const QDBusConnection& bus, const QString& kind, const QString& token);

private:
    PortalRequest(QDBusConnection bus, QString path, Answer answer, QObject* parent);

private slots:
    void handleResponse(uint response, const QVariantMap& results);

private:
    void callFailed(const QDBusError& error);
    void finish(unsigned response, const QVariantMap& results);

    QDBusConnection bus_;
    QString path_;
    Answer answer_;
};

}  // namespace spinewise
