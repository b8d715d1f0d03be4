#pragma once

#include "foundation/Clock.hpp"

#include <QTimeZone>

#include <string>

namespace spinewise {

/// The timed pauses the status menu offers.
enum class PauseLength {
    halfAnHour,
    anHour,
    /// Until the start of the next day in the local time zone: its 00:00, or
    /// its first moment when a change of daylight saving time skips midnight.
    untilTomorrow,
};

/// When a pause of `length` chosen at `now` ends.
TimeInterval pauseEnd(PauseLength length, TimeInterval now, const QTimeZone& timeZone);

/// "Paused until 14:30" for an end on the day of `now` in `timeZone`, else
/// with the day's short English name: "Paused until Sun 00:00". The minutes
/// are those the end falls in; the text stays true as the day changes.
std::string pausedUntilText(TimeInterval end, TimeInterval now, const QTimeZone& timeZone);

}  // namespace spinewise
