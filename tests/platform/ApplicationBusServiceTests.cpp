// The program on the session bus, against a private bus: a later start's
// requests reach it; a name held by another program is taken when released;
// a holder that never answers is told apart from a missing program, in two
// seconds rather than the bus's default 25.
#include "platform/ApplicationBusService.hpp"

#include "support/CommonTestSupport.hpp"
#include "support/PrivateBus.hpp"
#include "support/ReportingProcess.hpp"

#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace spinewise::testing {
namespace {

using ::testing::HasSubstr;

// A private bus with an observer connection that reads who owns the service name. The actions only
// count the requests they receive.
class ApplicationBusServiceTest : public ::testing::Test {
protected:
    ApplicationBusService::Actions countingActions() {
        return {.showPreferences = [this] { ++showRequests; }, .checkPosture = [this] { ++checkRequests; }};
    }
    // Asks the bus for the current owner of the service name and unwraps the reply.
    QString owner() const { return observer.interface()->serviceOwner(ApplicationBusService::kServiceName).value(); }

    PrivateBus bus;
    QDBusConnection observer = bus.connect();
    int showRequests = 0;
    int checkRequests = 0;
};

TEST_F(ApplicationBusServiceTest, LaterStartsReachTheRunningProgramOrHearItDoesNotRun) {
    // With nothing owning the name, the ask returns the not-running text rather than failing
    // silently.
    EXPECT_EQ(ApplicationBusService::askToCheckPosture(bus.connect()), "Spinewise is not running");

    const ApplicationBusService service(countingActions(), bus.connect());
    // Another process calls, as a later start does, while this one's event loop answers.
    for (const char* method : {"ShowPreferences", "CheckPosture"}) {
        QProcess caller;
        caller.start(
            QStringLiteral("dbus-send"),
            {QStringLiteral("--bus=") + bus.address(), QStringLiteral("--print-reply"),
             QStringLiteral("--dest=") + ApplicationBusService::kServiceName, ApplicationBusService::kObjectPath,
             ApplicationBusService::kInterfaceName + QLatin1Char('.') + QLatin1String(method)});
        // qWaitFor spins this thread's event loop so the service can answer while dbus-send waits
        // for its reply. Exit code 0 means a reply arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return caller.state() == QProcess::NotRunning; }, 5000)) << method;
        EXPECT_EQ(caller.exitCode(), 0) << caller.readAllStandardError().toStdString();
    }
    EXPECT_EQ(showRequests, 1);
    EXPECT_EQ(checkRequests, 1);
}

TEST_F(ApplicationBusServiceTest, ANameHeldByAnotherProgramIsTakenWhenReleased) {
    // Another connection takes the name first, so the service's request is queued and logged as
    // such.
    QDBusConnection other = bus.connect({ApplicationBusService::kServiceName});
    LogRecorder log;
    const QDBusConnection programBus = bus.connect();
    const ApplicationBusService service(countingActions(), programBus);
    EXPECT_THAT(log.lines(), ::testing::Contains(HasSubstr("Spinewise takes it when it is released")));
    ASSERT_EQ(owner(), other.baseService());

    // Releasing the name hands it to the queued program. Both the new owner and the "Now owning"
    // log line arrive by bus signals, so they are awaited.
    other.unregisterService(ApplicationBusService::kServiceName);

    EXPECT_TRUE(QTest::qWaitFor([&] { return owner() == programBus.baseService(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::ranges::any_of(log.lines(), [](const std::string& line) { return line.starts_with("Now owning"); });
    }));
}

TEST_F(ApplicationBusServiceTest, AHolderThatNeverAnswersIsToldApartWithinTwoSeconds) {
    // A helper process holds the name and never answers. Both asks must give up, return the
    // no-answer result and log a single line between them, in under 10 s altogether.
    const ReportingProcess silent(QStringLiteral(SILENT_BUS_NAME_HOLDER), {}, bus.address());
    LogRecorder log;
    QElapsedTimer waited;
    waited.start();

    EXPECT_EQ(ApplicationBusService::askToCheckPosture(bus.connect()), "Another Spinewise does not answer");
    EXPECT_FALSE(ApplicationBusService::askToShowPreferences(bus.connect()));

    EXPECT_THAT(log.lines(), ::testing::ElementsAre("Another Spinewise does not answer"));
    EXPECT_LT(waited.elapsed(), 10000) << "not the bus's default of 25 s a call";
}

}  // namespace
}  // namespace spinewise::testing
