#pragma once

#include "foundation/Clock.hpp"

#include <algorithm>

namespace spinewise {

class Preferences;
struct State;

/// How long a history entry may count as watched time.
///
/// The history holds only changes of the confirmed posture, each with the
/// moment the state began; it does not say when monitoring stopped. An entry
/// therefore lasts until the next entry starts (the last one until now), but
/// at most `longestSpan` seconds; whatever lies beyond is a gap in monitoring
/// (the program not running, paused, the camera off between checks) and
/// counts as not watched rather than as the last state.
///
/// The span follows the monitoring mode of the "scheduleInterval" setting
/// (the history does not record the mode of its time):
/// - scheduled: the interval in whole minutes plus one burst. A burst records
///   an entry at each start, so with posture unchanged consecutive entries
///   lie one standby plus one burst apart; one burst is allowed
///   correctPostureTime + unknownPostureTime + kBurstStartUp seconds (the
///   camera starting, a face being found, the posture confirmed). A missed
///   burst (no face) ends the state one such span after it began.
/// - manual: one burst, as above: the camera runs only for the check.
/// - live: the camera runs without pause and records changes only, so a
///   state may rightly last long; kLiveSpan bounds what a program that ended
///   without a mark can add.
struct WatchedTimeRule {
    /// Camera start-up and the one-second ticks of a burst.
    static constexpr TimeInterval kBurstStartUp = 30;
    /// The longest a state counts in live mode.
    static constexpr TimeInterval kLiveSpan = 30 * 60;

    /// The longest an entry counts, in seconds.
    TimeInterval longestSpan = kLiveSpan;

    /// How long an entry that began at `start` counts when the next one began
    /// at `nextStart`: the time between, at most longestSpan, and nothing
    /// for a next entry dated earlier.
    TimeInterval countedSpan(TimeInterval start, TimeInterval nextStart) const {
        return std::clamp(nextStart - start, TimeInterval{0}, longestSpan);
    }

    /// The rule for these settings. A "scheduleInterval" that selects no mode
    /// is taken as live.
    static WatchedTimeRule forSettings(double scheduleInterval, double correctPostureTime, double unknownPostureTime);
    /// The rule for the settings of a stored record or of the running program.
    static WatchedTimeRule forSettings(const State& settings);
    static WatchedTimeRule forSettings(const Preferences& settings);
};

}  // namespace spinewise
