#pragma once

#include "detection/BlazeFaceNetwork.hpp"

#include <opencv2/dnn/dnn.hpp>

namespace spinewise {

/// The front BlazeFace model run by OpenCV's dnn module.
class DnnBlazeFaceNetwork final : public BlazeFaceNetwork {
public:
    /// Loads the model; a file that cannot be read stops the program with a
    /// message naming it.
    explicit DnnBlazeFaceNetwork(const std::filesystem::path& modelPath);

    Output run(const cv::Mat& bgrInput) override;
    NetworkEngine engine() const override { return NetworkEngine::opencvDnn; }

private:
    cv::dnn::Net net_;
    std::vector<cv::String> outputNames_;
    cv::Mat input_;
    std::vector<cv::Mat> outputs_;
};

}  // namespace spinewise
