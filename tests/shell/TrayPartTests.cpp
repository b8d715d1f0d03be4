// The tray part through the UI controller: the status item, its image,
// tooltip and menus, kept in step with monitoring and the camera.
#include "UIControllerFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace spinewise::testing {
namespace {

using TrayPartTest = UIControllerTest;

// Toggling the preference creates, hides and recreates the tray entry. A QPointer turns null once
// the QSystemTrayIcon it watches is destroyed, so the later isNull check tells a deleted entry
// from one that was only hidden.
TEST_F(TrayPartTest, TheStatusItemFollowsShowStatusBarItem) {
    // This is set before makeUI, so the entry is off during construction itself and no icon exists
    // yet.
    preferences.setShowStatusBarItem(false);
    makeUI();
    EXPECT_EQ(ui->statusItem().trayIcon(), nullptr);

    preferences.setShowStatusBarItem(true);
    const QPointer<QSystemTrayIcon> first = ui->statusItem().trayIcon();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());

    // Hiding keeps the same object: the QPointer still points at it and only its visibility
    // changes.
    preferences.setShowStatusBarItem(false);
    EXPECT_FALSE(first->isVisible());

    preferences.setShowStatusBarItem(true);
    EXPECT_TRUE(first.isNull()) << "a new entry replaces the old one";
    EXPECT_TRUE(ui->statusItem().trayIcon()->isVisible());
    // The recreated entry is drawn with the standby image at once, not left blank until the next
    // posture arrives.
    EXPECT_EQ(trayImage(), expectedImage(kStandbyImage));
}

// With the host drawing the menu, one menu object stays alive and is refreshed while closed.
// Triggering its actions shows both that they run and that the items follow the new state without
// another click.
TEST_F(TrayPartTest, TheHostMenuFollowsTheStateWhileClosedAndItsChoicesRunTheirActions) {
    doesTrayHostDrawMenus = true;
    makeUI();
    // doesTrayHostDrawMenus is set before makeUI so the entry is built with a host menu, which is
    // dereferenced here without a check.
    QMenu& menu = *ui->statusItem().hostMenu();
    EXPECT_THAT(visibleItems(menu), ::testing::Contains("Pause"));

    itemTitled(menu, "Pause")->trigger();  // the entry goes as the menu follows the pause
    EXPECT_FALSE(controller->isRunning());
    EXPECT_THAT(visibleItems(menu), ::testing::Contains("Resume"));
    EXPECT_THAT(visibleItems(menu), Not(::testing::Contains("Pause")));

    // Opening the preferences window pauses monitoring. The menu then drops Resume as well as
    // Pause, so no monitoring choice sits beside the window.
    itemTitled(menu, "Preferences...")->trigger();
    EXPECT_TRUE(preferencesWindow->visible);
    EXPECT_THAT(visibleItems(menu), Not(::testing::Contains("Resume"))) << "no monitoring choices beside the window";
}

// The image tracks the live posture only while the camera watches. Pausing and the preferences
// window both stop the camera, yet they give different images: paused versus standby.
TEST_F(TrayPartTest, TheStatusImageShowsThePostureWhileTheCameraWatches) {
    makeUI();
    ASSERT_TRUE(camera.isSessionRunning());
    EXPECT_EQ(trayImage(), expectedImage(kStandbyImage)) << "no posture yet";

    // Every state, unknown included, maps to its own watching image through statusImage. The
    // expected image is computed the same way rather than hard-coded.
    for (const auto state : {State::poor, State::correct, State::unknown}) {
        controller->setPosture(Posture{.state = state});
        EXPECT_EQ(trayImage(), expectedImage(statusImage(Activity::watching, Posture{.state = state})));
    }

    // The camera stops through the main queue, so runPending is needed before the session state
    // can be checked.
    ui->pause();
    main.runPending();
    EXPECT_FALSE(camera.isSessionRunning());
    EXPECT_EQ(trayImage(), expectedImage(statusImage(Activity::paused)));

    // After a resume, the window's pause wins: the image is standby, not watching or paused.
    ui->resume();
    main.runPending();
    ui->showPreferencesWindow();  // stops the camera
    main.runPending();
    EXPECT_FALSE(camera.isSessionRunning());
    EXPECT_EQ(trayImage(), expectedImage(kStandbyImage));
}

// Icon and tooltip must switch in the same call that shows the window, with no runPending in
// between, unlike the previous test.
TEST_F(TrayPartTest, TheIconAndTheToolTipStandByTogetherAsSoonAsThePreferencesWindowShows) {
    makeUI();
    controller->setPosture(Posture{.state = State::poor});
    ASSERT_EQ(trayImage(), expectedImage(statusImage(Activity::watching, Posture{.state = State::poor})));

    ui->showPreferencesWindow();  // the window is visible only once its opening was announced
    EXPECT_EQ(trayImage(), expectedImage(kStandbyImage)) << "standing by, not paused";
    // Only the first line of the tooltip is compared here. It names what the icon shows, and the
    // other lines are covered by the tooltip test.
    EXPECT_EQ(toolTip().substr(0, toolTip().find('\n')), kPreferencesHaveTheCamera);
}

// The camera here runs for the window's preview, so a posture reported then must not reach the
// icon.
TEST_F(TrayPartTest, TheImageIsIdleWhileThePreferencesWindowIsVisibleEvenWithTheCameraOn) {
    makeUI();
    ui->showPreferencesWindow();
    camera.startCapture({});  // the window's preview
    main.runPending();
    controller->setPosture(Posture{.state = State::poor});
    ASSERT_TRUE(camera.isSessionRunning());
    // Besides the drawn pixels, the image the tray part chooses is compared directly, so the test
    // shows the choice itself is standby.
    EXPECT_EQ(ui->tray().imageForStatusItem(ui->statusItem()), images.image(kStandbyImage));
    EXPECT_EQ(trayImage(), expectedImage(kStandbyImage));
}

// Schedule interval 6 is the manual mode, as the "Interval - Manual" item shows. Frontmost true
// makes items carry their shortcuts; the second half sets it false and the shortcuts vanish.
TEST_F(TrayPartTest, TheMenuIsBuiltFromTheStateAtTheClick) {
    preferences.setScheduleInterval(6);
    preferences.setKeyCombo(KeyShortcut::combination(35, KeyShortcut::command | KeyShortcut::option));  // P
    preferences.setHistory({Posture{.state = State::correct}, Posture{.state = State::poor},
                            Posture{.state = State::correct}, Posture{.state = State::unknown}});
    presets.setPresets({std::make_shared<Preset>("Desk", 0.45)});
    frontmost = true;
    makeUI();

    QMenu& menu = clickStatusItem();
    EXPECT_TRUE(menu.isVisible());
    // "Good Posture 66.7%" comes from the history: two correct out of three known entries, with
    // the unknown one left out. The "|disabled" and "|keys" suffixes are added by visibleItems.
    EXPECT_THAT(visibleItems(menu),
                ElementsAre("Interval - Manual|disabled", "Good Posture 66.7%", "---", "Check Posture|Ctrl+Alt+P",
                            "---", "Audio Notification", "Preferences...|Ctrl+,", "---", "Presets|disabled", "Desk",
                            "---", "About", "Quit|Ctrl+Q"));

    // Before any preset is applied, the eye level does not match Desk, so its item is unchecked.
    EXPECT_FALSE(itemTitled(menu, "Desk")->isChecked());
    itemTitled(menu, "Desk")->trigger();
    EXPECT_EQ(preferences.eyeLevelInPercent(), 0.45);
    // The check mark is read from a fresh click, because the menu is built from the state at the
    // moment of the click.
    EXPECT_TRUE(itemTitled(clickStatusItem(), "Desk")->isChecked()) << "the preset in force";
    itemTitled(menu, "Check Posture")->trigger();
    EXPECT_THAT(actions.calls, ElementsAre("checkPosture"));

    // Interval 1 plus start() gives a running scheduled monitor, so the pause block appears and
    // Check Posture goes. With frontmost false the shortcuts go too.
    preferences.setScheduleInterval(1);
    controller->start();
    frontmost = false;
    EXPECT_THAT(
        visibleItems(clickStatusItem()),
        ElementsAre("Interval - Every 1 minute|disabled", "Good Posture 66.7%", "---", "Pause", "Pause for 30 minutes",
                    "Pause for 1 hour", "Pause until tomorrow", "---", "Audio Notification", "Preferences...", "---",
                    "Presets|disabled", "Desk", "---", "About", "Quit"));
    // The menu is hidden so its periodic refresh stops before the fixture is torn down.
    ui->statusItem().menu()->hide();
}

// Holding Alt swaps the first item for the time of the next check, and the menu's one-second
// refresh keeps the countdown current.
TEST_F(TrayPartTest, TheAlternateIntervalItemTellsTheNextCheckAndIsRefreshedEverySecond) {
    makeUI();
    camera.stopCapture();  // the burst ends at 06:13:20
    main.runPending();

    QMenu& menu = clickStatusItem();
    EXPECT_THAT(visibleItems(menu).front(), "Interval - Every 1 minute|disabled");

    altHeld = true;
    main.advance(1);
    // One second after 06:13:20 the clock reads 06:13:21. The next check is 60 s after the burst
    // ended, at 06:14:20, so 59 s remain.
    EXPECT_THAT(visibleItems(menu).front(), "Next at 06:14:20 in 59 sec|disabled");
    main.advance(1);
    EXPECT_THAT(visibleItems(menu).front(), "Next at 06:14:20 in 58 sec|disabled");

    // Releasing Alt restores the interval text at the next one-second refresh, not instantly.
    altHeld = false;
    main.advance(1);
    EXPECT_THAT(visibleItems(menu).front(), "Interval - Every 1 minute|disabled");
    menu.hide();
}

// The tooltip lines are: posture or activity, interval, an optional next-check line, and today's
// summary.
TEST_F(TrayPartTest, TheToolTipTellsThePostureTheModeTheNextCheckAndTodayAsTheyChange) {
    makeUI();
    EXPECT_EQ(toolTip(), "Checking posture...\nInterval - Every 1 minute\nToday: nothing watched yet");

    controller->setPosture(Posture{.state = State::correct, .start = kStart});
    EXPECT_EQ(toolTip(), "Good posture\nInterval - Every 1 minute\nToday: nothing watched yet");

    main.advance(6);  // the lasting correct posture ends the check and is recorded
    ASSERT_FALSE(camera.isSessionRunning());
    // The check ended at 06:13:26, six seconds after kStart. The next check is due 60 s later, at
    // 06:14:26.
    EXPECT_EQ(toolTip(),
              "Standing by\nInterval - Every 1 minute\nNext at 06:14:26 in 1 min\nToday: 100 % good (0 min watched)");

    main.advance(60);
    ASSERT_TRUE(camera.isSessionRunning());
    // While a check runs, the third line reads "Running..." in place of a time.
    EXPECT_EQ(toolTip(),
              "Checking posture...\nInterval - Every 1 minute\nRunning...\nToday: 100 % good (1 min watched)");

    controller->setPosture(Posture{.state = State::unknown, .start = main.clock().now()});
    EXPECT_EQ(toolTip(), "No face in view\nInterval - Every 1 minute\nRunning...\nToday: 100 % good (1 min watched)");

    ui->pause();
    main.runPending();
    // A pause drops the next-check line and marks the interval "(Paused)".
    EXPECT_EQ(toolTip(), "Paused\nInterval - Every 1 minute (Paused)\nToday: 100 % good (1 min watched)");
}

// The camera is broken four ways. Each case first restores a usable camera, so the cases do not
// depend on one another's leftovers.
TEST_F(TrayPartTest, AnUnusableCameraShowsInTheIconTheToolTipAndTheMenuWhichStillOffersPausing) {
    const struct {
        const char* name;
        std::function<void()> breakCamera;
        std::string problem;
    } cases[] = {
        {"unplugged", [this] { backend->unplug(kDevice.uniqueID); }, "No camera found"},
        {"cannot be opened",
         [this] {
             backend->attachErrors[kDevice.uniqueID] =
                 CaptureError::make(CaptureErrorCode::accessDenied, "No permission to use the camera.");
             camera.selectVideoDevice(kDevice);
         },
         "No permission to use the camera."},
        {"held by another program",
         [this] {
             backend->attachErrors[kDevice.uniqueID] =
                 CaptureError::make(CaptureErrorCode::deviceBusy, "The camera is in use by another program.");
             camera.selectVideoDevice(kDevice);
         },
         "Camera in use by another program"},
        {"failed while running",
         [this] {
             backend->fail(CaptureError::make(CaptureErrorCode::readFailed, "The camera stopped delivering pictures."));
         },
         "The camera stopped delivering pictures."},
    };
    makeUI();
    ASSERT_TRUE(camera.isSessionRunning());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A usable camera again.
        if (std::ranges::find(backend->connected, kDevice.uniqueID, &VideoDevice::uniqueID) == backend->connected.end())
            backend->plugIn(kDevice);
        // Attach errors left by the previous case would make the reselection fail again.
        backend->attachErrors.clear();
        camera.selectVideoDevice(kDevice);
        main.runPending();
        // A usable camera is the precondition each case breaks from.
        ASSERT_EQ(camera.unavailability(), std::nullopt);

        c.breakCamera();
        main.runPending();
        EXPECT_EQ(trayImage(), expectedImage(statusImage(Activity::cameraUnavailable)));
        // The tooltip text need not equal the error text. For the busy case the error says "The
        // camera is in use by another program." while the tooltip shows the shorter problem
        // string.
        EXPECT_EQ(toolTip().substr(0, toolTip().find('\n')), c.problem);
        const auto items = visibleItems(clickStatusItem());
        // The menu is hidden at once so its refresh does not run across the next case.
        ui->statusItem().menu()->hide();
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front(), c.problem + "|disabled");
        EXPECT_THAT(items, ::testing::Contains("Pause for 30 minutes")) << "pausing stays offered";
    }
    // There are four cases but three alerts. Unplugging alerts with a text of its own, and a busy
    // camera raises no alert at all.
    EXPECT_EQ(alerts->texts, (std::vector<std::string>{"No video devices available", "No permission to use the camera.",
                                                       "The camera stopped delivering pictures."}))
        << "the first fault of each kind in the run is an alert; a camera in use is none";
}

// A near-black frame makes the controller report a covered camera. That status lasts only until
// the check ends, and then standby takes over.
TEST_F(TrayPartTest, ACoveredCameraHasAStatusOfItsOwnUntilTheCheckEnds) {
    makeUI();
    const cv::Mat dark(kFrameHeight, kFrameWidth, CV_8UC3, cv::Scalar::all(6));
    // The loop is bounded at ten frames, so a failed detection ends in the assertion below rather
    // than in an endless loop.
    for (int frame = 0; frame < 10 && !controller->isCameraCovered(); ++frame) showFace(kSlumpedFace, dark);
    ASSERT_TRUE(controller->isCameraCovered());

    EXPECT_EQ(trayImage(), expectedImage(statusImage(Activity::cameraCovered)));
    // Covered and unavailable must use different images, or this status would read as a missing
    // camera.
    EXPECT_NE(trayImage(), expectedImage(statusImage(Activity::cameraUnavailable))) << "not a missing camera";
    EXPECT_EQ(toolTip().substr(0, toolTip().find('\n')), MonitorController::kCameraCovered);
    const auto items = visibleItems(clickStatusItem());
    ui->statusItem().menu()->hide();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front(), std::string(MonitorController::kCameraCovered) + "|disabled");
    EXPECT_THAT(items, ::testing::Contains("Pause for 30 minutes"));

    // Up to 40 more dark frames are shown, stopping as soon as the camera session ends.
    for (int frame = 0; frame < 40 && camera.isSessionRunning(); ++frame) showFace(kSlumpedFace, dark);
    ASSERT_FALSE(camera.isSessionRunning()) << "the check ends without a face";
    EXPECT_EQ(trayImage(), expectedImage(kStandbyImage)) << "standing by until the next check";
    EXPECT_EQ(toolTip().substr(0, toolTip().find('\n')), "Standing by");
}

// In manual mode the menu's refresh is the only timed task, so pendingTaskCount shows whether that
// refresh is scheduled.
TEST_F(TrayPartTest, TheMenuRefreshRunsOnlyWhileTheMenuIsOpen) {
    preferences.setScheduleInterval(6);  // manual: nothing else keeps time
    makeUI();
    // Five idle seconds pass and nothing stays queued.
    main.advance(5);
    EXPECT_EQ(main.pendingTaskCount(), 0U) << "no wake-up while idle";

    // Opening the menu schedules the first refresh.
    QMenu& menu = clickStatusItem();
    EXPECT_GT(main.pendingTaskCount(), 0U);
    main.advance(3);
    EXPECT_GT(main.pendingTaskCount(), 0U) << "it repeats while the menu is open";

    // Once the menu is hidden, the tick already queued runs within two seconds and does not
    // schedule another.
    menu.hide();
    main.advance(2);
    EXPECT_EQ(main.pendingTaskCount(), 0U);
}

}  // namespace
}  // namespace spinewise::testing
