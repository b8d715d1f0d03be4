#pragma once

#include "foundation/Clock.hpp"
#include "foundation/Geometry.hpp"
#include "foundation/Screen.hpp"
#include "posture/Posture.hpp"

#include <optional>

namespace spinewise {

class Preferences;

/// Judges the face found in one camera frame: applies the eye-level rule
/// against the main screen's frame, with the line at the eye level the
/// settings hold at that moment. Main thread only.
class FramePostureClassifier {
public:
    FramePostureClassifier(const Preferences& preferences, const MainScreen& mainScreen, const Clock& clock);

    /// The posture of a frame with this face (or none), starting now and
    /// carrying no face; nothing when the system reports no main screen (the
    /// frame is then skipped).
    std::optional<Posture> classify(const std::optional<DetectedFace>& face, Rect cleanAperture) const;

private:
    const Preferences& preferences_;
    const MainScreen& mainScreen_;
    const Clock& clock_;
};

}  // namespace spinewise
