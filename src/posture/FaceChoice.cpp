#include "posture/FaceChoice.hpp"

#include <cmath>

namespace spinewise {

FacePlacement placementOf(const Rect& face, Size imageSize) {
    return {(face.x + face.width / 2) / imageSize.width, (face.y + face.height / 2) / imageSize.height,
            face.width / imageSize.width, face.height / imageSize.height};
}

double placementDistance(const FacePlacement& a, const FacePlacement& b) {
    return std::hypot(a.centreX - b.centreX, a.centreY - b.centreY) + std::abs(a.width - b.width) +
           std::abs(a.height - b.height);
}

std::size_t chooseUserFace(std::span<const DetectedFace> faces, Size imageSize,
                           const std::optional<FacePlacement>& calibrated) {
    if (!calibrated) return 0;
    std::size_t nearest = 0;
    double nearestDistance = INFINITY;
    for (std::size_t index = 0; index < faces.size(); ++index) {
        const double distance = placementDistance(placementOf(faces[index].faceRect, imageSize), *calibrated);
        if (distance < nearestDistance) {
            nearest = index;
            nearestDistance = distance;
        }
    }
    return nearest;
}

}  // namespace spinewise
