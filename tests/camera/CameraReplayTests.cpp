/*
 * Runs the Camera on a ReplayDriver that plays two three-image folders, "first" and "second", as
 * separate devices through a DriverCaptureBackend, while the test drains the main queue itself.
 * One VirtualMainQueue, one Preferences and one set of alert and notification recorders are shared
 * by the preferences and the camera, so anything the camera posts is seen only after the queue
 * runs. The tests unplug, fail or hold a replay device and check how the camera reacts on the main
 * queue. LockingProcess supplies a real exclusive flock from a forked child and holds it until the
 * object is destroyed.
 */
#include "camera/Camera.hpp"
#include "camera/DriverCaptureBackend.hpp"
#include "camera/ReplayDriver.hpp"
#include "foundation/ResourceBundle.hpp"
#include "settings/Preferences.hpp"
#include "support/CameraTestSupport.hpp"
#include "support/FrameReceiver.hpp"
#include "support/ReplayFixtures.hpp"
#include "support/TestPreferences.hpp"
#include "support/VirtualMainQueue.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>

namespace spinewise::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// The camera on replayed clips, with the main queue served by the test.
class CameraReplayTest : public ::testing::Test {
protected:
    /// Serves the main queue until `condition` holds, for up to a few seconds of real time.
    bool serveMainQueueUntil(const std::function<bool()>& condition) {
        // Each poll first runs what the camera posted, because in these tests nothing else drains
        // the virtual main queue.
        return eventually([&] {
            mainQueue.runPending();
            return condition();
        });
    }

    // Members are built in declaration order, so the temporary home comes before the folders and
    // preferences placed in it, and the driver and preferences come before the camera that uses
    // them.
    TemporaryDirectory home;
    const std::filesystem::path first = writeImageFolder(home.path() / "first", 3);
    const std::filesystem::path second = writeImageFolder(home.path() / "second", 3);
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
    FakeMainScreen screen;
    ResourceBundle resources{SPINEWISE_RESOURCE_DIR};
    VirtualMainQueue mainQueue;
    SessionNotificationRecorder notifications;
    Preferences preferences{
        preferencesEnvironmentIn(home.path(), alerts, screen, resources, mainQueue.clock(), notifications.center)};
    std::shared_ptr<ReplayDriver> driver = std::make_shared<ReplayDriver>(std::vector{first, second});
    std::shared_ptr<FrameReceiver> receiver = std::make_shared<FrameReceiver>("MonitorController");
    Camera camera{std::make_unique<DriverCaptureBackend>(std::vector<std::shared_ptr<const CaptureDriver>>{driver},
                                                         driver->changeSources()),
                  CameraEnvironment{mainQueue, preferences, *alerts, mainQueue.clock(), notifications.center}};
};

TEST_F(CameraReplayTest, StoppingDoesNotWaitForAFrameCallbackUnderWay) {
    // The receiver blocks inside its first frame callback until release(), so stopCapture runs
    // while the frame thread is still inside the delegate.
    receiver->holdFirstFrame();
    camera.startCapture(receiver);
    ASSERT_TRUE(receiver->waitUntilHolding());

    const auto begin = std::chrono::steady_clock::now();
    camera.stopCapture();
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Released only after the timing, so the measured stop cannot have waited for the callback to
    // return.
    receiver->release();

    EXPECT_LT(took, 0.5);
    EXPECT_FALSE(camera.isSessionRunning());
    // The stop is announced through the main queue, so the second notification appears only after
    // it runs.
    mainQueue.runPending();
    EXPECT_THAT(notifications.names, ElementsAre("sessionDidStartRunning", "sessionDidStopRunning"));
}

TEST_F(CameraReplayTest, UnpluggingTheDeviceInUseRemovesTheInputWhileTheOtherStaysListed) {
    ASSERT_EQ(camera.videoInputDevice(), (VideoDevice{replayID(first), "first"}));
    camera.startCapture(receiver);
    ASSERT_TRUE(eventually([&] { return receiver->frameCount() > 0; }));

    driver->unplug(replayID(first));
    // The camera learns of the unplug through work posted to the main queue, so the input goes
    // away only once that queue is served.
    ASSERT_TRUE(serveMainQueueUntil([&] { return !camera.videoInputDevice(); }));
    EXPECT_EQ(camera.videoDevices(), (std::vector{VideoDevice{replayID(second), "second"}}));
    EXPECT_TRUE(camera.isSessionRunning());
    EXPECT_THAT(alerts->texts, IsEmpty());

    camera.selectVideoDevice(VideoDevice{replayID(second), "second"});
    const auto before = receiver->frameCount();
    // More than one frame after the selection shows capture went on with the new input; the
    // selection also stores that device's id.
    EXPECT_TRUE(eventually([&] { return receiver->frameCount() > before + 1; }));
    EXPECT_EQ(preferences.selectedVideoDeviceUID(), replayID(second));
}

TEST_F(CameraReplayTest, AFailureOfTheDeviceIsAnAlertAndAnnouncedStop) {
    camera.startCapture(receiver);
    ASSERT_TRUE(eventually([&] { return receiver->frameCount() > 0; }));

    driver->fail(replayID(first), "The replayed camera broke.");
    ASSERT_TRUE(serveMainQueueUntil([&] { return notifications.names.size() == 2; }));
    EXPECT_THAT(alerts->texts, ElementsAre("The replayed camera broke."));
    EXPECT_THAT(notifications.names, ElementsAre("sessionDidStartRunning", "sessionDidStopRunning"));
    EXPECT_FALSE(camera.isSessionRunning());
    // The session stopped by itself, and that leaves lastStop empty.
    EXPECT_EQ(camera.lastStop(), std::nullopt);
}

/// Another process that holds an exclusive flock(2) on a path from
/// construction until destruction.
class LockingProcess {
public:
    // Two pipes: the child writes one byte on ready once it holds the lock, and it reads release
    // until the parent closes its end. A failed pipe leaves pid_ at -1 and holding() false.
    explicit LockingProcess(const std::filesystem::path& path) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int descriptor = ::open(path.c_str(), O_RDONLY);
            // _exit rather than exit, so the forked copy of the test program runs no exit handlers
            // of its own.
            if (descriptor < 0 || ::flock(descriptor, LOCK_EX) != 0) ::_exit(1);
            char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
            // read returns 0 only when the parent closes its write end in the destructor, so the
            // lock lasts until then.
            while (::read(release[0], &byte, 1) > 0) {}  // until the test lets go
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        char byte = 0;
        // The parent closed its own copy of ready's write end first, so a child that dies before
        // writing gives end of file here instead of a hang, and holding_ stays false.
        holding_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        release_ = release[1];
    }
    // Closing release_ ends the child's read loop, and the child's exit drops the flock; waitpid
    // reaps it before the test goes on.
    ~LockingProcess() {
        ::close(release_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    LockingProcess(const LockingProcess&) = delete;
    LockingProcess& operator=(const LockingProcess&) = delete;

    bool holding() const { return holding_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

TEST_F(CameraReplayTest, AReplayDeviceHeldByAnotherProgramIsInUseQuietlyUntilItIsReleased) {
    const struct {
        const char* name;
        // Returns an owner whose destruction gives the device back.
        std::function<std::shared_ptr<void>()> hold;
    } cases[] = {
        {"held through the driver",
         [this] {
             driver->holdElsewhere(replayID(first), true);
             // A shared_ptr holding nullptr still calls its deleter when the last owner goes, so
             // reset() clears the driver's hold.
             return std::shared_ptr<void>(nullptr, [this](void*) { driver->holdElsewhere(replayID(first), false); });
         }},
        {"an exclusive flock of another process",
         [this] {
             // Owning the LockingProcess means reset() destroys it, which ends the child and with
             // it the flock.
             auto locking = std::make_shared<LockingProcess>(first);
             EXPECT_TRUE(locking->holding());
             return std::shared_ptr<void>(locking);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto held = c.hold();
        EXPECT_EQ(driver->checkAvailable({replayID(first), "first"}),
                  CaptureError::make(CaptureErrorCode::deviceBusy,
                                     "The replay device \"first\" is in use by another program."));

        camera.startCapture(receiver);
        // The busy device is found on the main queue, and the session then stops by itself without
        // an alert.
        ASSERT_TRUE(serveMainQueueUntil([&] { return camera.isInUseElsewhere(); }));
        EXPECT_EQ(camera.unavailability(), "Camera in use by another program");
        EXPECT_FALSE(camera.isSessionRunning()) << "the session stopped by itself";
        EXPECT_THAT(alerts->texts, IsEmpty());

        // With the hold gone, the same start must now deliver frames and clear the unavailability.
        held.reset();
        EXPECT_EQ(driver->checkAvailable({replayID(first), "first"}), std::nullopt);
        const auto framesBefore = receiver->frameCount();
        camera.startCapture(receiver);
        ASSERT_TRUE(eventually([&] { return receiver->frameCount() > framesBefore; }));
        ASSERT_TRUE(serveMainQueueUntil([&] { return !camera.unavailability(); }));
        EXPECT_THAT(alerts->texts, IsEmpty());
        // Stopped and served so the next case begins on an idle camera with no pending work.
        camera.stopCapture();
        mainQueue.runPending();
    }
}

}  // namespace
}  // namespace spinewise::testing
