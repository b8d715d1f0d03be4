#pragma once

#include "posture/Posture.hpp"
#include "posture/StatusImage.hpp"
#include "shell/IntervalTitles.hpp"
#include "statistics/DayFigures.hpp"

#include <QTimeZone>

#include <optional>
#include <string>

namespace spinewise {

/// What the status icon and its tooltip tell, read at one moment.
struct StatusSummary {
    StatusActivity activity = StatusActivity::standingBy;
    /// The monitor controller's current posture (it decides while watching).
    std::optional<Posture> posture;
    /// Why the camera shows nothing to judge, if so (Camera::unavailability, a covered lens).
    std::optional<std::string> cameraProblem;
    IntervalState interval;
    /// The end of the timed pause under way, if any.
    std::optional<TimeInterval> pausedUntil;
    /// Today's figures from the history, when the tooltip tells them.
    std::optional<DayFigures> today;
};

/// An unusable camera comes first; then the preferences window, which has
/// the camera to itself, stands monitoring by; then a running camera
/// watches; monitoring stopped in a mode that runs by itself is paused;
/// anything else stands by.
StatusActivity statusActivity(bool cameraUsable, bool preferencesWindowVisible, const IntervalState& interval);

/// The tooltip's lines: what the icon shows ("Good posture", "No face in
/// view", "Paused", "Paused until 14:30", the camera's problem...), the interval title, and while
/// scheduled monitoring runs the next check as the alternate interval title
/// gives it ("Next at 06:14:20 in 59 sec", "Running..."), then today's
/// figures when there are any ("Today: 74 % good (3 h 12 min watched)").
std::string statusToolTip(const StatusSummary& summary, TimeInterval now, const QTimeZone& timeZone);

}  // namespace spinewise
