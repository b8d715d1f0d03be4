#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace spinewise {

/// Seconds per frame as the fraction V4L2 gives; 0/1 when unknown.
struct FrameInterval {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 1;

    /// 0 when unknown.
    double framesPerSecond() const { return numerator == 0 ? 0 : static_cast<double>(denominator) / numerator; }
    friend bool operator==(const FrameInterval&, const FrameInterval&) = default;
};

/// A pixel format (V4L2 four-character code), a frame size and a rate.
struct CaptureMode {
    std::uint32_t pixelFormat = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    FrameInterval interval;

    friend bool operator==(const CaptureMode&, const CaptureMode&) = default;
};

/// "MJPG 640x480 at 15 fps" (the rate left out when unknown).
std::string describe(const CaptureMode& mode);

/// A pixel format and frame size a device offers, with the intervals it
/// offers there (none when it does not tell).
struct ModeOffer {
    std::uint32_t pixelFormat = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<FrameInterval> intervals;
};

/// The most frames a second the calibration preview asks of a camera: enough
/// to show motion.
inline constexpr double kPreviewFramesPerSecond = 15;
/// The most frames a second monitoring asks of a camera: it judges a few a
/// second, and every frame delivered costs a decode.
inline constexpr double kMonitoringFramesPerSecond = 10;

/// What the face detector needs of a camera: enough lines to find a face at
/// desk distance, and no more frames than it can use.
struct ModeNeed {
    std::uint32_t minimumLines = 480;
    double maximumFramesPerSecond = kPreviewFramesPerSecond;
};

/// The cheapest mode that meets the need among the offers in formats we
/// decode: the smallest frame with enough lines at a rate within the limit
/// (the fastest such rate), YUYV before MJPEG before other formats of that
/// size. Without such a rate, the smallest frame with enough lines at its
/// slowest rate; without enough lines anywhere, the frame with the most
/// lines, likewise. Nothing
/// when no offer is in a format we decode.
std::optional<CaptureMode> chooseCaptureMode(const std::vector<ModeOffer>& offers, ModeNeed need = {});

}  // namespace spinewise
