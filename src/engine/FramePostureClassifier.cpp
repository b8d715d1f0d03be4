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

std::optional<DetectedFace> FramePostureClassifier::chooseFace(const std::vector<DetectedFace>& faces,
                                                               Rect cleanAperture) const {
    if (faces.empty()) return std::nullopt;
    return faces[chooseUserFace(faces, {cleanAperture.width, cleanAperture.height}, calibratedFace_)];
}

}  // namespace spinewise
