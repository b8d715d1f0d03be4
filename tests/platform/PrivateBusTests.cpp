// The tests' own bus daemon activates nothing installed on the machine: a
// desktop's real portal or notification service would answer in place of the
// fakes and outlive the test.
#include "support/PrivateBus.hpp"

#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

namespace spinewise::testing {
namespace {

TEST(PrivateBusTest, KnowsNoActivatableNameButItsOwn) {
    PrivateBus bus;
    const QDBusReply<QStringList> names = bus.connect().interface()->activatableServiceNames();
    ASSERT_TRUE(names.isValid()) << names.error().message().toStdString();
    EXPECT_EQ(names.value(), QStringList{QStringLiteral("org.freedesktop.DBus")});
}

}  // namespace
}  // namespace spinewise::testing
