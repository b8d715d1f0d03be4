// The frame path on real threads, for the thread sanitizer: the camera's own
// frame queue, the real throttle with its background delay, a judging queue
// of its own (as in the program) or the main queue, and a run-loop main
// queue. Frames come from a scripted back end one at a time.
#include "support/EngineTestSupport.hpp"

#include "foundation/BackgroundQueue.hpp"
#include "foundation/RunLoopQueue.hpp"
#include "foundation/SerialQueue.hpp"
#include "support/TestPreferences.hpp"

#include <chrono>

namespace spinewise::testing {
namespace {

using State = Posture::State;

constexpr int kFrames = 4;

/// Runs kFrames frames through a controller whose frames are judged on a
/// worker queue or on the main queue; checks their postures and pace.
void checkFramePath(bool judgeOnWorker) {
    TemporaryDirectory home;
    auto alerts = std::make_shared<RecordingAlerts>();
    FakeMainScreen screen{Rect{0, 0, 1440, 900}};
    ResourceBundle resources{SPINEWISE_RESOURCE_DIR};
    RunLoopQueue main;
    SerialQueue worker("test.judging");
    OperationQueue judging{judgeOnWorker ? static_cast<Queue&>(worker) : main};
    Transcript transcript{systemClock()};
    const ScopedLogCapture logCapture{[&](std::string_view line) { transcript.add("log " + std::string(line)); }};
    NotificationCenter notifications;
    Preferences preferences{
        preferencesEnvironmentIn(home.path(), alerts, screen, resources, systemClock(), notifications)};
    preferences.setScheduleInterval(0);
    auto scripted = std::make_unique<ScriptedCaptureBackend>(std::vector{VideoDevice{"usb-Cam", "Cam"}});
    auto& backend = *scripted;
    Camera camera(std::move(scripted), {main, preferences, *alerts, systemClock(), notifications});
    NotificationCenter workspace;
    auto faces = std::make_shared<FaceScript>();
    auto delegate = std::make_shared<RecordingControllerDelegate>(transcript);

    auto controller = MonitorController::make(
        {main, judging, backgroundQueue(), main, camera, preferences, screen, notifications, workspace},
        Detector(std::make_unique<ScriptedFaceDetector>(faces)));
    controller->setDelegate(delegate);

    // Each frame after the previous one's posture arrived, so none is
    // discarded and none is left in flight when the camera goes.
    bool allClassified = true;
    std::thread frames([&] {
        for (std::size_t frame = 0; frame < kFrames && allClassified; ++frame) {
            faces->set(frame % 2 == 0 ? kSlumpedFace : kUprightFace);
            backend.capture(litFrame());
            allClassified = eventually([&] { return transcript.linesWith("posture ").size() > frame; }, 10);
        }
        main.async([&] {
            controller->stop();
            main.stop();
        });
    });
    main.run();
    frames.join();

    ASSERT_TRUE(allClassified);
    ASSERT_EQ(delegate->postures.size(), static_cast<std::size_t>(kFrames));
    for (std::size_t frame = 0; frame < kFrames; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(delegate->postures[frame]->state, frame % 2 == 0 ? State::poor : State::correct);
        // Starts are wall-clock times, the delay is measured on the monotonic
        // clock: allow for the wall clock being slewed meanwhile.
        if (frame > 0) {
            EXPECT_GE(delegate->postures[frame]->start - delegate->postures[frame - 1]->start,
                      MonitorController::kFrameInterval - 0.001);
        }
    }
    EXPECT_FALSE(camera.isSessionRunning());
    const auto threads = faces->threads();
    EXPECT_EQ(std::ranges::count(threads, std::this_thread::get_id()), judgeOnWorker ? 0 : kFrames)
        << "the main thread finds the faces only when it is the judging queue";
}

TEST(FramePathOnRealThreads, EachFrameIsJudgedAThrottlePeriodAfterThePreviousAndItsPostureSetOnTheMainThread) {
    for (const bool judgeOnWorker : {true, false}) {
        SCOPED_TRACE(judgeOnWorker ? "judged on a worker" : "judged on the main queue");
        checkFramePath(judgeOnWorker);
    }
}

}  // namespace
}  // namespace spinewise::testing
