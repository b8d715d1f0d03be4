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

/// How far from a face known to be the user's another face may lie and still
/// be taken for the user: its centre within this many of the known face's
/// sizes (its larger side) of the known face's centre.
inline constexpr double kUserReach = 1.0;

/// The index of the face to judge among `faces` (largest first). Without a
/// calibrated face, the largest. Otherwise the faces within kUserReach of
/// where the user's face was at calibration (`calibrated`) or when it was
/// last judged (`lastJudged`) are the user's candidates, and the one placed
/// nearest either is chosen; when none lies within reach the user is missed,
/// and nothing is chosen rather than somebody else.
std::optional<std::size_t> chooseUserFace(std::span<const DetectedFace> faces, Size imageSize,
                                          const std::optional<FacePlacement>& calibrated,
                                          const std::optional<FacePlacement>& lastJudged = std::nullopt);

}  // namespace spinewise
