#pragma once

#include "statistics/DayFigures.hpp"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace spinewise {

/// "3 h 12 min", "45 min", "0 min": whole minutes, rounded down.
std::string watchedTimeText(TimeInterval seconds);
/// "45 s", "3 min 12 s", "2 h 5 min": a span of whole seconds, rounded down,
/// in its two largest units.
std::string spanText(TimeInterval seconds);
/// "74 %": the good share rounded to a whole percent.
std::string goodPercentText(double percent);
/// "Today: 74 % good (3 h 12 min watched)", or "Today: nothing watched yet".
std::string todayLine(const DayFigures& today);

/// The figures --stats prints: today's, and the seven days up to and
/// including today, newest first.
struct StatisticsReport {
    DayFigures today;
    std::vector<DayFigures> days;

    static StatisticsReport of(const DailyFigures& figures, const std::vector<Posture>& history, TimeInterval now);
};

/// A line per day under a line for today:
/// "2026-03-04  74 % good  3 h 12 min watched" or "2026-03-03  not watched".
std::string reportText(const StatisticsReport& report);
/// {"today": {...}, "days": [{...}, ...]}; each day has "date" (YYYY-MM-DD),
/// "goodPercent" (one decimal, null when nothing was watched), "watchedSeconds",
/// "correctSeconds", "poorSeconds" and "unknownSeconds" (whole seconds).
nlohmann::json reportJson(const StatisticsReport& report);

}  // namespace spinewise
