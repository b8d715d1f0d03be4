#include "settings/PreferencesFile.hpp"

#include "foundation/Log.hpp"
#include "foundation/Utf8.hpp"
#include "settings/FileSystem.hpp"
#include "settings/SettingRanges.hpp"
#include "settings/UnreadableFile.hpp"

#include <nlohmann/json.hpp>

namespace spinewise {

std::optional<State> PreferencesFile::load() const {
    const auto path = directory_.filePathWithin(kFileName);
    logLine("Loading preferences from: " + path.string());
    removeStaleTemporaryFiles(path);
    // Keeping a file aside protects it from the next save; no save comes while saving is disabled.
    const auto keepAside = [&] {
        if (!directory_.savingDisabled()) keepUnreadableFileAside(path, "preferences file", clock_.now());
    };
    std::string contents;
    try {
        contents = readFileContents(path);
    } catch (const std::system_error& error) {
        logLine(error.what());
        if (!isMissingFile(error)) keepAside();
        return std::nullopt;
    }
    try {
        return decoded(validUtf8(contents));
    } catch (const std::exception& error) {
        logLine("Cannot decode " + path.string() + ": " + error.what());
        keepAside();
        return std::nullopt;
    }
}

void PreferencesFile::save(const State& state) const {
    const auto text = toJson(withValuesInRange(state)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    directory_.saveFile(kFileName, text, [](std::string_view bytes) { decoded(bytes); },
                        ApplicationDirectory::FailureNotice::loggedOnly);
}

State PreferencesFile::decoded(std::string_view text) { return stateFromJson(nlohmann::json::parse(text)); }

}  // namespace spinewise
