/*
 * Splits a posture history into seconds of correct, poor and unknown time per local day.
 * DailyFigures::between makes one empty DayFigures per date, finds by binary search the first
 * entry that can reach the range, and passes each entry's counted span to DaySplitter. DaySplitter
 * clamps the span to the range and cuts it at local midnights. today, lastDays and everyDay only
 * choose the dates.
 */
#include "statistics/DayFigures.hpp"

#include <algorithm>

namespace spinewise {
namespace {

/// Adds spans of time to the days they fall on, walking forwards through the
/// calendar; the current day's bounds are kept so that most spans cost no
/// date arithmetic.
class DaySplitter {
public:
    DaySplitter(const LocalCalendar& calendar, std::vector<DayFigures>& days)
        : calendar_(calendar), days_(days), rangeStart_(calendar.startOf(days.front().date)),
          rangeEnd_(calendar.startOf(addDays(days.back().date, 1))) {}

    TimeInterval rangeStart() const { return rangeStart_; }
    TimeInterval rangeEnd() const { return rangeEnd_; }

    void add(Posture::State state, TimeInterval from, TimeInterval to) {
        // Clamping keeps findDay's index inside days_: from is never before the first day's start,
        // nor at or past the last day's end.
        from = std::max(from, rangeStart_);
        to = std::min(to, rangeEnd_);
        while (from < to) {
            // A span from 23:00 to 01:30 adds one hour to its own day; findDay then moves on, and
            // the next pass adds 1.5 hours to the following day.
            if (from < dayStart_ || from >= dayEnd_) findDay(from);
            const TimeInterval end = std::min(to, dayEnd_);
            seconds(days_[day_], state) += end - from;
            from = end;
        }
    }

private:
    static TimeInterval& seconds(DayFigures& figures, Posture::State state) {
        switch (state) {
        case Posture::State::correct: return figures.correctSeconds;
        case Posture::State::poor: return figures.poorSeconds;
        case Posture::State::unknown: break;
        }
        // unknown ends here, as does any value the switch does not name.
        return figures.unknownSeconds;
    }

    void findDay(TimeInterval time) {
        const Date date = calendar_.dateAt(time);
        // The index counts days from the first date, which holds because between fills days_ with
        // consecutive dates.
        day_ =
            static_cast<std::size_t>((std::chrono::sys_days(date) - std::chrono::sys_days(days_.front().date)).count());
        dayStart_ = calendar_.startOf(date);
        dayEnd_ = calendar_.startOf(addDays(date, 1));
    }

    const LocalCalendar& calendar_;
    std::vector<DayFigures>& days_;
    TimeInterval rangeStart_;
    TimeInterval rangeEnd_;
    std::size_t day_ = 0;
    TimeInterval dayStart_ = 0;
    TimeInterval dayEnd_ = 0;
};

}  // namespace

std::optional<double> DayFigures::goodPercent() const {
    const TimeInterval watched = watchedSeconds();
    if (watched <= 0) return std::nullopt;
    // For 1800 correct seconds out of 2400 watched, this gives 75.
    return correctSeconds / watched * 100;
}

std::vector<DayFigures> DailyFigures::between(const std::vector<Posture>& history, Date first, Date last,
                                              TimeInterval now) const {
    std::vector<DayFigures> days;
    for (Date date = first; date <= last; date = addDays(date, 1)) days.push_back({.date = date});
    if (days.empty()) return days;

    DaySplitter splitter(calendar_, days);
    // No entry that began a whole span before the range reaches into it.
    const auto firstReaching = std::ranges::partition_point(
        history, [&](const Posture& posture) { return posture.start < splitter.rangeStart() - rule_.longestSpan; });
    // Time after now has not happened: an entry dated later counts nothing until its moment comes.
    for (auto entry = firstReaching; entry != history.end() && entry->start < std::min(splitter.rangeEnd(), now);
         ++entry) {
        // An entry lasts until the next one starts or until now, whichever is earlier; countedSpan
        // then decides how much of that gap counts.
        const auto next = std::next(entry);
        const TimeInterval nextStart = next == history.end() ? now : std::min(next->start, now);
        const TimeInterval end = entry->start + rule_.countedSpan(entry->start, nextStart);
        splitter.add(entry->state, entry->start, end);
    }
    return days;
}

DayFigures DailyFigures::today(const std::vector<Posture>& history, TimeInterval now) const {
    const Date date = calendar_.dateAt(now);
    // A single date yields exactly one element, so front is present.
    return between(history, date, date, now).front();
}

std::vector<DayFigures> DailyFigures::lastDays(const std::vector<Posture>& history, int count, TimeInterval now) const {
    const Date today = calendar_.dateAt(now);
    // For a count of 7, the first date is six days before today.
    return between(history, addDays(today, 1 - count), today, now);
}

std::vector<DayFigures> DailyFigures::everyDay(const std::vector<Posture>& history, TimeInterval now) const {
    if (history.empty()) return {};
    const Date today = calendar_.dateAt(now);
    // Taking the earlier date keeps today in the list even when the first entry is dated after
    // now.
    return between(history, std::min(calendar_.dateAt(history.front().start), today), today, now);
}

}  // namespace spinewise
