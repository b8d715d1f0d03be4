/*
 * Hands every camera frame to Throttle, which runs the handler on the operation queue once the
 * interval, measured on the delay queue, has passed.
 */
#include "engine/ThrottledFrameReceiver.hpp"

#include "monitoring/Throttle.hpp"

namespace spinewise {

ThrottledFrameReceiver::ThrottledFrameReceiver(std::string description, OperationQueue& operationQueue,
                                               Queue& delayQueue, TimeInterval interval, Handler handler)
    : description_(std::move(description)), operationQueue_(operationQueue), delayQueue_(delayQueue),
      interval_(interval), handler_(std::move(handler)) {}

void ThrottledFrameReceiver::camera(Camera&, const cv::Mat& frame, Rect cleanAperture) {
    // Copying a cv::Mat shares its pixels by reference count, so the frame stays alive for the
    // delayed job.
    Throttle::throttle(
        operationQueue_, interval_, [this, frame, cleanAperture] { handler_(frame, cleanAperture); }, delayQueue_);
}

}  // namespace spinewise
