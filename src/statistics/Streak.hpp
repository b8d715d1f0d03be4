#pragma once

#include "statistics/DayFigures.hpp"

#include <optional>
#include <vector>

namespace spinewise {

/// A run of consecutive days whose good share reached a chosen percentage.
struct Streak {
    int days = 0;
    /// The run's first and last day; nothing when no day reached the share.
    std::optional<Date> first;
    std::optional<Date> last;

    friend bool operator==(const Streak&, const Streak&) = default;
};

/// The longest run of consecutive dates in `days` (in date order) whose good
/// share is at least `minimumPercent`; a day with nothing watched, or a date
/// missing from `days`, ends a run. Of equal runs, the latest.
Streak bestStreak(const std::vector<DayFigures>& days, double minimumPercent);

}  // namespace spinewise
