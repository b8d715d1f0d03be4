#pragma once

#include <opencv2/core/mat.hpp>

namespace spinewise {

/// How much light a frame holds: the mean and the standard deviation of its
/// grey levels (0..255).
struct FrameLight {
    double meanLuminance = 0;
    double spread = 0;
};

/// Measured on a reduced copy of a BGR frame (8 bits a channel).
FrameLight measureLight(const cv::Mat& bgrFrame);

/// Below this mean the face detector no longer finds reliably the faces it
/// finds in the same scene lit normally; from it up it finds all of them
/// (spinewise-dark-bench; figures in the README).
inline constexpr double kDarkMeanLuminance = 10;
/// A frame this even (a lens cap, a hand, a sticker) shows nothing to judge.
inline constexpr double kUniformSpread = 4;

/// A frame too dark or too even to show a face: the camera is covered or the room dark.
inline bool looksCovered(const FrameLight& light) {
    return light.meanLuminance < kDarkMeanLuminance || light.spread < kUniformSpread;
}

}  // namespace spinewise
