/*
 * Keeps only the newest offered frame and runs the handler on the queue with at most one delivery
 * pending; the two flags, guarded by the mutex, tell wantsFrame() when a frame would wait or
 * replace another.
 */
#include "camera/VideoDataOutput.hpp"

namespace spinewise {

std::shared_ptr<VideoDataOutput> VideoDataOutput::make(Queue& queue, FrameHandler handler, Readiness readiness) {
    return std::shared_ptr<VideoDataOutput>(new VideoDataOutput(queue, std::move(handler), std::move(readiness)));
}

void VideoDataOutput::offer(cv::Mat frame) {
    {
        const std::lock_guard lock(mutex_);
        latest_ = std::move(frame);
        // A delivery is already queued: it will pick up this frame instead of the one it replaced.
        if (deliveryScheduled_) return;
        deliveryScheduled_ = true;
    }
    // The task holds only a weak pointer, so it does nothing once the output is gone.
    queue_.async([weak = weak_from_this()] {
        if (const auto output = weak.lock()) output->deliver();
    });
}

bool VideoDataOutput::wantsFrame() const {
    {
        const std::lock_guard lock(mutex_);
        if (deliveryScheduled_ || handlerRunning_) return false;
    }
    // Outside the lock: the handler's owner may take locks of its own.
    return !readiness_ || readiness_();
}

void VideoDataOutput::deliver() {
    cv::Mat frame;
    {
        const std::lock_guard lock(mutex_);
        frame = std::move(latest_);
        latest_.release();
        deliveryScheduled_ = false;
        handlerRunning_ = true;
    }
    handler_(frame, Rect{0, 0, static_cast<double>(frame.cols), static_cast<double>(frame.rows)});
    const std::lock_guard lock(mutex_);
    handlerRunning_ = false;
}

}  // namespace spinewise
