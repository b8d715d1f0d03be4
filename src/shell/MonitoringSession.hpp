#pragma once

#include "engine/MonitorController.hpp"
#include "foundation/ObserverRegistry.hpp"
#include "foundation/Queue.hpp"
#include "monitoring/TimedPause.hpp"
#include "settings/UserDefaults.hpp"
#include "shell/PauseEnds.hpp"

#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

namespace spinewise {

class Camera;
class NotificationCenter;

/// The UI controller's monitoring part: it owns the monitor controller and the
/// timed pause, and keeps the rule that the open preferences window has the
/// camera (monitoring stops while it is open and starts again when it closes,
/// unless the mode is manual or a timed pause is under way).
///
/// A timed pause stops monitoring until its end, then starts it again (only
/// once the preferences window has closed, if it is open then). It is taken
/// up again at construction while its stored end is ahead; "Pause" puts a
/// pause without end in its place and "Resume" ends it early. Main thread only.
class MonitoringSession {
public:
    /// Hears every change of monitoring this part makes: a pause, its end
    /// (asked for or timed), a check.
    class Listener {
    public:
        virtual void monitoringSessionDidChange() = 0;

    protected:
        ~Listener() = default;
    };

    struct Parts {
        /// Creates the monitor controller, which starts monitoring unless the mode
        /// is manual or it is made paused (MonitorController::make).
        std::function<std::shared_ptr<MonitorController>(bool paused)> makeMonitorController;
        /// Whether its capture session runs: "Check Posture" then does nothing.
        const Camera& camera;
        /// Where the timed pause waits; its clock is "now".
        Queue& mainQueue;
        /// Where the end of a timed pause is kept between runs.
        UserDefaults userDefaults;
        /// Screen sleep and wake (WorkspaceNotifications): a wake looks whether a timed pause has ended.
        NotificationCenter& workspaceNotifications;
        /// The zone "until tomorrow" is reckoned in.
        QTimeZone timeZone;
    };

    /// Creates the monitor controller, paused when a timed pause is taken up.
    /// `listener` outlives this.
    MonitoringSession(Parts parts, Listener& listener);
    MonitoringSession(const MonitoringSession&) = delete;
    MonitoringSession& operator=(const MonitoringSession&) = delete;

    MonitorController& monitorController() { return *monitorController_; }
    const MonitorController& monitorController() const { return *monitorController_; }

    /// Pauses monitoring without an end, in place of a timed pause.
    void pause();
    /// Pauses monitoring for `length`, in place of any other pause.
    void pauseFor(PauseLength length);
    /// Starts monitoring, ending a timed pause early.
    void resume();
    /// Starts the current mode afresh (in manual mode: the check on request),
    /// unless the camera already runs. While the preferences window has the
    /// camera it starts nothing, cancels no timed pause and returns false.
    bool checkPosture();

    /// The preferences window takes the camera: monitoring stops. The
    /// listener is not told: the window's opener brings itself up to date.
    void preferencesWindowWillShow();
    /// The window gave the camera back: monitoring starts unless the mode is
    /// manual or a timed pause is under way. The listener is not told.
    void preferencesWindowDidClose();

    /// The end of the timed pause under way.
    std::optional<TimeInterval> pausedUntil() const { return timedPause_.end(); }

private:
    void timedPauseDidEnd();

    Parts parts_;
    Listener& listener_;
    TimedPause timedPause_;
    std::shared_ptr<MonitorController> monitorController_;
    bool preferencesWindowOpen_ = false;
    ObservationToken wakes_;
};

}  // namespace spinewise
