/*
 * Works out when a timed pause ends and the text that shows it, converting between TimeInterval
 * seconds and QDateTime in the given zone.
 */
#include "shell/PauseEnds.hpp"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace spinewise {
namespace {

QDateTime dateTimeAt(TimeInterval time, const QTimeZone& timeZone) {
    // The floor keeps a fractional time in the millisecond, and so the minute, it falls in.
    const auto milliseconds = static_cast<qint64>(std::floor((time + kUnixToReferenceDate) * 1000));
    return QDateTime::fromMSecsSinceEpoch(milliseconds, timeZone);
}

TimeInterval timeOf(const QDateTime& dateTime) {
    return static_cast<TimeInterval>(dateTime.toMSecsSinceEpoch()) / 1000 - kUnixToReferenceDate;
}

}  // namespace

TimeInterval pauseEnd(PauseLength length, TimeInterval now, const QTimeZone& timeZone) {
    switch (length) {
    case PauseLength::halfAnHour: return now + 30 * 60;
    case PauseLength::anHour: return now + 60 * 60;
    // The next calendar day in the zone, from its first moment: a pause chosen Saturday 22:15 ends
    // Sunday 00:00.
    case PauseLength::untilTomorrow: return timeOf(dateTimeAt(now, timeZone).date().addDays(1).startOfDay(timeZone));
    }
    return now;
}

std::string pausedUntilText(TimeInterval end, TimeInterval now, const QTimeZone& timeZone) {
    const auto ending = dateTimeAt(end, timeZone);
    const bool today = ending.date() == dateTimeAt(now, timeZone).date();
    // The C locale gives English day names whatever the user's locale is.
    const auto format = today ? QStringLiteral("HH:mm") : QStringLiteral("ddd HH:mm");
    return "Paused until " + QLocale::c().toString(ending, format).toStdString();
}

}  // namespace spinewise
