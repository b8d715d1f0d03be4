// The interval item's title and its alternate, which tells when the next
// scheduled check comes.
#include "shell/IntervalTitles.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace spinewise::testing {
namespace {

// Builds a scheduled-mode state with the interval in minutes, running unless told otherwise.
IntervalState scheduled(double minutes, bool running = true) {
    return {.mode = MonitorMode::scheduled, .isRunning = running, .scheduleInterval = minutes};
}

// Minutes are printed as whole numbers. Manual mode never shows "(Paused)", whatever isRunning
// says.
TEST(IntervalTitleTest, NamesTheModeAndWhetherItIsPaused) {
    const struct {
        IntervalState state;
        const char* title;
    } cases[] = {
        {scheduled(1), "Interval - Every 1 minute"},
        {scheduled(1.5), "Interval - Every 2 minutes"},
        {scheduled(2.5), "Interval - Every 2 minutes"},  // rounded half to even, as printf does
        {scheduled(5, false), "Interval - Every 5 minutes (Paused)"},
        {{.mode = MonitorMode::live, .isRunning = true}, "Interval - Live"},
        {{.mode = MonitorMode::live, .isRunning = false}, "Interval - Live (Paused)"},
        {{.mode = MonitorMode::manual, .isRunning = false}, "Interval - Manual"},
        {{.mode = MonitorMode::manual, .isRunning = true}, "Interval - Manual"},
    };
    for (const auto& [state, title] : cases) EXPECT_EQ(intervalTitle(state), title);
}

// 2001-01-01 00:00:00 UTC is time 0.
TEST(IntervalAltTitleTest, TellsTheTimeOfTheNextCheckAndHowLongUntilThen) {
    // With a 5-minute interval and the last stop at 0, the next check is at 300 s. At 30 s that
    // leaves 270 s, "4 min, 30 sec". A +3600 s zone moves only the clock time. At 299.4 s the 0.6
    // s left rounds to 1 sec.
    auto state = scheduled(5);
    state.lastStop = 0;
    EXPECT_EQ(intervalAltTitle(state, 30, QTimeZone::utc()), "Next at 00:05:00 in 4 min, 30 sec");
    EXPECT_EQ(intervalAltTitle(state, 30, QTimeZone(3600)), "Next at 01:05:00 in 4 min, 30 sec");
    EXPECT_EQ(intervalAltTitle(state, 299.4, QTimeZone::utc()), "Next at 00:05:00 in 1 sec")
        << "the clock time is not rounded up, the duration is rounded";

    // 1.5 minutes is 90 s, so 86'370 + 90 = 86'460 s, which is 00:01:00 on the next day; 60 s
    // remain, "1 min".
    state.scheduleInterval = 1.5;
    state.lastStop = 86'400 - 30;
    EXPECT_EQ(intervalAltTitle(state, 86'400, QTimeZone::utc()), "Next at 00:01:00 in 1 min")
        << "fractional minutes count as they are";
}

TEST(IntervalAltTitleTest, SaysRunningWhileACheckIsUnderWay) {
    auto state = scheduled(1);
    state.lastStop = 0;
    // A session under way takes precedence over the countdown.
    state.isSessionRunning = true;
    EXPECT_EQ(intervalAltTitle(state, 100, QTimeZone::utc()), "Running...");
}

// No stop yet, paused, live and manual each fall back to the interval title.
TEST(IntervalAltTitleTest, IsTheIntervalTitleUnlessScheduledMonitoringRunsAfterAStop) {
    auto noStopYet = scheduled(1);
    auto paused = scheduled(5, false);
    paused.lastStop = 0;
    IntervalState live{.mode = MonitorMode::live, .isRunning = true, .lastStop = 0, .isSessionRunning = false};
    IntervalState manual{.mode = MonitorMode::manual, .isRunning = true, .lastStop = 0};
    for (const auto& state : {noStopYet, paused, live, manual}) {
        EXPECT_EQ(intervalAltTitle(state, 30, QTimeZone::utc()), intervalTitle(state));
    }
}

// Seconds are rounded to whole ones before splitting: 59.6 becomes 60, "1 min", and 0.4 becomes "0
// sec". Negative values keep their sign, and hours never roll over into days, so 90'000 gives "25
// hr".
TEST(ShortDurationTextTest, UsesHoursMinutesAndSecondsLeavingZeroPartsOut) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {270, "4 min, 30 sec"}, {3600, "1 hr"}, {3661, "1 hr, 1 min, 1 sec"},
        {3630, "1 hr, 30 sec"}, {0, "0 sec"},   {59.6, "1 min"},
        {0.4, "0 sec"},         {-5, "-5 sec"}, {90'000, "25 hr"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(shortDurationText(seconds), text) << seconds;
}

// NaN and infinity give nullopt rather than text.
TEST(ShortDurationTextTest, GivesNothingForADurationThatIsNotFinite) {
    EXPECT_EQ(shortDurationText(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(shortDurationText(std::numeric_limits<double>::infinity()), std::nullopt);
}

}  // namespace
}  // namespace spinewise::testing
