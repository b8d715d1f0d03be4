/*
 * Chooses the status image resource and its tint for the monitoring activity. While watching, the
 * choice depends on the posture.
 */
#include "posture/StatusImage.hpp"

namespace spinewise {
namespace {

// Turns 0–255 components into fractions with full alpha. For example, 51 becomes 0.2.
constexpr Color rgb(int red, int green, int blue) { return {red / 255.0, green / 255.0, blue / 255.0, 1.0}; }

constexpr Color kGreen = rgb(0x2f, 0x9e, 0x44);
constexpr Color kOrange = rgb(0xea, 0x58, 0x0c);
constexpr Color kBlue = rgb(0x4c, 0x8b, 0xd6);
constexpr Color kGrey = rgb(0x8a, 0x8a, 0x8a);
constexpr Color kRed = rgb(0xef, 0x44, 0x44);

StatusImage postureImage(const std::optional<Posture>& posture) {
    // Before the first posture, the standby image is shown.
    if (!posture) return {kStatusStandbyImageName, kGrey};
    switch (posture->state) {
    case Posture::State::correct: return {kStatusCorrectImageName, kGreen};
    case Posture::State::poor: return {kStatusPoorImageName, kOrange};
    case Posture::State::unknown: return {kStatusUnknownImageName, kBlue};
    }
    // Reached only for a state outside the enum. It falls back to the standby image.
    return {kStatusStandbyImageName, kGrey};
}

}  // namespace

StatusImage statusImage(StatusActivity activity, const std::optional<Posture>& posture) {
    switch (activity) {
    case StatusActivity::watching: return postureImage(posture);
    case StatusActivity::standingBy: return {kStatusStandbyImageName, kGrey};
    case StatusActivity::paused: return {kStatusPausedImageName, kGrey};
    case StatusActivity::cameraUnavailable: return {kStatusNoCameraImageName, kRed};
    case StatusActivity::cameraCovered: return {kStatusCoveredImageName, kGrey};
    }
    // The same fallback, for an activity outside the enum.
    return {kStatusStandbyImageName, kGrey};
}

}  // namespace spinewise
