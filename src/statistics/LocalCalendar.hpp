#pragma once

#include "foundation/Clock.hpp"

#include <chrono>
#include <string>

namespace spinewise {

/// A calendar date without a time zone.
using Date = std::chrono::year_month_day;

/// The day after (or before, for a negative count) `date`.
Date addDays(Date date, int days);
/// "2026-03-04".
std::string isoDateText(Date date);

/// Local dates and midnights of one time zone. Days are split at local
/// midnight, so a day on which the clocks change lasts 23 or 25 hours.
class LocalCalendar {
public:
    virtual ~LocalCalendar() = default;

    /// Seconds east of UTC in force at `time`.
    virtual int utcOffsetAt(TimeInterval time) const = 0;
    /// The first moment of `date`: its midnight, or when the clocks skip
    /// midnight, the first local time that exists on that date.
    virtual TimeInterval startOf(Date date) const = 0;

    /// The local date at `time`.
    Date dateAt(TimeInterval time) const;
    /// `time` as local date, time and offset: "2026-03-04T05:06:07+01:00"
    /// (whole seconds, rounded down).
    std::string isoDateTimeText(TimeInterval time) const;
};

/// The process's time zone (the TZ variable or the system's zone), read
/// through the C library; a change of TZ needs tzset() to be seen.
class SystemLocalCalendar final : public LocalCalendar {
public:
    int utcOffsetAt(TimeInterval time) const override;
    TimeInterval startOf(Date date) const override;
};

}  // namespace spinewise
