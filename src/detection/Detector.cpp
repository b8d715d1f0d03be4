/*
 * Wraps one FaceDetector and turns its features into DetectedFace values, keeping only features
 * with both eye positions; without a back end every call gives nothing.
 */
#include "detection/Detector.hpp"

#include "detection/FaceDetectorFactory.hpp"

namespace spinewise {

Detector::Detector() : Detector(makeFaceDetector(FaceDetectorKind::blazeFace)) {}

Detector::Detector(std::unique_ptr<FaceDetector> faceDetector) : faceDetector_(std::move(faceDetector)) {}

// Only the first feature counts: if it lacks an eye the result is nothing, even when a later
// feature has both.
std::optional<DetectedFace> Detector::detectFace(const cv::Mat& bgrImage) {
    if (!faceDetector_) return std::nullopt;
    const auto features = faceDetector_->features(bgrImage);
    if (features.empty()) return std::nullopt;
    const auto& face = features.front();
    if (!face.leftEyePosition || !face.rightEyePosition) return std::nullopt;
    return DetectedFace{face.bounds, *face.leftEyePosition, *face.rightEyePosition};
}

std::vector<DetectedFace> Detector::detectFaces(const cv::Mat& bgrImage) {
    std::vector<DetectedFace> faces;
    if (!faceDetector_) return faces;
    // Features missing either eye are dropped; the back end's order is kept.
    for (const auto& face : faceDetector_->features(bgrImage))
        if (face.leftEyePosition && face.rightEyePosition)
            faces.push_back({face.bounds, *face.leftEyePosition, *face.rightEyePosition});
    return faces;
}

std::string Detector::engine() const { return faceDetector_ ? faceDetector_->engine() : std::string(); }

void Detector::follow(const Rect& face) {
    if (faceDetector_) faceDetector_->follow(face);
}

}  // namespace spinewise
