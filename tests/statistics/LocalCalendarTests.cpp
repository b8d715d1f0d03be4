// Local dates, midnights and offsets of the process's time zone, and the ISO
// texts made from them.
#include "statistics/LocalCalendar.hpp"
#include "statistics/StatisticsTestSupport.hpp"
#include "support/ScopedTimeZone.hpp"

#include <gtest/gtest.h>

namespace spinewise::testing {
namespace {

/// Seconds since the reference date of a UTC date and time.
TimeInterval utc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0) {
    // Built from a UTC civil date through sys_days, so no time zone is involved.
    const std::chrono::sys_seconds time =
        std::chrono::sys_days(Date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)}) +
        std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second);
    // Shifts Unix seconds onto the reference-date scale used by TimeInterval, the same shift
    // localTime() applies.
    return static_cast<TimeInterval>(time.time_since_epoch().count()) - kUnixToReferenceDate;
}

struct TextCase {
    const char* zone;
    TimeInterval time;
    std::string text;
};

TEST(LocalCalendar, WritesLocalDateTimeWithItsOffset) {
    // Fractions of a second are dropped, not rounded (07.9 stays 07). Offsets with half hours and
    // negative offsets carry the local date across days and years.
    for (const auto& [zone, time, text] : std::vector<TextCase>{
             {"UTC", utc(2026, 3, 4, 5, 6, 7), "2026-03-04T05:06:07+00:00"},
             {"Europe/Berlin", utc(2026, 3, 4, 5, 6, 7) + 0.9, "2026-03-04T06:06:07+01:00"},
             {"Europe/Berlin", utc(2026, 7, 1, 22, 30), "2026-07-02T00:30:00+02:00"},
             {"America/St_Johns", utc(2026, 1, 1, 2, 0), "2025-12-31T22:30:00-03:30"},
             {"Asia/Kolkata", utc(2000, 12, 31, 18, 30), "2001-01-01T00:00:00+05:30"},
         }) {
        SCOPED_TRACE(text);
        // Set anew for each case, before that case's calendar is constructed.
        ScopedTimeZone scoped(zone);
        EXPECT_EQ(SystemLocalCalendar().isoDateTimeText(time), text);
    }
}

TEST(LocalCalendar, DatesChangeAtLocalMidnight) {
    ScopedTimeZone zone("Europe/Berlin");
    SystemLocalCalendar calendar;
    const TimeInterval midnight = utc(2026, 3, 4, 23);  // 2026-03-05 00:00 +01:00

    // One millisecond before midnight is still the previous date, while midnight itself starts the
    // new one.
    EXPECT_EQ(calendar.dateAt(midnight - 0.001), date2026("03-04"));
    EXPECT_EQ(calendar.dateAt(midnight), date2026("03-05"));
    EXPECT_EQ(calendar.startOf(date2026("03-05")), midnight);
}

struct DayLengthCase {
    const char* zone;
    std::string date;
    TimeInterval start;
    TimeInterval hours;
};

TEST(LocalCalendar, DaysOnWhichTheClocksChangeLast23Or25Hours) {
    // In Berlin, 03-29 starts at 23:00 UTC (+01:00) and 03-30 starts at 22:00 UTC (+02:00): 23
    // hours. In October the shift is reversed, giving 25 hours.
    for (const auto& [zone, date, start, hours] : std::vector<DayLengthCase>{
             {"Europe/Berlin", "03-29", utc(2026, 3, 28, 23), 23},
             {"Europe/Berlin", "10-25", utc(2026, 10, 24, 22), 25},
             {"Europe/Berlin", "06-01", utc(2026, 5, 31, 22), 24},
             // Midnight does not exist there: the day begins at 01:00 -03.
             {"America/Santiago", "09-06", utc(2026, 9, 6, 4), 23},
         }) {
        SCOPED_TRACE(std::string(zone) + " " + date);
        ScopedTimeZone scoped(zone);
        SystemLocalCalendar calendar;
        EXPECT_EQ(calendar.startOf(date2026(date)), start);
        EXPECT_EQ(calendar.dateAt(start), date2026(date));
        // A day's length is the next day's start minus this one's start.
        EXPECT_EQ(calendar.startOf(addDays(date2026(date), 1)) - start, hours * 3600);
    }
}

}  // namespace
}  // namespace spinewise::testing
