#pragma once

#include "foundation/Clock.hpp"
#include "posture/Posture.hpp"
#include "statistics/LocalCalendar.hpp"
#include "statistics/WatchedTimeRule.hpp"

#include <optional>
#include <vector>

namespace spinewise {

/// The time one local day spent in each posture, as the history tells it
/// (WatchedTimeRule).
struct DayFigures {
    Date date;
    TimeInterval correctSeconds = 0;
    TimeInterval poorSeconds = 0;
    TimeInterval unknownSeconds = 0;

    /// Correct, poor and unknown time: the camera was watching.
    TimeInterval watchedSeconds() const { return correctSeconds + poorSeconds + unknownSeconds; }
    /// Correct time per watched time, in percent; nothing when nothing was watched.
    std::optional<double> goodPercent() const;

    friend bool operator==(const DayFigures&, const DayFigures&) = default;
};

/// Turns a history (entries in time order, as they are appended) into figures per local day.
class DailyFigures {
public:
    /// The references outlive this object.
    DailyFigures(const LocalCalendar& calendar, WatchedTimeRule rule) : calendar_(calendar), rule_(rule) {}

    /// One DayFigures for each date from `first` to `last`, oldest first; the
    /// last entry lasts until `now` at most. Reads only the entries that can
    /// reach into those days (found by binary search), so a day costs the
    /// same in a history of a million entries as in a short one.
    std::vector<DayFigures> between(const std::vector<Posture>& history, Date first, Date last, TimeInterval now) const;
    /// The figures of the day `now` falls on.
    DayFigures today(const std::vector<Posture>& history, TimeInterval now) const;
    /// The last `count` days up to and including today, oldest first.
    std::vector<DayFigures> lastDays(const std::vector<Posture>& history, int count, TimeInterval now) const;
    /// Every day from the first entry's to today, oldest first; nothing for an empty history.
    std::vector<DayFigures> everyDay(const std::vector<Posture>& history, TimeInterval now) const;

    const LocalCalendar& calendar() const { return calendar_; }

private:
    const LocalCalendar& calendar_;
    WatchedTimeRule rule_;
};

}  // namespace spinewise
