#pragma once

#include "detection/Detector.hpp"
#include "foundation/Clock.hpp"

#include <opencv2/core/mat.hpp>

#include <optional>

namespace spinewise {

/// Finds the face in a stream of frames once per interval of a clock: the
/// searches are due on a grid one interval apart, and the first frame at or
/// past each due time is searched, so that a camera whose frames do not fall
/// on the grid (15 fps against 0.1 s) still gives one search per interval on
/// average. Frames in between get the face found last. A search that comes
/// over an interval late (a gap in the frames) starts the grid afresh. A
/// frame of another size is always searched, since an earlier face would not
/// fit it. One thread at a time.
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
    TimeInterval nextDue(TimeInterval now) const;

    Detector detector_;
    const Clock& clock_;
    TimeInterval interval_;
    std::optional<TimeInterval> lastSearch_;
    TimeInterval nextSearch_ = 0;
    cv::Size searchedSize_;
    std::optional<DetectedFace> face_;
};

}  // namespace spinewise
