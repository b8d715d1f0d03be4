#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>
#include <stdexcept>
#include <string>

namespace spinewise::testing {

/// A stand-in service the test starts (a fake portal, a fake tray watcher):
/// it reports events on stdout, one line each and "ready" first, takes
/// commands on stdin and ends when stdin closes. Started on the bus at
/// `busAddress`, or on the test's own session bus when none is given.
class ReportingProcess {
public:
    ReportingProcess(const QString& program, const QStringList& arguments,
                     const std::optional<QString>& busAddress = std::nullopt) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (busAddress) environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), *busAddress);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine()) lines_ << QString::fromUtf8(process_.readLine()).trimmed();
        });
        process_.start(program, arguments);
        if (!waitForLine(QStringLiteral("ready"))) throw std::runtime_error(program.toStdString() + " did not start");
    }
    ~ReportingProcess() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kPatienceMs)) process_.kill();
    }
    ReportingProcess(const ReportingProcess&) = delete;
    ReportingProcess& operator=(const ReportingProcess&) = delete;

    /// The words of the `occurrence`-th line (from 0) that starts with `event`,
    /// once the process has reported it; none when it does not come.
    std::optional<QStringList> waitForLine(const QString& event, int occurrence = 0) {
        std::optional<QStringList> found;
        if (!QTest::qWaitFor([&] { return (found = line(event, occurrence)).has_value(); }, kPatienceMs))
            return std::nullopt;
        return found;
    }

    /// Every line reported so far.
    const QStringList& lines() const { return lines_; }

protected:
    void command(const QString& line) { process_.write((line + QLatin1Char('\n')).toUtf8()); }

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
