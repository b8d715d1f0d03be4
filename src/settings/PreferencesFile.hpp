#pragma once

#include "foundation/Clock.hpp"
#include "foundation/FileSystem.hpp"
#include "settings/ApplicationDirectory.hpp"
#include "settings/SettingsStore.hpp"
#include "settings/State.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace spinewise {

/// The settings file "preferences.plist" (a JSON object despite its name) in
/// the application directory.
class PreferencesFile final : public SettingsStore {
public:
    static constexpr std::string_view kFileName = "preferences.plist";
    /// Room for some five million history entries; a larger file is refused unread.
    static constexpr FileReadRules kReadRules{.maxBytes = 256u << 20};

    /// `clock` stamps the name under which an unusable file is kept.
    PreferencesFile(ApplicationDirectory directory, const Clock& clock)
        : directory_(std::move(directory)), clock_(clock) {}

    /// The stored record. Logs "Loading preferences from: <path>" and removes
    /// the temporary files of an interrupted save. Bytes that are not UTF-8
    /// are read as U+FFFD. When the file is missing, unreadable or not a valid
    /// record, logs why and returns nothing. A file that exists but cannot be
    /// used is first renamed to "preferences.plist.unreadable-<yyyymmddThhmmssZ>"
    /// (logged), so that saving the defaults later does not destroy it.
    std::optional<State> load() const override;
    /// The stored record, read and logged as load() does, leaving the folder
    /// as it is: a file that cannot be used stays where it is.
    std::optional<State> read() const;

    /// Writes the record as compact JSON (settingsFileText), atomically, once
    /// the new file reads back as the bytes written. A value outside its range is written as its default
    /// (withValuesInRange). A failure is logged only (the program is ending)
    /// and leaves the previous file intact.
    void save(const State& state) override;

private:
    struct Reading {
        std::optional<State> record;
        /// The file exists but cannot be used.
        bool unusable = false;
    };
    Reading readLogged() const;

    ApplicationDirectory directory_;
    const Clock& clock_;
};

}  // namespace spinewise
