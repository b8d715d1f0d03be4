/*
 * Checks each numeric setting of a record against its allowed range and puts back the member
 * initialiser's default where the check fails, with one log line per replaced value. History
 * entries whose start is not finite are dropped, also with a line. withValuesInRange runs the
 * fixed list of checks; keepsHistoryEntry is also called by the settings file writer, so both drop
 * and log entries the same way.
 */
#include "settings/SettingRanges.hpp"

#include "foundation/DecimalText.hpp"
#include "foundation/Log.hpp"

#include <cmath>
#include <string>
#include <string_view>

namespace spinewise {
namespace {

/// Replaces `value` by `fallback` with a log line unless `inRange` accepts it.
void keepInRange(std::string_view name, double& value, double fallback, bool (*inRange)(double)) {
    // NaN fails every range test because its comparisons are all false, so a NaN setting is always
    // replaced.
    if (inRange(value)) return;
    logLine("The setting " + std::string(name) + " " + decimalText(value) + " is out of range; using " +
            decimalText(fallback));
    value = fallback;
}

/// The same for the setting held in `member`, named by its key.
template <auto member>
void keepSettingInRange(State& state, const State& defaults, bool (*inRange)(double)) {
    // settingKey names the file key in the log line, e.g. "eyeLevelInPercent".
    keepInRange(settingKey<member>, state.*member, defaults.*member, inRange);
}

// Order is kept, and the logged index is the entry's position in the input, not in the result.
std::vector<Posture> historyWithFiniteStarts(std::vector<Posture> history) {
    std::vector<Posture> kept;
    kept.reserve(history.size());
    for (std::size_t index = 0; index < history.size(); ++index)
        if (keepsHistoryEntry(index, history[index])) kept.push_back(std::move(history[index]));
    return kept;
}

}  // namespace

bool keepsHistoryEntry(std::size_t index, const Posture& posture) {
    if (std::isfinite(posture.start)) return true;
    logLine("Left out history element " + std::to_string(index) + ": its start " + decimalText(posture.start) +
            " is not a time");
    return false;
}

// Infinities fail one of the two bounds, so only finite values pass.
bool isFraction(double value) { return value >= 0 && value <= 1; }

// E.g. 0, 2.5 and 6 pass; 0.5 and 5.5 fail.
bool isScheduleInterval(double minutes) { return minutes == 0 || (minutes >= 1 && minutes <= 5) || minutes == 6; }

bool isPostureTime(double seconds) { return seconds >= 0 && seconds <= kLongestPostureTime; }

State withValuesInRange(State state) {
    // Fallbacks come from the member initialisers, not State::defaults, so an eye level out of
    // range becomes 0.5 rather than a screen-based value.
    const State defaults;
    keepSettingInRange<&State::scheduleInterval>(state, defaults, isScheduleInterval);
    keepSettingInRange<&State::correctPostureTime>(state, defaults, isPostureTime);
    keepSettingInRange<&State::poorPostureTime>(state, defaults, isPostureTime);
    keepSettingInRange<&State::unknownPostureTime>(state, defaults, isPostureTime);
    keepSettingInRange<&State::eyeLevelInPercent>(state, defaults, isFraction);
    // The colour's channels have no keys of their own, so they are named by hand.
    auto& color = state.notificationColor;
    const auto& defaultColor = defaults.notificationColor;
    keepInRange("notificationColor.red", color.red, defaultColor.red, isFraction);
    keepInRange("notificationColor.green", color.green, defaultColor.green, isFraction);
    keepInRange("notificationColor.blue", color.blue, defaultColor.blue, isFraction);
    keepInRange("notificationColor.alpha", color.alpha, defaultColor.alpha, isFraction);
    keepSettingInRange<&State::notificationTransparency>(state, defaults, isFraction);
    state.history = historyWithFiniteStarts(std::move(state.history));
    return state;
}

}  // namespace spinewise
