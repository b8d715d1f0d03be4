#pragma once

#include "foundation/Clock.hpp"
#include "statistics/LocalCalendar.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace spinewise {

/// What --stats prints, or why it cannot.
struct StatisticsOutput {
    int status = 0;
    std::string out;
    std::string err;
};

/// The figures of the history in the settings file at `settingsFile` (a
/// missing file is an empty history): today's and the last seven days' as
/// text, or as one JSON object. The file is only read, never written, renamed
/// or locked, so it works beside the running program; its settings choose how
/// long an entry may count (WatchedTimeRule). An unreadable or undecodable
/// file gives status 1 and the reason.
StatisticsOutput statisticsOfSettingsFile(const std::filesystem::path& settingsFile, bool json,
                                          const LocalCalendar& calendar, TimeInterval now);

/// The settings file of the user whose environment this is, or nothing when
/// there is no data home.
std::optional<std::filesystem::path> userSettingsFile();

}  // namespace spinewise
