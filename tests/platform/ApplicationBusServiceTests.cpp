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
#include <QTest>
#include <QThread>

#include <algorithm>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace spinewise::testing {
namespace {

using ::testing::HasSubstr;

class ApplicationBusServiceTest : public ::testing::Test {
protected:
    ApplicationBusService::Actions countingActions() {
        return {.showPreferences = [this] { ++showRequests; }, .checkPosture = [this] { ++checkRequests; }};
    }
    QString owner() const { return observer.interface()->serviceOwner(ApplicationBusService::kServiceName).value(); }

    PrivateBus bus;
    QDBusConnection observer = bus.connect();
    int showRequests = 0;
    int checkRequests = 0;
};

TEST_F(ApplicationBusServiceTest, LaterStartsReachTheRunningProgramOrHearItDoesNotRun) {
    EXPECT_EQ(ApplicationBusService::askToCheckPosture(bus.connect()), "Spinewise is not running");

    const QDBusConnection programBus = bus.connect();
    const ApplicationBusService service(countingActions(), programBus);
    // The answers need the program's event loop, which a blocking call from this thread would hold up.
    QThread caller;
    std::optional<std::string> checkAnswer = "not asked";
    bool shown = false;
    QObject::connect(&caller, &QThread::started, [&] {
        const QDBusConnection callerBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("caller"));
        shown = ApplicationBusService::askToShowPreferences(callerBus);
        checkAnswer = ApplicationBusService::askToCheckPosture(callerBus);
        QDBusConnection::disconnectFromBus(QStringLiteral("caller"));
    });
    caller.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return caller.isFinished(); }, 5000));
    EXPECT_TRUE(shown);
    EXPECT_EQ(checkAnswer, std::nullopt);
    EXPECT_EQ(showRequests, 1);
    EXPECT_EQ(checkRequests, 1);
}

TEST_F(ApplicationBusServiceTest, ANameHeldByAnotherProgramIsTakenWhenReleased) {
    QDBusConnection other = bus.connect({ApplicationBusService::kServiceName});
    LogRecorder log;
    const QDBusConnection programBus = bus.connect();
    const ApplicationBusService service(countingActions(), programBus);
    EXPECT_THAT(log.lines(), ::testing::Contains(HasSubstr("Spinewise takes it when it is released")));
    ASSERT_EQ(owner(), other.baseService());

    other.unregisterService(ApplicationBusService::kServiceName);

    EXPECT_TRUE(QTest::qWaitFor([&] { return owner() == programBus.baseService(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::ranges::any_of(log.lines(), [](const std::string& line) { return line.starts_with("Now owning"); });
    }));
}

TEST_F(ApplicationBusServiceTest, AHolderThatNeverAnswersIsToldApartWithinTwoSeconds) {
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
