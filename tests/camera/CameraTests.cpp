/*
 * Checks the Camera against a ScriptedCaptureBackend whose devices, attach errors and refusals a
 * test sets up by hand. CameraRig builds a fresh set of preferences, back end and camera with one
 * VirtualMainQueue whose virtual clock starts at kStart, so stop times and first-frame limits can
 * be checked to the second. The camera posts announcements, device changes and runtime failures to
 * that queue, and they take effect only when a test runs it. The tests cover the device chosen at
 * start-up, start and stop, frame delivery, plugging and unplugging, selection, the reasons
 * unavailability() gives, how often a fault becomes an alert, and the main-thread rule.
 */
#include "camera/Camera.hpp"
#include "foundation/ResourceBundle.hpp"
#include "settings/Preferences.hpp"
#include "support/CameraTestSupport.hpp"
#include "support/FrameReceiver.hpp"
#include "support/ScriptedCaptureBackend.hpp"
#include "support/TestPreferences.hpp"
#include "support/VirtualMainQueue.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace spinewise::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Unique ids are what preferences store and what unplug and attachErrors key on; the second field
// is the name used in messages.
const VideoDevice kBuiltIn{"usb-Built-in_Camera-video-index0", "Built-in Camera"};
const VideoDevice kExternal{"usb-External_Camera_1234-video-index0", "External Camera"};
const VideoDevice kThird{"usb-Third_Camera-video-index0", "Third Camera"};

// Virtual start time of every rig's clock, so a stop after advance(5) is expected at exactly
// 800'000'005.
constexpr TimeInterval kStart = 800'000'000;

/// A camera on a scripted back end, with its own preferences and a main queue on virtual time.
struct CameraRig {
    /// `script` sets up the back end before the camera is made.
    explicit CameraRig(std::vector<VideoDevice> devices, std::optional<std::string> storedDevice = std::nullopt,
                       const std::function<void(ScriptedCaptureBackend&)>& script = {},
                       std::optional<TimeInterval> firstFrameTimeLimit = std::nullopt) {
        // Stored before the camera exists, because the camera reads the stored id while it is
        // built to choose its first input.
        preferences.setSelectedVideoDeviceUID(std::move(storedDevice));
        auto scripted = std::make_unique<ScriptedCaptureBackend>(std::move(devices));
        // A raw pointer kept before ownership moves into the Camera; it stays valid only while
        // camera lives.
        backend = scripted.get();
        // Runs before construction so refusals such as refuseOutput already apply while the camera
        // sets up its session.
        if (script) script(*backend);
        camera = std::make_unique<Camera>(std::move(scripted),
                                          CameraEnvironment{mainQueue, preferences, *alerts, mainQueue.clock(),
                                                            notifications.center, firstFrameTimeLimit});
    }

    // First member, so preferences can live in it and it outlives everything declared after it.
    TemporaryDirectory home;
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
    FakeMainScreen screen;
    ResourceBundle resources{SPINEWISE_RESOURCE_DIR};
    VirtualMainQueue mainQueue{kStart};
    SessionNotificationRecorder notifications;
    Preferences preferences{
        preferencesEnvironmentIn(home.path(), alerts, screen, resources, mainQueue.clock(), notifications.center)};
    // Points into the back end that camera owns.
    ScriptedCaptureBackend* backend = nullptr;
    std::unique_ptr<Camera> camera;
};

class CameraTest : public ::testing::Test {
protected:
    // The body runs after every member, so this drops the lines written while the rig built its
    // camera.
    CameraTest() { log.clear(); }

    LogRecorder log;
    CameraRig rig{{kBuiltIn, kExternal}};
    // Bound once, so it dangles if a test resets rig.camera; the test that does so does not use it
    // afterwards.
    Camera& camera = *rig.camera;
    ScriptedCaptureBackend& backend = *rig.backend;
    std::shared_ptr<FrameReceiver> monitor = std::make_shared<FrameReceiver>("MonitorController");
    std::shared_ptr<FrameReceiver> preview = std::make_shared<FrameReceiver>("PreviewViewController");
};

// A stored id that is not connected is replaced by the first device's id; with no device at all
// nothing is attached and the stored id is kept. Construction alone never starts the session or
// sets lastStop.
TEST(CameraStartUp, TakesTheStoredDeviceWhenConnectedElseTheDefaultWhoseIdReplacesIt) {
    struct Case {
        std::string name;
        std::vector<VideoDevice> devices;
        std::optional<std::string> stored;
        std::optional<VideoDevice> input;
        std::optional<std::string> storedAfterwards;
    };
    const std::vector<Case> cases{
        {"nothing stored", {kBuiltIn, kExternal}, std::nullopt, kBuiltIn, kBuiltIn.uniqueID},
        {"stored device connected", {kBuiltIn, kExternal}, kExternal.uniqueID, kExternal, kExternal.uniqueID},
        {"stored device not connected", {kBuiltIn, kExternal}, "usb-Gone", kBuiltIn, kBuiltIn.uniqueID},
        {"no device at all", {}, "usb-Gone", std::nullopt, "usb-Gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraRig rig(c.devices, c.stored);
        EXPECT_EQ(rig.camera->videoInputDevice(), c.input);
        EXPECT_EQ(rig.backend->input, c.input);
        EXPECT_EQ(rig.preferences.selectedVideoDeviceUID(), c.storedAfterwards);
        EXPECT_EQ(rig.camera->videoDevices(), c.devices);
        EXPECT_THAT(rig.alerts->texts, IsEmpty());
        EXPECT_FALSE(rig.camera->isSessionRunning());
        EXPECT_EQ(rig.camera->lastStop(), std::nullopt);
    }
}

TEST(CameraStartUp, ABackEndThatRefusesTheOutputIsAnAlert) {
    // The output is refused during construction, so the alert comes from the constructor, and the
    // input is attached regardless.
    CameraRig rig({kBuiltIn}, std::nullopt, [](ScriptedCaptureBackend& backend) { backend.refuseOutput = true; });
    EXPECT_THAT(rig.alerts->texts, ElementsAre("Cannot add output to the session"));
    EXPECT_EQ(rig.camera->videoInputDevice(), kBuiltIn);
}

TEST_F(CameraTest, StartWritesItsLinesStartsTheSessionAndAnnouncesItLaterOnTheMainQueue) {
    camera.startCapture(monitor);

    EXPECT_THAT(log.lines(), ElementsAre("Session start", "Camera delegate: MonitorController"));
    EXPECT_TRUE(camera.isSessionRunning());
    // The session runs at once, but its announcement waits on the main queue.
    EXPECT_THAT(rig.notifications.names, IsEmpty());
    rig.mainQueue.runPending();
    EXPECT_THAT(rig.notifications.names, ElementsAre("sessionDidStartRunning"));
}

TEST_F(CameraTest, FramesReachTheReceiverOnTheFrameQueueWithTheWholeFrameAsCleanAperture) {
    camera.startCapture(monitor);
    backend.capture(numberedFrame(7, {320, 240}));

    ASSERT_TRUE(eventually([&] { return monitor->frameCount() == 1; }));
    const auto frame = monitor->frames().front();
    EXPECT_EQ(frame.number, 7);
    // The clean aperture covers the whole frame, so a 320 by 240 frame gives Rect{0, 0, 320, 240}.
    EXPECT_EQ(frame.cleanAperture, (Rect{0, 0, 320, 240}));
    // Delivery happens on a thread other than the test's.
    EXPECT_NE(frame.thread, std::this_thread::get_id());
}

TEST_F(CameraTest, TheOutputWantsAFrameOnlyWhileTheReceiverDoes) {
    class Choosy final : public CameraDelegate {
    public:
        void camera(Camera&, const cv::Mat&, Rect) override {}
        bool wantsFrame() const override { return wants; }
        std::string description() const override { return "Choosy"; }
        // Atomic because the test thread flips it while the output may query it from elsewhere.
        std::atomic<bool> wants = false;
    };
    const auto choosy = std::make_shared<Choosy>();
    // With no receiver the output accepts every frame; with one it forwards the receiver's
    // wantsFrame.
    EXPECT_TRUE(backend.output->wantsFrame()) << "without a receiver";

    camera.startCapture(choosy);
    EXPECT_FALSE(backend.output->wantsFrame());
    choosy->wants = true;
    EXPECT_TRUE(backend.output->wantsFrame());
}

TEST_F(CameraTest, StartWhileRunningForAnotherReceiverChangesNothing) {
    camera.startCapture(monitor);
    rig.mainQueue.runPending();
    log.clear();

    // A start while running neither changes the receiver nor restarts the session: startCount
    // stays 1, nothing is logged, and no second announcement is made.
    camera.startCapture(preview);
    rig.mainQueue.runPending();
    backend.capture(numberedFrame(1));

    ASSERT_TRUE(eventually([&] { return monitor->frameCount() == 1; }));
    EXPECT_EQ(preview->frameCount(), 0u);
    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_EQ(backend.startCount, 1);
    EXPECT_THAT(rig.notifications.names, ElementsAre("sessionDidStartRunning"));
}

TEST_F(CameraTest, StopRecordsTheTimeAndAStopOnAnIdleCameraDoesNothing) {
    // A stop on a camera never started records no time.
    camera.stopCapture();
    EXPECT_EQ(camera.lastStop(), std::nullopt);

    camera.startCapture(monitor);
    rig.mainQueue.advance(5);
    log.clear();
    camera.stopCapture();
    EXPECT_THAT(log.lines(), ElementsAre("Session stop"));
    EXPECT_EQ(camera.lastStop(), kStart + 5);
    EXPECT_FALSE(camera.isSessionRunning());

    rig.mainQueue.advance(3);
    // A second stop 3 seconds later logs nothing, announces nothing and keeps the earlier time,
    // kStart + 5.
    camera.stopCapture();
    rig.mainQueue.runPending();
    EXPECT_THAT(log.lines(), ElementsAre("Session stop"));
    EXPECT_EQ(camera.lastStop(), kStart + 5);
    EXPECT_THAT(rig.notifications.names, ElementsAre("sessionDidStartRunning", "sessionDidStopRunning"));
}

TEST_F(CameraTest, EveryStartAndStopIsAnnouncedOnceAlsoAStopTheSessionMakesByItself) {
    camera.startCapture(monitor);
    camera.stopCapture();
    camera.startCapture(preview);
    // The session fails while running for preview; the camera announces that stop just like the
    // explicit one.
    backend.fail(CaptureError::make(CaptureErrorCode::readFailed, "The camera stopped delivering pictures."));
    rig.mainQueue.runPending();

    EXPECT_THAT(rig.notifications.names, ElementsAre("sessionDidStartRunning", "sessionDidStopRunning",
                                                     "sessionDidStartRunning", "sessionDidStopRunning"));
    EXPECT_THAT(rig.alerts->texts, ElementsAre("The camera stopped delivering pictures."));
    // lastStop still holds the explicit stop at kStart, since the clock never advanced; the stop
    // made by the failure does not overwrite it.
    EXPECT_EQ(camera.lastStop(), kStart);
    EXPECT_FALSE(camera.isSessionRunning());

    log.clear();
    camera.startCapture(monitor);
    EXPECT_THAT(log.lines(), ElementsAre("Session start", "Camera delegate: MonitorController"));
}

TEST_F(CameraTest, ARuntimeErrorReportedAfterTheCameraWentAwayShowsNothing) {
    backend.fail(CaptureError::make(CaptureErrorCode::readFailed, "Too late"));
    // The failure is posted before the camera is destroyed, so running the queue afterwards must
    // neither reach the camera nor raise an alert.
    rig.camera.reset();
    rig.mainQueue.runPending();
    EXPECT_THAT(rig.alerts->texts, IsEmpty());
}

TEST_F(CameraTest, ASecondDeviceJoinsTheListWithoutChangingTheInput) {
    backend.plugIn(kThird);
    // The plug-in reaches the list only when the main queue runs.
    EXPECT_EQ(camera.videoDevices().size(), 2u);
    rig.mainQueue.runPending();

    EXPECT_EQ(camera.videoDevices(), (std::vector{kBuiltIn, kExternal, kThird}));
    EXPECT_EQ(camera.videoInputDevice(), kBuiltIn);
    EXPECT_EQ(backend.input, kBuiltIn);
}

TEST_F(CameraTest, TheDeviceInUseUnpluggedWhileAnotherRemainsLeavesNoInputAndNoAlert) {
    camera.startCapture(monitor);
    backend.unplug(kBuiltIn.uniqueID);
    rig.mainQueue.runPending();

    EXPECT_EQ(camera.videoDevices(), (std::vector{kExternal}));
    EXPECT_EQ(camera.videoInputDevice(), std::nullopt);
    EXPECT_EQ(backend.input, std::nullopt);
    EXPECT_TRUE(camera.isSessionRunning());
    EXPECT_THAT(rig.alerts->texts, IsEmpty());
    // The stored id is kept, so the camera can take the device back when it returns.
    EXPECT_EQ(rig.preferences.selectedVideoDeviceUID(), kBuiltIn.uniqueID);
}

TEST_F(CameraTest, ADeviceNotInUseUnpluggedOnlyLeavesTheList) {
    backend.unplug(kExternal.uniqueID);
    rig.mainQueue.runPending();

    EXPECT_EQ(camera.videoDevices(), (std::vector{kBuiltIn}));
    EXPECT_EQ(camera.videoInputDevice(), kBuiltIn);
}

TEST_F(CameraTest, TheLastDeviceGoneIsAnAlertAnnouncedToTheStatusFirst) {
    // The alert waits for the user, so the status must not wait for the alert.
    const auto token = rig.notifications.center.addObserver(
        std::string(Camera::Notifications::availabilityDidChange),
        [&] { rig.alerts->texts.push_back("status: " + camera.unavailability().value_or("usable")); });
    backend.unplug(kExternal.uniqueID);
    backend.unplug(kBuiltIn.uniqueID);
    rig.mainQueue.runPending();

    EXPECT_THAT(camera.videoDevices(), IsEmpty());
    EXPECT_EQ(camera.videoInputDevice(), std::nullopt);
    EXPECT_THAT(rig.alerts->texts, ElementsAre("status: No camera found", "No video devices available"));
}

TEST_F(CameraTest, ACameraPluggedInWhileThereIsNoInputIsListedButNotChosen) {
    backend.unplug(kExternal.uniqueID);
    backend.unplug(kBuiltIn.uniqueID);
    // Kept apart from the case where the stored device returns: a newly plugged device that is not
    // the stored one is listed but not attached.
    backend.plugIn(kThird);
    rig.mainQueue.runPending();

    EXPECT_EQ(camera.videoDevices(), (std::vector{kThird}));
    EXPECT_EQ(camera.videoInputDevice(), std::nullopt);
}

TEST_F(CameraTest, SelectingADeviceReplacesTheInputAndStoresItsId) {
    camera.selectVideoDevice(kExternal);

    EXPECT_EQ(camera.videoInputDevice(), kExternal);
    EXPECT_EQ(backend.input, kExternal);
    EXPECT_EQ(rig.preferences.selectedVideoDeviceUID(), kExternal.uniqueID);
    EXPECT_THAT(rig.alerts->texts, IsEmpty());
}

TEST_F(CameraTest, SelectingNoneRemovesTheInputAndKeepsTheStoredId) {
    camera.selectVideoDevice(std::nullopt);

    EXPECT_EQ(camera.videoInputDevice(), std::nullopt);
    EXPECT_EQ(backend.input, std::nullopt);
    // Selecting none clears the input only; the stored id stays that of the built-in camera.
    EXPECT_EQ(rig.preferences.selectedVideoDeviceUID(), kBuiltIn.uniqueID);
}

TEST(CameraSelection, ADeviceThatCannotBeAttachedIsAnAlertAndLeavesNoInput) {
    struct Case {
        std::string name;
        std::function<void(ScriptedCaptureBackend&)> script;
        std::string alert;
    };
    const std::vector<Case> cases{
        {"device error",
         [](ScriptedCaptureBackend& backend) {
             // attachErrors is keyed by unique id, so only attaching the external camera fails.
             backend.attachErrors[kExternal.uniqueID] = CaptureError::make(
                 CaptureErrorCode::accessDenied, "No permission to use the camera \"External Camera\".");
         },
         "No permission to use the camera \"External Camera\"."},
        {"input refused", [](ScriptedCaptureBackend& backend) { backend.refuseInputs = true; },
         "Cannot add input to AVCaptureSession"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraRig rig({kBuiltIn, kExternal});
        c.script(*rig.backend);
        rig.camera->selectVideoDevice(kExternal);

        EXPECT_THAT(rig.alerts->texts, ElementsAre(c.alert));
        EXPECT_EQ(rig.camera->videoInputDevice(), std::nullopt);
        EXPECT_EQ(rig.backend->input, std::nullopt);
        // A failed selection leaves no input and does not store the new id.
        EXPECT_EQ(rig.preferences.selectedVideoDeviceUID(), kBuiltIn.uniqueID);
    }
}

// For each case a fresh rig is made, the event happens and the main queue runs before
// unavailability() is read. A busy device gives a fixed text rather than its error's description,
// while other attach and run failures give the description. A later successful selection clears
// the reason, and nullopt means usable.
TEST(CameraAvailability, TellsWhyNoCameraCanBeUsed) {
    const CaptureError refused =
        CaptureError::make(CaptureErrorCode::accessDenied, "No permission to use the camera \"External Camera\".");
    const CaptureError busy = CaptureError::make(CaptureErrorCode::deviceBusy,
                                                 "The camera \"External Camera\" is in use by another program.");
    struct Case {
        std::string name;
        std::vector<VideoDevice> devices;
        std::function<void(CameraRig&)> happen;
        std::optional<std::string> unavailability;
    };
    const std::vector<Case> cases{
        {"a camera attached", {kBuiltIn}, [](CameraRig&) {}, std::nullopt},
        {"no camera at all", {}, [](CameraRig&) {}, "No camera found"},
        {"the last camera unplugged",
         {kBuiltIn},
         [](CameraRig& rig) { rig.backend->unplug(kBuiltIn.uniqueID); },
         "No camera found"},
        {"the camera in use unplugged while another remains",
         {kBuiltIn, kExternal},
         [](CameraRig& rig) { rig.backend->unplug(kBuiltIn.uniqueID); },
         "The chosen camera \"Built-in Camera\" is not connected"},
        {"none chosen",
         {kBuiltIn},
         [](CameraRig& rig) { rig.camera->selectVideoDevice(std::nullopt); },
         "No camera chosen"},
        {"the chosen camera cannot be opened",
         {kBuiltIn, kExternal},
         [&refused](CameraRig& rig) {
             rig.backend->attachErrors[kExternal.uniqueID] = refused;
             rig.camera->selectVideoDevice(kExternal);
         },
         refused.description},
        {"the chosen camera held by another program",
         {kBuiltIn, kExternal},
         [&busy](CameraRig& rig) {
             rig.backend->attachErrors[kExternal.uniqueID] = busy;
             rig.camera->selectVideoDevice(kExternal);
         },
         "Camera in use by another program"},
        {"another camera chosen after one that could not be opened",
         {kBuiltIn, kExternal},
         [&busy](CameraRig& rig) {
             rig.backend->attachErrors[kExternal.uniqueID] = busy;
             rig.camera->selectVideoDevice(kExternal);
             rig.camera->selectVideoDevice(kBuiltIn);
         },
         std::nullopt},
        {"the session's run failed",
         {kBuiltIn},
         [](CameraRig& rig) {
             // An empty receiver is enough to start the session.
             rig.camera->startCapture({});
             rig.backend->fail(
                 CaptureError::make(CaptureErrorCode::readFailed, "The camera stopped delivering pictures."));
         },
         "The camera stopped delivering pictures."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraRig rig(c.devices);
        c.happen(rig);
        rig.mainQueue.runPending();
        EXPECT_EQ(rig.camera->unavailability(), c.unavailability);
    }
}

TEST_F(CameraTest, AFailedRunCountsUntilTheNextStartOrFrame) {
    std::vector<std::optional<std::string>> announced;
    // Records the unavailability at each announcement, so the list shows both the values and how
    // often they were announced.
    const auto token = rig.notifications.center.addObserver(std::string(Camera::Notifications::availabilityDidChange),
                                                            [&] { announced.push_back(camera.unavailability()); });
    const auto failure = CaptureError::make(CaptureErrorCode::readFailed, "The camera stopped delivering pictures.");
    camera.startCapture(monitor);
    backend.fail(failure);
    rig.mainQueue.runPending();
    EXPECT_EQ(camera.unavailability(), "The camera stopped delivering pictures.");
    camera.stopCapture();
    // Stopping keeps the reason; only the next start drops it.
    EXPECT_EQ(camera.unavailability(), "The camera stopped delivering pictures.") << "until the next start";

    camera.startCapture(monitor);
    EXPECT_EQ(camera.unavailability(), std::nullopt) << "the start finds out afresh";
    backend.fail(failure);
    rig.mainQueue.runPending();
    camera.startCapture(monitor);
    // The camera is already usable after the start above, so the frame changes nothing and there
    // must be no second nullopt announcement.
    backend.capture(numberedFrame(1));
    ASSERT_TRUE(eventually([&] { return monitor->frameCount() == 1; }));
    ASSERT_TRUE(eventually([&] {
        rig.mainQueue.runPending();
        return !camera.unavailability();
    }));
    EXPECT_EQ(announced,
              (std::vector<std::optional<std::string>>{"The camera stopped delivering pictures.", std::nullopt,
                                                       "The camera stopped delivering pictures.", std::nullopt}))
        << "each change announced once";
}

// Three read failures give one alert and two log lines. The refused device fails once on selection
// and again on each of three starts, and its first failure is still an alert because it is of
// another kind; the rest give three log lines.
TEST_F(CameraTest, OnlyTheFirstCameraFaultOfEachKindInARunIsAnAlertTheLaterOnesAreLogged) {
    const auto readFailure =
        CaptureError::make(CaptureErrorCode::readFailed, "The camera stopped delivering pictures.");
    const auto refused =
        CaptureError::make(CaptureErrorCode::accessDenied, "No permission to use the camera \"External Camera\".");
    for (int retry = 0; retry < 3; ++retry) {
        camera.startCapture(monitor);
        backend.fail(readFailure);
        rig.mainQueue.runPending();
    }
    backend.attachErrors[kExternal.uniqueID] = refused;
    camera.selectVideoDevice(kExternal);
    for (int retry = 0; retry < 3; ++retry) {
        // Each start tries to attach the chosen device again, and each attempt fails with the same
        // error.
        camera.startCapture(monitor);  // tries the chosen device again
        camera.stopCapture();
        rig.mainQueue.runPending();
    }

    EXPECT_THAT(rig.alerts->texts, ElementsAre(readFailure.description, refused.description));
    EXPECT_EQ(std::ranges::count(log.lines(), readFailure.description), 2);
    EXPECT_EQ(std::ranges::count(log.lines(), refused.description), 3);
    EXPECT_EQ(camera.unavailability(), refused.description);
}

TEST_F(CameraTest, TheCameraInUseUnpluggedIsTakenBackWhenItReturnsAndNoOtherIsChosen) {
    camera.startCapture(monitor);
    rig.mainQueue.runPending();
    backend.unplug(kBuiltIn.uniqueID);
    rig.mainQueue.runPending();
    EXPECT_EQ(camera.unavailability(), "The chosen camera \"Built-in Camera\" is not connected");
    // The camera waits for the device that was in use and does not switch to the one still
    // connected.
    EXPECT_EQ(backend.input, std::nullopt) << "the other camera is not taken in its place";
    camera.stopCapture();
    camera.startCapture(monitor);  // a start while it is gone changes nothing
    EXPECT_EQ(backend.input, std::nullopt);
    EXPECT_THAT(rig.alerts->texts, IsEmpty());

    log.clear();
    // The returning device is the stored one, so it is attached again and the running session
    // shows its frames at once.
    backend.plugIn(kBuiltIn);
    rig.mainQueue.runPending();
    EXPECT_EQ(camera.videoInputDevice(), kBuiltIn);
    EXPECT_EQ(backend.input, kBuiltIn);
    EXPECT_EQ(camera.unavailability(), std::nullopt);
    EXPECT_THAT(log.lines(), ElementsAre("Camera \"Built-in Camera\" is back"));
    backend.capture(numberedFrame(1));
    EXPECT_TRUE(eventually([&] { return monitor->frameCount() == 1; })) << "the running session shows it at once";

    // The last camera gone: one alert, however often it comes and goes.
    for (int round = 0; round < 2; ++round) {
        backend.unplug(kBuiltIn.uniqueID);
        backend.unplug(kExternal.uniqueID);
        rig.mainQueue.runPending();
        EXPECT_EQ(camera.unavailability(), "No camera found");
        // External returns first but is not taken; the input comes back only with the built-in
        // camera, whose id is stored.
        backend.plugIn(kExternal);
        backend.plugIn(kBuiltIn);
        rig.mainQueue.runPending();
        EXPECT_EQ(camera.videoInputDevice(), kBuiltIn);
    }
    EXPECT_THAT(rig.alerts->texts, ElementsAre("No video devices available"));
}

TEST(CameraInUse, AnotherProgramHoldingTheCameraIsNoAlertAndEveryStartTriesAgainUntilAFrameComes) {
    const CaptureError busy = CaptureError::make(CaptureErrorCode::deviceBusy,
                                                 "The camera \"Built-in Camera\" is in use by another program.");
    // Passed as the first-frame limit, so the later advance(kLimit) after a frame checks that the
    // frame cancelled the no-picture fault.
    constexpr TimeInterval kLimit = 4;
    const struct {
        const char* name;
        /// Takes the camera away from the program, which then starts capture.
        std::function<void(CameraRig&)> holdAndStart;
        /// Gives it back.
        std::function<void(CameraRig&)> release;
        const char* logged;
    } cases[] = {
        {"busy when attached",
         [&](CameraRig& rig) {
             rig.backend->attachErrors[kBuiltIn.uniqueID] = busy;
             rig.camera->selectVideoDevice(kBuiltIn);
             rig.camera->startCapture({});
         },
         [](CameraRig& rig) { rig.backend->attachErrors.clear(); }, "is in use by another program."},
        {"busy when the session starts",
         [&](CameraRig& rig) {
             rig.camera->startCapture({});
             rig.backend->fail(busy);
         },
         [](CameraRig&) {}, "is in use by another program."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogRecorder log;
        CameraRig rig({kBuiltIn}, std::nullopt, {}, kLimit);
        c.holdAndStart(rig);
        rig.mainQueue.runPending();

        EXPECT_EQ(rig.camera->unavailability(), "Camera in use by another program");
        // A busy device counts as in use elsewhere: it is logged, never an alert.
        EXPECT_TRUE(rig.camera->isInUseElsewhere());
        EXPECT_THAT(rig.alerts->texts, IsEmpty());
        EXPECT_THAT(log.lines(), ::testing::Contains(::testing::HasSubstr(c.logged)));

        rig.camera->stopCapture();
        c.release(rig);
        const auto receiver = std::make_shared<FrameReceiver>("MonitorController");
        // This start attaches the device again and clears the reason before any frame arrives.
        rig.camera->startCapture(receiver);
        rig.mainQueue.runPending();
        EXPECT_EQ(rig.camera->videoInputDevice(), kBuiltIn) << "the start took the device again";
        EXPECT_EQ(rig.camera->unavailability(), std::nullopt) << "found out afresh";
        rig.backend->capture(numberedFrame(1));
        ASSERT_TRUE(eventually([&] { return receiver->frameCount() == 1; }));
        rig.mainQueue.advance(kLimit);
        EXPECT_EQ(rig.camera->unavailability(), std::nullopt) << "a frame came in time";
        EXPECT_THAT(rig.alerts->texts, IsEmpty());
    }
}

TEST(CameraWithoutPicture, NoFrameWithinTheTimeLimitIsAFaultOfItsOwnAlertedOnceAndEveryStartTriesAgain) {
    constexpr TimeInterval kLimit = 4;
    LogRecorder log;
    CameraRig rig({kBuiltIn}, std::nullopt, {}, kLimit);
    for (int start = 0; start < 2; ++start) {
        rig.camera->startCapture({});
        // 3.9 s after the start is still within the 4 s limit, so there is no fault yet; the
        // further 0.1 s reaches the limit and the fault appears.
        rig.mainQueue.advance(kLimit - 0.1);
        EXPECT_EQ(rig.camera->unavailability(), std::nullopt) << "not before the limit";
        rig.mainQueue.advance(0.1);
        EXPECT_EQ(rig.camera->unavailability(), "The camera gives no picture");
        // No picture is not treated as in use elsewhere.
        EXPECT_FALSE(rig.camera->isInUseElsewhere());
        rig.camera->stopCapture();
    }
    // Two starts without a picture give one alert, and the log states the limit with one decimal
    // place.
    EXPECT_THAT(rig.alerts->texts, ElementsAre("The camera gives no picture"));
    EXPECT_THAT(log.lines(), ::testing::Contains("No picture from the camera 4.0 s after the start"));

    const auto receiver = std::make_shared<FrameReceiver>("MonitorController");
    rig.camera->startCapture(receiver);
    rig.backend->capture(numberedFrame(1));
    ASSERT_TRUE(eventually([&] { return receiver->frameCount() == 1; }));
    rig.mainQueue.advance(kLimit);
    EXPECT_EQ(rig.camera->unavailability(), std::nullopt) << "a frame came in time";
}

TEST_F(CameraTest, StartAndStopOffTheMainThreadStopTheProgram) {
    // The threadsafe style runs the death test in a freshly started copy of the test program,
    // which is needed when it spawns threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([&] { camera.startCapture(monitor); }).join(),
                 "Camera::startCapture called off the main thread");
    // The camera is now running on the main thread, so the stop below really has a session to stop
    // when it is called from another thread.
    camera.startCapture(monitor);
    EXPECT_DEATH(std::thread([&] { camera.stopCapture(); }).join(), "Camera::stopCapture called off the main thread");
}

}  // namespace
}  // namespace spinewise::testing
