/*
 * Keeps a local copy of the presets, taken from the store by reload. Each change (save, remove, a
 * real rename) writes the whole list back to the store at once. Apply sets the eye-level
 * preference from one selected preset and does not touch the list.
 */
#include "windows/calibration/PresetsViewController.hpp"

#include "foundation/DecimalText.hpp"
#include "foundation/Log.hpp"
#include "settings/Preferences.hpp"
#include "settings/Presets.hpp"

#include <cstdio>
#include <optional>
#include <set>

namespace spinewise {

std::string PresetsViewController::titleFor(double eyeLevelInPercent) {
    char number[64];
    // The level is a fraction; e.g. 0.42 becomes "42% baseline".
    std::snprintf(number, sizeof number, "%.0f", eyeLevelInPercent * 100);
    return std::string(number) + "% baseline";
}

// Replaces the local copy wholesale, dropping any presets not in the store.
void PresetsViewController::reload() { presets_ = store_.presets(); }

void PresetsViewController::saveCurrentEyeLevel() {
    const double level = preferences_.eyeLevelInPercent();
    presets_.push_back(std::make_shared<Preset>(titleFor(level), level));
    store();
}

void PresetsViewController::apply(const std::vector<std::size_t>& selectedRows) {
    std::optional<std::size_t> lowest;
    for (const auto row : selectedRows)
        if (row < presets_.size() && (!lowest || row > *lowest)) lowest = row;
    if (!lowest) return;
    const auto& preset = *presets_[*lowest];
    logLine("Set eye level to: " + decimalText(preset.eyeLevelInPercent() * 100) + "%");
    preferences_.setEyeLevelInPercent(preset.eyeLevelInPercent());
}

void PresetsViewController::remove(const std::vector<std::size_t>& selectedRows) {
    // A set makes duplicate and out-of-range indices harmless; the kept presets stay in order.
    const std::set<std::size_t> doomed(selectedRows.begin(), selectedRows.end());
    std::vector<std::shared_ptr<Preset>> kept;
    for (std::size_t row = 0; row < presets_.size(); ++row)
        if (!doomed.contains(row)) kept.push_back(presets_[row]);
    presets_ = std::move(kept);
    store();
}

bool PresetsViewController::rename(std::size_t row, const std::string& title) {
    const auto first = title.find_first_not_of(" \t\n\r\f\v");
    // An empty or all-whitespace title, or a row out of range, changes nothing and stores nothing.
    if (row >= presets_.size() || first == std::string::npos) return false;
    const auto last = title.find_last_not_of(" \t\n\r\f\v");
    std::string trimmed = title.substr(first, last - first + 1);
    // An unchanged trimmed title returns false without writing to the store.
    if (trimmed == presets_[row]->title()) return false;
    presets_[row]->setTitle(std::move(trimmed));
    store();
    return true;
}

bool PresetsViewController::isInForce(std::size_t row) const {
    // An exact comparison of doubles: only a level equal to the preference is marked as in force.
    return row < presets_.size() && presets_[row]->eyeLevelInPercent() == preferences_.eyeLevelInPercent();
}

void PresetsViewController::store() { store_.setPresets(presets_); }

}  // namespace spinewise
