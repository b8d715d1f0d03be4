#pragma once

#include "support/PrivateBus.hpp"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>
#include <stdexcept>

namespace spinewise::testing {

/// The stand-in for the desktop's global shortcuts portal
/// (tests/support/FakeGlobalShortcutsPortal.cpp) running on a private bus:
/// what it reported, line by line, and the activations it is told to send.
/// Tests using it define FAKE_GLOBAL_SHORTCUTS_PORTAL, the helper's path.
class FakePortalProcess {
public:
    FakePortalProcess(const PrivateBus& bus, const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine()) lines_ << QString::fromUtf8(process_.readLine()).trimmed();
        });
        process_.start(QStringLiteral(FAKE_GLOBAL_SHORTCUTS_PORTAL), arguments);
        if (!waitForLine(QStringLiteral("ready"))) throw std::runtime_error("the fake portal did not start");
    }
    ~FakePortalProcess() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kPatienceMs)) process_.kill();
    }
    FakePortalProcess(const FakePortalProcess&) = delete;
    FakePortalProcess& operator=(const FakePortalProcess&) = delete;

    /// The words of the `occurrence`-th line (from 0) that starts with `event`,
    /// once the portal has reported it; none when it does not come.
    std::optional<QStringList> waitForLine(const QString& event, int occurrence = 0) {
        std::optional<QStringList> found;
        if (!QTest::qWaitFor([&] { return (found = line(event, occurrence)).has_value(); }, kPatienceMs))
            return std::nullopt;
        return found;
    }

    /// Every line reported so far.
    const QStringList& lines() const { return lines_; }

    /// The portal emits Activated for `identifier` in `session`.
    void activate(const QString& session, const QString& identifier) {
        process_.write(QStringLiteral("activate %1 %2\n").arg(session, identifier).toUtf8());
    }

private:
    static constexpr int kPatienceMs = 5000;

    std::optional<QStringList> line(const QString& event, int occurrence) const {
        for (const QString& text : lines_) {
            const QStringList words = text.split(QLatin1Char(' '));
            if (words.first() == event && occurrence-- == 0) return words;
        }
        return std::nullopt;
    }

    QProcess process_;
    QStringList lines_;
};

}  // namespace spinewise::testing
