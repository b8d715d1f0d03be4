/*
 * Implements the local calendar over a Qt time zone: a UTC offset at a time and the start of a
 * calendar date, both in seconds since the reference date.
 */
#include "windows/TimeZoneCalendar.hpp"

#include <QDateTime>

#include <cmath>

namespace spinewise {
namespace {

qint64 millisecondsSinceEpoch(TimeInterval time) {
    // Shifts seconds since the reference date to Unix seconds, then floors the milliseconds, so
    // earlier instants round down, negative ones included.
    return static_cast<qint64>(std::floor((time + kUnixToReferenceDate) * 1000.0));
}

}  // namespace

QDate toQDate(Date date) {
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

int TimeZoneCalendar::utcOffsetAt(TimeInterval time) const {
    return zone_.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(time), zone_));
}

TimeInterval TimeZoneCalendar::startOf(Date date) const {
    const QDate day = toQDate(date);
    // Where the clocks skip midnight, the day begins with its first hour that exists.
    for (int hour = 0; hour < 3; ++hour) {
        const QDateTime start(day, QTime(hour, 0), zone_);
        if (start.isValid() && start.date() == day)
            return static_cast<TimeInterval>(start.toMSecsSinceEpoch()) / 1000.0 - kUnixToReferenceDate;
    }
    // Falls back to 3:00 when none of the first three hours qualified.
    return static_cast<TimeInterval>(QDateTime(day, QTime(3, 0), zone_).toMSecsSinceEpoch()) / 1000.0 -
           kUnixToReferenceDate;
}

}  // namespace spinewise
