#pragma once

#include "detection/FaceDetector.hpp"
#include "posture/Posture.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace spinewise {

/// Finds the face and both eye centres in a frame with one face detector,
/// created once and reused for every frame. Not thread-safe: one instance per
/// frame stream.
class Detector {
public:
    /// The default back end (BlazeFace).
    Detector();
    /// A given back end; none means every frame gives no face.
    explicit Detector(std::unique_ptr<FaceDetector> faceDetector);

    /// The first feature's face in image coordinates (origin bottom left), or
    /// nothing when there is no feature or the first lacks an eye. Later
    /// features are never looked at.
    std::optional<DetectedFace> detectFace(const cv::Mat& bgrImage);
    /// Every face with both eyes, largest first, in image coordinates.
    std::vector<DetectedFace> detectFaces(const cv::Mat& bgrImage);
    /// Tells the back end which face was judged, so that it follows that one.
    void follow(const Rect& face);
    /// What finds the faces ("xnnpack", "opencv-dnn", "dlib"); empty without a back end.
    std::string engine() const;

private:
    std::unique_ptr<FaceDetector> faceDetector_;
};

}  // namespace spinewise
