/*
 * Works out what the status icon and its tooltip say from one StatusSummary snapshot.
 * statusActivity picks a single StatusActivity by fixed priority, and activityText turns that
 * activity into the tooltip's first line. statusToolTip then adds the interval title, the
 * alternate title when it differs, and today's figures.
 */
#include "shell/StatusSummary.hpp"

#include "engine/MonitorController.hpp"
#include "shell/PauseEnds.hpp"
#include "statistics/FiguresText.hpp"

namespace spinewise {
namespace {

std::string postureText(const std::optional<Posture>& posture) {
    // No posture yet means the controller has not decided one.
    if (!posture) return "Checking posture...";
    switch (posture->state) {
    case Posture::State::correct: return "Good posture";
    case Posture::State::poor: return "Poor posture";
    case Posture::State::unknown: return "No face in view";
    }
    // This line is reached only by a value that none of the cases name.
    return "Checking posture...";
}

std::string activityText(const StatusSummary& summary, TimeInterval now, const QTimeZone& timeZone) {
    switch (statusActivity(summary)) {
    case StatusActivity::watching: return postureText(summary.posture);
    case StatusActivity::standingBy:
        // Standing by also covers an open preferences window, which has its own explanation.
        return summary.preferencesWindowVisible ? std::string(kPreferencesHaveTheCamera) : "Standing by";
    case StatusActivity::paused:
        return summary.pausedUntil ? pausedUntilText(*summary.pausedUntil, now, timeZone) : "Paused";
    case StatusActivity::cameraUnavailable: return summary.cameraProblem.value_or("No camera can be used");
    case StatusActivity::cameraCovered: return std::string(MonitorController::kCameraCovered);
    }
    return "Standing by";
}

}  // namespace

StatusActivity statusActivity(const StatusSummary& summary) {
    const auto& interval = summary.interval;
    // Order matters: with a camera problem and the preferences window open at once, the camera
    // problem wins.
    if (summary.cameraProblem) return StatusActivity::cameraUnavailable;
    if (summary.preferencesWindowVisible) return StatusActivity::standingBy;
    if (interval.isSessionRunning)
        return summary.cameraCovered ? StatusActivity::cameraCovered : StatusActivity::watching;
    if (interval.mode != MonitorMode::manual && !interval.isRunning) return StatusActivity::paused;
    return StatusActivity::standingBy;
}

std::string statusToolTip(const StatusSummary& summary, TimeInterval now, const QTimeZone& timeZone) {
    const std::string interval = intervalTitle(summary.interval);
    std::string text = activityText(summary, now, timeZone) + "\n" + interval;
    // The alternate title is added only when it differs, so the tooltip never repeats a line.
    if (const auto next = intervalAltTitle(summary.interval, now, timeZone); next != interval) text += "\n" + next;
    if (summary.today) text += "\n" + todayLine(*summary.today);
    return text;
}

}  // namespace spinewise
