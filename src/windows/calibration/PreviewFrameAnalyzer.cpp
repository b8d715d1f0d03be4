/*
 * Moves each camera frame to the work queue, where the face is sought and the picture made, then
 * sends the result to the main queue. The atomic resultPending_ flag is set in camera() and
 * cleared in deliver(), so at most one frame is in flight. wantsFrame() also compares against
 * lastFrameTime_. Every hop goes through withSelf, so a task that runs after the analyzer is gone
 * does nothing.
 */
#include "windows/calibration/PreviewFrameAnalyzer.hpp"

#include "windows/calibration/PreviewPicture.hpp"

namespace spinewise {

std::shared_ptr<PreviewFrameAnalyzer> PreviewFrameAnalyzer::make(PacedFaceDetection detection, Queue& workQueue,
                                                                 Queue& mainQueue, FrameConsumer frameConsumer,
                                                                 PictureConsumer pictureConsumer) {
    // Built with new because the constructor is private, which std::make_shared cannot reach; the
    // shared_ptr is what weak_from_this in withSelf needs.
    return std::shared_ptr<PreviewFrameAnalyzer>(new PreviewFrameAnalyzer(
        std::move(detection), workQueue, mainQueue, std::move(frameConsumer), std::move(pictureConsumer)));
}

bool PreviewFrameAnalyzer::wantsFrame() const {
    const TimeInterval sinceLastFrame = detection_.clock().now() - lastFrameTime_;
    // A clock set back counts as time enough.
    return !resultPending_ && (sinceLastFrame >= kFrameInterval || sinceLastFrame < 0);
}

void PreviewFrameAnalyzer::camera(Camera&, const cv::Mat& frame, Rect cleanAperture) {
    // exchange sets the flag and returns its old value, so of two frames racing here only the
    // first goes on; the flag stays set until deliver() runs on the main queue.
    if (resultPending_.exchange(true)) return;
    lastFrameTime_ = detection_.clock().now();
    // The frame is the capture's own, never written again: kept without a copy.
    withSelf(workQueue_, [frame, imageSize = Size{cleanAperture.width, cleanAperture.height}](auto& self) {
        self.analyze(frame, imageSize);
    });
}

void PreviewFrameAnalyzer::setArea(QSize area) {
    withSelf(workQueue_, [area](auto& self) {
        if (area == self.area_) return;
        self.area_ = area;
        self.repaintLastFrame();
    });
}

void PreviewFrameAnalyzer::setFilter(std::optional<MonochromeFilter> filter) {
    // filter_ is the main thread's copy, while tint_ changes only on the work queue; an equal
    // filter queues no repaint.
    if (filter == filter_) return;
    filter_ = filter;
    withSelf(workQueue_, [filter](auto& self) {
        if (filter) {
            self.tint_.emplace(*filter);
        } else {
            self.tint_.reset();
        }
        self.repaintLastFrame();
    });
}

void PreviewFrameAnalyzer::detach() {
    frameConsumer_ = nullptr;
    pictureConsumer_ = nullptr;
}

void PreviewFrameAnalyzer::analyze(const cv::Mat& frame, Size imageSize) {
    frame_ = frame;
    AnalyzedFrame analyzed{picture(frame), imageSize, detection_.faceIn(frame)};
    withSelf(mainQueue_, [analyzed = std::move(analyzed)](auto& self) mutable { self.deliver(std::move(analyzed)); });
}

QImage PreviewFrameAnalyzer::picture(const cv::Mat& frame) const {
    return previewPicture(frame, area_, tint_ ? &*tint_ : nullptr);
}

void PreviewFrameAnalyzer::repaintLastFrame() {
    if (frame_.empty()) return;
    withSelf(mainQueue_, [picture = picture(frame_)](auto& self) {
        if (self.pictureConsumer_) self.pictureConsumer_(picture);
    });
}

void PreviewFrameAnalyzer::deliver(AnalyzedFrame frame) {
    // Cleared before the consumer runs, so the next frame is wanted again even while the consumer
    // is busy.
    resultPending_ = false;
    if (frameConsumer_) frameConsumer_(std::move(frame));
}

void PreviewFrameAnalyzer::withSelf(Queue& queue, std::function<void(PreviewFrameAnalyzer&)> task) {
    queue.async([weakSelf = weak_from_this(), task = std::move(task)] {
        if (const auto self = weakSelf.lock()) task(*self);
    });
}

}  // namespace spinewise
