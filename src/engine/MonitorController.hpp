#pragma once

#include "detection/Detector.hpp"
#include "engine/FramePostureClassifier.hpp"
#include "foundation/NotificationCenter.hpp"
#include "foundation/ObserverRegistry.hpp"
#include "foundation/OperationQueue.hpp"
#include "foundation/Queue.hpp"
#include "foundation/Screen.hpp"
#include "monitoring/Monitor.hpp"
#include "monitoring/MonitorMode.hpp"
#include "posture/Posture.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace spinewise {

class MonitorController;

/// Hears of the monitor controller's posture changes, on the main thread.
class MonitorControllerDelegate {
public:
    virtual ~MonitorControllerDelegate() = default;

    /// The current posture changed; nothing when it was cleared.
    virtual void monitorControllerDidChangePosture(MonitorController& controller,
                                                   const std::optional<Posture>& posture) = 0;
    /// The confirmed posture changed; nothing when it was cleared.
    virtual void monitorControllerDidChangeDelayedPosture(MonitorController& controller,
                                                          const std::optional<Posture>& posture) = 0;
    /// isCameraCovered() changed.
    virtual void monitorControllerDidChangeCameraCover(MonitorController& /*controller*/) {}

protected:
    MonitorControllerDelegate() = default;
    MonitorControllerDelegate(const MonitorControllerDelegate&) = default;
    MonitorControllerDelegate& operator=(const MonitorControllerDelegate&) = default;
};

class Camera;
class FaceToFollow;
class Preferences;
class ThrottledFrameReceiver;

/// What the monitor controller takes from the program. All of it outlives
/// the controller and every frame in flight.
struct MonitorControllerEnvironment {
    /// The main thread's queue: its clock is "now", the modes' timers fire there.
    Queue& mainQueue;
    /// Where the face is found in the frames that pass the throttle: a
    /// queue of its own in the running program, so that detection never
    /// holds up the main thread. Only the face found crosses to mainQueue.
    OperationQueue& judgingOperationQueue;
    /// Measures the frame throttle's delay.
    Queue& throttleDelayQueue;
    /// Where the scheduled mode's steps start.
    Queue& stepQueue;
    Camera& camera;
    Preferences& preferences;
    const MainScreen& mainScreen;
    /// The camera's centre: its session notifications arrive there.
    NotificationCenter& notifications;
    /// Screen sleep and wake (WorkspaceNotifications).
    NotificationCenter& workspaceNotifications;
};

/// The heart of the monitoring engine. It owns the current mode object,
/// which decides when the camera runs and when a posture counts; it starts
/// and stops the camera when the mode asks, turns the frames into the current
/// posture, takes the postures the mode confirms (the delayed posture),
/// records confirmed correct and poor postures in the history, and reports
/// both kinds of change to its delegate.
///
/// A frame too dark or too even to show a face (a covered lens, a dark room)
/// is judged as one without a face, so it neither records a posture nor
/// raises an alert, and the camera counts as covered until a frame shows
/// light again or the session starts or stops. With several faces in view the one placed nearest the
/// calibrated face (read from the user defaults at every start) is judged.
///
/// A camera that cannot watch while the mode watches (held by another
/// program, gone, failing, giving no picture) ends the check without a
/// posture: both postures are cleared at once and the mode goes on as after
/// a check (Monitor::cameraCannotWatch). A frame is judged only for the
/// watch it came from, on a running controller.
///
/// "scheduleInterval" selects the mode the next start() creates; while the
/// controller runs, screen sleep and wake stop and restart the mode object;
/// every start or stop of the camera session clears both postures.
///
/// Main thread only. Frames arrive on the camera's frame queue, which waits
/// while the judging queue finds the face in one; the face then goes to the
/// main thread, which judges the posture. The main thread never waits for
/// either queue.
class MonitorController final : public MonitorDatasource,
                                public MonitorDelegate,
                                public std::enable_shared_from_this<MonitorController> {
public:
    using Mode = MonitorMode;

    /// Frames are classified at most once per this many seconds.
    static constexpr TimeInterval kFrameInterval = 0.3;
    /// What the status says while the camera is covered.
    static constexpr std::string_view kCameraCovered = "Camera is covered or too dark";

    /// Follows "scheduleInterval" from now on and starts monitoring unless
    /// the setting selects manual mode or the controller is made `paused`,
    /// as after stop().
    static std::shared_ptr<MonitorController> make(MonitorControllerEnvironment environment, Detector detector,
                                                   bool paused = false);

    ~MonitorController() override;
    MonitorController(const MonitorController&) = delete;
    MonitorController& operator=(const MonitorController&) = delete;

    void setDelegate(std::weak_ptr<MonitorControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    /// Replaces the mode object by a fresh one for mode() and starts it. Not
    /// from inside a call the mode object makes (a delegate call it causes):
    /// that would destroy the mode object under way.
    void start();
    /// Stops the mode object, which stays in place, paused: screen sleep and
    /// wake leave it alone until the next start().
    void stop();

    /// True after start(), false after stop(); screen sleep and wake leave it alone.
    bool isRunning() const { return isRunning_; }
    /// The mode the next start() creates.
    Mode mode() const { return mode_; }

    /// The posture of the latest classified frame, whose start is the moment
    /// its state began; nothing since the camera last started or stopped.
    const std::optional<Posture>& posture() const { return posture_; }
    /// The last posture the mode confirmed.
    const std::optional<Posture>& delayedPosture() const { return delayedPosture_; }
    /// Whether the last frames judged were too dark or too even to show a
    /// face; false again when the session starts or stops, and after stop().
    bool isCameraCovered() const { return cameraCovered_; }

    /// Keeps the current posture, start included, when the state is the same;
    /// otherwise stores it, writes a line naming the state and tells the delegate.
    void setPosture(std::optional<Posture> posture);
    /// Likewise for the confirmed posture; a new correct or poor one is also
    /// appended to the history.
    void setDelayedPosture(std::optional<Posture> posture);

    std::string description() const { return "MonitorController"; }

    // MonitorDatasource and MonitorDelegate: the mode object's side.
    std::optional<Posture> currentPosture(Monitor& monitor) override;
    void monitorDidConfirm(Monitor& monitor, const Posture& posture) override;
    void monitorDidStartWatching(Monitor& monitor) override;
    void monitorDidStopWatching(Monitor& monitor) override;

private:
    explicit MonitorController(MonitorControllerEnvironment environment);

    void followSettingsAndSystem();
    void changeMonitor(const std::function<void(std::unique_ptr<Monitor>&)>& change);
    void modeFromSetting();
    void judgeFrame(const std::vector<DetectedFace>& faces, Rect cleanAperture, bool covered,
                    std::uint64_t watchNumber);
    void setCameraCovered(bool covered);
    void setWatching(bool watching);
    /// Later on the main queue, the mode hears that the camera cannot watch,
    /// if it is still so and the controller still runs and watches.
    void noticeCameraFault();
    /// Later on the main queue, the mode hears that the camera can watch
    /// again, if it still can and the controller still runs.
    void noticeCameraBack();
    void clearPostures();
    void requireMainThread(const char* operation) const;

    MonitorControllerEnvironment environment_;
    std::weak_ptr<MonitorControllerDelegate> delegate_;
    bool isRunning_ = false;
    /// Between the mode's start and stop of watching.
    bool isWatching_ = false;
    /// Counts the changes of isWatching_; the judging queue reads it to tag a frame.
    const std::shared_ptr<std::atomic<std::uint64_t>> watch_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    Mode mode_ = Mode::scheduled;
    std::unique_ptr<Monitor> monitor_;
    FramePostureClassifier classifier_;
    std::optional<Posture> posture_;
    std::optional<Posture> delayedPosture_;
    bool cameraCovered_ = false;
    const std::shared_ptr<FaceToFollow> faceToFollow_;
    // The camera's receiver, which owns the detector. It reaches the
    // controller only through a weak reference, and only from the main
    // thread, so a frame in flight never keeps the controller alive.
    std::shared_ptr<ThrottledFrameReceiver> frameReceiver_;
    // Last: removed first when the controller goes.
    std::vector<ObservationToken> observations_;
};

}  // namespace spinewise
