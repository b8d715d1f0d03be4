/*
 * Formats DayFigures as short texts and as JSON for the statistics report. StatisticsReport::of
 * takes the last seven days, newest first, and reportText and reportJson read that report. The
 * time texts clamp negative seconds to zero before rounding down.
 */
#include "statistics/FiguresText.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace spinewise {
namespace {

constexpr int kReportDays = 7;

long long wholeSeconds(TimeInterval seconds) { return std::llround(seconds); }

nlohmann::json dayJson(const DayFigures& day) {
    // The JSON percent is rounded to one decimal by scaling by ten: 74.46 becomes 744.6, rounds to
    // 745, and gives 74.5.
    const auto percent = day.goodPercent();
    return {
        {"date", isoDateText(day.date)},
        {"goodPercent", percent ? nlohmann::json(std::round(*percent * 10) / 10) : nlohmann::json(nullptr)},
        {"watchedSeconds", wholeSeconds(day.watchedSeconds())},
        {"correctSeconds", wholeSeconds(day.correctSeconds)},
        {"poorSeconds", wholeSeconds(day.poorSeconds)},
        {"unknownSeconds", wholeSeconds(day.unknownSeconds)},
    };
}

std::string dayLine(const DayFigures& day) {
    const auto percent = day.goodPercent();
    if (!percent) return isoDateText(day.date) + "  not watched";
    return isoDateText(day.date) + "  " + goodPercentText(*percent) + " good  " +
           watchedTimeText(day.watchedSeconds()) + " watched";
}

}  // namespace

std::string watchedTimeText(TimeInterval seconds) {
    // 11520 seconds are 192 whole minutes, written as "3 h 12 min".
    const auto minutes = static_cast<long long>(std::floor(std::max(seconds, 0.0) / 60));
    if (minutes < 60) return std::to_string(minutes) + " min";
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

std::string spanText(TimeInterval seconds) {
    const auto whole = static_cast<long long>(std::floor(std::max(seconds, 0.0)));
    if (whole < 60) return std::to_string(whole) + " s";
    if (whole < 3600) return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
    // 7500 seconds give 2 h and, from 125 whole minutes, 5 min; the seconds are dropped.
    return std::to_string(whole / 3600) + " h " + std::to_string(whole / 60 % 60) + " min";
}

// lround rounds halves away from zero, so 74.5 reads "75 %".
std::string goodPercentText(double percent) { return std::to_string(std::lround(percent)) + " %"; }

std::string todayLine(const DayFigures& today) {
    const auto percent = today.goodPercent();
    if (!percent) return "Today: nothing watched yet";
    return "Today: " + goodPercentText(*percent) + " good (" + watchedTimeText(today.watchedSeconds()) + " watched)";
}

StatisticsReport StatisticsReport::of(const DailyFigures& figures, const std::vector<Posture>& history,
                                      TimeInterval now) {
    auto days = figures.lastDays(history, kReportDays, now);
    // lastDays returns the days oldest first; after reversing, the first element is today.
    std::ranges::reverse(days);
    return {.today = days.front(), .days = std::move(days)};
}

std::string reportText(const StatisticsReport& report) {
    // The count comes from the report, so the heading follows however many days it holds.
    std::string text = todayLine(report.today) + "\n\nLast " + std::to_string(report.days.size()) + " days:\n";
    for (const DayFigures& day : report.days) text += "  " + dayLine(day) + "\n";
    return text;
}

nlohmann::json reportJson(const StatisticsReport& report) {
    auto days = nlohmann::json::array();
    for (const DayFigures& day : report.days) days.push_back(dayJson(day));
    return {{"today", dayJson(report.today)}, {"days", std::move(days)}};
}

}  // namespace spinewise
