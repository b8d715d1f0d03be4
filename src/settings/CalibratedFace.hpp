#pragma once

#include "posture/FaceChoice.hpp"
#include "settings/UserDefaults.hpp"

#include <optional>
#include <string_view>

namespace spinewise {

/// The user-defaults entry that keeps where the user's face was when the eye
/// level was last set: {"centreX": .., "centreY": .., "width": .., "height": ..}.
inline constexpr std::string_view kCalibratedFaceKey = "calibratedFace";

/// The stored placement; nothing when there is none or it is not one (a
/// member missing or not a number, a size not above zero).
std::optional<FacePlacement> calibratedFace(const UserDefaults& defaults);

/// Stores the placement. Throws std::system_error when the file cannot be written.
void storeCalibratedFace(const UserDefaults& defaults, const FacePlacement& placement);

}  // namespace spinewise
