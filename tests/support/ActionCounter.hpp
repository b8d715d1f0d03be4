#pragma once

#include <QTest>

#include <functional>

namespace spinewise::testing {

/// Counts the runs of the actions it hands out, which come from the event loop.
struct ActionCounter {
    int runs = 0;
    std::function<void()> action() {
        return [this] { ++runs; };
    }
    /// Runs the event loop until `expected` runs have been counted, for up to 5 s.
    bool waitForRuns(int expected) {
        return QTest::qWaitFor([&] { return runs >= expected; }, 5000);
    }
};

}  // namespace spinewise::testing
