#include "statistics/WatchedTimeRule.hpp"

#include "monitoring/MonitorMode.hpp"
#include "settings/Preferences.hpp"

#include <cmath>

namespace spinewise {

// Turns the monitoring settings into the longest span a history entry may count, choosing by the
// mode that the schedule interval selects. The two overloads below only read the three settings,
// from a stored record or from the running program, and pass them on here.
WatchedTimeRule WatchedTimeRule::forSettings(double scheduleInterval, double correctPostureTime,
                                             double unknownPostureTime) {
    const TimeInterval burst = correctPostureTime + unknownPostureTime + kBurstStartUp;
    switch (monitorModeForScheduleInterval(scheduleInterval).value_or(MonitorMode::live)) {
    // The interval is in minutes and its fraction is dropped before it becomes seconds: 5.7 gives
    // 300 seconds plus one burst.
    case MonitorMode::scheduled: return {std::trunc(scheduleInterval) * 60 + burst};
    case MonitorMode::manual: return {burst};
    case MonitorMode::live: break;
    }
    return {kLiveSpan};
}

WatchedTimeRule WatchedTimeRule::forSettings(const State& settings) {
    return forSettings(settings.scheduleInterval, settings.correctPostureTime, settings.unknownPostureTime);
}

WatchedTimeRule WatchedTimeRule::forSettings(const Preferences& settings) {
    return forSettings(settings.scheduleInterval(), settings.correctPostureTime(), settings.unknownPostureTime());
}

}  // namespace spinewise
