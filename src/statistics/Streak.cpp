/*
 * Scans the days once, keeping the run in progress and the best run so far. A day below the share
 * or with nothing watched resets the run, and a gap in the dates starts a new one.
 */
#include "statistics/Streak.hpp"

namespace spinewise {

Streak bestStreak(const std::vector<DayFigures>& days, double minimumPercent) {
    Streak best;
    Streak current;
    for (const DayFigures& day : days) {
        const auto percent = day.goodPercent();
        if (!percent || *percent < minimumPercent) {
            current = {};
            continue;
        }
        if (current.last && addDays(*current.last, 1) == day.date) {
            ++current.days;
            current.last = day.date;
        } else {
            current = {.days = 1, .first = day.date, .last = day.date};
        }
        // Using >= lets a later run of equal length replace an earlier one.
        if (current.days >= best.days) best = current;
    }
    return best;
}

}  // namespace spinewise
