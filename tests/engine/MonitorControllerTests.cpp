// The monitor controller on virtual time: the mode from the setting, start
// and stop, the two postures and the history, screens and camera sessions,
// and frames that arrive too late.
#include "support/EngineTestSupport.hpp"

#include "monitoring/TickingMonitor.hpp"
#include "settings/CalibratedFace.hpp"

#include <gmock/gmock.h>

#include <limits>
#include <utility>

namespace spinewise::testing {
namespace {

using Mode = MonitorController::Mode;
using State = Posture::State;

// The transcript of a start at `time`: the mode's description logged three times, then the session
// start and the camera delegate naming the controller.
Lines startLines(TimeInterval time, const std::string& description) {
    const auto line = at(time) + "log Current monitor: " + description;
    return {line, line, line, at(time) + "log Session start", at(time) + "log Camera delegate: MonitorController"};
}

// One row of the table: a schedule interval, the mode it selects and what construction starts.
struct ModeCase {
    double scheduleInterval;
    Mode mode;
    std::string description;  ///< of the mode object started at construction; empty when none is
};

// Names each case by its interval in test output.
void PrintTo(const ModeCase& modeCase, std::ostream* out) { *out << "scheduleInterval " << modeCase.scheduleInterval; }

// Fixture and parameter together, so each interval gets a fresh controller and camera.
class ModeFromSettingTest : public MonitorControllerTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeFromSettingTest, ConstructionStartsTheModeOfTheSettingUnlessItIsManual) {
    const auto& [interval, mode, description] = GetParam();
    preferences.setScheduleInterval(interval);
    // Cleared so only what construction writes is compared.
    transcript.clear();
    controller = makeController();

    EXPECT_EQ(controller->mode(), mode);
    const bool starts = !description.empty();
    EXPECT_EQ(controller->isRunning(), starts);
    EXPECT_EQ(camera.isSessionRunning(), starts);
    // A manual setting (6) writes nothing and leaves the camera off; the others start at kStart,
    // since no virtual time passes.
    EXPECT_EQ(transcript.lines(), starts ? startLines(kStart, description) : Lines{});
}

// 0 selects live; 1, 2.5 and 5 select scheduled; 6 selects manual.
INSTANTIATE_TEST_SUITE_P(Intervals, ModeFromSettingTest,
                         ::testing::Values(ModeCase{0, Mode::live, "Real Time"},
                                           ModeCase{1, Mode::scheduled, "Scheduled"},
                                           ModeCase{2.5, Mode::scheduled, "Scheduled"},
                                           ModeCase{5, Mode::scheduled, "Scheduled"}, ModeCase{6, Mode::manual, ""}));

TEST_F(MonitorControllerTest, AManualControllerStaysIdleUntilTheFirstStartWhichBeginsACheck) {
    preferences.setScheduleInterval(6);
    controller = makeController();
    transcript.clear();

    // With interval 6, construction starts nothing; the first start brings up the manual mode and
    // its session at kStart.
    controller->start();
    EXPECT_TRUE(controller->isRunning());
    EXPECT_EQ(transcript.lines(), startLines(kStart, "Manual"));
}

TEST_F(MonitorControllerTest, AControllerMadePausedLeavesTheCameraAloneUntilTheFirstStart) {
    transcript.clear();
    controller = makeController(true);
    // Neither two minutes of virtual time nor a wake notification makes the back end start.
    main.advance(120);
    workspace.post(WorkspaceNotifications::screensDidWake);
    EXPECT_FALSE(controller->isRunning());
    EXPECT_EQ(backend->startCount, 0);
    EXPECT_EQ(controller->mode(), Mode::scheduled) << "it follows the setting all the same";
    EXPECT_EQ(transcript.lines(), Lines{});

    controller->start();
    EXPECT_TRUE(controller->isRunning());
    EXPECT_TRUE(camera.isSessionRunning());
}

TEST_F(MonitorControllerTest, AnIntervalThatSelectsNoModeKeepsThePreviousMode) {
    preferences.setScheduleInterval(0);
    controller = makeController();
    // Negative, below 1, between 5 and 6, above 6, and NaN all leave the mode at live.
    for (const double interval : {-1.0, 0.5, 5.5, 7.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(interval);
        preferences.setScheduleInterval(interval);
        EXPECT_EQ(controller->mode(), Mode::live);
    }
    // 6 is still taken, so the controller still follows the setting after the ignored values.
    preferences.setScheduleInterval(6);
    EXPECT_EQ(controller->mode(), Mode::manual);
}

TEST_F(MonitorControllerTest, ASettingChangeLeavesTheRunningModeObjectUntilTheNextStart) {
    controller = makeController();  // scheduled, every minute
    main.runPending();
    transcript.clear();

    // mode() follows the setting at once, yet the scheduled object keeps running and writes
    // nothing.
    preferences.setScheduleInterval(0);
    EXPECT_EQ(controller->mode(), Mode::live);
    EXPECT_TRUE(controller->isRunning());
    EXPECT_EQ(transcript.lines(), Lines{});

    // Still the scheduled burst: an upright user is let go after five seconds
    // (and, as the standby now reads 0 minutes, watched again at once).
    for (int frame = 0; frame < 25; ++frame) showFace(kUprightFace);
    // Exactly one stop of the scheduled burst shows the old object was still in charge.
    EXPECT_EQ(transcript.linesWith("Stop monitoring due to correct posture").size(), 1u);

    transcript.clear();
    controller->start();
    // The start lines carry the time start() ran, after the 25 frames.
    const auto now = main.clock().now();
    auto expected = startLines(now, "Real Time");
    // start() first stops the scheduled session, then starts live.
    expected.insert(expected.begin(), at(now) + "log Session stop");
    EXPECT_EQ(transcript.lines(), expected);
}

TEST_F(MonitorControllerTest, StartStopsTheRunningModeObjectBeforeReplacingIt) {
    preferences.setScheduleInterval(0);
    controller = makeController();
    main.runPending();
    transcript.clear();

    // Even a live object replaced by another live one stops its session before the new start
    // lines.
    controller->start();
    auto expected = startLines(kStart, "Real Time");
    expected.insert(expected.begin(), at(kStart) + "log Session stop");
    EXPECT_EQ(transcript.lines(), expected);
}

TEST_F(MonitorControllerTest, CurrentPostureChangesWithItsStateOnlyAndKeepsTheStartOfTheState) {
    preferences.setScheduleInterval(0);
    controller = makeController();
    main.runPending();
    transcript.clear();

    // The times at which the frames were classified, as showFace returns them.
    const auto slumped = showFace(kSlumpedFace);
    showFace(kSlumpedFace);
    ASSERT_TRUE(controller->posture());
    EXPECT_EQ(controller->posture()->state, State::poor);
    // The second poor frame keeps the start of the first.
    EXPECT_EQ(controller->posture()->start, slumped);

    const auto upright = showFace(kUprightFace);
    const auto gone = showFace(std::nullopt);
    // Filtering on "osture" catches both the "Posture.State" log lines and the delegate's
    // "posture" lines: one pair per change of state, none for the repeated poor frame.
    EXPECT_EQ(transcript.linesWith("osture"),
              (Lines{at(slumped) + "log Posture.State.poor", at(slumped) + "posture poor",
                     at(upright) + "log Posture.State.correct", at(upright) + "posture correct",
                     at(gone) + "log Posture.State.unknown", at(gone) + "posture unknown"}));
    // A frame without a face gives a posture whose state is unknown, which carries no face and
    // starts at that frame.
    EXPECT_EQ(controller->posture()->start, gone);
    EXPECT_FALSE(controller->posture()->detectedFace);
}

TEST_F(MonitorControllerTest, SettingTheSameStateAgainChangesNothingAndReportsNothing) {
    // Manual and never started, so no frames interfere with the setters.
    preferences.setScheduleInterval(6);
    controller = makeController();
    controller->setPosture(Posture{State::poor, 10, std::nullopt});
    controller->setDelayedPosture(Posture{State::poor, 10, std::nullopt});
    transcript.clear();

    // Same state with a later start: neither setter reports anything or replaces the stored
    // posture.
    controller->setPosture(Posture{State::poor, 20, std::nullopt});
    controller->setDelayedPosture(Posture{State::poor, 20, std::nullopt});
    EXPECT_EQ(transcript.lines(), Lines{});
    EXPECT_EQ(controller->posture()->start, 10);
    EXPECT_EQ(controller->delayedPosture()->start, 10);
    // Only the first poor confirmation went into the history.
    EXPECT_EQ(history().size(), 1u);

    for (int twice = 0; twice < 2; ++twice) {
        controller->setPosture(std::nullopt);
        controller->setDelayedPosture(std::nullopt);
    }
    // Clearing twice logs and reports once, all at kStart, since no time passed.
    EXPECT_EQ(transcript.lines(),
              (Lines{at(kStart) + "log nil", at(kStart) + "posture nil", at(kStart) + "confirmed nil"}));
}

TEST_F(MonitorControllerTest, PostureSettersStopTheProgramOffTheMainThread) {
    // The threadsafe style re-executes the test binary for the child, which suits a death caused
    // on a thread of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    preferences.setScheduleInterval(6);
    controller = makeController();
    const Posture poor{State::poor, 0, std::nullopt};
    EXPECT_DEATH(std::thread([&] { controller->setPosture(poor); }).join(),
                 "Fatal error: MonitorController::setPosture called off the main thread");
    EXPECT_DEATH(std::thread([&] { controller->setDelayedPosture(poor); }).join(),
                 "Fatal error: MonitorController::setDelayedPosture called off the main thread");
}

/// Confirmation i has start 100 + i; the history holds (state, start) pairs.
struct HistoryCase {
    std::string name;
    std::vector<std::optional<State>> confirmations;  ///< nothing: the confirmed posture is cleared
    std::vector<std::pair<State, TimeInterval>> history;
};

// Names each history case in test output.
void PrintTo(const HistoryCase& historyCase, std::ostream* out) { *out << historyCase.name; }

class HistoryTest : public MonitorControllerTest, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(HistoryTest, GetsEachNewlyConfirmedCorrectOrPoorPostureWithItsStart) {
    preferences.setScheduleInterval(6);
    controller = makeController();
    transcript.clear();
    TimeInterval start = 100;
    for (const auto& state : GetParam().confirmations) {
        // start grows on every step, clearings included, so the starts in each expected history
        // show which confirmation was recorded.
        controller->setDelayedPosture(state ? std::optional(Posture{*state, start, std::nullopt}) : std::nullopt);
        ++start;
    }

    std::vector<std::pair<State, TimeInterval>> recorded;
    for (const auto& posture : history()) recorded.emplace_back(posture.state, posture.start);
    EXPECT_EQ(recorded, GetParam().history);
    // Each recorded posture posts exactly one historyDidChange.
    EXPECT_EQ(transcript.linesWith("historyDidChange").size(), GetParam().history.size());
}

// Repeated poor is recorded once and unknown never. A poor after an unknown and a correct after a
// clearing are recorded again, starting at 102.
INSTANTIATE_TEST_SUITE_P(
    Confirmations, HistoryTest,
    ::testing::Values(HistoryCase{"RepeatedPoor", {State::poor, State::poor, State::poor}, {{State::poor, 100}}},
                      HistoryCase{"PoorCorrectPoor",
                                  {State::poor, State::correct, State::poor},
                                  {{State::poor, 100}, {State::correct, 101}, {State::poor, 102}}},
                      HistoryCase{"UnknownNever", {State::unknown, State::unknown}, {}},
                      HistoryCase{"PoorAfterUnknown",
                                  {State::poor, State::unknown, State::poor},
                                  {{State::poor, 100}, {State::poor, 102}}},
                      HistoryCase{"CorrectAfterClearing",
                                  {State::correct, std::nullopt, State::correct},
                                  {{State::correct, 100}, {State::correct, 102}}}),
    [](const ::testing::TestParamInfo<HistoryCase>& param) { return param.param.name; });

TEST_F(MonitorControllerTest, ALastingPoorPostureConfirmedEverySecondIsReportedAndRecordedOnce) {
    preferences.setScheduleInterval(0);
    controller = makeController();
    main.runPending();
    transcript.clear();

    const auto slumped = showFace(kSlumpedFace);
    for (int frame = 0; frame < 20; ++frame) showFace(kSlumpedFace);  // about six seconds more
    // Confirmed three seconds after kStart, once, though poor frames keep coming.
    EXPECT_EQ(transcript.linesWith("confirmed"), Lines{at(kStart + 3) + "confirmed poor"});
    EXPECT_EQ(transcript.linesWith("historyDidChange"), Lines{at(kStart + 3) + "historyDidChange"});
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history().front().state, State::poor);
    // The history keeps the start of the first slumped frame, not the time of the confirmation.
    EXPECT_EQ(history().front().start, slumped);
}

TEST_F(MonitorControllerTest, ScreenSleepStopsTheRunningModeObjectAndWakeStartsIt) {
    preferences.setScheduleInterval(0);
    controller = makeController();
    main.runPending();

    workspace.post(WorkspaceNotifications::screensDidSleep);
    // Sleep stops the session yet leaves the controller counted as running, so wake restarts it.
    EXPECT_FALSE(camera.isSessionRunning());
    EXPECT_TRUE(controller->isRunning());
    workspace.post(WorkspaceNotifications::screensDidWake);
    EXPECT_TRUE(camera.isSessionRunning());
    EXPECT_TRUE(controller->isRunning());

    // The woken live mode judges the posture again.
    transcript.clear();
    for (int frame = 0; frame < 12; ++frame) showFace(kSlumpedFace);
    // Twelve frames after the wake are enough for exactly one poor confirmation.
    EXPECT_EQ(transcript.linesWith("confirmed poor").size(), 1u);
}

/// Another receiver of the camera, as the calibration preview is.
class PreviewStandIn final : public CameraDelegate {
public:
    // Drops the frames it is given; only its holding the camera matters here.
    void camera(Camera&, const cv::Mat&, Rect) override {}
    std::string description() const override { return "PreviewViewController"; }
};

TEST_F(MonitorControllerTest, APausedControllerLeavesTheCameraAloneThroughScreenSleepAndWake) {
    preferences.setScheduleInterval(0);
    controller = makeController();
    // Stopped before any sleep, so the paused controller must not restart the camera on wake.
    controller->stop();
    main.runPending();

    workspace.post(WorkspaceNotifications::screensDidSleep);
    workspace.post(WorkspaceNotifications::screensDidWake);
    EXPECT_FALSE(camera.isSessionRunning());  // monitoring stays paused

    const auto preview = std::make_shared<PreviewStandIn>();
    // The preview takes the camera while monitoring is paused.
    camera.startCapture(preview);
    transcript.clear();
    workspace.post(WorkspaceNotifications::screensDidSleep);
    // Sleep leaves the preview's session running, and the wake that follows writes nothing.
    EXPECT_TRUE(camera.isSessionRunning());  // the preview keeps its camera
    workspace.post(WorkspaceNotifications::screensDidWake);
    EXPECT_EQ(transcript.lines(), Lines{});
    EXPECT_FALSE(controller->isRunning());
}

TEST_F(MonitorControllerTest, ANeverStartedControllerIgnoresScreenSleepAndWake) {
    preferences.setScheduleInterval(6);
    controller = makeController();
    // Interval 6 without start(): nothing to stop or restart, so no session lines.
    workspace.post(WorkspaceNotifications::screensDidSleep);
    workspace.post(WorkspaceNotifications::screensDidWake);
    EXPECT_FALSE(camera.isSessionRunning());
    EXPECT_EQ(transcript.linesWith("Session"), Lines{});
}

TEST_F(MonitorControllerTest, EveryStartAndStopOfTheSessionClearsBothPostures) {
    preferences.setScheduleInterval(0);
    controller = makeController();
    main.runPending();
    for (int frame = 0; frame < 12; ++frame) showFace(kSlumpedFace);
    ASSERT_TRUE(controller->delayedPosture());
    transcript.clear();

    // A capture failure ends the session without a stop() call. Both postures are cleared, and the
    // check's end is logged with the error's description.
    backend->fail({"domain", 1, "The camera went away"});  // the session stops by itself
    main.runPending();
    const auto stopped = at(main.clock().now());
    EXPECT_EQ(transcript.lines(), (Lines{stopped + "log nil", stopped + "posture nil", stopped + "confirmed nil",
                                         stopped + "log Check ended without a posture: The camera went away"}));

    // A stale posture is cleared when the session starts again.
    controller->setPosture(Posture{State::correct, 0, std::nullopt});
    transcript.clear();
    // start() with a session reports the cleared posture, and the line carries the stop's time,
    // since no virtual time passes between them.
    controller->start();
    main.runPending();
    EXPECT_EQ(transcript.linesWith("posture"), Lines{stopped + "posture nil"});
    EXPECT_FALSE(controller->posture());
}

TEST_F(MonitorControllerTest, AFrameClassifiedAfterTheSessionStoppedIsDropped) {
    preferences.setScheduleInterval(0);
    controller = makeController();
    main.runPending();
    transcript.clear();

    // The frame waits on the throttle's delay when stop() comes.
    captureQueued(kSlumpedFace);
    controller->stop();
    // The delay runs out after the stop, yet no posture line appears.
    main.advance(MonitorController::kFrameInterval);

    EXPECT_EQ(transcript.linesWith("posture"), Lines{});
    EXPECT_FALSE(controller->posture());
    EXPECT_EQ(mainOperations.operationCount(), 0u);  // the frame queue was let go
}

TEST_F(MonitorControllerTest, TheControllerGoesAtOnceWithAFrameInFlightWhichIsThenDropped) {
    preferences.setScheduleInterval(0);
    controller = makeController();
    main.runPending();
    transcript.clear();

    captureQueued(kSlumpedFace);
    // The weak pointer expiring shows that the frame in flight holds no strong reference to the
    // controller.
    const std::weak_ptr<MonitorController> gone = controller;
    controller.reset();
    EXPECT_TRUE(gone.expired());

    // The delay still runs out and must find nothing to report to.
    main.advance(MonitorController::kFrameInterval);
    EXPECT_EQ(transcript.linesWith("osture"), Lines{});
    EXPECT_EQ(mainOperations.operationCount(), 0u);
}

/// A main screen the test can take away.
class SwitchableScreen final : public MainScreen {
public:
    std::optional<Rect> frame() const override { return frame_; }
    // Public so the test can take the screen away and give it back.
    std::optional<Rect> frame_ = Rect{0, 0, 1440, 900};
};

TEST_F(MonitorControllerTest, EachFrameIsJudgedAgainstTheScreenAndEyeLevelOfItsMoment) {
    SwitchableScreen switchable;
    preferences.setScheduleInterval(0);
    // The same environment as makeController, in positional order, but with the switchable screen.
    controller = MonitorController::make(
        {main, mainOperations, main, main, camera, preferences, switchable, notifications, workspace},
        Detector(std::make_unique<ScriptedFaceDetector>(faces)));
    main.runPending();

    switchable.frame_.reset();
    showFace(kSlumpedFace);
    EXPECT_FALSE(controller->posture());  // no screen: the frame is skipped

    switchable.frame_ = Rect{0, 0, 1440, 900};
    preferences.setEyeLevelInPercent(0.1);  // 90 points: the slumped eyes (150) are above it
    showFace(kSlumpedFace);
    ASSERT_TRUE(controller->posture());
    EXPECT_EQ(controller->posture()->state, State::correct);

    preferences.setEyeLevelInPercent(0.5);
    showFace(kSlumpedFace);
    // At 0.5 the level is 450 points, above the slumped eyes at 150.
    EXPECT_EQ(controller->posture()->state, State::poor);
}

TEST_F(MonitorControllerTest, AScheduledCheckConfirmsPoorThenCorrectThenRestsUntilTheNextBurst) {
    controller = makeController();  // scheduled every minute, default thresholds
    main.runPending();
    transcript.clear();

    const auto slumped = showFace(kSlumpedFace);
    for (int frame = 0; frame < 10; ++frame) showFace(kSlumpedFace);  // until about 3.3 s
    const auto upright = showFace(kUprightFace);
    for (int frame = 0; frame < 22; ++frame) showFace(kUprightFace);  // until about 10.2 s

    // Correct for more than five seconds on the tick at 9 s: the burst ends.
    const auto end = at(kStart + 9);
    // The end of the burst clears the confirmed posture in the same instant that correct is
    // confirmed.
    EXPECT_EQ(transcript.linesWith("confirmed"),
              (Lines{at(kStart + 3) + "confirmed poor", end + "confirmed correct", end + "confirmed nil"}));
    EXPECT_EQ(transcript.linesWith("Session"), Lines{end + "log Session stop"});
    std::vector<std::pair<State, TimeInterval>> recorded;
    for (const auto& posture : history()) recorded.emplace_back(posture.state, posture.start);
    // Both records start at their first frame, not at their confirmation.
    EXPECT_EQ(recorded,
              (std::vector<std::pair<State, TimeInterval>>{{State::poor, slumped}, {State::correct, upright}}));

    main.advance(60);
    EXPECT_TRUE(camera.isSessionRunning());
    // The next burst starts 60 s after the last one ended at 9 s.
    EXPECT_EQ(transcript.linesWith("Session").back(), at(kStart + 69) + "log Session start");
}

TEST_F(MonitorControllerTest, EveryModeAsksTheCameraForNoMoreThanTenFramesASecond) {
    // Scheduled, live and manual, in that order.
    for (const int interval : {1, 0, 6}) {
        SCOPED_TRACE(interval);
        preferences.setScheduleInterval(interval);
        // Reset so that a limit left by the previous mode cannot pass the check.
        backend->lastFrameRateLimit = 0;
        controller = makeController();
        controller->start();
        main.runPending();
        // Stops this interval's run if the session never came up, so the limit read below belongs
        // to this mode.
        ASSERT_TRUE(camera.isSessionRunning());
        EXPECT_EQ(backend->lastFrameRateLimit, kMonitoringFramesPerSecond);
        controller->stop();
        controller.reset();
        // Lets the session's last notifications run before the next controller is made.
        main.runPending();
    }
}

const CaptureError kHeldElsewhere =
    CaptureError::make(CaptureErrorCode::deviceBusy, "The camera \"Built-in Camera\" is in use by another program.");

TEST_F(MonitorControllerTest, AScheduledCheckWithTheCameraHeldElsewhereIsSkippedQuietlyAndTheNextCheckTriesAgain) {
    const struct {
        const char* name;
        /// Before the controller starts its first burst.
        std::function<void()> before;
        /// Once the burst has started the camera.
        std::function<void()> after;
    } cases[] = {
        {"busy once the session runs", [] {}, [this] { backend->fail(kHeldElsewhere); }},
        {"busy when the burst starts",
         [this] {
             // Attaching this device now fails with the busy error, before the first burst starts
             // the camera.
             backend->attachErrors[kDevice.uniqueID] = kHeldElsewhere;
             camera.selectVideoDevice(kDevice);
         },
         [] {}},
    };
    // Each case builds its own controller; the end of the loop stops it, drains the queue and
    // clears the history.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transcript.clear();
        c.before();
        controller = makeController();  // scheduled every minute: a burst begins
        main.runPending();
        // Starts counted so far, to show the next check starts exactly once more.
        const auto startsBefore = backend->startCount;

        c.after();
        faces->set(kSlumpedFace);  // whatever shows up would be poor
        // Twenty seconds, less than the minute to the next check.
        main.advance(20);

        EXPECT_FALSE(camera.isSessionRunning());
        EXPECT_EQ(camera.unavailability(), "Camera in use by another program");
        // The skipped check leaves the controller running for the next one.
        EXPECT_TRUE(controller->isRunning());
        EXPECT_THAT(transcript.linesWith("confirmed"), ::testing::IsEmpty()) << "no alert, nothing confirmed";
        EXPECT_THAT(history(), ::testing::IsEmpty());
        EXPECT_THAT(alerts->texts, ::testing::IsEmpty());
        // One log line says the check ended because the camera was busy.
        EXPECT_EQ(transcript.linesWith("Check ended without a posture: Camera in use by another program").size(), 1U);

        // Released; the next check, a minute after the skipped one ended, runs as usual.
        backend->attachErrors.clear();
        // The next check comes a minute after the skipped one; with the error gone, its start
        // reaches the back end once.
        main.advance(60);
        ASSERT_TRUE(camera.isSessionRunning());
        EXPECT_EQ(backend->startCount, startsBefore + 1);
        // Fifteen slumped frames then record a poor posture, as in any check.
        for (int frame = 0; frame < 15; ++frame) showFace(kSlumpedFace);
        EXPECT_EQ(camera.unavailability(), std::nullopt);
        ASSERT_FALSE(history().empty());
        EXPECT_EQ(history().back().state, State::poor);
        controller->stop();
        controller.reset();
        main.runPending();
        // Cleared so the next case starts from an empty history.
        preferences.setHistory({});
    }
}

TEST_F(MonitorControllerTest, LiveModeWithTheCameraHeldElsewhereWaitsThirtySecondsAndTriesAgain) {
    const struct {
        const char* name;
        /// Before live monitoring starts.
        std::function<void()> before;
        /// Once it has started the camera.
        std::function<void()> after;
    } cases[] = {
        {"busy once the session runs", [] {}, [this] { backend->fail(kHeldElsewhere); }},
        {"busy when monitoring starts",
         [this] {
             // Busy while monitoring starts; the after step clears the error so the retry
             // succeeds.
             backend->attachErrors[kDevice.uniqueID] = kHeldElsewhere;
             camera.selectVideoDevice(kDevice);
         },
         [this] { backend->attachErrors.clear(); }},
    };
    preferences.setScheduleInterval(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transcript.clear();
        c.before();
        // Counted before the controller exists, so its own first start is included below.
        const auto startsBefore = backend->startCount;
        controller = makeController();
        main.runPending();
        c.after();
        faces->set(kSlumpedFace);
        main.runPending();
        const auto failedAt = main.clock().now();
        const auto triesBefore = backend->startCount;
        // Depending on the case, the controller's start may or may not have reached the back end,
        // but at most once.
        EXPECT_LE(triesBefore, startsBefore + 1);
        // One second short of the wait, nothing has been tried again.
        main.advance(TickingMonitor::kRetryAfterCameraInUse - 1);
        EXPECT_FALSE(camera.isSessionRunning());
        EXPECT_EQ(camera.unavailability(), "Camera in use by another program");
        EXPECT_EQ(backend->startCount, triesBefore) << "not tried again before the wait is over";
        EXPECT_TRUE(controller->isRunning()) << "live monitoring waits, it does not stop";
        EXPECT_THAT(transcript.linesWith("confirmed poor"), ::testing::IsEmpty());
        EXPECT_THAT(alerts->texts, ::testing::IsEmpty()) << "a camera in use is no alert";

        // The last second brings exactly one more start, exactly one wait after the failure.
        main.advance(1);
        EXPECT_TRUE(camera.isSessionRunning());
        EXPECT_EQ(backend->startCount, triesBefore + 1);
        EXPECT_EQ(main.clock().now() - failedAt, TickingMonitor::kRetryAfterCameraInUse);
        for (int frame = 0; frame < 15; ++frame) showFace(kSlumpedFace);
        EXPECT_EQ(camera.unavailability(), std::nullopt);
        ASSERT_TRUE(controller->delayedPosture());
        EXPECT_EQ(controller->delayedPosture()->state, State::poor) << "live monitoring goes on as usual";

        // Held again: another wait. Pausing ends the waiting for good.
        backend->fail(kHeldElsewhere);
        main.runPending();
        const auto lastTries = backend->startCount;
        controller->stop();
        main.advance(2 * TickingMonitor::kRetryAfterCameraInUse);
        EXPECT_FALSE(camera.isSessionRunning());
        EXPECT_EQ(backend->startCount, lastTries);
        controller.reset();
        main.runPending();
    }
}

TEST_F(MonitorControllerTest, ACameraFaultDuringAScheduledCheckEndsItWithoutAPostureAndTheNextCheckComesAsUsual) {
    const VideoDevice other{"usb-Other_Camera-video-index0", "Other Camera"};
    const auto readFailure =
        CaptureError::make(CaptureErrorCode::readFailed, "The camera \"Built-in Camera\" stopped delivering pictures.");
    const struct {
        const char* name;
        std::function<void()> fault;
        /// What makes the next check end at once as well.
        std::function<void()> recur;
        std::function<void()> mend;
        std::string status;
        std::vector<std::string> alerts;
    } cases[] = {
        {"the camera stops delivering pictures",
         [&] { backend->fail(readFailure); },
         [&] { backend->fail(readFailure); },
         [] {},
         readFailure.description,
         {readFailure.description}},
        {"the camera unplugged while another remains",
         [this] { backend->unplug(kDevice.uniqueID); },
         [] {},
         [this] { backend->plugIn(kDevice); },
         "The chosen camera \"Built-in Camera\" is not connected",
         {}},
    };
    // Another camera is plugged in for each case, so losing the chosen camera leaves one to switch
    // to, which must not happen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->plugIn(other);
        controller = makeController();  // scheduled every minute
        main.runPending();
        // Twelve slumped frames confirm poor before the fault.
        for (int frame = 0; frame < 12; ++frame) showFace(kSlumpedFace);
        ASSERT_EQ(controller->delayedPosture()->state, State::poor);
        const auto recorded = history().size();
        transcript.clear();

        c.fault();
        // Lets the failure reach the controller through the main queue.
        main.runPending();
        EXPECT_EQ(controller->delayedPosture(), std::nullopt) << "the cover goes at once";
        EXPECT_EQ(controller->posture(), std::nullopt);
        EXPECT_FALSE(camera.isSessionRunning());
        // The camera's unavailability carries the case's own status.
        EXPECT_EQ(camera.unavailability(), c.status);
        EXPECT_EQ(history().size(), recorded);
        EXPECT_EQ(transcript.linesWith("Check ended without a posture").size(), 1U);

        // The next check a minute later finds the camera still unusable and ends at once.
        main.advance(60);
        // A read failure is raised again on the next check; an unplugged camera is still gone.
        c.recur();
        main.runPending();
        EXPECT_FALSE(camera.isSessionRunning());
        EXPECT_EQ(camera.unavailability(), c.status);
        EXPECT_EQ(transcript.linesWith("Check ended without a posture").size(), 2U);
        // The read failure is alerted once over two checks; the unplug raises no alert.
        EXPECT_EQ(alerts->texts, c.alerts) << "one alert, not one a check";

        // Mended: the check after that watches and judges again.
        c.mend();
        // A minute after the failed check, the next one starts on the mended camera.
        main.advance(60);
        ASSERT_TRUE(camera.isSessionRunning());
        EXPECT_EQ(camera.videoInputDevice(), kDevice) << "never the other camera";
        for (int frame = 0; frame < 12; ++frame) showFace(kSlumpedFace);
        EXPECT_EQ(history().size(), recorded + 1);
        controller->stop();
        controller.reset();
        main.runPending();
        // Takes the extra camera away again so the next case plugs it in afresh.
        backend->unplug(other.uniqueID);
        main.runPending();
        alerts->texts.clear();
    }
}

TEST_F(MonitorControllerTest, LiveModeLosingTheCameraUnderTheCoverClearsItAndResumesOnceTheCameraIsBack) {
    preferences.setScheduleInterval(0);
    controller = makeController();
    main.runPending();
    for (int frame = 0; frame < 12; ++frame) showFace(kSlumpedFace);
    ASSERT_EQ(controller->delayedPosture()->state, State::poor);
    transcript.clear();

    // With no other camera plugged in, unplugging leaves none at all.
    backend->unplug(kDevice.uniqueID);
    main.runPending();
    const auto lost = at(main.clock().now());
    // Only the cover is cleared; nothing is confirmed for the loss itself.
    EXPECT_EQ(transcript.linesWith("confirmed"), Lines{lost + "confirmed nil"});
    EXPECT_FALSE(camera.isSessionRunning());
    EXPECT_EQ(camera.unavailability(), "No camera found");
    EXPECT_THAT(alerts->texts, ::testing::ElementsAre("No video devices available"));

    // Three waits' worth of retries with no camera leave the cover cleared.
    main.advance(TickingMonitor::kRetryAfterCameraInUse * 3);  // retries find no camera
    EXPECT_EQ(controller->delayedPosture(), std::nullopt);
    main.advance(TickingMonitor::kRetryAfterCameraInUse / 2);  // halfway through a wait
    // Plugging in halfway through a wait starts the session at once, not at the end of the wait.
    backend->plugIn(kDevice);
    main.runPending();
    ASSERT_TRUE(camera.isSessionRunning()) << "watching again at once, with nothing done by the user";
    for (int frame = 0; frame < 12; ++frame) showFace(kSlumpedFace);
    EXPECT_EQ(controller->delayedPosture()->state, State::poor);
    EXPECT_EQ(history().size(), 2U) << "the poor posture before and after, nothing for the loss";
    EXPECT_EQ(alerts->texts.size(), 1U);
    EXPECT_EQ(transcript.linesWith("is back").size(), 1U);
}

TEST_F(MonitorControllerTest, AManualCheckEndsOnACameraFaultAndIsNotTriedAgain) {
    preferences.setScheduleInterval(6);
    controller = makeController();
    controller->start();
    main.runPending();
    ASSERT_TRUE(camera.isSessionRunning());

    backend->fail(CaptureError::make(CaptureErrorCode::readFailed, "The camera stopped delivering pictures."));
    // Two minutes pass after a read failure in a running manual check.
    main.advance(120);
    EXPECT_FALSE(camera.isSessionRunning());
    // Still the one start: a manual check is not retried.
    EXPECT_EQ(backend->startCount, 1);
    EXPECT_EQ(controller->posture(), std::nullopt);
}

TEST_F(MonitorControllerTest, AFrameInFlightWhenThePreviewTakesTheCameraIsNotJudged) {
    const struct {
        const char* name;
        cv::Mat frame;
    } cases[] = {{"a slumped face", litFrame()},
                 {"a covered lens", cv::Mat(kFrameHeight, kFrameWidth, CV_8UC3, cv::Scalar::all(0))}};
    // A lit frame and a black frame, each still in flight when monitoring stops.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        preferences.setScheduleInterval(0);
        controller = makeController();
        main.runPending();
        transcript.clear();

        captureQueued(kSlumpedFace, c.frame);
        // Monitoring stops and the preview takes the camera before the throttle delay ends.
        controller->stop();
        const auto preview = std::make_shared<PreviewStandIn>();
        camera.startCapture(preview);
        main.advance(MonitorController::kFrameInterval);

        EXPECT_EQ(controller->posture(), std::nullopt);
        // Even the black frame does not mark the camera covered.
        EXPECT_FALSE(controller->isCameraCovered());
        EXPECT_EQ(transcript.linesWith("posture"), Lines{});
        camera.stopCapture();
        controller.reset();
        main.runPending();
    }
}

TEST_F(MonitorControllerTest, ACoveredOrDarkCameraRecordsNothingRaisesNoAlertAndSaysSo) {
    // Sensor noise of a few grey levels on an even picture.
    const auto noisy = [](double level, double noise) {
        cv::Mat frame(kFrameHeight, kFrameWidth, CV_8UC3);
        // A fixed seed makes the noise the same on every run: normal noise with mean `level` and
        // deviation `noise`.
        cv::RNG(3).fill(frame, cv::RNG::NORMAL, level, noise);
        return frame;
    };
    const struct {
        const char* name;
        cv::Mat frame;
    } cases[] = {
        {"a dark room", noisy(8, 4)},
        {"a hand over the lens, lit from behind", noisy(90, 1.5)},
    };
    // Each case uses a default scheduled controller and shows frames until the session stops or 40
    // are shown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller = makeController();
        main.runPending();
        transcript.clear();
        const auto began = main.clock().now();

        // A detector would see things in the noise: a slumped face, say.
        for (int frame = 0; frame < 40 && camera.isSessionRunning(); ++frame) showFace(kSlumpedFace, c.frame);

        // Eleven seconds into the burst, unknown is confirmed and cleared in the same instant.
        EXPECT_THAT(transcript.linesWith("confirmed"),
                    (Lines{at(began + 11) + "confirmed unknown", at(began + 11) + "confirmed nil"}))
            << "the burst ends as one without a face";
        EXPECT_THAT(history(), ::testing::IsEmpty());
        // Said to be covered once, and uncovered once when the burst stopped.
        EXPECT_EQ(transcript.linesWith("camera covered").size(), 1U);
        EXPECT_EQ(transcript.linesWith("camera uncovered"), Lines{at(began + 11) + "camera uncovered"})
            << "the session stopped: no longer said to be covered through the standby";
        EXPECT_FALSE(controller->isCameraCovered());

        // The next burst, a minute later, judges an upright face normally and says nothing of a
        // cover.
        main.advance(60);
        showFace(kUprightFace);
        EXPECT_FALSE(controller->isCameraCovered());
        EXPECT_EQ(controller->posture()->state, State::correct);
        controller->stop();
        controller.reset();
        main.runPending();
    }
}

TEST_F(MonitorControllerTest, WithSeveralFacesTheOneNearestTheCalibratedFaceIsJudgedElseTheLargest) {
    // A colleague close behind, large and upright; the user smaller, slumped.
    const FaceFeature colleague{Rect{70, 40, 80, 70}, Point{90, 90}, Point{130, 90}};
    // The user's face is 40x40 and the colleague's 80x70, so size alone picks the colleague.
    const FaceFeature user{Rect{10, 0, 40, 40}, Point{20, 25}, Point{40, 25}};
    const Size frame{kFrameWidth, kFrameHeight};
    const struct {
        const char* name;
        std::optional<FacePlacement> calibrated;
        State judged;
    } cases[] = {
        {"nothing calibrated: the largest", std::nullopt, State::correct},
        {"calibrated where the user sits", placementOf(user.bounds, frame), State::poor},
        {"calibrated a little off", FacePlacement{0.2, 0.2, 0.3, 0.3}, State::poor},
        {"calibrated where the colleague is", placementOf(colleague.bounds, frame), State::correct},
    };
    // Each case makes a controller after the calibration is stored or removed, and feeds it one
    // frame with both faces.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.calibrated) {
            storeCalibratedFace(preferences.userDefaults(), *c.calibrated);
        } else {
            // Removing the key leaves no calibration, so the larger face is judged.
            preferences.userDefaults().removeValue(kCalibratedFaceKey);
        }
        controller = makeController();  // reads the calibrated face as it starts
        main.runPending();
        captureFacesQueued({colleague, user});
        main.advance(MonitorController::kFrameInterval);
        ASSERT_TRUE(controller->posture());
        // Calibrated near the user, even a little off, the user's poor posture is judged; near the
        // colleague or with nothing calibrated, the colleague's correct one is.
        EXPECT_EQ(controller->posture()->state, c.judged);
        controller->stop();
        controller.reset();
        main.runPending();
    }
}

}  // namespace
}  // namespace spinewise::testing
