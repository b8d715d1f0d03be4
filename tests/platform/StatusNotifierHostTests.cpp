// Whether a StatusNotifierItem host draws the status item's menu: asked of a
// private bus with no watcher, a watcher without a host, and one with.
#include "platform/StatusNotifierHost.hpp"

#include "support/PrivateBus.hpp"
#include "support/ReportingProcess.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace spinewise {
namespace {

using testing::ReportingProcess;

TEST(StatusNotifierHostTest, OnlyAWatcherThatHasAHostCounts) {
    const struct {
        const char* name;
        std::optional<QStringList> watcherArguments;
        bool drawn;
    } cases[] = {
        {"no watcher", std::nullopt, false},
        {"a watcher without a host", QStringList{QStringLiteral("--without-host")}, false},
        {"a watcher with a host", QStringList{}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateBus bus;
        std::unique_ptr<ReportingProcess> watcher;
        if (c.watcherArguments) {
            watcher = std::make_unique<ReportingProcess>(QStringLiteral(FAKE_STATUS_NOTIFIER_WATCHER),
                                                         *c.watcherArguments, bus.address());
        }
        EXPECT_EQ(isStatusNotifierHostRegistered(bus.connect()), c.drawn);
    }
}

}  // namespace
}  // namespace spinewise
