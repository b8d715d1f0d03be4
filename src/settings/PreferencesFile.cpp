#include "settings/PreferencesFile.hpp"

#include "foundation/Log.hpp"
#include "foundation/Utf8.hpp"
#include "settings/BoundedJson.hpp"
#include "settings/FileSystem.hpp"
#include "settings/SettingRanges.hpp"
#include "settings/UnreadableFile.hpp"

#include <nlohmann/json.hpp>

namespace spinewise {

std::optional<State> PreferencesFile::load() const {
    auto reading = readLogged();
    const auto path = directory_.filePathWithin(kFileName);
    removeStaleTemporaryFiles(path);
    // Keeping a file aside protects it from the next save; no save comes while saving is disabled.
    if (reading.unusable && !directory_.savingDisabled()) {
        keepUnreadableFileAside(path, "preferences file", clock_.now());
    }
    return std::move(reading.record);
}

std::optional<State> PreferencesFile::read() const { return readLogged().record; }

PreferencesFile::Reading PreferencesFile::readLogged() const {
    const auto path = directory_.filePathWithin(kFileName);
    logLine("Loading preferences from: " + path.string());
    std::string contents;
    try {
        contents = readFileContents(path);
    } catch (const std::system_error& error) {
        logLine(error.what());
        return {.record = std::nullopt, .unusable = !isMissingFile(error)};
    }
    try {
        return {.record = decoded(validUtf8(contents))};
    } catch (const std::exception& error) {
        logLine("Cannot decode " + path.string() + ": " + error.what());
        return {.record = std::nullopt, .unusable = true};
    }
}

void PreferencesFile::save(const State& state) {
    const auto text = toJson(withValuesInRange(state)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    directory_.saveFile(
        kFileName, text, [](std::string_view bytes) { decoded(bytes); },
        ApplicationDirectory::FailureNotice::loggedOnly);
}

State PreferencesFile::decoded(std::string_view text) { return stateFromJson(parseBoundedJson(text)); }

}  // namespace spinewise
