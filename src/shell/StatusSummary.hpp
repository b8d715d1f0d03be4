#pragma once

#include "posture/Posture.hpp"
#include "posture/StatusImage.hpp"
#include "shell/IntervalTitles.hpp"
#include "statistics/DayFigures.hpp"

#include <QTimeZone>

#include <optional>
#include <string>
#include <string_view>

namespace spinewise {

/// The status while the preferences window is open, and why a check asked for then does not start.
inline constexpr std::string_view kPreferencesHaveTheCamera = "Preferences is open: monitoring waits until it closes";

/// What the status icon and its tooltip tell, read at one moment.
struct StatusSummary {
    /// The monitor controller's current posture (it decides while watching).
    std::optional<Posture> posture;
    /// Why no camera can be used, if so (Camera::unavailability).
    std::optional<std::string> cameraProblem;
    /// The running camera's pictures are even and dark (MonitorController::isCameraCovered).
    bool cameraCovered = false;
    /// The open preferences window has the camera: monitoring waits for it to close.
    bool preferencesWindowVisible = false;
    IntervalState interval;
    /// The end of the timed pause under way, if any.
    std::optional<TimeInterval> pausedUntil;
    /// Today's figures from the history, when the tooltip tells them.
    std::optional<DayFigures> today;
};

/// An unusable camera comes first; then the preferences window, which has
/// the camera to itself, stands monitoring by; then a running camera
/// watches, unless its pictures say it is covered; monitoring stopped in a
/// mode that runs by itself is paused; anything else stands by.
StatusActivity statusActivity(const StatusSummary& summary);

/// The tooltip's lines: what the icon shows ("Good posture", "No face in
/// view", "Paused", "Paused until 14:30", the camera's problem, a covered
/// camera, the open preferences window...), the interval title, and while
/// scheduled monitoring runs the next check as the alternate interval title
/// gives it ("Next at 06:14:20 in 59 sec", "Running..."), then today's
/// figures when there are any ("Today: 74 % good (3 h 12 min watched)").
std::string statusToolTip(const StatusSummary& summary, TimeInterval now, const QTimeZone& timeZone);

}  // namespace spinewise
