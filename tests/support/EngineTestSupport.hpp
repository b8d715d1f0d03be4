#pragma once

#include "support/CommonTestSupport.hpp"
#include "support/ScriptedCaptureBackend.hpp"
#include "support/ScriptedFaceDetector.hpp"
#include "support/Transcript.hpp"

#include "camera/Camera.hpp"
#include "detection/FaceDetector.hpp"
#include "engine/MonitorController.hpp"
#include "foundation/Log.hpp"
#include "foundation/NotificationCenter.hpp"
#include "foundation/OperationQueue.hpp"
#include "foundation/WorkspaceNotifications.hpp"
#include "settings/Preferences.hpp"
#include "support/TestPreferences.hpp"
#include "support/VirtualMainQueue.hpp"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace spinewise::testing {

/// The frames are 160x120; fitted onto the 1440x900 screen they scale by 7.5,
/// so with the eye level at 0.5 (450 points) eyes below row 60 are poor.
inline constexpr int kFrameWidth = 160;
inline constexpr int kFrameHeight = 120;

/// A face with both eyes at height `eyeY` (image coordinates, origin bottom left).
inline FaceFeature faceWithEyesAt(double eyeY) {
    return {Rect{40, eyeY - 40, 80, 60}, Point{60, eyeY}, Point{100, eyeY}};
}
inline const FaceFeature kUprightFace = faceWithEyesAt(100);  // eyes at 750 points: correct
inline const FaceFeature kSlumpedFace = faceWithEyesAt(20);   // eyes at 150 points: poor

/// A frame with light and detail in it, as a camera shows a room.
inline cv::Mat litFrame() {
    cv::Mat frame(kFrameHeight, kFrameWidth, CV_8UC3);
    cv::RNG(7).fill(frame, cv::RNG::UNIFORM, 40, 220);
    return frame;
}

/// Writes every delegate call into the transcript: "posture <state>|nil", "confirmed <state>|nil".
class RecordingControllerDelegate final : public MonitorControllerDelegate {
public:
    explicit RecordingControllerDelegate(Transcript& transcript) : transcript_(transcript) {}

    void monitorControllerDidChangePosture(MonitorController&, const std::optional<Posture>& posture) override {
        transcript_.add("posture " + name(posture));
        postures.push_back(posture);
    }
    void monitorControllerDidChangeDelayedPosture(MonitorController&, const std::optional<Posture>& posture) override {
        transcript_.add("confirmed " + name(posture));
    }
    void monitorControllerDidChangeCameraCover(MonitorController& controller) override {
        transcript_.add(controller.isCameraCovered() ? "camera covered" : "camera uncovered");
    }

    /// The current postures reported, in order.
    std::vector<std::optional<Posture>> postures;

private:
    static std::string name(const std::optional<Posture>& posture) {
        return posture ? std::string(toString(posture->state)) : "nil";
    }

    Transcript& transcript_;
};

inline constexpr TimeInterval kStart = 800'000'000;

/// A monitor controller on virtual time: the main queue starts at kStart,
/// the scheduled mode's steps start on it, frames are judged on it and the
/// frame throttle measures its delay on it. The camera captures from a scripted back end; the frame queue
/// is the camera's own real thread. The controller's detector answers with
/// the face in `faces`. The main screen is 1440x900, the settings are the
/// defaults (scheduled every minute, eye level 0.5). Diagnostic lines, the
/// delegate's calls and "historyDidChange" share one transcript.
class MonitorControllerTest : public ::testing::Test {
protected:
    inline static const VideoDevice kDevice{"usb-Built-in_Camera-video-index0", "Built-in Camera"};

    ~MonitorControllerTest() override {
        controller.reset();
        main.runPending();  // the session's last notifications
    }

    /// Made with the settings as they are now; it follows them afterwards.
    std::shared_ptr<MonitorController> makeController(bool paused = false) {
        auto made = MonitorController::make(
            {
                .mainQueue = main,
                .judgingOperationQueue = mainOperations,
                .throttleDelayQueue = main,
                .stepQueue = main,
                .camera = camera,
                .preferences = preferences,
                .mainScreen = screen,
                .notifications = notifications,
                .workspaceNotifications = workspace,
            },
            Detector(std::make_unique<ScriptedFaceDetector>(faces)), paused);
        made->setDelegate(delegate);
        return made;
    }

    /// Captures a frame showing `face` and waits (in real time) until the
    /// frame queue has handed it to the throttle: the throttle's first step
    /// waits on the main queue, which nothing else feeds meanwhile.
    void captureQueued(std::optional<FaceFeature> face, const cv::Mat& frame = litFrame()) {
        faces->set(face);
        captureFrameQueued(frame);
    }
    /// A lit frame in which the detector finds `features`.
    void captureFacesQueued(std::vector<FaceFeature> features) {
        faces->setFeatures(std::move(features));
        captureFrameQueued(litFrame());
    }
    void captureFrameQueued(const cv::Mat& frame) {
        const auto pending = main.pendingTaskCount();
        backend->capture(frame.clone());
        ASSERT_TRUE(eventually([&] { return main.pendingTaskCount() != pending; }, 20))
            << "the frame never reached the main queue";
    }

    /// One throttle period: a frame showing `face`, captured when the
    /// session runs and classified after the delay. Returns the time then.
    TimeInterval showFace(std::optional<FaceFeature> face, const cv::Mat& frame = litFrame()) {
        if (camera.isSessionRunning()) captureQueued(face, frame);
        main.advance(MonitorController::kFrameInterval);
        return main.clock().now();
    }

    const std::vector<Posture>& history() const { return preferences.history(); }

    VirtualMainQueue main{kStart};
    OperationQueue mainOperations{main};
    TemporaryDirectory home;
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
    FakeMainScreen screen{Rect{0, 0, 1440, 900}};
    ResourceBundle resources{SPINEWISE_RESOURCE_DIR};
    Transcript transcript{main.clock()};
    ScopedLogCapture logCapture{[this](std::string_view line) { transcript.add("log " + std::string(line)); }};
    NotificationCenter notifications;
    Preferences preferences{
        preferencesEnvironmentIn(home.path(), alerts, screen, resources, main.clock(), notifications)};
    ScriptedCaptureBackend* backend = nullptr;
    Camera camera{[this] {
                      auto scripted = std::make_unique<ScriptedCaptureBackend>(std::vector{kDevice});
                      backend = scripted.get();
                      return scripted;
                  }(),
                  CameraEnvironment{main, preferences, *alerts, main.clock(), notifications}};
    NotificationCenter workspace;
    ObservationToken historyObservation = notifications.addObserver(
        std::string(Preferences::Notifications::historyDidChange), [this] { transcript.add("historyDidChange"); });
    std::shared_ptr<FaceScript> faces = std::make_shared<FaceScript>();
    std::shared_ptr<RecordingControllerDelegate> delegate = std::make_shared<RecordingControllerDelegate>(transcript);
    std::shared_ptr<MonitorController> controller;
};

}  // namespace spinewise::testing
