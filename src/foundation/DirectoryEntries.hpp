#pragma once

#include <filesystem>
#include <vector>

namespace spinewise {

/// The paths of the entries of `folder`, in no particular order: nothing when
/// it cannot be opened, what could be read when listing fails part way.
/// Never throws.
std::vector<std::filesystem::path> directoryEntries(const std::filesystem::path& folder);

}  // namespace spinewise
