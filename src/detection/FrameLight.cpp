#include "detection/FrameLight.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace spinewise {
namespace {

/// Wide enough for a faithful mean and spread, small enough to cost little.
constexpr int kMeasuredWidth = 160;

}  // namespace

FrameLight measureLight(const cv::Mat& bgrFrame) {
    if (bgrFrame.empty()) return {};
    cv::Mat small;
    if (bgrFrame.cols > kMeasuredWidth) {
        const double scale = static_cast<double>(kMeasuredWidth) / bgrFrame.cols;
        cv::resize(bgrFrame, small, cv::Size(), scale, scale, cv::INTER_AREA);
    } else {
        small = bgrFrame;
    }
    cv::Mat grey;
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(grey, mean, deviation);
    return {mean[0], deviation[0]};
}

}  // namespace spinewise
