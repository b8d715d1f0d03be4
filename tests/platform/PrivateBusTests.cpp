// The tests' own bus daemon activates nothing installed on the machine: a
// desktop's real portal or notification service would answer in place of the
// fakes and outlive the test.
#include "support/PrivateBus.hpp"

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace spinewise::testing {
namespace {

TEST(PrivateBusTest, KnowsNoActivatableNameButItsOwn) {
    PrivateBus bus;
    const QDBusReply<QStringList> names = bus.connect().interface()->activatableServiceNames();
    ASSERT_TRUE(names.isValid()) << names.error().message().toStdString();
    EXPECT_EQ(names.value(), QStringList{QStringLiteral("org.freedesktop.DBus")});
}

TEST(PrivateBusTest, EndsWhenItsTestDiesWithoutStoppingIt) {
    QProcess abandoning;
    abandoning.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    abandoning.start(QStringLiteral(ABANDONED_PRIVATE_BUS), {});
    ASSERT_TRUE(abandoning.waitForFinished(10000));
    const QString said = QString::fromUtf8(abandoning.readAllStandardOutput()).trimmed();
    ASSERT_TRUE(said.startsWith(QStringLiteral("ready "))) << said.toStdString();
    const QString address = said.mid(6);

    // Left behind, the daemon would also keep ctest waiting on the output it inherited.
    int attempt = 0;
    const auto reachable = [&] {
        const QString name = QStringLiteral("attempt-%1").arg(attempt++);
        const bool connected = QDBusConnection::connectToBus(address, name).isConnected();
        QDBusConnection::disconnectFromBus(name);
        return connected;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reachable(); }, 10000)) << address.toStdString();
}

}  // namespace
}  // namespace spinewise::testing
