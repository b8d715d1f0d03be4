#include "settings/PreferencesFile.hpp"

#include "foundation/FileSystem.hpp"
#include "foundation/Log.hpp"
#include "foundation/Utf8.hpp"
#include "settings/SettingRanges.hpp"
#include "settings/SettingsFileText.hpp"
#include "settings/UnreadableFile.hpp"

#include <system_error>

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
        contents = readFileContents(path, kReadRules);
    } catch (const std::system_error& error) {
        // No file yet is the first start, nothing to report; a folder that cannot be is.
        if (error.code() != std::errc::no_such_file_or_directory) logLine(error.what());
        return {.record = std::nullopt, .unusable = !isMissingFile(error)};
    }
    try {
        contents = validUtf8(std::move(contents));
        return {.record = stateFromSettingsFileText(contents)};
    } catch (const std::exception& error) {
        logLine("Cannot decode " + path.string() + ": " + error.what());
        return {.record = std::nullopt, .unusable = true};
    }
}

void PreferencesFile::save(const State& state) {
    // A record in range always reads back (withValuesInRange): the bytes on the disk are compared, not parsed.
    // Only the settings are copied to be put in range; the history, most of the record, is written where it is.
    State settings;
    forEachSetting([&]<auto member>(Setting<member>) { settings.*member = state.*member; });
    directory_.saveFile(kFileName, settingsFileText(withValuesInRange(std::move(settings)), state.history), {},
                        ApplicationDirectory::FailureNotice::loggedOnly);
}

}  // namespace spinewise
