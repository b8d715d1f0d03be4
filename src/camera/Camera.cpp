/*
 * Runs the capture pipeline around a back end. Frames go from the back end through output_, on
 * outputQueue_, to deliver and then the delegate, and the output asks delegateWantsFrame before
 * decoding one. Back-end events come in through EventRelay, which hands them to the main queue.
 * The chosen device sits in videoInputDevice_ while attached and in awaitedDevice_ while not;
 * openFailure_ and runFailure_ keep the reason. unavailability() turns this state into one
 * message, and noteAvailability posts only when that message changes. Tasks left on the main queue
 * hold the camera through weak copies of handle_, so they skip a camera that has been destroyed.
 */
#include "camera/Camera.hpp"

#include "foundation/DecimalText.hpp"
#include "foundation/Fatal.hpp"
#include "foundation/Log.hpp"
#include "foundation/NotificationCenter.hpp"
#include "settings/Preferences.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace spinewise {
namespace {

constexpr std::string_view kCannotAddOutput = "Cannot add output to the session";
constexpr std::string_view kNoVideoDevices = "No video devices available";

CaptureError cannotAddInput() { return {"domain", 404, "Cannot add input to AVCaptureSession"}; }

// Only the busy code in the capture error domain counts as in use. Every other error is treated as
// a fault that may raise an alert.
bool isInUseError(const CaptureError& error) {
    return error.domain == kCaptureErrorDomain && error.code == static_cast<int>(CaptureErrorCode::deviceBusy);
}

/// The kind of a fault, as alerts count them.
std::string kindOf(const CaptureError& error) { return error.domain + ":" + std::to_string(error.code); }
// Kinds for faults that are not capture errors. They have no colon, so they never collide with the
// domain:code kinds from kindOf, and each gets its own first alert.
constexpr std::string_view kGoneKind = "gone";
constexpr std::string_view kNoPictureKind = "no picture";

// Matches by uniqueID alone, so a device listed again under another name still counts as the same
// one.
bool lists(const std::vector<VideoDevice>& devices, const VideoDevice& device) {
    return std::ranges::find(devices, device.uniqueID, &VideoDevice::uniqueID) != devices.end();
}

}  // namespace

/// Hands the back end's events, from whatever thread, to the main queue:
/// session starts and stops become notifications; device changes and runtime
/// errors reach the camera if it still exists by then.
class Camera::EventRelay final : public CaptureEvents {
public:
    EventRelay(Queue& mainQueue, NotificationCenter& notifications, std::weak_ptr<Camera> camera)
        : mainQueue_(mainQueue), notifications_(notifications), camera_(std::move(camera)) {}

    void sessionDidStartRunning() override { post(Notifications::sessionDidStartRunning); }
    void sessionDidStopRunning() override { post(Notifications::sessionDidStopRunning); }
    void sessionRuntimeError(const CaptureError& error) override {
        withCamera([error](Camera& camera) { camera.runFailed(error); });
    }
    void deviceWasConnected(const VideoDevice&) override {
        withCamera([](Camera& camera) { camera.refreshVideoDevices(); });
    }
    void deviceWasDisconnected(const VideoDevice&) override {
        withCamera([](Camera& camera) { camera.refreshVideoDevices(); });
    }

private:
    // The name is captured as a view. Callers pass only the static Notifications names, which live
    // as long as the program.
    void post(std::string_view name) {
        mainQueue_.async([&notifications = notifications_, name] { notifications.post(name); });
    }
    // The weak handle is locked when the task runs on the main queue, not when it is posted. A
    // camera destroyed in between has already reset handle_, so the action is skipped.
    void withCamera(std::function<void(Camera&)> action) {
        mainQueue_.async([camera = camera_, action = std::move(action)] {
            if (const auto alive = camera.lock()) action(*alive);
        });
    }

    Queue& mainQueue_;
    NotificationCenter& notifications_;
    const std::weak_ptr<Camera> camera_;
};

// Members start in declaration order, so outputQueue_ exists before output_ is made on it, and
// handle_ exists before the relay copies it weakly.
Camera::Camera(std::unique_ptr<CaptureBackend> backend, CameraEnvironment environment)
    : environment_(environment),
      // Owns nothing: main-queue tasks hold it weakly to tell whether the camera still exists.
      handle_(this, [](Camera*) {}),
      output_(VideoDataOutput::make(
          outputQueue_, [this](const cv::Mat& frame, Rect cleanAperture) { deliver(frame, cleanAperture); },
          [this] { return delegateWantsFrame(); })),
      events_(std::make_unique<EventRelay>(environment_.mainQueue, environment_.notifications, handle_)),
      backend_(std::move(backend)) {
    // The relay is set before the session is used in any other way, as setEvents requires.
    backend_->setEvents(events_.get());
    // Without the output no frame ever arrives, yet the camera goes on; the failure only raises an
    // alert.
    if (!backend_->addOutput(output_)) environment_.alerts.presentAlert(kCannotAddOutput);
    chooseDevice();
    // This fills videoDevices_ for the first time, because chooseDevice asked the back end for its
    // list directly.
    refreshVideoDevices();
}

std::string Camera::chosenCameraGone(const VideoDevice& device) {
    return "The chosen camera \"" + device.name + "\" is not connected";
}

// Must run on the main queue, since stopCapture checks it. handle_ is reset after stopping, so
// tasks still queued find no camera. The relay is unhooked before it is destroyed.
Camera::~Camera() {
    stopCapture();
    handle_.reset();
    backend_->setEvents(nullptr);
}

void Camera::requireMainQueue(std::string_view operation) const {
    if (!environment_.mainQueue.isCurrent())
        fatalError("Camera::" + std::string(operation) + " called off the main thread");
}

void Camera::startCapture(std::weak_ptr<CameraDelegate> delegate, double maximumFramesPerSecond) {
    requireMainQueue("startCapture");
    // A start while the session runs changes nothing, not the delegate and not the rate.
    if (backend_->isRunning()) return;
    logLine("Session start");
    setDelegate(std::move(delegate));
    findOutAfresh();
    // Cleared before the session starts, so only a frame of this run satisfies the first-frame
    // watch.
    frameSinceStart_ = false;
    backend_->startRunning(maximumFramesPerSecond);
    // The watch is armed after findOutAfresh, which may just have attached the awaited device.
    watchForFirstFrame();
}

void Camera::stopCapture() {
    requireMainQueue("stopCapture");
    if (!backend_->isRunning()) return;
    logLine("Session stop");
    lastStop_ = environment_.clock.now();
    // Dropping the timer keeps a stopped session from being reported as giving no picture.
    firstFrameWatch_.reset();
    backend_->stopRunning();
}

void Camera::findOutAfresh() {
    runFailure_.reset();
    awaitingFrameAfterFailure_ = false;
    takeBackAwaitedDevice();
    noteAvailability();
}

bool Camera::takeBackAwaitedDevice() {
    // There is nothing to take back while an input is attached, when no device is awaited, or when
    // the back end does not list the awaited device now.
    if (videoInputDevice_ || !awaitedDevice_ || !lists(backend_->devices(), *awaitedDevice_)) return false;
    // The awaited device is cleared before attaching; attach sets it again if the attempt fails.
    const auto device = *std::exchange(awaitedDevice_, std::nullopt);
    // Cleared so that a success leaves no old reason behind; a failure sets a new one in attach.
    openFailure_.reset();
    attach(device);
    return videoInputDevice_.has_value();
}

// Any earlier watch is dropped first, so at most one is armed. Without a time limit or without an
// input, none is armed.
void Camera::watchForFirstFrame() {
    firstFrameWatch_.reset();
    if (!environment_.firstFrameTimeLimit || !videoInputDevice_) return;
    firstFrameWatch_ = std::make_unique<DispatchTimer>(*environment_.firstFrameTimeLimit, false, environment_.mainQueue,
                                                       [this] { noFirstFrameInTime(); });
    firstFrameWatch_->start();
}

void Camera::noFirstFrameInTime() {
    // Gives up quietly if the session stopped, the input went away, a frame came, or a failure is
    // already recorded. This keeps the first cause.
    if (!backend_->isRunning() || !videoInputDevice_ || frameSinceStart_ || runFailure_) return;
    logLine("No picture from the camera " + decimalText(*environment_.firstFrameTimeLimit) + " s after the start");
    // Recorded as a run failure. A late frame still clears it through frameCameAfterFailure,
    // making the camera usable again.
    runFailure_ = std::string(kNoPicture);
    awaitingFrameAfterFailure_ = true;
    reportUnusable(std::string(kNoPictureKind), std::string(kNoPicture));
}

void Camera::setDelegate(std::weak_ptr<CameraDelegate> delegate) {
    // The delegate is locked outside the mutex, only so the log line can name it.
    const auto described = delegate.lock();
    {
        const std::lock_guard lock(delegateMutex_);
        delegate_ = std::move(delegate);
    }
    logLine("Camera delegate: " + (described ? described->description() : std::string("nil")));
}

// Runs on the frame queue. It takes a strong reference under the lock, then calls the delegate
// outside it, so setDelegate on the main thread never waits for a frame handler.
void Camera::deliver(const cv::Mat& frame, Rect cleanAperture) {
    std::shared_ptr<CameraDelegate> delegate;
    {
        const std::lock_guard lock(delegateMutex_);
        delegate = delegate_.lock();
    }
    frameSinceStart_ = true;
    // Asked before the delegate, which may wait for the main thread: a failure
    // noted meanwhile must wait for a frame that comes after it.
    if (awaitingFrameAfterFailure_.exchange(false)) {
        // Posts through weakHandle_, a const copy. The destructor resets handle_, after which this
        // task finds no camera and does nothing.
        environment_.mainQueue.async([camera = weakHandle_] {
            if (const auto alive = camera.lock()) alive->frameCameAfterFailure();
        });
    }
    if (delegate) delegate->camera(*this, frame, cleanAperture);
}

bool Camera::delegateWantsFrame() {
    std::shared_ptr<CameraDelegate> delegate;
    {
        const std::lock_guard lock(delegateMutex_);
        delegate = delegate_.lock();
    }
    // With no delegate, frames are still wanted, so deliver keeps running and frameSinceStart_ and
    // the failure flag still learn of each frame.
    return !delegate || delegate->wantsFrame();
}

// With an input attached, only a run failure counts. Without one, an empty list comes first, then
// an open failure, then a gone device. For example, the chosen camera unplugged while another
// remains gives chosenCameraGone; unplug the other too and the result is kNoCameraFound.
std::optional<std::string> Camera::unavailability() const {
    if (videoInputDevice_) return runFailure_;
    if (videoDevices_.empty()) return std::string(kNoCameraFound);
    if (openFailure_) return openFailure_;
    if (awaitedDevice_) return chosenCameraGone(*awaitedDevice_);
    return std::string(kNoCameraChosen);
}

void Camera::reportUnusable(const std::string& kind, const std::string& description) {
    // An alert waits for the user: the status icon and menu learn first.
    noteAvailability();
    if (!unusableAlerts_.presentIfFirst(kind, description)) logLine(description);
}

// Compares the text, so this holds for a busy device at attach time as well as for a busy session.
bool Camera::isInUseElsewhere() const { return unavailability() == kCameraInUse; }

void Camera::runFailed(const CaptureError& error) {
    // The flag is set so that the next frame posts frameCameAfterFailure, which runs on the main
    // queue after this call and clears the failure.
    awaitingFrameAfterFailure_ = true;
    if (isInUseError(error)) {
        runFailure_ = std::string(kCameraInUse);
        // A busy camera is only logged; unavailability() reports it as kCameraInUse.
        logLine(error.description);
    } else {
        runFailure_ = error.description;
        reportUnusable(kindOf(error), error.description);
    }
    // Also needed for the busy case, which skips reportUnusable.
    noteAvailability();
}

void Camera::frameCameAfterFailure() {
    runFailure_.reset();
    noteAvailability();
}

void Camera::noteAvailability() {
    auto now = unavailability();
    // Comparing with the last posted value keeps repeated calls from posting the same state again.
    if (now == announcedUnavailability_) return;
    announcedUnavailability_ = std::move(now);
    environment_.notifications.post(Notifications::availabilityDidChange);
}

void Camera::chooseDevice() {
    // The stored identifier wins only while the back end lists it. Otherwise the default device is
    // used, and a successful attach stores that device's identifier instead.
    if (const auto& stored = environment_.preferences.selectedVideoDeviceUID()) {
        const auto devices = backend_->devices();
        const auto found = std::ranges::find(devices, *stored, &VideoDevice::uniqueID);
        if (found != devices.end()) {
            selectVideoDevice(*found);
            return;
        }
    }
    selectVideoDevice(backend_->defaultDevice());
}

void Camera::selectVideoDevice(const std::optional<VideoDevice>& device) {
    // The old input goes before a new one is attached, because the back end refuses a second
    // input.
    if (videoInputDevice_) {
        backend_->detachInput();
        videoInputDevice_.reset();
    }
    // Every reason tied to the previous choice is forgotten, so messages speak only of the new
    // one. An empty choice with devices listed leads to kNoCameraChosen.
    openFailure_.reset();
    awaitedDevice_.reset();
    runFailure_.reset();
    awaitingFrameAfterFailure_ = false;
    if (device) attach(*device);
    noteAvailability();
}

// Only a successful attach saves the identifier to the preferences. A failed device becomes
// awaitedDevice_, so the next refreshVideoDevices or start tries it again.
void Camera::attach(const VideoDevice& device) {
    const auto attachment = backend_->attachInput(device);
    if (std::holds_alternative<InputAttached>(attachment)) {
        videoInputDevice_ = device;
        environment_.preferences.setSelectedVideoDeviceUID(device.uniqueID);
        return;
    }
    // A refusal is turned into a capture error, so it takes the same reporting path as an open
    // error.
    const auto error =
        std::holds_alternative<InputRefused>(attachment) ? cannotAddInput() : std::get<CaptureError>(attachment);
    awaitedDevice_ = device;
    if (isInUseError(error)) {
        openFailure_ = std::string(kCameraInUse);
        logLine(error.description);
        return;
    }
    openFailure_ = error.description;
    reportUnusable(kindOf(error), error.description);
}

void Camera::refreshVideoDevices() {
    // Read also without an input, so that a camera plugged in later can be chosen.
    videoDevices_ = backend_->devices();
    if (videoInputDevice_ && !lists(videoDevices_, *videoInputDevice_)) {
        logLine("Camera \"" + videoInputDevice_->name + "\" disconnected");
        backend_->detachInput();
        // The lost input becomes the awaited device, to be taken back by uniqueID once it is
        // listed again.
        awaitedDevice_ = std::exchange(videoInputDevice_, std::nullopt);
        // A run failure belonged to the lost input and is dropped along with it.
        runFailure_.reset();
        awaitingFrameAfterFailure_ = false;
        // Alerts only when no device at all is left. With others connected, unavailability() names
        // the gone camera instead.
        if (videoDevices_.empty()) reportUnusable(std::string(kGoneKind), std::string(kNoVideoDevices));
    } else if (!videoInputDevice_ && awaitedDevice_ && lists(videoDevices_, *awaitedDevice_)) {
        // Copied first, because the call clears awaitedDevice_.
        const auto name = awaitedDevice_->name;
        // Logged only on success; a failed attach reports itself in attach.
        if (takeBackAwaitedDevice()) logLine("Camera \"" + name + "\" is back");
    }
    noteAvailability();
}

}  // namespace spinewise
