/*
 * Marks the parse of a data file with an empty file that the constructor creates and the
 * destructor removes, so a mark still present at the next start shows that the parse never
 * returned.
 */
#include "settings/LoadingMark.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

namespace spinewise {

bool LoadingMark::isLeftOver(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

void LoadingMark::clear(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

LoadingMark::LoadingMark(std::filesystem::path path) : path_(std::move(path)) {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::close(fd);
}

LoadingMark::~LoadingMark() { clear(path_); }

}  // namespace spinewise
