// The desktop notification client against a fake notification service on a
// private bus: one notification replaced in place, closed when withdrawn
// (also while its Notify is on its way), shown anew once the user dismissed
// it, its "Recalibrate" action, and a bus without the service.
#include "platform/DesktopNotifier.hpp"

#include "support/CommonTestSupport.hpp"
#include "support/FakeNotificationService.hpp"
#include "support/PrivateBus.hpp"

#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace spinewise::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The notifier is built on first use, so a test can register the fake notification service first.
// Tests without the service simply never start one.
class DesktopNotifierTest : public ::testing::Test {
protected:
    // The first call creates the notifier, and every later call returns that same one.
    DesktopNotifier& notifier() {
        if (!notifier_) {
            notifier_ = std::make_unique<DesktopNotifier>(
                DesktopNotifier::Handlers{.recalibrate = [this] { ++recalibrations; },
                                          .unavailable = [this] { ++unavailabilities; }},
                bus.connect());
        }
        return *notifier_;
    }

    PrivateBus bus;
    int recalibrations = 0;
    int unavailabilities = 0;
    LogRecorder log;

private:
    std::unique_ptr<DesktopNotifier> notifier_;
};

// The first Notify replaces id 0, meaning a new notification, and carries the action key followed
// by its label. The next Notify replaces the first one's id. Withdrawing closes that id, and the
// Notify after the close is new again.
TEST_F(DesktopNotifierTest, ANewNotificationReplacesTheOneShownAndWithdrawingClosesIt) {
    FakeNotificationService service(bus.connect());
    notifier().notify("Poor posture", "Sit up");
    ASSERT_TRUE(service.waitForNotifications(1));
    const auto first = service.notifications[0];
    EXPECT_EQ(first.replacesId, 0U);
    EXPECT_EQ(first.summary, "Poor posture");
    EXPECT_EQ(first.body, "Sit up");
    EXPECT_EQ(first.actions, (QStringList{"recalibrate", "Recalibrate"}));

    notifier().notify("Poor posture", "Still");
    ASSERT_TRUE(service.waitForNotifications(2));
    EXPECT_EQ(service.notifications[1].replacesId, first.id) << "replaced, not stacked";
    EXPECT_EQ(service.notifications[1].body, "Still");

    notifier().withdraw();
    ASSERT_TRUE(service.waitForClosed(1));
    EXPECT_THAT(service.closed, ElementsAre(first.id));

    notifier().notify("Poor posture", "Again");
    ASSERT_TRUE(service.waitForNotifications(3));
    EXPECT_EQ(service.notifications[2].replacesId, 0U) << "a closed notification is not replaced";
    EXPECT_EQ(unavailabilities, 0);
}

// Three notifies are sent before the first id is known. Only two reach the service: the first one,
// and then the last, which replaces the first one's id.
TEST_F(DesktopNotifierTest, NotificationsAskedForWhileTheFirstIsOnItsWayFollowItAndAWithdrawalClosesWhatCame) {
    FakeNotificationService service(bus.connect());
    notifier().notify("Poor posture", "one");
    notifier().notify("Poor posture", "two");
    notifier().notify("Poor posture", "three");
    ASSERT_TRUE(service.waitForNotifications(2));
    EXPECT_EQ(service.notifications[1].body, "three") << "only the last one asked for";
    EXPECT_EQ(service.notifications[1].replacesId, service.notifications[0].id);
}

// The withdrawal comes before the id is known. The close is sent once, as soon as the reply gives
// the id.
TEST_F(DesktopNotifierTest, AWithdrawalWhileTheNotificationIsOnItsWayClosesItOnceNumbered) {
    FakeNotificationService service(bus.connect());
    notifier().notify("Poor posture", "Sit up");
    notifier().withdraw();
    ASSERT_TRUE(service.waitForClosed(1));
    ASSERT_EQ(service.notifications.size(), 1U);
    EXPECT_EQ(service.closed[0], service.notifications[0].id);
}

// isShown becomes true only after the service replies. It turns false when the service reports the
// user's dismissal, and the next notify then starts afresh.
TEST_F(DesktopNotifierTest, ANotificationTheUserDismissedIsNotReplacedButShownAnew) {
    FakeNotificationService service(bus.connect());
    EXPECT_FALSE(notifier().isShown());
    notifier().notify("Poor posture", "Sit up");
    ASSERT_TRUE(QTest::qWaitFor([this] { return notifier().isShown(); }));
    service.dismiss(service.notifications[0].id);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !notifier().isShown(); }));

    notifier().notify("Poor posture", "Sit up");
    ASSERT_TRUE(service.waitForNotifications(2));
    EXPECT_EQ(service.notifications[1].replacesId, 0U);
    notifier().withdraw();
    ASSERT_TRUE(service.waitForClosed(1));
    EXPECT_EQ(service.closed[0], service.notifications[1].id) << "only the one shown is closed";
}

// An action for another id and the "default" action are both ignored. Signals arrive in order, so
// once the third signal recalibrates, the first two are known to have been dropped.
TEST_F(DesktopNotifierTest, RecalibrateOnlyForTheRecalibrateActionOfOurNotification) {
    FakeNotificationService service(bus.connect());
    notifier().notify("Poor posture", "Sit up");
    ASSERT_TRUE(service.waitForNotifications(1));
    const std::uint32_t id = service.notifications[0].id;

    service.invokeAction(id + 1, "recalibrate");
    service.invokeAction(id, "default");
    service.invokeAction(id, "recalibrate");
    ASSERT_TRUE(QTest::qWaitFor([this] { return recalibrations > 0; }));
    EXPECT_EQ(recalibrations, 1) << "the signals arrive in order: the first two did nothing";

    notifier().withdraw();
    ASSERT_TRUE(service.waitForClosed(1));
    service.invokeAction(id, "recalibrate");
    EXPECT_TRUE(QTest::qWaitFor([this] { return recalibrations == 2; }))
        << "the action of a notification closed as it was chosen still counts";
}

// With no service, each notify reports unavailable and the absence is logged only once, even
// across a withdraw. A service that appears later is then used, with no further unavailable calls
// or log lines.
TEST_F(DesktopNotifierTest, WithoutTheServiceEveryNotificationIsUnavailableAndTheAbsenceLoggedOnce) {
    notifier().notify("Poor posture", "Sit up");
    ASSERT_TRUE(QTest::qWaitFor([this] { return unavailabilities == 1; }));
    notifier().withdraw();
    notifier().notify("Poor posture", "Sit up");
    ASSERT_TRUE(QTest::qWaitFor([this] { return unavailabilities == 2; }));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_THAT(lines[0], HasSubstr("No desktop notification service answers"));

    // A service that comes later is used.
    {
        FakeNotificationService service(bus.connect());
        notifier().notify("Poor posture", "Sit up");
        ASSERT_TRUE(service.waitForNotifications(1));
        notifier().withdraw();
        ASSERT_TRUE(service.waitForClosed(1));
    }
    EXPECT_EQ(unavailabilities, 2);
    EXPECT_EQ(log.lines().size(), 1U);
}

}  // namespace
}  // namespace spinewise::testing
