/*
 * Checks OperationQueue, which holds added operations until they finish. It starts each one on its
 * underlying queue (a VirtualMainQueue or a SerialQueue) once its dependencies have finished or it
 * has been cancelled. VirtualMainQueue runs nothing until runPending or advance is called, so each
 * test decides exactly when queued work happens. LaterOperation stays executing after start()
 * until finish(), and stands for operations that end later. The tests cover start order,
 * dependencies across queues, cancellation, and addOperations with waiting.
 */
#include "foundation/OperationQueue.hpp"
#include "foundation/SerialQueue.hpp"
#include "support/VirtualMainQueue.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace spinewise {
namespace {

/// An operation that stays executing after start() until finish() is called,
/// like the delay steps built on the queue.
class LaterOperation final : public Operation {
public:
    void start() override {
        // A cancelled operation finishes at once without ever executing.
        if (isCancelled()) {
            finish();
            return;
        }
        set("isExecuting", executing_, true);
    }
    // Clears isExecuting before setting isFinished, each change announced so that observing queues
    // learn the operation is done.
    void finish() {
        set("isExecuting", executing_, false);
        set("isFinished", finished_, true);
    }
    bool isExecuting() const override { return executing_; }
    bool isFinished() const override { return finished_; }

private:
    // Wraps each change in willChangeValue and didChangeValue, the pairing that KeyValueObservable
    // requires.
    void set(const char* keyPath, std::atomic<bool>& flag, bool value) {
        willChangeValue(keyPath);
        flag = value;
        didChangeValue(keyPath);
    }
    // Atomic because the flags may be read from a thread other than the one that sets them, such
    // as a waiting caller.
    std::atomic<bool> executing_ = false;
    std::atomic<bool> finished_ = false;
};

class OperationQueueTest : public testing::Test {
protected:
    std::shared_ptr<BlockOperation> recording(std::string name) {
        return std::make_shared<BlockOperation>([this, name = std::move(name)] {
            runs.push_back(name);
            // onMainQueue stays true only if every recorded run happened on the main queue.
            onMainQueue = onMainQueue && main.isCurrent();
        });
    }

    VirtualMainQueue main;
    OperationQueue queue{main};
    std::vector<std::string> runs;
    bool onMainQueue = true;
};

TEST_F(OperationQueueTest, StartsOperationsOnTheUnderlyingQueueInAddOrderOnceTheirDependenciesFinished) {
    auto a = recording("a");
    auto b = recording("b");
    auto c = recording("c");
    a->addDependency(c);
    // Passing false returns without waiting. Here a depends on c, so b and c start in add order,
    // and a starts only after c finishes, giving b, c, a.
    queue.addOperations({a, b, c}, false);
    // Adding only schedules work on the virtual queue; nothing has run yet.
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(queue.operationCount(), 3u);

    main.runPending();

    EXPECT_EQ(runs, (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_TRUE(onMainQueue);
    EXPECT_TRUE(a->isFinished() && b->isFinished() && c->isFinished());
    EXPECT_EQ(queue.operationCount(), 0u);
}

TEST_F(OperationQueueTest, DependentWaitsForAnOperationThatFinishesLater) {
    auto delay = std::make_shared<LaterOperation>();
    auto work = recording("work");
    work->addDependency(delay);
    queue.addOperations({delay, work}, false);
    main.runPending();
    EXPECT_TRUE(delay->isExecuting());
    EXPECT_TRUE(runs.empty());

    // The finish is scheduled 5 virtual seconds ahead, and advance(5) runs it along with the
    // dependent work it releases.
    main.asyncAfter(5, [&] { delay->finish(); });
    main.advance(5);

    EXPECT_EQ(runs, std::vector<std::string>{"work"});
    EXPECT_EQ(queue.operationCount(), 0u);
}

TEST_F(OperationQueueTest, DependencyOnAnotherQueuesOperationIsHonoured) {
    OperationQueue other{main};
    auto first = std::make_shared<LaterOperation>();
    auto second = recording("second");
    second->addDependency(first);
    other.addOperation(first);
    queue.addOperation(second);
    main.runPending();
    EXPECT_TRUE(runs.empty());

    // finish is called directly on the test thread; the queue then schedules the dependent on
    // main, and runPending runs it.
    first->finish();
    main.runPending();

    EXPECT_EQ(runs, std::vector<std::string>{"second"});
}

TEST_F(OperationQueueTest, OperationExecutesWhileItsWorkRuns) {
    std::shared_ptr<BlockOperation> operation;
    bool executingInside = false;
    // The closure captures operation by reference because it is assigned only after the closure is
    // made; it records isExecuting while the work runs.
    operation = std::make_shared<BlockOperation>([&] { executingInside = operation->isExecuting(); });
    queue.addOperation(operation);
    main.runPending();
    EXPECT_TRUE(executingInside);
    EXPECT_FALSE(operation->isExecuting());
    EXPECT_TRUE(operation->isFinished());
}

TEST_F(OperationQueueTest, CancelAllFinishesPendingOperationsAndTheirDependentsWithoutTheirWork) {
    auto running = std::make_shared<LaterOperation>();
    auto dependent = recording("dependent");
    dependent->addDependency(running);
    auto waiting = recording("waiting");
    queue.addOperation(running);
    main.runPending();
    // These are added after running has started, so dependent waits on it and waiting is ready but
    // not yet started.
    queue.addOperations({dependent, waiting}, false);

    queue.cancelAllOperations();
    main.runPending();

    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(dependent->isCancelled() && dependent->isFinished());
    EXPECT_TRUE(waiting->isCancelled() && waiting->isFinished());
    // Cancelling does not stop an operation that is already executing; it stays executing and
    // still counts toward operationCount.
    EXPECT_TRUE(running->isCancelled() && running->isExecuting());
    EXPECT_EQ(queue.operationCount(), 1u);  // the running one ends in its own time

    running->finish();
    // The count drops as soon as finish is called, without another runPending.
    EXPECT_EQ(queue.operationCount(), 0u);
}

TEST_F(OperationQueueTest, CancellingOneOperationMakesItReadyAtOnce) {
    auto never = std::make_shared<LaterOperation>();
    auto dependent = recording("dependent");
    dependent->addDependency(never);
    queue.addOperation(dependent);
    main.runPending();

    // Cancelling makes the operation ready even though its dependency never finishes, and it then
    // finishes without running its work.
    dependent->cancel();
    main.runPending();

    EXPECT_TRUE(dependent->isFinished());
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(queue.operationCount(), 0u);
}

TEST(OperationQueue, AddAndWaitReturnsOnceEveryOperationFinishedOnTheUnderlyingQueue) {
    SerialQueue serial("test.operations");
    OperationQueue queue{serial};
    std::vector<std::string> runs;
    bool onSerialQueue = true;
    const auto recording = [&](std::string name) {
        return std::make_shared<BlockOperation>([&, name] {
            runs.push_back(name);
            onSerialQueue = onSerialQueue && serial.isCurrent();
        });
    };
    auto first = recording("first");
    auto second = recording("second");
    second->addDependency(first);
    auto cancelled = recording("cancelled");
    cancelled->cancel();

    // Passing true blocks until all three have finished. They are added in the order second,
    // cancelled, first, yet the dependency makes first run before second, and the cancelled
    // operation finishes without running.
    queue.addOperations({second, cancelled, first}, true);

    EXPECT_EQ(runs, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(onSerialQueue);
    EXPECT_TRUE(cancelled->isFinished());
}

TEST(OperationQueue, WaiterReturnsWhenItsOperationsAreCancelledBeforeTheyStart) {
    VirtualMainQueue main;
    OperationQueue queue{main};
    auto never = std::make_shared<LaterOperation>();
    bool workRan = false;
    auto work = std::make_shared<BlockOperation>([&] { workRan = true; });
    work->addDependency(never);
    // The waiter thread blocks inside addOperations; the main thread spins until the queue holds
    // the operation, so the cancel cannot come before the add.
    std::thread waiter([&] { queue.addOperations({work}, true); });
    while (queue.operationCount() == 0) std::this_thread::yield();

    queue.cancelAllOperations();
    main.runPending();
    waiter.join();

    EXPECT_FALSE(workRan);
    EXPECT_TRUE(work->isFinished());
}

TEST(OperationQueueDeathTest, WaitingOnTheThreadThatRunsTheOperationsStopsTheProgram) {
    VirtualMainQueue main;
    OperationQueue queue{main};
    // The operations would run on this same thread through the virtual main queue, so waiting here
    // could never end; the queue stops the program instead.
    EXPECT_DEATH(queue.addOperations({std::make_shared<BlockOperation>([] {})}, true),
                 "Fatal error: OperationQueue: waiting for operations on the thread that runs them");
}

}  // namespace
}  // namespace spinewise
