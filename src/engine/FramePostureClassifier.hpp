#pragma once

#include "foundation/Clock.hpp"
#include "foundation/Geometry.hpp"
#include "foundation/Screen.hpp"
#include "posture/FaceChoice.hpp"
#include "posture/Posture.hpp"

#include <optional>
#include <vector>

namespace spinewise {

class Preferences;

/// Judges one camera frame: picks the user's face among those found (once
/// calibrated, the one nearest the face placed at calibration or the face
/// chosen last, within reach of either; else the largest) and applies the eye-level rule to it
/// against the main screen's frame, with the line at the eye level the
/// settings hold at that moment. Main thread only.
class FramePostureClassifier {
public:
    FramePostureClassifier(const Preferences& preferences, const MainScreen& mainScreen, const Clock& clock);

    /// The posture of a frame with this face (or none), starting now and
    /// carrying no face; nothing when the system reports no main screen (the
    /// frame is then skipped).
    std::optional<Posture> classify(const std::optional<DetectedFace>& face, Rect cleanAperture) const;

    /// Where the user's face was when the eye level was set; none picks the
    /// largest face. Forgets the face chosen last.
    void setCalibratedFace(std::optional<FacePlacement> placement);
    /// The user's face among `faces` (largest first), which is remembered;
    /// nothing when there is none or the user is missed (chooseUserFace).
    std::optional<DetectedFace> chooseFace(const std::vector<DetectedFace>& faces, Rect cleanAperture);

private:
    const Preferences& preferences_;
    const MainScreen& mainScreen_;
    const Clock& clock_;
    std::optional<FacePlacement> calibratedFace_;
    std::optional<FacePlacement> lastChosenFace_;
};

}  // namespace spinewise
