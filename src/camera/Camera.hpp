#pragma once

#include "camera/CaptureBackend.hpp"
#include "camera/CaptureMode.hpp"
#include "camera/VideoDataOutput.hpp"
#include "camera/VideoDevice.hpp"
#include "foundation/AlertPresenter.hpp"
#include "foundation/Clock.hpp"
#include "foundation/DispatchTimer.hpp"
#include "foundation/Geometry.hpp"
#include "foundation/Queue.hpp"
#include "foundation/SerialQueue.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <opencv2/core/mat.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spinewise {

class NotificationCenter;

class Camera;

/// The receiver of the camera's frames.
class CameraDelegate {
public:
    virtual ~CameraDelegate() = default;

    /// A captured frame (BGR, 8 bits a channel) and its clean aperture (the
    /// whole frame). Called on the camera's frame queue, never on the main thread.
    virtual void camera(Camera& camera, const cv::Mat& frame, Rect cleanAperture) = 0;

    /// Whether the receiver would take a frame now; while it would not, the
    /// camera neither decodes nor delivers one. Called on capture threads.
    virtual bool wantsFrame() const { return true; }

    /// How the camera's diagnostic lines name this receiver.
    virtual std::string description() const = 0;
};

class Preferences;

/// What the camera takes from the program.
struct CameraEnvironment {
    Queue& mainQueue;
    /// Holds the chosen device's identifier (selectedVideoDeviceUID).
    Preferences& preferences;
    AlertPresenter& alerts;
    /// The clock of lastStop.
    const Clock& clock;
    /// Where the session's starts and stops are posted, from the main queue;
    /// it outlives the tasks the camera leaves there.
    NotificationCenter& notifications;
    /// A session that shows no frame this many seconds (on `clock`) after it
    /// started counts as a camera that gives no picture; none waits for ever.
    std::optional<TimeInterval> firstFrameTimeLimit = std::nullopt;
};

/// The program's one capture pipeline: a session with one input (the chosen
/// device) and one output that hands every frame to one receiver, the
/// delegate, on the frame queue. Keeps the device list, remembers the chosen
/// device in the preferences, re-announces the session's start and stop as
/// notifications on the main queue, tells why no camera can be used, and
/// shows the first capture error of each kind in a run in an alert (later
/// ones are logged).
///
/// A camera held by another program (busy when attached or when the session
/// starts) is no alert: it is logged and unavailability() says kCameraInUse.
/// A session silent past the first-frame time limit is kNoPicture, a fault.
/// Every start finds out afresh: it forgets why the last run ended and
/// attaches again the chosen device that could not be attached.
///
/// The chosen device, once gone, is awaited: when the device list shows it
/// again (by its unique identifier, which outlives unplugging) it is taken
/// back, also while the session runs. Another device is never chosen in its
/// place.
///
/// Main thread only, except isSessionRunning. Stopping never waits for the
/// frame queue (a receiver may hold it while it waits for the main thread);
/// destroying the camera does, for a frame handler under way.
class Camera {
public:
    struct Notifications {
        static constexpr std::string_view sessionDidStartRunning = "sessionDidStartRunning";
        static constexpr std::string_view sessionDidStopRunning = "sessionDidStopRunning";
        /// unavailability() has changed; posted on the main queue.
        static constexpr std::string_view availabilityDidChange = "cameraAvailabilityDidChange";
    };

    static constexpr std::string_view kNoCameraFound = "No camera found";
    static constexpr std::string_view kNoCameraChosen = "No camera chosen";
    static constexpr std::string_view kCameraInUse = "Camera in use by another program";
    static constexpr std::string_view kNoPicture = "The camera gives no picture";
    /// Why no camera can be used while the chosen one is gone and others are connected.
    static std::string chosenCameraGone(const VideoDevice& device);
    /// The running program's first-frame time limit, in seconds: a camera
    /// shows its first picture well within it, and the V4L2 wait for a frame
    /// (5 s) gives up later.
    static constexpr TimeInterval kFirstFrameTimeLimit = 4;

    static constexpr std::string_view kOutputQueueLabel = "com.brightfold.video-output-queue";
    static constexpr std::string_view kOutputThreadName = "spinewise-frame";

    /// Sets up the output and the input: the stored device when it is
    /// connected, else the back end's default device.
    Camera(std::unique_ptr<CaptureBackend> backend, CameraEnvironment environment);
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    /// Makes `delegate` the receiver and starts the session, asking the
    /// camera for no more than `maximumFramesPerSecond`; does nothing at all
    /// while the session runs.
    void startCapture(std::weak_ptr<CameraDelegate> delegate, double maximumFramesPerSecond = kPreviewFramesPerSecond);
    /// Stops a running session and records the time in lastStop.
    void stopCapture();

    /// Replaces the session's input by the device, or removes it for none.
    void selectVideoDevice(const std::optional<VideoDevice>& device);
    /// Reads the device list again, drops an input whose device has gone and
    /// takes back the awaited device when it is listed again.
    void refreshVideoDevices();

    const std::vector<VideoDevice>& videoDevices() const { return videoDevices_; }
    void setVideoDevices(std::vector<VideoDevice> devices) { videoDevices_ = std::move(devices); }
    /// The device of the session's input.
    const std::optional<VideoDevice>& videoInputDevice() const { return videoInputDevice_; }
    /// When stopCapture() last stopped a running session.
    std::optional<TimeInterval> lastStop() const { return lastStop_; }

    /// Any thread.
    bool isSessionRunning() const { return backend_->isRunning(); }

    /// Why no camera can be used now, in words for the user: none found, the
    /// chosen one gone while others remain, none chosen, the chosen one could
    /// not be opened, or the session's last run failed (or gave no picture in
    /// time) and neither a frame nor a new start came since. Nothing while a
    /// camera can be used.
    std::optional<std::string> unavailability() const;
    /// Whether unavailability() is kCameraInUse.
    bool isInUseElsewhere() const;

private:
    class EventRelay;

    void setDelegate(std::weak_ptr<CameraDelegate> delegate);
    void deliver(const cv::Mat& frame, Rect cleanAperture);
    /// Any thread: the delegate's wantsFrame(), true without a delegate.
    bool delegateWantsFrame();
    void chooseDevice();
    void attach(const VideoDevice& device);
    void requireMainQueue(std::string_view operation) const;
    /// Logs `description`, or shows it when it is the first fault of `kind` in this run.
    void reportUnusable(const std::string& kind, const std::string& description);
    void runFailed(const CaptureError& error);
    void findOutAfresh();
    /// Attaches the awaited device if the back end lists it; whether it is attached now.
    bool takeBackAwaitedDevice();
    void watchForFirstFrame();
    void noFirstFrameInTime();
    void frameCameAfterFailure();
    /// Posts availabilityDidChange when unavailability() differs from the last one posted.
    void noteAvailability();

    CameraEnvironment environment_;

    // Written on the main thread, read on the frame queue.
    std::mutex delegateMutex_;
    std::weak_ptr<CameraDelegate> delegate_;

    std::optional<TimeInterval> lastStop_;
    std::vector<VideoDevice> videoDevices_;
    std::optional<VideoDevice> videoInputDevice_;

    /// Why the last device chosen could not be attached; cleared by the next choice.
    std::optional<std::string> openFailure_;
    /// The chosen device while it is not attached: it could not be, or it went away.
    std::optional<VideoDevice> awaitedDevice_;
    /// Why the session's last run ended; cleared by the next frame or device.
    std::optional<std::string> runFailure_;
    /// Set with runFailure_; the next frame on the frame queue clears it.
    std::atomic<bool> awaitingFrameAfterFailure_{false};
    /// Whether a frame came since the session last started; set on the frame queue.
    std::atomic<bool> frameSinceStart_{false};
    std::unique_ptr<DispatchTimer> firstFrameWatch_;
    std::optional<std::string> announcedUnavailability_;
    FirstAlertOfKind unusableAlerts_{environment_.alerts};

    std::shared_ptr<Camera> handle_;
    const std::weak_ptr<Camera> weakHandle_{handle_};

    // Destroyed in reverse: the back end stops first, so no frame is offered
    // any more; the queue then finishes a delivery under way, which still
    // finds the delegate and the weak handle above.
    SerialQueue outputQueue_{std::string(kOutputQueueLabel), std::string(kOutputThreadName)};
    std::shared_ptr<VideoDataOutput> output_;
    std::unique_ptr<EventRelay> events_;
    std::unique_ptr<CaptureBackend> backend_;
};

}  // namespace spinewise
