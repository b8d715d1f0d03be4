// The monitoring session through the UI controller: "Check Posture", the
// preferences window's hold on the camera, and the timed pause.
#include "UIControllerFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace spinewise::testing {
namespace {

using MonitoringSessionTest = UIControllerTest;

// Pausing first keeps monitoring off, so whether Check Posture starts it depends only on whether
// another receiver holds the camera.
TEST_F(MonitoringSessionTest, CheckPostureStartsMonitoringOnlyWhileTheCameraIsOff) {
    makeUI();
    ui->pause();
    // Runs the work queued by the pause before the test takes the camera, so the pause cannot
    // later act on a session it did not start.
    main.runPending();
    camera.startCapture({});  // another receiver has the camera
    main.runPending();
    ASSERT_TRUE(camera.isSessionRunning());

    ui->monitoringSession().checkPosture();
    EXPECT_FALSE(controller->isRunning());

    // The UI has to handle the capture stopping before the second Check Posture, so the pending
    // work runs first.
    camera.stopCapture();
    main.runPending();
    ui->monitoringSession().checkPosture();
    EXPECT_TRUE(controller->isRunning());
}

TEST_F(MonitoringSessionTest, ClosingThePreferencesWindowAsTheProgramEndsStartsNeitherMonitoringNorTheCamera) {
    makeUI();
    ui->showPreferencesWindow();
    main.runPending();
    ASSERT_FALSE(camera.isSessionRunning());

    // Set before the close, so the close happens while the program ends; the pending work run
    // afterwards must still leave both the controller and the camera off.
    terminating = true;
    preferencesWindow->close();
    main.runPending();

    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(camera.isSessionRunning());
}

// Interval 6 is the case the table below names "manual"; the check comes straight after the close,
// with no pending work run.
TEST_F(MonitoringSessionTest, ClosingThePreferencesWindowLeavesManualMonitoringIdle) {
    makeUI();
    ui->showPreferencesWindow();
    preferences.setScheduleInterval(6);
    preferencesWindow->close();
    EXPECT_FALSE(controller->isRunning());
}

// Each case builds a fresh UI from its interval and optional pause, then opens preferences. It
// records the window's show count, the backend's starts and the stored end before asking for a
// check.
TEST_F(TimedPauseTest, ACheckAskedForWhilePreferencesIsOpenBringsTheWindowToTheFrontAndStartsNothing) {
    const struct {
        const char* name;
        int scheduleInterval;
        const char* pause;
    } cases[] = {
        {"scheduled", 1, nullptr},
        {"live", 0, nullptr},
        {"manual", 6, nullptr},
        {"scheduled, paused for an hour", 1, "Pause for 1 hour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        preferences.setScheduleInterval(c.scheduleInterval);
        makeUI();
        if (c.pause) choose(c.pause);
        const auto pausedUntil = storedEnd();
        ui->showPreferencesWindow();
        main.runPending();
        // Read after runPending, so the showing of the window itself is not counted against the
        // check.
        const int shown = preferencesWindow->showCount;
        const int sessions = backend->startCount;

        ui->checkPosture();  // the shortcut, the session bus and --check-posture all come here
        // Two seconds give any timer that the check might have started the chance to fire; none
        // may start a session.
        main.advance(2);

        EXPECT_EQ(preferencesWindow->showCount, shown + 1) << "brought to the front";
        EXPECT_FALSE(controller->isRunning());
        EXPECT_EQ(backend->startCount, sessions) << "the camera stays the window's";
        EXPECT_EQ(storedEnd(), pausedUntil) << "a timed pause goes on";
        // Only the first line is compared: the tooltip's later lines change with the mode.
        EXPECT_EQ(toolTip().substr(0, toolTip().find('\n')), kPreferencesHaveTheCamera);
        EXPECT_EQ(trayImage(), expectedImage(kStandbyImage));

        preferencesWindow->close();
        main.runPending();
        // Running only when unpaused and the interval is not 6: "scheduled" (1) and "live" (0)
        // start on close, while "manual" and the paused case stay idle.
        EXPECT_EQ(controller->isRunning(), !c.pause && c.scheduleInterval != 6)
            << "closing the window starts the mode that runs by itself, unless paused";
        // The UI is torn down, and its work drained, before the next case sets its interval and
        // calls makeUI.
        ui.reset();
        main.runPending();
    }
}

// The cases chain: each starts where the previous one resumed. 06:13:20 plus 30 minutes reads
// 06:43; plus an hour reads 07:43. Then 16 h 16 min 40 s (58600 s) from 07:43:20 lands exactly on
// midnight.
TEST_F(TimedPauseTest, EachTimedPauseResumesMonitoringAtItsEndNotBeforeAndSaysUntilWhen) {
    // One after the other from 06:13:20 UTC on Saturday; the last runs across midnight.
    const struct {
        const char* item;
        TimeInterval length;
        const char* told;
    } cases[] = {
        {"Pause for 30 minutes", 1800, "Paused until 06:43"},
        {"Pause for 1 hour", 3600, "Paused until 07:43"},
        {"Pause until tomorrow", 16 * 3600 + 16 * 60 + 40, "Paused until Sun 00:00"},
    };
    makeUI();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Taken before choose, so the stored end can be checked as exactly this instant plus the
        // pause's length.
        const TimeInterval chosen = main.clock().now();
        const int sessions = backend->startCount;
        choose(c.item);
        EXPECT_TRUE(isPaused());
        EXPECT_EQ(storedEnd(), chosen + c.length);
        EXPECT_EQ(toolTip(), std::string(c.told) + "\nInterval - Every 1 minute (Paused)\nToday: nothing watched yet");
        EXPECT_EQ(trayImage(), expectedImage(statusImage(Activity::paused)));

        // Half a second short of the end, the pause must still hold and no session may have begun.
        main.advance(c.length - 0.5);
        EXPECT_TRUE(isPaused());
        EXPECT_EQ(backend->startCount, sessions) << "no check during the pause";

        // The final half second reaches the end exactly, and monitoring resumes on that tick.
        main.advance(0.5);
        EXPECT_TRUE(controller->isRunning());
        EXPECT_TRUE(camera.isSessionRunning()) << "the first check starts at once";
        EXPECT_EQ(storedEnd(), std::nullopt);
        EXPECT_EQ(firstLine(toolTip()), "Checking posture...");
    }
}

TEST_F(TimedPauseTest, TheMenuOffersTheTimedPausesBesidePauseAndResumeAndTellsTheEnd) {
    makeUI();
    // Takes the visible items between the first and second "---" separators, and hides the menu so
    // the next click opens it afresh.
    const auto pauseItems = [this] {
        auto items = visibleItems(clickStatusItem());
        ui->statusItem().menu()->hide();
        const auto first = std::ranges::find(items, "---") + 1;
        return std::vector<std::string>(first, std::find(first, items.end(), "---"));
    };
    EXPECT_THAT(pauseItems(), ElementsAre("Pause", "Pause for 30 minutes", "Pause for 1 hour", "Pause until tomorrow"));

    // Chosen at kStart: one hour reads 07:13, so kStart shows as 06:13 and 30 minutes as 06:43.
    choose("Pause for 1 hour");
    EXPECT_THAT(pauseItems(),
                ElementsAre("Check Posture", "Paused until 07:13|disabled", "Resume", "Pause until resumed",
                            "Pause for 30 minutes", "Pause for 1 hour", "Pause until tomorrow"));

    choose("Pause for 30 minutes");
    EXPECT_EQ(storedEnd(), kStart + 1800) << "the later choice replaces the end";
    EXPECT_EQ(firstLine(toolTip()), "Paused until 06:43");

    // Without an end, the tooltip drops the time, and the menu loses both the disabled "Paused
    // until" line and "Pause until resumed".
    choose("Pause until resumed");
    EXPECT_THAT(pauseItems(), ElementsAre("Check Posture", "Resume", "Pause for 30 minutes", "Pause for 1 hour",
                                          "Pause until tomorrow"));
    EXPECT_EQ(firstLine(toolTip()), "Paused");
}

TEST_F(TimedPauseTest, PauseReplacesATimedPauseAndResumeEndsItEarly) {
    makeUI();
    choose("Pause for 30 minutes");
    main.advance(600);
    // 600 s into the 30-minute pause; pause() clears the stored end.
    ui->pause();
    EXPECT_EQ(storedEnd(), std::nullopt);
    // 3600 s passes the old end, 1200 s away, and the pause still holds.
    main.advance(3600);
    EXPECT_TRUE(isPaused()) << "a pause without end outlasts the timed one it replaced";

    choose("Pause for 1 hour");
    main.advance(600);
    choose("Resume");
    EXPECT_TRUE(controller->isRunning());
    EXPECT_TRUE(camera.isSessionRunning());
    EXPECT_EQ(storedEnd(), std::nullopt);
    EXPECT_EQ(firstLine(toolTip()), "Checking posture...");

    // The old end passes unnoticed: a pause chosen meanwhile holds.
    ui->pause();
    // At Resume the hour pause's end was 3000 s away, so this advance passes it.
    main.advance(3600);
    EXPECT_TRUE(isPaused());
}

TEST_F(TimedPauseTest, OnStartAnEndStillAheadPausesUntilThenAndAnyOtherIsDropped) {
    const struct {
        const char* name;
        TimeInterval storedEnd;
        bool paused;
    } cases[] = {
        {"ten minutes ahead", kStart + 600, true},
        {"just past", kStart - 1, false},
        {"beyond the longest pause", kStart + TimedPause::kLongestPause + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts from nothing: camera off, UI and controller destroyed, and their work
        // drained.
        if (ui) ui->pause();  // the camera off before a new start
        main.runPending();
        ui.reset();
        controller.reset();
        main.runPending();
        const TimeInterval started = main.clock().now();
        // Each end is rebased from kStart onto the current clock, so "ten minutes ahead" means
        // started + 600 whatever time earlier cases used.
        userDefaults.setNumber(kPausedUntilKey, c.storedEnd - kStart + started);
        const int sessions = backend->startCount;

        makeUI();
        EXPECT_EQ(isPaused(), c.paused);
        // An unpaused start opens the camera exactly once.
        EXPECT_EQ(backend->startCount, sessions + (c.paused ? 0 : 1)) << "a paused start never opens the camera";
        if (!c.paused) {
            EXPECT_EQ(storedEnd(), std::nullopt);
            continue;
        }
        // The ten-minute case comes first, so its end reads 06:23, ten minutes after kStart's
        // 06:13.
        EXPECT_EQ(firstLine(toolTip()), "Paused until 06:23");
        // 599 s leaves one second of the pause; the last second ends it.
        main.advance(599);
        EXPECT_TRUE(isPaused());
        main.advance(1);
        EXPECT_TRUE(controller->isRunning());
        EXPECT_TRUE(camera.isSessionRunning());
        EXPECT_EQ(storedEnd(), std::nullopt);
    }
}

TEST_F(TimedPauseTest, ThePreferencesWindowLeavesATimedPauseInPlaceAndStartsMonitoringIfItEndedMeanwhile) {
    makeUI();
    choose("Pause for 30 minutes");
    ui->showPreferencesWindow();
    // A minute with the window open does not end a 30-minute pause.
    main.advance(60);
    preferencesWindow->close();
    main.runPending();
    EXPECT_TRUE(isPaused()) << "closing the window does not end the pause";
    EXPECT_EQ(firstLine(toolTip()), "Paused until 06:43");

    ui->showPreferencesWindow();
    // 60 + 1800 = 1860 s after the choice, a minute past the end: the pause ends and its stored
    // end is cleared, but monitoring waits for the close.
    main.advance(1800);
    EXPECT_FALSE(controller->isRunning()) << "the window keeps the camera while it is open";
    EXPECT_EQ(storedEnd(), std::nullopt);
    preferencesWindow->close();
    main.runPending();
    EXPECT_TRUE(controller->isRunning());
    EXPECT_TRUE(camera.isSessionRunning());
}

}  // namespace
}  // namespace spinewise::testing
