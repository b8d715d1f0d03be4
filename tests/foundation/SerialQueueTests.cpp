/*
 * Checks SerialQueue, which runs tasks one at a time on a single worker thread named after the
 * queue. async tasks run in submission order, sync tasks run while the caller waits, and
 * asyncAfter tasks run by deadline and can be cancelled through the handle they return. Destroying
 * the queue runs the tasks already due and drops the delayed ones.
 */
#include "foundation/SerialQueue.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace spinewise {
namespace {

using Monotonic = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

TEST(SerialQueue, RunsTasksOneByOneInSubmissionOrderOnItsNamedThread) {
    SerialQueue queue("com.brightfold.video-output-queue");
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 100; ++i)
        queue.async([&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });

    std::string threadName;
    bool currentInside = false;
    // The sync task is queued behind the 100 async ones, so once it returns all of them have run
    // and the vectors can be read without locking.
    queue.sync([&] {
        char name[16] = {};
        // The 16-byte buffer fits a 15-character thread name plus the terminator, so the expected
        // name is the queue's name cut to its first 15 bytes.
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadName = name;
        currentInside = queue.isCurrent();
    });

    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    for (const auto& thread : threads) EXPECT_EQ(thread, threads.front());
    EXPECT_EQ(threadName, "com.brightfold.");
    EXPECT_TRUE(currentInside);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, DelayedTasksRunInDeadlineOrderNoEarlierThanTheirDelay) {
    SerialQueue queue("test.delays");
    struct Run {
        std::string name;
        double after;
    };
    std::vector<Run> runs;
    std::promise<void> done;
    const auto begin = Monotonic::now();
    const auto record = [&](std::string name) {
        // Each recorded closure stores its name and the seconds elapsed since begin at the moment
        // it runs.
        return [&, name] { runs.push_back({name, Seconds(Monotonic::now() - begin).count()}); };
    };
    // Tasks are submitted in reverse of their deadlines (the longest delay first, then the shorter
    // one, then no delay), so the observed order can come only from the deadlines.
    queue.asyncAfter(0.06, [&] {
        record("late")();
        done.set_value();
    });
    queue.asyncAfter(0.02, record("early"));
    queue.async(record("now"));

    // The late task fulfils the promise and has the last deadline, so once this wait returns all
    // three tasks have run.
    done.get_future().wait();

    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].name, "now");
    EXPECT_EQ(runs[1].name, "early");
    EXPECT_GE(runs[1].after, 0.02);
    EXPECT_EQ(runs[2].name, "late");
    EXPECT_GE(runs[2].after, 0.06);
}

TEST(SerialQueue, CancelledDelayedTaskDoesNotRun) {
    SerialQueue queue("test.cancel");
    std::atomic<bool> cancelledRan = false;
    const auto handle = queue.asyncAfter(0.01, [&] { cancelledRan = true; });
    // The handle is cancelled before its 0.01 s deadline; the 0.03 s task runs after that
    // deadline, by which time the cancelled task would already have run.
    handle.cancel();
    std::promise<void> later;
    queue.asyncAfter(0.03, [&] { later.set_value(); });

    later.get_future().wait();

    EXPECT_FALSE(cancelledRan);
}

TEST(SerialQueue, DestructionRunsTheTasksAlreadyDueAndDropsDelayedOnes) {
    std::vector<std::string> runs;
    bool delayedRan = false;
    std::promise<void> release;
    {
        SerialQueue queue("test.shutdown");
        // This task blocks the worker until release is set, so the next three tasks are all queued
        // before the worker can move on.
        queue.async([&] { release.get_future().wait(); });  // holds the queue while more work arrives
        queue.async([&] { runs.push_back("first"); });
        queue.async([&] { runs.push_back("second"); });
        queue.asyncAfter(3600, [&] { delayedRan = true; });
        // Release happens before the queue's destructor, which then runs first and second but
        // drops the task delayed by an hour.
        release.set_value();
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(delayedRan);
}

TEST(SerialQueueDeathTest, SyncOnItsOwnThreadStopsTheProgram) {
    // The threadsafe style re-executes the test binary for the death test, which matters because
    // the queue starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The inner sync would run on the queue's own worker and wait on that same worker, so the
    // queue stops the program with this message.
    EXPECT_DEATH(
        {
            SerialQueue queue("test.self-sync");
            queue.sync([&] { queue.sync([] {}); });
        },
        "Fatal error: SerialQueue \"test.self-sync\": sync called on its own thread");
}

}  // namespace
}  // namespace spinewise
