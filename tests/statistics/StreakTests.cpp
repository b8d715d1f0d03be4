// The best run of consecutive days at or above a good share.
#include "statistics/StatisticsTestSupport.hpp"
#include "statistics/Streak.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace spinewise::testing {
namespace {

/// "MM-DD:percent" a watched day with that good share; "MM-DD:-" a day with nothing watched.
std::vector<DayFigures> daysOf(const std::vector<std::string>& days) {
    // Correct and poor time always add up to 100 s, so the correct seconds equal the percentage:
    // "69.9" gives 69.9 s correct and 30.1 s poor, a 69.9 % share. A "-" day leaves both at zero,
    // so the day has no share.
    std::vector<DayFigures> figures;
    for (const auto& day : days) {
        const auto percent = day.substr(day.find(':') + 1);
        // The date is the first five characters, "MM-DD".
        DayFigures figure{.date = date2026(day.substr(0, 5))};
        if (percent != "-") {
            figure.correctSeconds = std::stod(percent);
            figure.poorSeconds = 100 - figure.correctSeconds;
        }
        figures.push_back(figure);
    }
    return figures;
}

// An empty first or last means no streak, which is expected as nullopt.
struct StreakCase {
    std::string name;
    std::vector<std::string> days;
    int length;
    std::string first;
    std::string last;
};

// Lets gtest name a failing row by its name.
void PrintTo(const StreakCase& streakCase, std::ostream* out) { *out << streakCase.name; }

class StreakTable : public ::testing::TestWithParam<StreakCase> {};

TEST_P(StreakTable, LongestRunAtOrAboveSeventyPercent) {
    const auto& param = GetParam();
    // A share of exactly 70 still counts, as the TheShareItselfCounts row shows.
    const Streak streak = bestStreak(daysOf(param.days), 70);

    EXPECT_EQ(streak.days, param.length);
    EXPECT_EQ(streak.first, param.first.empty() ? std::nullopt : std::optional(date2026(param.first)));
    EXPECT_EQ(streak.last, param.last.empty() ? std::nullopt : std::optional(date2026(param.last)));
}

// In AMissingDateEndsARun, 03-05 does not follow 03-02, so the run breaks even though every day
// reaches 80. In OfEqualRunsTheLatest, both runs last one day and 03-03 is chosen.
INSTANTIATE_TEST_SUITE_P(
    Days, StreakTable,
    ::testing::Values(StreakCase{"NoDays", {}, 0, "", ""},
                      StreakCase{"NoDayReachesTheShare", {"03-01:69.9", "03-02:-"}, 0, "", ""},
                      StreakCase{"TheShareItselfCounts", {"03-01:70", "03-02:100"}, 2, "03-01", "03-02"},
                      StreakCase{"APoorDayEndsARun",
                                 {"03-01:80", "03-02:80", "03-03:50", "03-04:90", "03-05:90", "03-06:90"},
                                 3,
                                 "03-04",
                                 "03-06"},
                      StreakCase{"AnUnwatchedDayEndsARun", {"03-01:80", "03-02:-", "03-03:80"}, 1, "03-03", "03-03"},
                      StreakCase{"AMissingDateEndsARun", {"03-01:80", "03-02:80", "03-05:80"}, 2, "03-01", "03-02"},
                      StreakCase{"OfEqualRunsTheLatest", {"03-01:80", "03-02:10", "03-03:80"}, 1, "03-03", "03-03"}),
    [](const ::testing::TestParamInfo<StreakCase>& test) { return test.param.name; });

}  // namespace
}  // namespace spinewise::testing
