#pragma once

#include "detection/BlazeFaceDecoder.hpp"
#include "detection/BlazeFaceNetwork.hpp"
#include "detection/RegionFaceFinder.hpp"
#include "detection/SquareCrop.hpp"

#include <filesystem>

namespace spinewise {

/// Finds faces with the front BlazeFace model: the region is scaled into the
/// model's square input, and boxes and eye keypoints are mapped back.
class BlazeFaceFinder final : public RegionFaceFinder {
public:
    /// The model file as shipped in the resources.
    static constexpr const char* kModelResource = "models/face_detection_front_128x128.onnx";

    /// The model on the fastest engine that runs here (openBlazeFaceNetwork).
    explicit BlazeFaceFinder(const std::filesystem::path& modelPath);
    explicit BlazeFaceFinder(std::unique_ptr<BlazeFaceNetwork> network);

    std::vector<FaceFeature> findFaces(const cv::Mat& bgrImage, const cv::Rect2d& region) override;
    std::string engine() const override { return std::string(toString(network_->engine())); }

private:
    std::unique_ptr<BlazeFaceNetwork> network_;
    BlazeFaceDecoder decoder_;
    SquareCrop crop_;
    cv::Mat input_;
};

}  // namespace spinewise
