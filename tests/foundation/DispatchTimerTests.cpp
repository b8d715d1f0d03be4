/*
 * Runs DispatchTimer on a VirtualMainQueue, whose clock moves only through advance and runPending,
 * so each block logs the exact virtual time it ran at. The cases fix the timing rules: deadlines
 * lie on a grid counted from creation; stop holds back firings and start delivers at most one held
 * firing; a one-shot fires once in its life. They also cover destroying a timer while a firing is
 * queued or while its own block runs, a chain of timers started from an OperationQueue,
 * destruction racing a block on a real SerialQueue, and the fatal error for a repeating timer
 * without a positive interval.
 */
#include "foundation/DispatchTimer.hpp"

#include "foundation/OperationQueue.hpp"
#include "foundation/SerialQueue.hpp"
#include "support/VirtualMainQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace spinewise {
namespace {

using Times = std::vector<TimeInterval>;

class DispatchTimerTest : public testing::Test {
protected:
    // Every firing records the virtual time it ran at. The fixture's clock starts at 0, so the
    // first deadline of a timer made at once is at its interval.
    std::unique_ptr<DispatchTimer> makeTimer(TimeInterval interval, bool repeats) {
        return std::make_unique<DispatchTimer>(interval, repeats, main,
                                               [this] { firings.push_back(main.clock().now()); });
    }

    VirtualMainQueue main;
    Times firings;
};

TEST_F(DispatchTimerTest, RepeatingTimerStartedAtCreationFiresEveryIntervalFromThen) {
    auto timer = makeTimer(1, true);
    timer->start();
    // Firings at 1, 2 and 3; the next deadline, 4, is not reached.
    main.advance(3.5);
    EXPECT_EQ(firings, (Times{1, 2, 3}));
}

TEST_F(DispatchTimerTest, FirstDeadlineCountsFromCreationNotFromStart) {
    auto timer = makeTimer(1, true);
    main.advance(0.5);
    timer->start();
    // The clock reaches 2.25: deadlines 1 and 2 from creation, not 1.5 and 2.5.
    main.advance(1.75);
    EXPECT_EQ(firings, (Times{1, 2}));
}

TEST_F(DispatchTimerTest, StopWithholdsFiringsAndStartDeliversOneHeldFiringPromptlyKeepingTheGrid) {
    auto timer = makeTimer(1, true);
    timer->start();
    main.advance(1.5);
    timer->stop();
    main.advance(3);  // deadlines 2, 3 and 4 pass while stopped
    EXPECT_EQ(firings, (Times{1}));

    timer->start();
    // Start at 4.5 queues one firing for the missed deadlines 2, 3 and 4, and runPending delivers
    // it. The next firing stays on the grid at 5.
    main.runPending();
    main.advance(1);

    EXPECT_EQ(firings, (Times{1, 4.5, 5}));
}

TEST_F(DispatchTimerTest, RestartBeforeTheNextDeadlineDeliversNothingEarly) {
    auto timer = makeTimer(1, true);
    timer->start();
    main.advance(1.25);
    timer->stop();
    timer->start();
    // No deadline passed while stopped, so nothing is held; the clock reaches 2.25 with only
    // deadline 2 added.
    main.advance(1);
    EXPECT_EQ(firings, (Times{1, 2}));
}

TEST_F(DispatchTimerTest, RepeatedStartsAndStopsDoNotUnbalanceTheTimer) {
    auto timer = makeTimer(1, true);
    timer->start();
    timer->start();
    main.advance(2);
    EXPECT_EQ(firings, (Times{1, 2}));
    EXPECT_TRUE(timer->isRunning());

    timer->stop();
    timer->stop();
    EXPECT_FALSE(timer->isRunning());
    timer->start();  // one start resumes after any number of stops
    main.advance(1);
    EXPECT_EQ(firings, (Times{1, 2, 3}));
}

TEST_F(DispatchTimerTest, OneShotTimerFiresOnceInItsLifeHoweverOftenStarted) {
    auto timer = makeTimer(60, false);
    timer->start();
    main.advance(59.5);
    EXPECT_TRUE(firings.empty());
    main.advance(0.5);
    EXPECT_EQ(firings, (Times{60}));
    // Still reported as running after its single firing; only stop changes that.
    EXPECT_TRUE(timer->isRunning());

    timer->stop();
    timer->start();
    main.advance(300);
    EXPECT_EQ(firings, (Times{60}));
}

// A zero interval is allowed for a one-shot. The firing is queued by start and runs at time 0.
TEST_F(DispatchTimerTest, OneShotTimerOfZeroSecondsFiresAtOnce) {
    auto timer = makeTimer(0, false);
    timer->start();
    main.runPending();
    EXPECT_EQ(firings, (Times{0}));
}

TEST_F(DispatchTimerTest, TimerNeverStartedNeverFires) {
    // Destroyed without starting. The kept timer is also never started.
    makeTimer(1, true).reset();
    auto kept = makeTimer(1, true);
    main.advance(10);
    EXPECT_TRUE(firings.empty());
}

TEST_F(DispatchTimerTest, DestroyedTimerNeverReachesItsBlockEvenWithAFiringQueued) {
    std::unique_ptr<DispatchTimer> victim = makeTimer(1, true);
    // Created and started before victim with the same deadline, so its firing runs first and
    // destroys victim before victim's queued firing.
    DispatchTimer killer(1, true, main, [&] { victim.reset(); });  // due at the same moment, queued first
    killer.start();
    victim->start();

    main.advance(5);

    // Proves the killer's block ran; the empty firings prove victim's block never did.
    EXPECT_EQ(victim, nullptr);
    EXPECT_TRUE(firings.empty());
}

TEST_F(DispatchTimerTest, TimerDestroyedInsideItsOwnBlockFiresNoMore) {
    std::unique_ptr<DispatchTimer> timer;
    int calls = 0;
    timer = std::make_unique<DispatchTimer>(1, true, main, [&, captured = std::make_shared<int>(7)] {
        ++calls;
        timer.reset();
        EXPECT_EQ(*captured, 7);  // the block's captures outlive the timer until the block returns
    });
    timer->start();
    main.advance(5);
    // A repeating timer, yet only one call: destroying it from inside its block ends all later
    // firings.
    EXPECT_EQ(calls, 1);
}

TEST_F(DispatchTimerTest, TenMinutesOfScheduledChecksRunExactly) {
    // Bursts of six one-second ticks separated by one-minute waits, each step
    // started from an operation queue and timed on the main queue.
    OperationQueue steps{main};
    std::unique_ptr<DispatchTimer> timer;
    Times tickTimes;
    Times burstStarts;
    std::function<void()> startBurst;
    const auto startStandby = [&] {
        steps.addOperation(std::make_shared<BlockOperation>([&] {
            timer = std::make_unique<DispatchTimer>(60, false, main, [&] { startBurst(); });
            timer->start();
        }));
    };
    startBurst = [&] {
        steps.addOperation(std::make_shared<BlockOperation>([&] {
            burstStarts.push_back(main.clock().now());
            timer = std::make_unique<DispatchTimer>(1, true, main, [&] {
                tickTimes.push_back(main.clock().now());
                // Virtual time is exact, so the equality holds at the sixth tick. Asking for the
                // standby here replaces the repeating timer later, from an operation, not inside
                // its own block.
                if (main.clock().now() - burstStarts.back() == 6) startStandby();
            });
            timer->start();
        }));
    };

    startBurst();
    main.advance(600);

    Times expectedStarts;
    Times expectedTicks;
    // Each cycle takes 6 s of ticks and a 60 s wait, so bursts start at 0, 66, …, 594. The last
    // burst's sixth tick lands exactly at 600.
    for (TimeInterval start = 0; start < 600; start += 66) {
        expectedStarts.push_back(start);
        for (int tick = 1; tick <= 6; ++tick) expectedTicks.push_back(start + tick);
    }
    EXPECT_EQ(burstStarts, expectedStarts);
    EXPECT_EQ(tickTimes, expectedTicks);
    EXPECT_EQ(main.clock().now(), 600);
}

TEST(DispatchTimer, DestroyedOnAnotherThreadWaitsForTheBlockInProgress) {
    SerialQueue queue("test.timer");
    std::promise<void> entered;
    std::promise<void> release;
    std::atomic<bool> blockReturned = false;
    // A real serial queue with a 1 ms one-shot. The block holds until release is set.
    auto timer = std::make_unique<DispatchTimer>(0.001, false, queue, [&] {
        entered.set_value();
        release.get_future().wait();
        blockReturned = true;
    });
    timer->start();
    entered.get_future().wait();

    auto destroyed = std::async(std::launch::async, [&] {
        timer.reset();
        return blockReturned.load();
    });
    // After 20 ms, reset is still blocked because the block has not returned.
    EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    release.set_value();

    // True only if reset returned after the block finished.
    EXPECT_TRUE(destroyed.get());
}

TEST(DispatchTimerDeathTest, RepeatingTimerWithoutAPositiveIntervalStopsTheProgram) {
    VirtualMainQueue main;
    EXPECT_DEATH(DispatchTimer(0, true, main, [] {}),
                 "Fatal error: DispatchTimer: a repeating timer needs a positive interval");
}

}  // namespace
}  // namespace spinewise
