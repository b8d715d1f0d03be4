// Scheduled mode: bursts that end on a lasting correct or unknown posture,
// standbys of whole minutes, stopping in either step, and the full cycle.
#include "support/MonitorTestSupport.hpp"

#include "foundation/SerialQueue.hpp"
#include "monitoring/ScheduleController.hpp"

#include <atomic>
#include <ostream>

namespace spinewise::testing {
namespace {

using State = Posture::State;

class ScheduleControllerTest : public MonitorTest {
protected:
    // The controller is attached through the shared fixture before each test runs.
    ScheduleControllerTest() { attach(controller); }

    /// Runs a burst from now on a posture that is correct from the start; it ends 6 seconds later.
    void runCorrectBurst() {
        // The posture counts from the current time, so a burst of correct posture confirms and
        // ends 6 seconds later.
        setPosture(State::correct, main.clock().now());
        main.advance(6);
    }

    ScheduleController controller{environment(), main};  // the steps start on the main queue
};

// One ending: the posture and when it began, when the burst ends, and the expected log line.
struct BurstEnding {
    State state;
    TimeInterval postureStart;
    TimeInterval endsAt;
    std::string line;
};

void PrintTo(const BurstEnding& ending, std::ostream* out) {
    *out << toString(ending.state) << " since " << ending.postureStart;
}

class BurstEndingTest : public ScheduleControllerTest, public ::testing::WithParamInterface<BurstEnding> {};

TEST_P(BurstEndingTest, ConfirmsThenWritesTheLineThenStopsWatchingAndTicksNoMore) {
    const auto& [state, postureStart, endsAt, line] = GetParam();
    setPosture(state, postureStart);
    controller.start();
    // Nothing of the next burst appears yet.
    main.advance(endsAt + 59.5);  // the standby's minute has not run out yet

    const auto at = decimal(endsAt) + " ";
    EXPECT_EQ(transcript.lines(),
              (Lines{"0 start", at + "confirm " + std::string(toString(state)), at + "log " + line, at + "stop"}));
    // The tick that ends the burst is the last ask.
    EXPECT_EQ(datasource->askTimes.back(), endsAt);
}

// Correct posture since -0.25 is 5.25 seconds old at the tick at 5, so it ends there. The log
// gives the posture's age with at least one decimal.
INSTANTIATE_TEST_SUITE_P(
    Endings, BurstEndingTest,
    ::testing::Values(BurstEnding{State::correct, 0, 6, "Stop monitoring due to correct posture. 6.0s"},
                      BurstEnding{State::correct, -0.25, 5, "Stop monitoring due to correct posture. 5.25s"},
                      BurstEnding{State::unknown, 0, 11, "Stop monitoring due to unknown posture duration. 11.0s"}));

// Minutes are truncated: 1.5 waits 60 seconds and 2.5 waits 120, counted from the end of the
// burst.
TEST_F(ScheduleControllerTest, StandbyLastsTheIntervalTruncatedToWholeMinutes) {
    const std::pair<double, TimeInterval> cases[] = {{1, 60}, {1.5, 60}, {2.5, 120}, {5, 300}};
    for (const auto& [interval, wait] : cases) {
        SCOPED_TRACE(interval);
        preferences->setScheduleInterval(interval);
        controller.start();
        runCorrectBurst();
        const TimeInterval standbyBegan = main.clock().now();
        transcript.clear();

        main.advance(wait - 0.5);
        EXPECT_TRUE(transcript.lines().empty());
        main.advance(0.5);
        EXPECT_EQ(transcript.lines(), Lines{decimal(standbyBegan + wait) + " start"});
        // Stopped so the next case starts afresh.
        controller.stop();
    }
}

TEST_F(ScheduleControllerTest, IntervalChangedDuringAStandbyAppliesFromTheNextStandby) {
    controller.start();
    runCorrectBurst();
    preferences->setScheduleInterval(3);
    main.advance(60);
    runCorrectBurst();
    main.advance(180);

    // The standby under way when the interval changes keeps its minute (6 to 66); the one after
    // the burst ending at 72 waits 3 minutes, to 252.
    EXPECT_EQ(transcript.linesWith("start"), (Lines{"0 start", "66 start", "252 start"}));
}

TEST_F(ScheduleControllerTest, StopDuringAStandbyTellsOnceAndTheOldWaitEndsInNothing) {
    controller.start();
    runCorrectBurst();
    main.advance(24);
    controller.stop();
    main.advance(600);

    // The standby's wait does not start a burst at 66 after the stop at 30, and nothing is left
    // queued.
    EXPECT_EQ(transcript.linesWith("stop"), (Lines{"6 stop", "30 stop"}));
    EXPECT_EQ(transcript.linesWith("start"), Lines{"0 start"});
    EXPECT_EQ(main.pendingTaskCount(), 0u);
}

TEST_F(ScheduleControllerTest, StopDuringABurstEndsItsConfirmationsAndItsTicks) {
    setPosture(State::poor, 0);
    controller.start();
    main.advance(4.5);
    controller.stop();
    setPosture(State::correct, 0);  // would end the burst, were it still ticking
    main.advance(600);

    EXPECT_EQ(transcript.lines(), (Lines{"0 start", "3 confirm poor", "4 confirm poor", "4.5 stop"}));
    // The last ask is the tick at 4; the correct posture set after the stop is never read.
    EXPECT_EQ(datasource->askTimes.back(), 4);
    EXPECT_EQ(main.pendingTaskCount(), 0u);
}

TEST_F(ScheduleControllerTest, StopBeforeTheBurstBeganLeavesNothingBehind) {
    setPosture(State::poor, 0);
    controller.start();
    controller.stop();
    main.advance(600);

    EXPECT_EQ(transcript.lines(), (Lines{"0 start", "0 stop"}));
    // Stopped before the first tick, so the datasource is never asked.
    EXPECT_TRUE(datasource->askTimes.empty());
    EXPECT_EQ(main.pendingTaskCount(), 0u);
}

TEST_F(ScheduleControllerTest, CycleOfSeveralMinutesWatchesDuringBurstsOnly) {
    preferences->setScheduleInterval(2);
    setPosture(State::poor, 0);
    controller.start();
    main.advance(5.5);
    setPosture(State::correct, 5.5);  // sits up
    main.advance(125.5);              // the next burst begins at 131
    datasource->posture.reset();      // the camera has not classified a frame yet
    main.advance(2);
    setPosture(State::unknown, 133);  // nobody in front of the camera
    main.advance(131);                // the next burst begins at 264
    setPosture(State::correct, 264);
    main.advance(36);
    controller.stop();
    main.advance(300);

    EXPECT_EQ(transcript.lines(), (Lines{
                                      "0 start",
                                      "3 confirm poor",
                                      "4 confirm poor",
                                      "5 confirm poor",
                                      "11 confirm correct",
                                      "11 log Stop monitoring due to correct posture. 5.5s",
                                      "11 stop",
                                      "131 start",
                                      "144 confirm unknown",
                                      "144 log Stop monitoring due to unknown posture duration. 11.0s",
                                      "144 stop",
                                      "264 start",
                                      "270 confirm correct",
                                      "270 log Stop monitoring due to correct posture. 6.0s",
                                      "270 stop",
                                      "300 stop",
                                  }));
    // Ticks from 1 to 11, from 132 to 144 (silent at 132 and 133 while there is no posture), and
    // from 265 to 270; none during standbys.
    EXPECT_EQ(datasource->askTimes.size(), 11u + 13u + 6u);
}

TEST_F(ScheduleControllerTest, BurstsAskAndConfirmAsThemselvesWhileTheControllerTellsWhenToWatch) {
    controller.start();
    runCorrectBurst();

    ASSERT_EQ(delegate->senders.size(), 3u);  // start, confirm, stop
    const Monitor* burst = delegate->senders[1];
    // Start and stop come from the controller, the confirmation from a separate burst monitor.
    EXPECT_EQ(delegate->senders, (std::vector<const Monitor*>{&controller, burst, &controller}));
    EXPECT_NE(burst, &controller);
    // The burst describes itself as the controller does.
    EXPECT_EQ(delegate->senderDescriptions[1], "Scheduled");
    // All six asks, at 1 to 6, come from the burst.
    EXPECT_EQ(datasource->askers, std::vector<const Monitor*>(6, burst));
}

TEST_F(ScheduleControllerTest, DatasourceAndDelegateSetDuringABurstServeFromTheNextBurstOn) {
    controller.start();
    Transcript otherTranscript{main.clock()};
    const auto otherDelegate = std::make_shared<RecordingDelegate>(otherTranscript);
    const auto otherDatasource = std::make_shared<ScriptedDatasource>(main.clock());
    otherDatasource->posture = Posture{State::correct, 66, {}};
    controller.setDelegate(otherDelegate);
    controller.setDatasource(otherDatasource);
    runCorrectBurst();
    main.advance(66);

    EXPECT_EQ(transcript.linesWith("confirm"), Lines{"6 confirm correct"});
    // The stop at 6 already goes to the new delegate, although the confirmation at 6 went to the
    // old one.
    EXPECT_EQ(otherTranscript.lines(), (Lines{"6 stop", "66 start", "72 confirm correct", "72 stop"}));
    // The next burst's first tick, one second after its start at 66, asks the new datasource.
    EXPECT_EQ(otherDatasource->askTimes.front(), 67);
}

TEST_F(ScheduleControllerTest, StepsStartedOnAQueueOfTheirOwnRunTheSameCycle) {
    SerialQueue stepQueue("schedule-steps");
    ScheduleController threaded(environment(), stepQueue);
    attach(threaded);
    // An empty sync returns once every step queued before it has run, so the following advance
    // sees what those steps scheduled.
    const auto stepsStarted = [&stepQueue] { stepQueue.sync([] {}); };

    setPosture(State::correct, 0);
    threaded.start();
    stepsStarted();
    main.advance(6);  // the burst ends; the standby starts on the step queue
    stepsStarted();
    main.advance(60);  // the standby ends; the next burst starts on the step queue
    stepsStarted();
    setPosture(State::unknown, 66);
    main.advance(11);
    stepsStarted();
    main.advance(30);
    threaded.stop();
    stepsStarted();
    main.advance(120);

    EXPECT_EQ(transcript.lines(), (Lines{
                                      "0 start",
                                      "6 confirm correct",
                                      "6 log Stop monitoring due to correct posture. 6.0s",
                                      "6 stop",
                                      "66 start",
                                      "77 confirm unknown",
                                      "77 log Stop monitoring due to unknown posture duration. 11.0s",
                                      "77 stop",
                                      "107 stop",
                                  }));
    // Nothing is left on the main queue after the stop.
    EXPECT_EQ(main.pendingTaskCount(), 0u);
}

/// Counts the calls, and those that came off the main queue.
class ThreadNotingDelegate final : public MonitorDelegate {
public:
    // Keeps a reference to the main queue, which must outlive this delegate.
    explicit ThreadNotingDelegate(const Queue& main) : main_(main) {}

    void monitorDidConfirm(Monitor&, const Posture&) override { note(); }
    void monitorDidStartWatching(Monitor&) override {
        note();
        ++starts;
    }
    void monitorDidStopWatching(Monitor&) override {
        note();
        ++stops;
    }

    // Atomic because calls may come from the step queue's thread while the test reads them.
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    std::atomic<int> offMainCalls{0};

private:
    void note() {
        if (!main_.isCurrent()) ++offMainCalls;
    }

    const Queue& main_;
};

// Repeating 300 times varies whether the burst began on the step queue before cameraCannotWatch.
// Each run gives one start and one stop, and the final stop adds one more.
TEST_F(ScheduleControllerTest, CameraThatCannotWatchEndsTheBurstOnTheMainThreadWhetherOrNotItHadBegun) {
    // The steps start on a thread of their own, as in the program: the burst
    // may or may not have begun there when the camera turns out busy.
    SerialQueue stepQueue("schedule-steps");
    ScheduleController threaded(environment(), stepQueue);
    const auto noting = std::make_shared<ThreadNotingDelegate>(main);
    threaded.setDatasource(datasource);
    threaded.setDelegate(noting);
    setPosture(State::poor, 0);  // keeps a burst going unless it is ended
    constexpr int kRuns = 300;
    for (int run = 0; run < kRuns; ++run) {
        threaded.start();
        threaded.cameraCannotWatch();
        stepQueue.sync([] {});  // the cancelled burst, and the standby, start
        main.advance(1);        // a begun burst's tick, and any finish heard on the main queue
        stepQueue.sync([] {});
        // Runs what the second sync posted to the main queue, without moving the clock.
        main.runPending();
    }
    threaded.stop();
    stepQueue.sync([] {});
    main.advance(600);

    EXPECT_EQ(noting->offMainCalls, 0);
    EXPECT_EQ(noting->starts, kRuns);
    EXPECT_EQ(noting->stops, kRuns + 1);
}

TEST_F(ScheduleControllerTest, CameraThatCannotWatchSendsTheBurstToStandbyAndTheNextCheckComesAsUsual) {
    setPosture(State::poor, 0);
    controller.start();
    main.advance(3.5);
    controller.cameraCannotWatch();
    controller.cameraCannotWatch();  // during the standby: nothing
    main.advance(60);

    // Poor confirms at 3. The first cameraCannotWatch at 3.5 stops the burst and begins the
    // standby, so the next burst starts a minute later, at 63.5.
    EXPECT_EQ(transcript.lines(), (Lines{"0 start", "3 confirm poor", "3.5 stop", "63.5 start"}));
}

}  // namespace
}  // namespace spinewise::testing
