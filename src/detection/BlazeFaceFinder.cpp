/*
 * Runs the BlazeFace network on a square crop of the region, decodes its output and maps boxes and
 * eye keypoints back into the full image.
 */
#include "detection/BlazeFaceFinder.hpp"

#include "detection/ImageCoordinates.hpp"

namespace spinewise {
namespace {

// A sigmoid score of 0.5 keeps every anchor whose logit is zero or above.
constexpr float kMinScore = 0.5f;
constexpr float kMinIou = 0.3f;

}  // namespace

BlazeFaceFinder::BlazeFaceFinder(const std::filesystem::path& modelPath)
    : BlazeFaceFinder(openBlazeFaceNetwork(modelPath)) {}

BlazeFaceFinder::BlazeFaceFinder(std::unique_ptr<BlazeFaceNetwork> network)
    : network_(std::move(network)), crop_(BlazeFaceNetwork::kInputSize) {}

std::vector<FaceFeature> BlazeFaceFinder::findFaces(const cv::Mat& bgrImage, const cv::Rect2d& region) {
    const auto mapping = crop_.extract(bgrImage, region, input_);
    if (!mapping) return {};
    const auto output = network_->run(input_);
    std::vector<FaceFeature> faces;
    for (const auto& detection : decoder_.decode(output.scores, output.regressors, kMinScore, kMinIou)) {
        const auto eye = [&](BlazeFaceDetection::Keypoint which) {
            return mapping->toImage(cv::Point2d(detection.keypoints[which]));
        };
        // The subject's right eye, on the image's left, is passed first, as DlibFaceFinder passes
        // its first eye.
        faces.push_back(faceWithEyes(mapping->toImage(cv::Rect2d(detection.box)), eye(BlazeFaceDetection::rightEye),
                                     eye(BlazeFaceDetection::leftEye), bgrImage.rows));
    }
    return faces;
}

}  // namespace spinewise
