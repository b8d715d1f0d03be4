#pragma once

#include <filesystem>

namespace spinewise {

/// Whether another open of `path` holds an exclusive flock(2) on it, as a
/// program that streams from a replayed clip holds it (`flock -x clip.avi
/// ...`). Tries a shared lock without waiting and lets it go at once. A path
/// that cannot be opened counts as not locked.
bool isLockedExclusively(const std::filesystem::path& path);

}  // namespace spinewise
