/*
 * Places faces as fractions of their frame and picks the one to judge. Candidates must lie near
 * the calibrated or last judged placement, checked in pixels, and are ranked by placementDistance.
 */
#include "posture/FaceChoice.hpp"

#include <algorithm>
#include <cmath>

namespace spinewise {

// For example, a 200-pixel-wide face at x = 100 in a 640-wide frame gives centreX = 200/640 =
// 0.3125 and width = 0.3125.
FacePlacement placementOf(const Rect& face, Size imageSize) {
    return {(face.x + face.width / 2) / imageSize.width, (face.y + face.height / 2) / imageSize.height,
            face.width / imageSize.width, face.height / imageSize.height};
}

double placementDistance(const FacePlacement& a, const FacePlacement& b) {
    return std::hypot(a.centreX - b.centreX, a.centreY - b.centreY) + std::abs(a.width - b.width) +
           std::abs(a.height - b.height);
}

namespace {

/// Whether `face` lies within kUserReach of `known`, in pixels of a frame of `imageSize`.
bool withinReach(const FacePlacement& face, const FacePlacement& known, Size imageSize) {
    // The gap is measured in pixels, so that a wide frame does not shrink horizontal offsets. For
    // example, in 640×480 a known face 0.25 wide by 1/3 high is 160 pixels, so a centre up to 160
    // pixels away is in reach.
    const double apart =
        std::hypot((face.centreX - known.centreX) * imageSize.width, (face.centreY - known.centreY) * imageSize.height);
    const double knownSize = std::max(known.width * imageSize.width, known.height * imageSize.height);
    return apart <= kUserReach * knownSize;
}

}  // namespace

std::optional<std::size_t> chooseUserFace(std::span<const DetectedFace> faces, Size imageSize,
                                          const std::optional<FacePlacement>& calibrated,
                                          const std::optional<FacePlacement>& lastJudged) {
    if (faces.empty()) return std::nullopt;
    // Faces arrive largest first, so index 0 is the largest.
    if (!calibrated) return 0;
    std::optional<std::size_t> nearest;
    double nearestDistance = INFINITY;
    for (std::size_t index = 0; index < faces.size(); ++index) {
        const auto placement = placementOf(faces[index].faceRect, imageSize);
        // A face near both references is scored against each, and its smaller distance counts. A
        // missing lastJudged is skipped.
        for (const auto& known : {calibrated, lastJudged}) {
            if (!known || !withinReach(placement, *known, imageSize)) continue;
            // Strict `<` keeps the earlier, larger face when two are equally near.
            if (const double distance = placementDistance(placement, *known); distance < nearestDistance) {
                nearest = index;
                nearestDistance = distance;
            }
        }
    }
    return nearest;
}

}  // namespace spinewise
