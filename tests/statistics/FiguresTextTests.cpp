// The texts made of the figures: watched time, the tooltip's line, the
// report --stats prints as text and as JSON, and the history as CSV.
#include "statistics/FiguresText.hpp"
#include "statistics/HistoryCsv.hpp"
#include "statistics/StatisticsTestSupport.hpp"
#include "support/ScopedTimeZone.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace spinewise::testing {
namespace {

// A duration in seconds and the text it must produce.
struct DurationCase {
    TimeInterval seconds;
    std::string text;
};

TEST(FiguresText, WatchedTimeInWholeMinutes) {
    // Minutes are cut off, not rounded: 59.9 s gives 0 min and 3599 s gives 59 min. Hours never
    // roll over into days: 26 h.
    for (const auto& [seconds, text] : std::vector<DurationCase>{{0, "0 min"},
                                                                 {59.9, "0 min"},
                                                                 {60, "1 min"},
                                                                 {3599, "59 min"},
                                                                 {3600, "1 h 0 min"},
                                                                 {3 * 3600 + 12 * 60 + 30, "3 h 12 min"},
                                                                 {26 * 3600, "26 h 0 min"}}) {
        EXPECT_EQ(watchedTimeText(seconds), text) << seconds;
    }
}

TEST(FiguresText, SpansInTheirTwoLargestUnits) {
    // A negative span prints as 0 s. Below an hour the text shows minutes and seconds; from an
    // hour on it shows hours and minutes, so the 59 s of the last row are dropped.
    for (const auto& [seconds, text] : std::vector<DurationCase>{{-3, "0 s"},
                                                                 {0.9, "0 s"},
                                                                 {59.9, "59 s"},
                                                                 {60, "1 min 0 s"},
                                                                 {105, "1 min 45 s"},
                                                                 {3599, "59 min 59 s"},
                                                                 {3600, "1 h 0 min"},
                                                                 {26 * 3600 + 5 * 60 + 59, "26 h 5 min"}}) {
        EXPECT_EQ(spanText(seconds), text) << seconds;
    }
}

TEST(FiguresText, TodaysLine) {
    // 8524.8 + 2995.2 = 11520 s, which is 3 h 12 min, and 8524.8 / 11520 = 0.74.
    const DayFigures today{.correctSeconds = 8524.8, .poorSeconds = 2995.2};  // 74 % of 3 h 12 min
    EXPECT_EQ(todayLine(today), "Today: 74 % good (3 h 12 min watched)");
    // With nothing watched the line uses its own wording instead of a percentage.
    EXPECT_EQ(todayLine(DayFigures{}), "Today: nothing watched yet");
}

class StatisticsReportTest : public ::testing::Test {
protected:
    // Declared first because members are initialised in order: the zone must be in place before
    // the history and report below call localTime().
    ScopedTimeZone zone{"Europe/Berlin"};
    SystemLocalCalendar calendar;
    // A longest span of one hour caps the unknown entry that runs through the night.
    DailyFigures figures{calendar, {3600}};
    // Yesterday 30 min correct, 10 min poor and 1 h unknown (the longest span);
    // today 45 min correct until now.
    std::vector<Posture> history = historyOf({"03-04 22:00 c", "03-04 22:30 p", "03-04 22:40 u", "03-05 08:00 c"});
    // Built once for 08:45 on 03-05. Yesterday adds up to 1800 + 600 + 3600 = 6000 s, of which
    // 1800 are correct, giving 30 %. Today's 08:00 entry lasts 2700 s until now.
    StatisticsReport report = StatisticsReport::of(figures, history, localTime("03-05 08:45"));
};

TEST_F(StatisticsReportTest, SevenDaysUpToTodayNewestFirst) {
    const auto json = reportJson(report);

    EXPECT_EQ(json["today"], (nlohmann::json{{"date", "2026-03-05"},
                                             {"goodPercent", 100.0},
                                             {"watchedSeconds", 2700},
                                             {"correctSeconds", 2700},
                                             {"poorSeconds", 0},
                                             {"unknownSeconds", 0}}));
    // Newest first, from 03-05 back to 02-27, since February 2026 has 28 days.
    ASSERT_EQ(json["days"].size(), 7u);
    EXPECT_EQ(json["days"][0], json["today"]);
    EXPECT_EQ(json["days"][1]["date"], "2026-03-04");
    EXPECT_EQ(json["days"][1]["goodPercent"], 30.0);
    EXPECT_EQ(json["days"][1]["watchedSeconds"], 6000);
    EXPECT_EQ(json["days"][1]["unknownSeconds"], 3600);
    EXPECT_EQ(json["days"][6]["date"], "2026-02-27");
    // A day with nothing watched has a null share in the JSON but a watched time of 0.
    EXPECT_TRUE(json["days"][6]["goodPercent"].is_null());
    EXPECT_EQ(json["days"][6]["watchedSeconds"], 0);
}

TEST_F(StatisticsReportTest, TextHasALinePerDay) {
    // Days with no time read "not watched". Yesterday's 6000 s prints as 1 h 40 min.
    EXPECT_EQ(reportText(report),
              "Today: 100 % good (45 min watched)\n"
              "\n"
              "Last 7 days:\n"
              "  2026-03-05  100 % good  45 min watched\n"
              "  2026-03-04  30 % good  1 h 40 min watched\n"
              "  2026-03-03  not watched\n"
              "  2026-03-02  not watched\n"
              "  2026-03-01  not watched\n"
              "  2026-02-28  not watched\n"
              "  2026-02-27  not watched\n");
}

TEST(HistoryCsv, ARowPerEntryWithLocalTimeAndOffset) {
    ScopedTimeZone zone("Europe/Berlin");
    const auto history = historyOf({"03-29 01:59:59 c", "03-29 03:00:00 p", "03-29 03:00:01 u"});

    // The clocks jump from 02:00 to 03:00 that night, so each row's offset is taken from its own
    // time: +01:00 before the jump, +02:00 after.
    EXPECT_EQ(historyCsv(history, SystemLocalCalendar()),
              "date,state\n"
              "2026-03-29T01:59:59+01:00,correct\n"
              "2026-03-29T03:00:00+02:00,poor\n"
              "2026-03-29T03:00:01+02:00,unknown\n");
    // An empty history still yields the header row.
    EXPECT_EQ(historyCsv({}, SystemLocalCalendar()), "date,state\n");
}

}  // namespace
}  // namespace spinewise::testing
