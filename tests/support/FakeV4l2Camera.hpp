/*
 * Simulates a V4L2 capture device that the tests control. It lists fixed mode offers, keeps a
 * current format that setMode replaces, and runs a pool of four buffers. Each buffer is free,
 * filled with test bytes and waiting, or held by the capture between dequeue and enqueue. The test
 * calls push to fill free buffers, while the streams opened on it take buffers through
 * waitForFrame, dequeue and enqueue. One mutex guards all state, and a condition variable wakes
 * waiters when a frame or an error arrives. Errors can be injected into setMode, start and the
 * next wait.
 */
#pragma once

#include "camera/V4l2Stream.hpp"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace spinewise::testing {

/// A made-up V4L2 camera: the modes it lists, its own format, and the frames
/// a test pushes into its buffers. The streams opened on it share it; thread-safe.
class FakeV4l2Camera {
    // Runs the action under the mutex and returns what it returns; every accessor below goes
    // through it except waitForFrame, which needs a unique_lock to wait.
    template <class Action>
    auto locked(Action action) const {
        const std::lock_guard lock(mutex_);
        return action();
    }

public:
    // Buffer indexes run from 0 to 3.
    static constexpr std::uint32_t kBufferCount = 4;

    // Without an initial format, currentFormat fails with EINVAL until setMode succeeds.
    explicit FakeV4l2Camera(std::vector<ModeOffer> offers, std::optional<NodeFormat> ownFormat = std::nullopt)
        : offers_(std::move(offers)), ownFormat_(ownFormat) {}

    /// setMode() fails with `error` from now on (0: it works).
    void failSetMode(int error) {
        // The error stays until this method is called again with 0.
        locked([&] { setModeError_ = error; });
    }
    /// startStreaming() fails with `error` from now on (0: it works).
    void failStart(int error) {
        locked([&] { startError_ = error; });
    }
    /// The next wait for a frame fails with `error`.
    void failNextWait(int error) {
        // Waiters are notified so that a capture already blocked in waitForFrame returns this
        // error at once.
        locked([&] { waitError_ = error; });
        changed_.notify_all();
    }

    /// Fills a buffer the camera has with `bytes`; false when the capture holds them all.
    bool push(std::vector<std::uint8_t> bytes, bool damaged = false) {
        {
            const std::lock_guard lock(mutex_);
            if (free_.empty()) return false;
            const auto index = *free_.begin();
            free_.erase(free_.begin());
            contents_[index] = std::move(bytes);
            filled_.push_back({index, contents_[index].size(), damaged});
        }
        // Waiters are notified after the lock is released, so a woken waiter can take the mutex at
        // once.
        changed_.notify_all();
        return true;
    }

    std::vector<CaptureMode> modesSet() const {
        return locked([&] { return modesSet_; });
    }
    bool isStreaming() const {
        return locked([&] { return streaming_; });
    }
    /// Buffers taken by the capture and not handed back.
    std::size_t buffersHeld() const {
        // Every buffer is free, filled or held. After start all four are free; one push leaves
        // three free and one filled, so none are held; one dequeue then makes one held.
        return locked([&] { return kBufferCount - free_.size() - filled_.size(); });
    }

    // The stream's side.
    std::vector<ModeOffer> offers() const {
        return locked([&] { return offers_; });
    }
    std::variant<NodeFormat, int> setMode(const CaptureMode& mode) {
        return locked([&]() -> std::variant<NodeFormat, int> {
            if (setModeError_ != 0) return setModeError_;
            modesSet_.push_back(mode);
            // YUYV uses two bytes per pixel, so a width of 640 gives 1280 bytes per line; any
            // other pixel format reports 0.
            ownFormat_ = NodeFormat{mode, mode.pixelFormat == V4L2_PIX_FMT_YUYV ? 2 * mode.width : 0};
            return *ownFormat_;
        });
    }
    std::variant<NodeFormat, int> currentFormat() const {
        return locked([&]() -> std::variant<NodeFormat, int> {
            // EINVAL while no format has been set or given.
            if (!ownFormat_) return EINVAL;
            return *ownFormat_;
        });
    }
    // Unless start is set to fail, it makes all four buffers free again, dropping any filled
    // frames that were not taken.
    int start() {
        return locked([&] {
            if (startError_ != 0) return startError_;
            streaming_ = true;
            free_.clear();
            filled_.clear();
            for (std::uint32_t index = 0; index < kBufferCount; ++index) free_.insert(index);
            return 0;
        });
    }
    void stop() {
        // Only clears the flag; the buffers keep their state until the next start.
        locked([&] { streaming_ = false; });
    }
    int waitForFrame(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        // Wakes on an injected error, a filled buffer or a stop request.
        changed_.wait(lock, stop, [&] { return waitError_ != 0 || !filled_.empty(); });
        // A stop request wins even when a frame or an error is waiting.
        if (stop.stop_requested()) return ECANCELED;
        // Returns the injected error and clears it, so only one wait fails; with a frame waiting
        // it returns 0.
        return std::exchange(waitError_, 0);
    }
    std::variant<FilledBuffer, int> dequeue() {
        return locked([&]() -> std::variant<FilledBuffer, int> {
            // EAGAIN when no filled buffer is waiting.
            if (filled_.empty()) return EAGAIN;
            const auto buffer = filled_.front();
            filled_.pop_front();
            return buffer;
        });
    }
    int enqueue(std::uint32_t index) {
        return locked([&] {
            // An index out of range, or one already free, is refused with EINVAL.
            if (index >= kBufferCount || free_.contains(index)) return EINVAL;
            free_.insert(index);
            return 0;
        });
    }
    std::span<const std::uint8_t> bytes(const FilledBuffer& buffer) const {
        // The span points into the buffer's stored bytes and stays valid until a later push
        // refills that index.
        return locked([&] { return std::span<const std::uint8_t>(contents_[buffer.index]); });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    const std::vector<ModeOffer> offers_;
    std::optional<NodeFormat> ownFormat_;
    int setModeError_ = 0;
    int startError_ = 0;
    int waitError_ = 0;
    std::vector<CaptureMode> modesSet_;
    bool streaming_ = false;
    std::set<std::uint32_t> free_;
    std::deque<FilledBuffer> filled_;
    // One byte vector per buffer index, replaced by each push to that index.
    std::vector<std::uint8_t> contents_[kBufferCount];
};

/// A stream on a fake camera; streaming stops when it goes.
class FakeV4l2Stream final : public V4l2Stream {
public:
    // The stream and the test share the camera, so the camera outlives whichever of them goes
    // first.
    explicit FakeV4l2Stream(std::shared_ptr<FakeV4l2Camera> camera) : camera_(std::move(camera)) {}
    // Destroying a stream clears the camera's streaming flag, which the test can check through
    // isStreaming.
    ~FakeV4l2Stream() override { camera_->stop(); }
    FakeV4l2Stream(const FakeV4l2Stream&) = delete;
    FakeV4l2Stream& operator=(const FakeV4l2Stream&) = delete;

    std::vector<ModeOffer> modes() const override { return camera_->offers(); }
    // Each override forwards to the shared camera, so injected failures and pushed frames reach
    // every stream opened on it.
    std::variant<NodeFormat, int> setMode(const CaptureMode& mode) override { return camera_->setMode(mode); }
    std::variant<NodeFormat, int> currentFormat() const override { return camera_->currentFormat(); }
    int startStreaming() override { return camera_->start(); }
    int waitForFrame(std::stop_token stop) override { return camera_->waitForFrame(stop); }
    std::variant<FilledBuffer, int> dequeue() override { return camera_->dequeue(); }
    int enqueue(std::uint32_t index) override { return camera_->enqueue(index); }
    std::span<const std::uint8_t> bytes(const FilledBuffer& buffer) const override { return camera_->bytes(buffer); }

private:
    const std::shared_ptr<FakeV4l2Camera> camera_;
};

}  // namespace spinewise::testing
