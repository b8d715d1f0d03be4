/*
 * Keeps the user's face from frame to frame. chooseFace picks a face with chooseUserFace, using
 * the calibrated placement and the last chosen placement, then records its choice. classify
 * measures that face, or its absence, against the main screen's size, the current eye-level
 * setting and the clock's now. setCalibratedFace drops the last choice, so the next choice rests
 * on the calibration alone.
 */
#include "engine/FramePostureClassifier.hpp"

#include "posture/EyeLevelRule.hpp"
#include "settings/Preferences.hpp"

namespace spinewise {

FramePostureClassifier::FramePostureClassifier(const Preferences& preferences, const MainScreen& mainScreen,
                                               const Clock& clock)
    : preferences_(preferences), mainScreen_(mainScreen), clock_(clock) {}

std::optional<Posture> FramePostureClassifier::classify(const std::optional<DetectedFace>& face,
                                                        Rect cleanAperture) const {
    const auto screen = mainScreen_.frame();
    if (!screen) return std::nullopt;
    return classifyPosture(face, {cleanAperture.width, cleanAperture.height}, {screen->width, screen->height},
                           preferences_.eyeLevelInPercent(), clock_.now());
}

void FramePostureClassifier::setCalibratedFace(std::optional<FacePlacement> placement) {
    calibratedFace_ = placement;
    // A kept last choice would still steer the next chooseFace alongside the new calibrated
    // placement.
    lastChosenFace_.reset();
}

std::optional<DetectedFace> FramePostureClassifier::chooseFace(const std::vector<DetectedFace>& faces,
                                                               Rect cleanAperture) {
    const Size frame{cleanAperture.width, cleanAperture.height};
    const auto chosen = chooseUserFace(faces, frame, calibratedFace_, lastChosenFace_);
    if (!chosen) return std::nullopt;
    // Stored as a placement relative to this frame's clean aperture, so the next frame's choice
    // compares faces in the same terms.
    lastChosenFace_ = placementOf(faces[*chosen].faceRect, frame);
    return faces[*chosen];
}

}  // namespace spinewise
