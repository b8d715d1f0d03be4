#include "detection/PacedFaceDetection.hpp"

namespace spinewise {
namespace {

/// Frames spaced exactly one interval apart are not passed over for the
/// clock's rounding.
constexpr TimeInterval kRoundingAllowance = 0.001;

}  // namespace

std::optional<DetectedFace> PacedFaceDetection::faceIn(const cv::Mat& frame) {
    const TimeInterval now = clock_.now();
    if (searchDue(now, frame.size())) {
        face_ = detector_.detectFace(frame);
        nextSearch_ = nextDue(now);
        lastSearch_ = now;
        searchedSize_ = frame.size();
    }
    return face_;
}

bool PacedFaceDetection::searchDue(TimeInterval now, cv::Size size) const {
    if (!lastSearch_ || size != searchedSize_) return true;
    // A clock set back counts as time enough.
    return now >= nextSearch_ - kRoundingAllowance || now < *lastSearch_;
}

TimeInterval PacedFaceDetection::nextDue(TimeInterval now) const {
    const bool onTheGrid = lastSearch_ && now >= nextSearch_ - kRoundingAllowance && now - nextSearch_ < interval_;
    return onTheGrid ? nextSearch_ + interval_ : now + interval_;
}

}  // namespace spinewise
