/*
 * Converts reference-date times to local dates, day starts and ISO text. The shared LocalCalendar
 * code works from utcOffsetAt, which SystemLocalCalendar takes from the C library's local time.
 */
#include "statistics/LocalCalendar.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace spinewise {
namespace {

constexpr long long kSecondsPerDay = 24 * 60 * 60;

/// Whole seconds since the Unix epoch, rounded down.
long long unixSeconds(TimeInterval time) { return static_cast<long long>(std::floor(time + kUnixToReferenceDate)); }

long long floorDivision(long long numerator, long long denominator) {
    const long long quotient = numerator / denominator;
    // Rounds toward negative infinity: -1 / 86400 gives 0 with remainder -1, so the result is -1,
    // the day before the epoch.
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
}

}  // namespace

Date addDays(Date date, int days) { return Date{std::chrono::sys_days(date) + std::chrono::days(days)}; }

std::string isoDateText(Date date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

Date LocalCalendar::dateAt(TimeInterval time) const {
    // Adding the offset before dividing puts the day boundary at local midnight, not UTC midnight.
    const long long local = unixSeconds(time) + utcOffsetAt(time);
    return Date{std::chrono::sys_days(std::chrono::days(floorDivision(local, kSecondsPerDay)))};
}

std::string LocalCalendar::isoDateTimeText(TimeInterval time) const {
    const int offset = utcOffsetAt(time);
    const long long local = unixSeconds(time) + offset;
    // A local time 1.5 days after the epoch, 129600 seconds, leaves second 43200 of its day,
    // printed as 12:00:00.
    const long long secondOfDay = local - floorDivision(local, kSecondsPerDay) * kSecondsPerDay;
    const int offsetMinutes = std::abs(offset) / 60;
    char text[40];
    std::snprintf(text, sizeof text, "%sT%02lld:%02lld:%02lld%c%02d:%02d", isoDateText(dateAt(time)).c_str(),
                  secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60, offset < 0 ? '-' : '+',
                  offsetMinutes / 60, offsetMinutes % 60);
    return text;
}

int SystemLocalCalendar::utcOffsetAt(TimeInterval time) const {
    const auto unix = static_cast<std::time_t>(unixSeconds(time));
    std::tm local{};
    // A time localtime_r cannot convert is treated as UTC.
    if (::localtime_r(&unix, &local) == nullptr) return 0;
    return static_cast<int>(local.tm_gmtoff);
}

TimeInterval SystemLocalCalendar::startOf(Date date) const {
    std::tm midnight{};
    midnight.tm_year = static_cast<int>(date.year()) - 1900;
    midnight.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    midnight.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    // -1 lets mktime decide whether daylight saving time applies at that midnight.
    midnight.tm_isdst = -1;
    // If mktime answers 23:00 of the day before, the loop below steps to the next whole hour of
    // Unix time and checks again, ending at the first of those instants that dateAt places on
    // date.
    TimeInterval start = static_cast<TimeInterval>(std::mktime(&midnight)) - kUnixToReferenceDate;
    // Where the clocks skip midnight, the C library may answer with a time of
    // the day before: the day starts when its first hour does.
    while (dateAt(start) < date) start += 3600 - std::fmod(start + kUnixToReferenceDate, 3600.0);
    return start;
}

}  // namespace spinewise
