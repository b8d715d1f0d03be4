/*
 * Produces the --stats output. It reads the settings file, checks that it is valid UTF-8 and
 * decodes it into a State, then builds daily figures and a report rendered as text or as one JSON
 * line. Read and decode failures come back as status 1 with a message in err rather than as
 * exceptions.
 */
#include "app/StatisticsCommand.hpp"

#include "foundation/BundleIdentifier.hpp"
#include "foundation/FileSystem.hpp"
#include "foundation/Utf8.hpp"
#include "foundation/XdgBaseDirectories.hpp"
#include "settings/PreferencesFile.hpp"
#include "settings/SettingsFileText.hpp"
#include "statistics/FiguresText.hpp"

#include <nlohmann/json.hpp>

namespace spinewise {
namespace {

/// The stored record, or an empty history with the default settings when there is no file.
State storedRecord(const std::filesystem::path& settingsFile) {
    try {
        return stateFromSettingsFileText(validUtf8(readFileContents(settingsFile, PreferencesFile::kReadRules)));
    } catch (const std::system_error& error) {
        // Only a missing file counts as an empty record; any other system error is rethrown to the
        // caller.
        if (isMissingFile(error)) return State{};
        throw;
    }
}

}  // namespace

StatisticsOutput statisticsOfSettingsFile(const std::filesystem::path& settingsFile, bool json,
                                          const LocalCalendar& calendar, TimeInterval now) {
    State record;
    try {
        record = storedRecord(settingsFile);
    } catch (const std::system_error& error) {
        return {.status = 1, .err = std::string("spinewise: ") + error.what() + "\n"};
    } catch (const std::exception& error) {
        return {.status = 1, .err = "spinewise: cannot read " + settingsFile.string() + ": " + error.what() + "\n"};
    }
    const DailyFigures figures(calendar, WatchedTimeRule::forSettings(record));
    const auto report = StatisticsReport::of(figures, record.history, now);
    return {.out = json ? reportJson(report).dump() + "\n" : reportText(report)};
}

std::optional<std::filesystem::path> userSettingsFile() {
    const auto dataHome = XdgBaseDirectories::ofProcess().dataHome();
    if (!dataHome) return std::nullopt;
    return *dataHome / kBundleIdentifier / PreferencesFile::kFileName;
}

}  // namespace spinewise
