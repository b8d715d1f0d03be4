#pragma once

#include "camera/Camera.hpp"
#include "detection/PacedFaceDetection.hpp"
#include "foundation/Geometry.hpp"
#include "foundation/Queue.hpp"
#include "windows/calibration/MonochromeTint.hpp"

#include <QImage>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace spinewise {

/// One camera frame made ready for the preview: the picture as the preview
/// shows it (see previewPicture) and the face found in the frame, or found
/// last, in image coordinates (origin bottom left).
struct AnalyzedFrame {
    QImage picture;
    Size imageSize;
    std::optional<DetectedFace> face;
};

/// The preview's camera receiver. Each frame goes to the work queue, where
/// the face is looked for (at PacedFaceDetection's pace) and the picture is
/// made at the preview's size, tinted while a filter is set; the result then
/// goes to the main queue. Until it has arrived there, and for
/// kFrameInterval after the frame came, the receiver wants no frame, so the
/// camera decodes none that would not be shown; a frame that comes all the
/// same while a result is on its way is dropped. The last frame is kept: a
/// new area or filter makes its picture again.
class PreviewFrameAnalyzer final : public CameraDelegate, public std::enable_shared_from_this<PreviewFrameAnalyzer> {
public:
    using FrameConsumer = std::function<void(AnalyzedFrame)>;
    using PictureConsumer = std::function<void(QImage)>;

    /// About 15 frames a second at most, the rate the camera is asked for: the
    /// preview of a faster camera looks no different. A little under 1/15 s, so
    /// that a frame of a 15 or 30 fps camera that comes early is not missed.
    static constexpr TimeInterval kFrameInterval = 0.06;

    /// Both consumers run on `mainQueue`; the queues outlive the analyzer's tasks.
    static std::shared_ptr<PreviewFrameAnalyzer> make(PacedFaceDetection detection, Queue& workQueue, Queue& mainQueue,
                                                      FrameConsumer frameConsumer, PictureConsumer pictureConsumer);

    /// Frame queue.
    void camera(Camera& camera, const cv::Mat& frame, Rect cleanAperture) override;
    /// Any thread.
    bool wantsFrame() const override;
    std::string description() const override { return "PreviewViewController"; }

    /// Main thread: the area the pictures fit in; the last frame's picture is made again in it.
    void setArea(QSize area);
    /// Main thread: the tint from now on; the last frame's picture is made again with it.
    void setFilter(std::optional<MonochromeFilter> filter);
    /// Main thread.
    const std::optional<MonochromeFilter>& filter() const { return filter_; }

    /// Main thread: results still on their way are dropped from now on.
    void detach();

private:
    PreviewFrameAnalyzer(PacedFaceDetection detection, Queue& workQueue, Queue& mainQueue, FrameConsumer frameConsumer,
                         PictureConsumer pictureConsumer)
        : detection_(std::move(detection)), workQueue_(workQueue), mainQueue_(mainQueue),
          frameConsumer_(std::move(frameConsumer)), pictureConsumer_(std::move(pictureConsumer)) {}

    /// Work queue.
    void analyze(const cv::Mat& frame, Size imageSize);
    QImage picture(const cv::Mat& frame) const;
    void repaintLastFrame();
    /// Main queue.
    void deliver(AnalyzedFrame frame);
    /// Runs `task` with the analyzer on `queue`, if it still exists then.
    void withSelf(Queue& queue, std::function<void(PreviewFrameAnalyzer&)> task);

    // Work queue only.
    PacedFaceDetection detection_;
    cv::Mat frame_;
    QSize area_;
    std::optional<MonochromeTint> tint_;

    Queue& workQueue_;
    Queue& mainQueue_;
    // Main thread only.
    FrameConsumer frameConsumer_;
    PictureConsumer pictureConsumer_;
    std::optional<MonochromeFilter> filter_;

    std::atomic<bool> resultPending_ = false;
    /// When the last frame came, on the detection's clock.
    std::atomic<TimeInterval> lastFrameTime_{-1e300};
};

}  // namespace spinewise
