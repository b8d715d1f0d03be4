// Figures per local day from histories on virtual dates: entries lasting until
// the next one or the longest span, midnight splits in the process's time
// zone, days of 23 and 25 hours.
#include "statistics/DayFigures.hpp"
#include "statistics/StatisticsTestSupport.hpp"
#include "support/ScopedTimeZone.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <ostream>
#include <random>

namespace spinewise::testing {
namespace {

// Day lengths in the table below are written as multiples of this, so a 23-hour day reads as 23 *
// kHour seconds.
constexpr TimeInterval kHour = 3600;

// Fields left out stay zero, so {"03-04"} expects a day on which nothing was watched.
struct ExpectedDay {
    std::string date;
    TimeInterval correct = 0;
    TimeInterval poor = 0;
    TimeInterval unknown = 0;
};

// The first and last expected dates also set the range passed to between(), so every expected day,
// empty ones included, must come back.
struct FiguresCase {
    std::string name;
    const char* zone;
    TimeInterval longestSpan;
    std::vector<std::string> history;
    std::string now;
    std::vector<ExpectedDay> days;
};

// Lets gtest name a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const FiguresCase& figuresCase, std::ostream* out) { *out << figuresCase.name; }

class DayFiguresTable : public ::testing::TestWithParam<FiguresCase> {};

TEST_P(DayFiguresTable, SplitsTheHistoryIntoLocalDays) {
    const auto& param = GetParam();
    // Set before the calendar is made and before localTime() parses the row's times, because both
    // read the process's zone.
    ScopedTimeZone zone(param.zone);
    SystemLocalCalendar calendar;
    DailyFigures figures(calendar, {param.longestSpan});

    const auto days = figures.between(historyOf(param.history), date2026(param.days.front().date),
                                      date2026(param.days.back().date), localTime(param.now));

    // The range covers first to last expected date inclusive, so the size check proves between()
    // yields exactly one figure per day, even days with no time.
    ASSERT_EQ(days.size(), param.days.size());
    for (std::size_t index = 0; index < days.size(); ++index) {
        const auto& expected = param.days[index];
        SCOPED_TRACE(expected.date);
        EXPECT_EQ(days[index].date, date2026(expected.date));
        EXPECT_DOUBLE_EQ(days[index].correctSeconds, expected.correct);
        EXPECT_DOUBLE_EQ(days[index].poorSeconds, expected.poor);
        EXPECT_DOUBLE_EQ(days[index].unknownSeconds, expected.unknown);
    }
}

// Worked numbers. In AGapCountsOnlyUpToTheLongestSpan, the c entry lasts 7200 s until 12:00 and
// the p entry lasts 6 h until now; each is capped at 105. In
// AnEntryFromBeforeTheDaysReachesIntoThem, only 03-05 is asked for. The p entry from 23:50 is
// capped at 1800 s, so it ends at 00:20, giving 1200 s on 03-05. The c entry from 12:00 ends at
// 12:30 on 03-04 and is not reported.
INSTANTIATE_TEST_SUITE_P(
    Histories, DayFiguresTable,
    ::testing::Values(
        FiguresCase{"EmptyHistory", "Europe/Berlin", 105, {}, "03-04 12:00", {{"03-04"}}},
        FiguresCase{
            "TheLastEntryLastsUntilNow", "Europe/Berlin", 105, {"03-04 10:00:00 c"}, "03-04 10:00:50", {{"03-04", 50}}},
        FiguresCase{"EachEntryLastsUntilTheNext",
                    "Europe/Berlin",
                    105,
                    {"03-04 10:00:00 c", "03-04 10:01:00 p", "03-04 10:01:30 c"},
                    "03-04 10:02:00",
                    {{"03-04", 90, 30}}},
        FiguresCase{"AGapCountsOnlyUpToTheLongestSpan",
                    "Europe/Berlin",
                    105,
                    {"03-04 10:00:00 c", "03-04 12:00:00 p"},
                    "03-04 18:00:00",
                    {{"03-04", 105, 105}}},
        FiguresCase{"AnEntryAfterNowCountsNothingYet",
                    "Europe/Berlin",
                    1800,
                    {"03-04 10:00:00 c", "03-04 10:20:00 p"},
                    "03-04 10:05:00",
                    {{"03-04", 300}}},
        FiguresCase{"AHistoryWhollyAfterNowCountsNothing",
                    "Europe/Berlin",
                    1800,
                    {"03-04 10:10:00 c"},
                    "03-04 10:05:00",
                    {{"03-04"}}},
        FiguresCase{"UnknownIsWatchedButNotGood",
                    "Europe/Berlin",
                    105,
                    {"03-04 10:00:00 u", "03-04 10:00:40 c"},
                    "03-04 10:01:00",
                    {{"03-04", 20, 0, 40}}},
        FiguresCase{"AStateSpanningMidnightIsSplitAtLocalMidnight",
                    "Europe/Berlin",
                    300,
                    {"03-04 23:59:00 c", "03-05 00:01:00 p"},
                    "03-05 00:01:30",
                    {{"03-04", 60}, {"03-05", 60, 30}}},
        FiguresCase{"MidnightOfAZoneWithAHalfHourOffset",
                    "Asia/Kolkata",
                    kHour,
                    {"03-04 23:30 c"},
                    "03-05 08:00",
                    {{"03-04", 1800}, {"03-05", 1800}}},
        FiguresCase{"AnEntryFromBeforeTheDaysReachesIntoThem",
                    "Europe/Berlin",
                    1800,
                    {"03-04 12:00 c", "03-04 23:50 p"},
                    "03-05 09:00",
                    {{"03-05", 0, 1200}}},
        FiguresCase{"ClocksGoForwardOnA23HourDay",
                    "Europe/Berlin",
                    72 * kHour,
                    {"03-28 12:00 c", "03-30 12:00 p"},
                    "03-30 12:00",
                    {{"03-28", 12 * kHour}, {"03-29", 23 * kHour}, {"03-30", 12 * kHour}}},
        FiguresCase{"ClocksGoBackOnA25HourDay",
                    "Europe/Berlin",
                    72 * kHour,
                    {"10-24 12:00 c", "10-26 12:00 p"},
                    "10-26 12:00",
                    {{"10-24", 12 * kHour}, {"10-25", 25 * kHour}, {"10-26", 12 * kHour}}},
        FiguresCase{"ADayWhoseMidnightTheClocksSkip",
                    "America/Santiago",
                    72 * kHour,
                    {"09-05 12:00 c", "09-07 12:00 p"},
                    "09-07 12:00",
                    {{"09-05", 12 * kHour}, {"09-06", 23 * kHour}, {"09-07", 12 * kHour}}}),
    [](const ::testing::TestParamInfo<FiguresCase>& test) { return test.param.name; });

// 3 h correct out of 4 h watched is 75 %; unknown time counts as watched but not good.
TEST(DayFigures, GoodShareIsCorrectTimeOfWatchedTime) {
    EXPECT_EQ((DayFigures{.correctSeconds = 3 * kHour, .poorSeconds = 0.5 * kHour, .unknownSeconds = 0.5 * kHour})
                  .goodPercent(),
              75.0);
    // With nothing watched there is no share at all, rather than a division by zero.
    EXPECT_EQ(DayFigures{}.goodPercent(), std::nullopt);
}

/// A long scheduled-mode history with missed bursts and poor spells over two months.
std::vector<Posture> generatedHistory(TimeInterval from, TimeInterval until) {
    // A fixed seed makes the generated history the same on every run.
    std::mt19937 random(13);
    // Gaps up to 400 s often exceed the 105 s longest span, so the cap is exercised many times.
    std::uniform_int_distribution<int> gap(60, 400);
    // Values 0 to 6 give correct, 7 to 9 give poor: about seven entries in ten are correct.
    std::uniform_int_distribution<int> state(0, 9);
    std::vector<Posture> history;
    for (TimeInterval time = from; time < until; time += gap(random))
        history.push_back({.state = state(random) < 7 ? Posture::State::correct : Posture::State::poor, .start = time});
    return history;
}

TEST(DayFigures, AFewDaysOfALongHistoryMatchItsFullWalkAndLoseNoTime) {
    ScopedTimeZone zone("Europe/Berlin");
    SystemLocalCalendar calendar;
    const WatchedTimeRule rule{105};
    DailyFigures figures(calendar, rule);
    const TimeInterval now = localTime("04-10 15:00");
    // Two months of history in Berlin cross the spring clock change on 03-29, so one of the days
    // lasts 23 hours.
    const auto history = generatedHistory(localTime("02-01 08:00"), now);

    const auto everyDay = figures.everyDay(history, now);
    const auto lastWeek = figures.lastDays(history, 7, now);

    // 28 days of February 2026 plus 31 of March plus 10 of April.
    ASSERT_EQ(everyDay.size(), 69u);  // February 1 to April 10
    // The last seven days must equal the tail of the full walk, so both paths split the history
    // the same way.
    EXPECT_EQ(std::vector(everyDay.end() - 7, everyDay.end()), lastWeek);
    EXPECT_EQ(figures.today(history, now), everyDay.back());
    // Recomputes the expected total directly from the entries, each lasting until the next start
    // or now and capped at the longest span. The days' sum must match within 1e-3, so splitting at
    // midnights neither drops nor doubles time.
    TimeInterval entriesTotal = 0;
    for (std::size_t index = 0; index < history.size(); ++index) {
        const TimeInterval end = index + 1 < history.size() ? history[index + 1].start : now;
        entriesTotal += std::min(end - history[index].start, rule.longestSpan);
    }
    const TimeInterval daysTotal = std::accumulate(
        everyDay.begin(), everyDay.end(), 0.0, [](double sum, const auto& day) { return sum + day.watchedSeconds(); });
    EXPECT_NEAR(daysTotal, entriesTotal, 1e-3);
}

TEST(DayFigures, EveryDayRunsFromTheFirstEntryToToday) {
    ScopedTimeZone zone("Europe/Berlin");
    SystemLocalCalendar calendar;
    DailyFigures figures(calendar, {105});

    // The single entry at 23:00 is capped at 105 s and ends before midnight. The days still run on
    // to today, 03-05, giving four.
    const auto days = figures.everyDay(historyOf({"03-02 23:00 c"}), localTime("03-05 09:00"));

    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days.front().date, date2026("03-02"));
    EXPECT_EQ(days.front().correctSeconds, 105);
    EXPECT_EQ(days.back().date, date2026("03-05"));
    // An empty history gives no days at all, not even today.
    EXPECT_TRUE(figures.everyDay({}, localTime("03-05 09:00")).empty());
}

struct RuleCase {
    double scheduleInterval;
    TimeInterval longestSpan;
};

TEST(WatchedTimeRule, FollowsTheMonitoringMode) {
    // correctPostureTime 5 s and unknownPostureTime 10 s: a burst is allowed 45 s.
    for (const auto& [interval, span] :
         std::vector<RuleCase>{{1, 105}, {5, 345}, {2.9, 165}, {0, 1800}, {6, 45}, {7, 1800}, {std::nan(""), 1800}}) {
        // Prints the interval, NaN included, next to any failing expectation.
        SCOPED_TRACE(interval);
        EXPECT_DOUBLE_EQ(WatchedTimeRule::forSettings(interval, 5, 10).longestSpan, span);
    }
}

}  // namespace
}  // namespace spinewise::testing
