/*
 * Reads and writes the calibrated face placement as a JSON object of four numbers under
 * kCalibratedFaceKey.
 */
#include "settings/CalibratedFace.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace spinewise {
namespace {

std::optional<double> finiteMember(const nlohmann::json& object, const char* name) {
    const auto member = object.find(name);
    // A missing member, one that is not a number, or NaN and infinities all give nothing.
    if (member == object.end() || !member->is_number()) return std::nullopt;
    const auto value = member->get<double>();
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

}  // namespace

std::optional<FacePlacement> calibratedFace(const UserDefaults& defaults) {
    const auto stored = defaults.value(kCalibratedFaceKey);
    if (!stored || !stored->is_object()) return std::nullopt;
    const auto centreX = finiteMember(*stored, "centreX");
    const auto centreY = finiteMember(*stored, "centreY");
    const auto width = finiteMember(*stored, "width");
    const auto height = finiteMember(*stored, "height");
    // `!(x > 0)` rejects zero and negative sizes. For example, a width of 0 discards the whole
    // placement. Centres are not range-checked, and extra members are ignored.
    if (!centreX || !centreY || !width || !height || !(*width > 0) || !(*height > 0)) return std::nullopt;
    return FacePlacement{*centreX, *centreY, *width, *height};
}

void storeCalibratedFace(const UserDefaults& defaults, const FacePlacement& placement) {
    // The member names match those read in calibratedFace.
    defaults.setValue(kCalibratedFaceKey, {{"centreX", placement.centreX},
                                           {"centreY", placement.centreY},
                                           {"width", placement.width},
                                           {"height", placement.height}});
}

}  // namespace spinewise
