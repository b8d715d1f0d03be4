/*
 * Checks that VideoDataOutput keeps at most one waiting frame, replacing it with each newer offer,
 * and delivers it on the given queue together with a clean-aperture rectangle. wantsFrame reports
 * whether the output would take another frame. Work still queued is dropped once the output is
 * released. VirtualMainQueue runs queued tasks only when the test calls runPending. SerialQueue
 * runs them on its own thread, so the busy-handler test synchronises through promises and a mutex.
 */
#include "camera/VideoDataOutput.hpp"
#include "foundation/SerialQueue.hpp"
#include "support/CameraTestSupport.hpp"
#include "support/VirtualMainQueue.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

namespace spinewise::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(VideoDataOutput, FramesOfferedBeforeTheQueueGetsToThemCollapseIntoTheNewest) {
    VirtualMainQueue queue;
    std::vector<int> delivered;
    std::vector<Rect> apertures;
    const auto output = VideoDataOutput::make(queue, [&](const cv::Mat& frame, Rect cleanAperture) {
        delivered.push_back(frameNumber(frame));
        apertures.push_back(cleanAperture);
    });

    // Four offers before the queue runs schedule only one task, so frames 1 to 3 are overwritten
    // and only frame 4 is delivered. Frame 5, offered after the queue has drained, schedules a
    // task of its own.
    for (int number = 1; number <= 4; ++number) output->offer(numberedFrame(number, {200, 100}));
    EXPECT_EQ(queue.pendingTaskCount(), 1u);
    queue.runPending();
    output->offer(numberedFrame(5, {200, 100}));
    queue.runPending();

    EXPECT_THAT(delivered, ElementsAre(4, 5));
    // Each aperture spans the whole 200x100 frame from the origin.
    EXPECT_THAT(apertures, ElementsAre(Rect{0, 0, 200, 100}, Rect{0, 0, 200, 100}));
}

TEST(VideoDataOutput, AHandlerStillBusyGetsTheFrameCapturedLastWhenItIsDone) {
    SerialQueue queue("test.frames");
    std::promise<void> entered;
    std::promise<void> release;
    std::mutex mutex;
    std::vector<int> delivered;
    const auto output = VideoDataOutput::make(queue, [&](const cv::Mat& frame, Rect) {
        const int number = frameNumber(frame);
        {
            const std::lock_guard lock(mutex);
            delivered.push_back(number);
        }
        // Frame 0 holds the handler on the queue's thread until the test releases it, so frames 1
        // to 6 are all offered while the handler is busy.
        if (number == 0) {
            entered.set_value();
            release.get_future().wait();
        }
    });

    output->offer(numberedFrame(0));
    entered.get_future().wait();
    for (int number = 1; number <= 6; ++number) output->offer(numberedFrame(number));
    release.set_value();
    // The empty task waits for the queue to reach it, and the test relies on that to have frame 6
    // delivered before it checks.
    queue.sync([] {});

    // The handler appended under this mutex on the queue's thread, so reading the vector needs it
    // too.
    const std::lock_guard lock(mutex);
    EXPECT_THAT(delivered, ElementsAre(0, 6));
}

TEST(VideoDataOutput, WantsAFrameOnlyWhileNoneWaitsForTheQueueAndTheHandlerIsIdle) {
    VirtualMainQueue queue;
    std::shared_ptr<VideoDataOutput> output;
    std::vector<bool> wantedWhileHandling;
    output = VideoDataOutput::make(queue,
                                   [&](const cv::Mat&, Rect) { wantedWhileHandling.push_back(output->wantsFrame()); });

    EXPECT_TRUE(output->wantsFrame());
    output->offer(numberedFrame(1));
    EXPECT_FALSE(output->wantsFrame()) << "a frame waits for the queue";
    queue.runPending();
    // While the handler is running, wantsFrame is false even though no frame is waiting.
    EXPECT_THAT(wantedWhileHandling, ElementsAre(false));
    EXPECT_TRUE(output->wantsFrame()) << "the handler is done";
}

TEST(VideoDataOutput, WantsNoFrameWhileTheHandlerWouldNotTakeOne) {
    VirtualMainQueue queue;
    bool ready = false;
    // The third argument is a readiness predicate that wantsFrame consults.
    const auto output = VideoDataOutput::make(
        queue, [](const cv::Mat&, Rect) {}, [&] { return ready; });

    EXPECT_FALSE(output->wantsFrame());
    ready = true;
    EXPECT_TRUE(output->wantsFrame());
    output->offer(numberedFrame(1));
    // A waiting frame makes wantsFrame false even while the predicate returns true.
    EXPECT_FALSE(output->wantsFrame()) << "a frame waits for the queue, whatever the handler says";
}

TEST(VideoDataOutput, NothingIsDeliveredOnceTheOutputIsGone) {
    VirtualMainQueue queue;
    int deliveries = 0;
    auto output = VideoDataOutput::make(queue, [&](const cv::Mat&, Rect) { ++deliveries; });
    output->offer(numberedFrame(1));
    // The output is released before its queued task runs, so the task must not reach the handler.
    output.reset();
    queue.runPending();
    EXPECT_EQ(deliveries, 0);
}

}  // namespace
}  // namespace spinewise::testing
