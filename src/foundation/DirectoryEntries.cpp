/*
 * Lists a folder's entries without throwing by using the error_code forms of directory_iterator.
 */
#include "foundation/DirectoryEntries.hpp"

namespace spinewise {

std::vector<std::filesystem::path> directoryEntries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    // The loop stops at the first error and keeps what it had read.
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
        entries.push_back(entry->path());
    return entries;
}

}  // namespace spinewise
