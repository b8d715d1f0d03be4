#pragma once

#include "foundation/Geometry.hpp"
#include "posture/Posture.hpp"

#include <cstddef>
#include <optional>
#include <span>

namespace spinewise {

/// Where a face lies in its frame: its centre and size as fractions of the
/// frame's width and height, so that it holds at any capture size.
struct FacePlacement {
    double centreX = 0;
    double centreY = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const FacePlacement&, const FacePlacement&) = default;
};

/// The placement of `face` (image coordinates) in a frame of `imageSize`.
FacePlacement placementOf(const Rect& face, Size imageSize);

/// How far two placements are apart: the distance of their centres plus the
/// differences of their widths and heights, all in fractions of the frame.
double placementDistance(const FacePlacement& a, const FacePlacement& b);

/// The index of the face to judge among `faces` (largest first, not empty):
/// the one placed nearest `calibrated`, the user's face as it was when the
/// eye level was set; without one, the largest.
std::size_t chooseUserFace(std::span<const DetectedFace> faces, Size imageSize,
                           const std::optional<FacePlacement>& calibrated);

}  // namespace spinewise
