/*
 * Converts presets to and from a keyed archive. Each preset becomes an object of class
 * kPresetClassName with a title string and an eye-level number, and decoding rebuilds a preset
 * from each such object. Decoding throws KeyedArchiveError for an object of another class or for a
 * missing or mistyped field. A preset whose eye level is outside 0 to 1 is only skipped, with a
 * log line.
 */
#include "settings/PresetsArchive.hpp"

#include "foundation/DecimalText.hpp"
#include "foundation/KeyedArchive.hpp"
#include "foundation/Log.hpp"
#include "settings/SettingRanges.hpp"

namespace spinewise {
namespace {

// Looks up `key` and requires the variant to hold T; errors name the preset's index and key, for
// example preset 2: "title" is missing.
template <class T>
const T& field(const ArchivedObject& object, std::string_view key, std::string_view type, std::size_t index) {
    const auto where = "preset " + std::to_string(index) + ": \"" + std::string(key) + "\"";
    const auto found = object.fields.find(key);
    if (found == object.fields.end()) throw KeyedArchiveError(where + " is missing");
    const auto* value = std::get_if<T>(&found->second);
    if (!value) throw KeyedArchiveError(where + " is not a " + std::string(type));
    return *value;
}

}  // namespace

std::string archivePresets(const std::vector<std::shared_ptr<Preset>>& presets) {
    std::vector<ArchivedObject> objects;
    objects.reserve(presets.size());
    for (const auto& preset : presets) {
        objects.push_back({
            .classes = {std::string(kPresetClassName), "NSObject"},
            .fields = {{std::string(PresetKey::title), preset->title()},
                       {std::string(PresetKey::eyeLevelInPercent), preset->eyeLevelInPercent()}},
        });
    }
    return encodeKeyedArchive(objects);
}

std::vector<std::shared_ptr<Preset>> unarchivePresets(std::string_view bytes) {
    std::vector<std::shared_ptr<Preset>> presets;
    const auto objects = decodeKeyedArchive(bytes);
    for (std::size_t index = 0; index < objects.size(); ++index) {
        const auto& object = objects[index];
        if (object.classes.front() != kPresetClassName)
            throw KeyedArchiveError("element " + std::to_string(index) + " is a " + object.classes.front() +
                                    ", not a " + std::string(kPresetClassName));
        auto preset = std::make_shared<Preset>(field<std::string>(object, PresetKey::title, "string", index),
                                               field<double>(object, PresetKey::eyeLevelInPercent, "number", index));
        // A preset with an eye level of 1.5 is dropped here, so the list returned can be shorter
        // than the archive.
        if (!isFraction(preset->eyeLevelInPercent())) {
            logLine("Skipped preset " + std::to_string(index) + " \"" + preset->title() + "\": the eye level " +
                    decimalText(preset->eyeLevelInPercent()) + " is not between 0 and 1");
            continue;
        }
        presets.push_back(std::move(preset));
    }
    return presets;
}

}  // namespace spinewise
