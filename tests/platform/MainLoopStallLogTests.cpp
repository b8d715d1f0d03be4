/*
 * Checks MainLoopStallLog: thresholdFrom turns a millisecond text into a positive threshold or
 * nothing, and a live log object writes a "Main loop stall: " line for each stretch between polls
 * of Qt's loop that is longer than its threshold, stopping once the object is destroyed.
 */
#include "platform/MainLoopStallLog.hpp"

#include "foundation/Log.hpp"

#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace spinewise {
namespace {

using ::testing::Each;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

TEST(MainLoopStallLog, TakesOnlyAPositiveNumberOfMillisecondsAsItsThreshold) {
    const struct {
        const char* value;
        std::optional<double> threshold;
    } cases[] = {
        {"5", 5.0},
        {"0.5", 0.5},
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"5ms", std::nullopt},
        {"five", std::nullopt},
        {"nan", std::nullopt},
    };
    // Only plain positive decimal numbers pass; unset, empty, zero, negative, unit-suffixed, word
    // and NaN inputs all give nullopt.
    for (const auto& [value, threshold] : cases) {
        EXPECT_EQ(MainLoopStallLog::thresholdFrom(value), threshold) << (value ? value : "(unset)");
    }
}

TEST(MainLoopStallLog, LogsTheStretchesBetweenPollsOfQtsLoopWhileAlive) {
    std::vector<std::string> lines;
    const ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
    {
        // Any stretch between two polls is longer than a nanosecond.
        const MainLoopStallLog log(1e-6);
        // Two passes give at least one stretch between polls to measure.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_THAT(lines, Not(IsEmpty()));
        EXPECT_THAT(lines, Each(StartsWith("Main loop stall: ")));
    }
    lines.clear();
    // The log object's scope has ended, so these polls must write nothing.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_THAT(lines, IsEmpty()) << "the loop's own poll function is back";
}

}  // namespace
}  // namespace spinewise
