#pragma once

#include "foundation/Geometry.hpp"
#include "foundation/Queue.hpp"

#include <opencv2/core/mat.hpp>

#include <functional>
#include <memory>
#include <mutex>

namespace spinewise {

/// The session's frame output: hands captured frames to one handler on one
/// serial queue, newest frame only. A frame offered while an earlier one still
/// waits for the queue replaces it, so a slow handler never works through a
/// backlog: the next frame it gets is the one captured last.
class VideoDataOutput : public std::enable_shared_from_this<VideoDataOutput> {
public:
    /// The frame (BGR, 8 bits a channel) and its clean aperture, the whole frame.
    using FrameHandler = std::function<void(const cv::Mat& frame, Rect cleanAperture)>;

    /// Whether the handler would take a frame now; asked on capture threads.
    using Readiness = std::function<bool()>;

    /// `queue` must outlive the output and every delivery it schedules.
    /// Without `readiness` the handler always would.
    static std::shared_ptr<VideoDataOutput> make(Queue& queue, FrameHandler handler, Readiness readiness = {});

    VideoDataOutput(const VideoDataOutput&) = delete;
    VideoDataOutput& operator=(const VideoDataOutput&) = delete;

    /// From any thread; returns at once. The output keeps the frame without copying it.
    void offer(cv::Mat frame);

    /// From any thread: whether a frame offered now would be handed on as it
    /// is, neither replacing one that waits for the queue nor waiting itself
    /// for the handler to finish, and the handler would take it. The capture
    /// decodes only such frames.
    bool wantsFrame() const;

private:
    VideoDataOutput(Queue& queue, FrameHandler handler, Readiness readiness)
        : queue_(queue), handler_(std::move(handler)), readiness_(std::move(readiness)) {}

    void deliver();

    Queue& queue_;
    const FrameHandler handler_;
    const Readiness readiness_;
    mutable std::mutex mutex_;
    cv::Mat latest_;
    bool deliveryScheduled_ = false;
    bool handlerRunning_ = false;
};

}  // namespace spinewise
