#include "engine/MonitorController.hpp"

#include "camera/Camera.hpp"
#include "detection/FrameLight.hpp"
#include "engine/FaceToFollow.hpp"
#include "engine/ThrottledFrameReceiver.hpp"
#include "foundation/Fatal.hpp"
#include "foundation/Log.hpp"
#include "foundation/WorkspaceNotifications.hpp"
#include "settings/CalibratedFace.hpp"
#include "settings/Preferences.hpp"

namespace spinewise {
namespace {

/// Stores `value` unless it has the stored posture's state (both absent
/// counts as the same); returns whether it did.
bool replaceOnStateChange(std::optional<Posture>& stored, std::optional<Posture> value) {
    if (value == stored) return false;
    stored = std::move(value);
    return true;
}

std::string stateLine(const std::optional<Posture>& posture) {
    return posture ? "Posture.State." + std::string(toString(posture->state)) : "nil";
}

}  // namespace

std::shared_ptr<MonitorController> MonitorController::make(MonitorControllerEnvironment environment, Detector detector,
                                                           bool paused) {
    std::shared_ptr<MonitorController> controller(new MonitorController(environment));
    controller->frameReceiver_ = std::make_shared<ThrottledFrameReceiver>(
        controller->description(), environment.judgingOperationQueue, environment.throttleDelayQueue, kFrameInterval,
        [weak = std::weak_ptr(controller), detector = std::make_shared<Detector>(std::move(detector)),
         follow = controller->faceToFollow_, watch = controller->watch_,
         &mainQueue = environment.mainQueue](const cv::Mat& frame, Rect cleanAperture) {
            const auto watchNumber = watch->load();
            if (const auto face = follow->take()) detector->follow(*face);
            // A covered lens shows no face worth finding: whatever the detector made of it would be judged.
            const bool covered = looksCovered(measureLight(frame));
            auto faces = covered ? std::vector<DetectedFace>{} : detector->detectFaces(frame);
            mainQueue.async([weak, faces = std::move(faces), cleanAperture, covered, watchNumber] {
                if (const auto self = weak.lock()) self->judgeFrame(faces, cleanAperture, covered, watchNumber);
            });
        });
    controller->followSettingsAndSystem();
    if (controller->mode_ != Mode::manual && !paused) controller->start();
    return controller;
}

MonitorController::MonitorController(MonitorControllerEnvironment environment)
    : environment_(environment),
      classifier_(environment.preferences, environment.mainScreen, environment.mainQueue.clock()),
      faceToFollow_(std::make_shared<FaceToFollow>()) {}

MonitorController::~MonitorController() = default;

void MonitorController::followSettingsAndSystem() {
    // Only a running controller follows the screens: a paused one stays
    // paused, so that a wake neither turns the camera on behind the user's
    // back nor takes it from whoever uses it meanwhile (the calibration
    // preview), and a sleep does not stop it for them.
    auto& workspace = environment_.workspaceNotifications;
    observations_.push_back(workspace.addObserver(std::string(WorkspaceNotifications::screensDidWake), [this] {
        if (isRunning_) monitor_->start();
    }));
    observations_.push_back(workspace.addObserver(std::string(WorkspaceNotifications::screensDidSleep), [this] {
        if (isRunning_) monitor_->stop();
    }));
    auto& notifications = environment_.notifications;
    observations_.push_back(notifications.addObserver(std::string(Camera::Notifications::sessionDidStartRunning),
                                                      [this] { clearPostures(); }));
    observations_.push_back(notifications.addObserver(std::string(Camera::Notifications::sessionDidStopRunning),
                                                      [this] { clearPostures(); }));
    observations_.push_back(
        notifications.addObserver(std::string(Camera::Notifications::availabilityDidChange), [this] {
            if (environment_.camera.unavailability()) {
                noticeCameraFault();
            } else {
                noticeCameraBack();
            }
        }));
    observations_.push_back(
        environment_.preferences.observe(PreferenceKey::scheduleInterval, [this] { modeFromSetting(); }));
    environment_.preferences.announce({PreferenceKey::scheduleInterval});
}

void MonitorController::modeFromSetting() {
    // A value that selects no mode keeps the previous one.
    if (const auto mode = monitorModeForScheduleInterval(environment_.preferences.scheduleInterval())) mode_ = *mode;
}

void MonitorController::start() {
    if (monitor_) monitor_->stop();
    classifier_.setCalibratedFace(calibratedFace(environment_.preferences.userDefaults()));
    const auto self = weak_from_this();
    changeMonitor([&](std::unique_ptr<Monitor>& monitor) {
        monitor = makeMonitor(mode_, {environment_.mainQueue, environment_.preferences}, environment_.stepQueue);
    });
    changeMonitor([&](std::unique_ptr<Monitor>& monitor) { monitor->setDatasource(self); });
    changeMonitor([&](std::unique_ptr<Monitor>& monitor) { monitor->setDelegate(self); });
    monitor_->start();
    isRunning_ = true;
}

void MonitorController::stop() {
    if (monitor_) monitor_->stop();
    isRunning_ = false;
    setWatching(false);
    setCameraCovered(false);
}

void MonitorController::setWatching(bool watching) {
    isWatching_ = watching;
    // Frames judged from now on belong to this watch, or to none.
    ++*watch_;
}

void MonitorController::setCameraCovered(bool covered) {
    if (covered == cameraCovered_) return;
    cameraCovered_ = covered;
    logLine(covered ? "Camera covered or too dark" : "Camera shows light again");
    if (const auto delegate = delegate_.lock()) delegate->monitorControllerDidChangeCameraCover(*this);
}

void MonitorController::changeMonitor(const std::function<void(std::unique_ptr<Monitor>&)>& change) {
    change(monitor_);
    logLine("Current monitor: " + monitor_->description());
}

void MonitorController::setPosture(std::optional<Posture> posture) {
    requireMainThread("setPosture");
    if (!replaceOnStateChange(posture_, std::move(posture))) return;
    logLine(stateLine(posture_));
    if (const auto delegate = delegate_.lock()) delegate->monitorControllerDidChangePosture(*this, posture_);
}

void MonitorController::setDelayedPosture(std::optional<Posture> posture) {
    requireMainThread("setDelayedPosture");
    if (!replaceOnStateChange(delayedPosture_, std::move(posture))) return;
    // A copy: the delegate may change the confirmed posture again.
    const auto confirmed = delayedPosture_;
    if (const auto delegate = delegate_.lock()) delegate->monitorControllerDidChangeDelayedPosture(*this, confirmed);
    if (confirmed && confirmed->state != Posture::State::unknown) environment_.preferences.appendToHistory(*confirmed);
}

void MonitorController::clearPostures() {
    setPosture(std::nullopt);
    setDelayedPosture(std::nullopt);
    // Only frames of the session to come can tell whether the lens is covered.
    setCameraCovered(false);
}

void MonitorController::requireMainThread(const char* operation) const {
    if (!environment_.mainQueue.isCurrent())
        fatalError("MonitorController::" + std::string(operation) + " called off the main thread");
}

std::optional<Posture> MonitorController::currentPosture(Monitor&) { return posture_; }

void MonitorController::monitorDidConfirm(Monitor&, const Posture& posture) { setDelayedPosture(posture); }

void MonitorController::monitorDidStartWatching(Monitor&) {
    setWatching(true);
    environment_.camera.startCapture(frameReceiver_, kMonitoringFramesPerSecond);
    if (environment_.camera.unavailability()) noticeCameraFault();
}

void MonitorController::noticeCameraBack() {
    // Not from inside the camera's own call: watching starts the camera.
    environment_.mainQueue.async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (self && self->isRunning_ && self->monitor_ && !self->environment_.camera.unavailability())
            self->monitor_->cameraCanWatchAgain();
    });
}

void MonitorController::noticeCameraFault() {
    // Not from inside the mode object's own call, which may be under way.
    environment_.mainQueue.async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self || !self->isRunning_ || !self->isWatching_ || !self->monitor_) return;
        const auto reason = self->environment_.camera.unavailability();
        if (!reason) return;
        logLine("Check ended without a posture: " + *reason);
        // Whatever the camera showed last no longer holds: the cover goes.
        self->clearPostures();
        self->monitor_->cameraCannotWatch();
    });
}

void MonitorController::monitorDidStopWatching(Monitor&) {
    setWatching(false);
    environment_.camera.stopCapture();
}

void MonitorController::judgeFrame(const std::vector<DetectedFace>& faces, Rect cleanAperture, bool covered,
                                   std::uint64_t watchNumber) {
    // A frame of another watch, or one that arrives once the session no
    // longer runs or the controller is paused, is dropped: the camera may
    // serve another receiver by now.
    if (!isRunning_ || !isWatching_ || watchNumber != *watch_ || !environment_.camera.isSessionRunning()) return;
    setCameraCovered(covered);
    const auto face = classifier_.chooseFace(faces, cleanAperture);
    if (face) faceToFollow_->set(face->faceRect);
    if (auto posture = classifier_.classify(face, cleanAperture)) setPosture(std::move(*posture));
}

}  // namespace spinewise
