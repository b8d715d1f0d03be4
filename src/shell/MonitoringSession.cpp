/*
 * Coordinates when the monitor controller runs, across user pauses, timed pauses, the preferences
 * window and checks on demand. A timed pause restored from the user defaults is passed in when the
 * controller is created. The pause's end calls back into timedPauseDidEnd, and each change of
 * pause state is reported to the listener.
 */
#include "shell/MonitoringSession.hpp"

#include "camera/Camera.hpp"
#include "foundation/Fatal.hpp"
#include "foundation/NotificationCenter.hpp"
#include "foundation/WorkspaceNotifications.hpp"

#include <string>

namespace spinewise {

MonitoringSession::MonitoringSession(Parts parts, Listener& listener)
    : parts_(std::move(parts)), listener_(listener),
      timedPause_(parts_.mainQueue, parts_.userDefaults, [this] { timedPauseDidEnd(); }) {
    monitorController_ = parts_.makeMonitorController(timedPause_.restore());
    // A missing monitor controller stops the program, since every other method uses it without a
    // check.
    if (!monitorController_) fatalError("The UI controller has no monitor controller");
    // The main queue's delays may have stood still while the computer slept.
    wakes_ = parts_.workspaceNotifications.addObserver(std::string(WorkspaceNotifications::screensDidWake),
                                                       [this] { timedPause_.check(); });
}

void MonitoringSession::pause() {
    timedPause_.cancel();
    monitorController_->stop();
    listener_.monitoringSessionDidChange();
}

void MonitoringSession::pauseFor(PauseLength length) {
    monitorController_->stop();
    timedPause_.pauseUntil(pauseEnd(length, parts_.mainQueue.clock().now(), parts_.timeZone));
    listener_.monitoringSessionDidChange();
}

void MonitoringSession::resume() {
    timedPause_.cancel();
    monitorController_->start();
    listener_.monitoringSessionDidChange();
}

bool MonitoringSession::checkPosture() {
    // With the preferences window open the check is refused. Otherwise monitoring resumes only if
    // the camera is idle, and the check counts as accepted either way.
    if (preferencesWindowOpen_) return false;
    if (!parts_.camera.isSessionRunning()) resume();
    return true;
}

void MonitoringSession::preferencesWindowWillShow() {
    preferencesWindowOpen_ = true;
    monitorController_->stop();
}

void MonitoringSession::preferencesWindowDidClose() {
    preferencesWindowOpen_ = false;
    // Monitoring restarts only outside manual mode and when timedPause_.end() gives nothing.
    if (monitorController_->mode() != MonitorMode::manual && !timedPause_.end()) monitorController_->start();
}

void MonitoringSession::timedPauseDidEnd() {
    // An open preferences window has the camera: closing it starts monitoring.
    if (!preferencesWindowOpen_ && !monitorController_->isRunning() &&
        monitorController_->mode() != MonitorMode::manual) {
        monitorController_->start();
    }
    listener_.monitoringSessionDidChange();
}

}  // namespace spinewise
