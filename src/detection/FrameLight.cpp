#include "detection/FrameLight.hpp"

#include <opencv2/imgproc.hpp>

namespace spinewise {
namespace {

/// Wide enough for a faithful mean and spread, small enough to cost little.
constexpr int kMeasuredWidth = 160;

/// `source` scaled down to `width` into `destination`, or `source` itself when not wider.
const cv::Mat& narrowed(const cv::Mat& source, int width, int interpolation, cv::Mat& destination) {
    if (source.cols <= width) return source;
    const double scale = static_cast<double>(width) / source.cols;
    cv::resize(source, destination, cv::Size(), scale, scale, interpolation);
    return destination;
}

}  // namespace

FrameLight measureLight(const cv::Mat& bgrFrame) {
    if (bgrFrame.empty()) return {};
    // Averaging every pixel of a large frame costs more than the rest of the
    // check: a sample of pixels twice as dense as measured is taken, then
    // averaged in 2x2 blocks, which halves the sensor noise that would
    // otherwise lend a covered lens a spread. The pictures stay allocated for
    // the thread's next frame, which has the same size.
    thread_local cv::Mat sampled;
    thread_local cv::Mat small;
    thread_local cv::Mat grey;
    const auto& dense = narrowed(bgrFrame, 2 * kMeasuredWidth, cv::INTER_NEAREST, sampled);
    cv::cvtColor(narrowed(dense, kMeasuredWidth, cv::INTER_AREA, small), grey, cv::COLOR_BGR2GRAY);
    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(grey, mean, deviation);
    return {mean[0], deviation[0]};
}

}  // namespace spinewise
