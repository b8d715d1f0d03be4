/*
 * Stores a preset's title and eye level, passing the title through validUtf8 on every assignment.
 * Each setter brackets its change with will- and did-change notices for its key path.
 */
#include "settings/Preset.hpp"

#include "foundation/DecimalText.hpp"
#include "foundation/Utf8.hpp"

namespace spinewise {

Preset::Preset(std::string title, double eyeLevelInPercent)
    : title_(validUtf8(title)), eyeLevelInPercent_(eyeLevelInPercent) {}

void Preset::setTitle(std::string title) {
    willChangeValue(PresetKey::title);
    title_ = validUtf8(title);
    didChangeValue(PresetKey::title);
}

void Preset::setEyeLevelInPercent(double eyeLevelInPercent) {
    willChangeValue(PresetKey::eyeLevelInPercent);
    eyeLevelInPercent_ = eyeLevelInPercent;
    didChangeValue(PresetKey::eyeLevelInPercent);
}

// Presets compares these strings to check that a saved file reads back as the same list.
std::string Preset::description() const {
    return "Preset(title: " + title_ + ", eyeLevelInPercent: " + decimalText(eyeLevelInPercent_) + ")";
}

}  // namespace spinewise
