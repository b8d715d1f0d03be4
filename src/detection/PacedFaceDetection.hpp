#pragma once

#include "detection/Detector.hpp"
#include "foundation/Clock.hpp"

#include <opencv2/core/mat.hpp>

#include <optional>

namespace spinewise {

/// Finds the face in a stream of frames at most once per interval of a
/// clock: a frame that comes sooner after the last search gets the face found
/// then. A frame of another size is always searched, since an earlier face
/// would not fit it. One thread at a time.
class PacedFaceDetection {
public:
    /// The preview's pace: ten searches a second are enough for the line and
    /// the face markers to follow the user.
    static constexpr TimeInterval kInterval = 0.1;

    /// `clock` outlives the detection.
    PacedFaceDetection(Detector detector, const Clock& clock, TimeInterval interval = kInterval)
        : detector_(std::move(detector)), clock_(clock), interval_(interval) {}

    /// The face in `frame` (BGR) or the face found last, in image coordinates.
    std::optional<DetectedFace> faceIn(const cv::Mat& frame);

    /// The clock that paces it; any thread.
    const Clock& clock() const { return clock_; }

private:
    bool searchDue(TimeInterval now, cv::Size size) const;

    Detector detector_;
    const Clock& clock_;
    TimeInterval interval_;
    std::optional<TimeInterval> lastSearch_;
    cv::Size searchedSize_;
    std::optional<DetectedFace> face_;
};

}  // namespace spinewise
