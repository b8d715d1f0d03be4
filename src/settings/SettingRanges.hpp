#pragma once

#include "settings/State.hpp"

namespace spinewise {

/// A fraction of a height or an opacity: finite, from 0 to 1.
bool isFraction(double value);
/// Live (0), scheduled every 1 to 5 minutes, or manual (6).
bool isScheduleInterval(double minutes);
/// The longest time a posture may have to last before it counts, in seconds.
inline constexpr double kLongestPostureTime = 3600;

/// Seconds from 0 to kLongestPostureTime.
bool isPostureTime(double seconds);

/// Whether the history entry at `index` is kept: its start is finite. A line is logged for one left out.
bool keepsHistoryEntry(std::size_t index, const Posture& posture);

/// `state` with every number outside its setting's range replaced by that
/// setting's default (State's member initialisers) and every history entry
/// without a finite start left out; one log line for each.
State withValuesInRange(State state);

}  // namespace spinewise
