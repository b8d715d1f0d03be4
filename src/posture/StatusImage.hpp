#pragma once

#include "foundation/Color.hpp"
#include "posture/Posture.hpp"

#include <optional>
#include <string_view>

namespace spinewise {

/// Which status-bar image to show and the colour to tint it with; the shell
/// loads the named resource and applies `tinted`.
struct StatusImage {
    std::string_view resourceName;
    Color tint;
    friend bool operator==(const StatusImage&, const StatusImage&) = default;
};

inline constexpr std::string_view kStatusCorrectImageName = "status-correct";
inline constexpr std::string_view kStatusPoorImageName = "status-poor";
inline constexpr std::string_view kStatusUnknownImageName = "status-unknown";
inline constexpr std::string_view kStatusStandbyImageName = "status-standby";
inline constexpr std::string_view kStatusPausedImageName = "status-paused";
inline constexpr std::string_view kStatusNoCameraImageName = "status-no-camera";
inline constexpr std::string_view kStatusCoveredImageName = "status-covered";

/// What monitoring is doing, as far as the status image tells.
enum class StatusActivity {
    /// The camera runs for monitoring: the posture decides the image.
    watching,
    /// Between scheduled checks, in manual mode, or while the preferences
    /// window has the camera.
    standingBy,
    /// The user paused monitoring.
    paused,
    /// No camera can be used.
    cameraUnavailable,
    /// The camera runs but its pictures are even and dark: a covered lens or a dark room.
    cameraCovered,
};

/// The image for each activity, and while watching for each posture: an
/// upright figure (correct), a slumped one (poor), an empty outline with a
/// question mark (unknown), a clock (standing by, also before the first
/// posture), pause bars, a crossed-out camera, a camera with its lens shut. Every tint has a relative
/// luminance near 0.25, so that it contrasts by at least 3:1 with white
/// panels and with dark ones alike.
StatusImage statusImage(StatusActivity activity, const std::optional<Posture>& posture = std::nullopt);

}  // namespace spinewise
