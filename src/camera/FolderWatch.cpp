#include "camera/FolderWatch.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <set>
#include <system_error>

namespace spinewise {
namespace {

namespace fs = std::filesystem;

// Entries that appear, go or change their permissions (udev sets a new
// node's). Not writes: in /dev every program closing /dev/null writes.
constexpr std::uint32_t kChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

fs::path nearestExistingFolder(fs::path folder) {
    std::error_code error;
    while (!fs::is_directory(folder, error) && folder.has_relative_path()) folder = folder.parent_path();
    return folder;
}

}  // namespace

FolderWatch::FolderWatch(std::vector<fs::path> folders)
    : folders_(std::move(folders)), descriptor_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (descriptor_ < 0) throw std::system_error(errno, std::generic_category(), "inotify_init1");
    watchNearestFolders();
}

FolderWatch::~FolderWatch() { close(descriptor_); }

void FolderWatch::drain() {
    alignas(inotify_event) std::array<char, 4096> events{};
    while (read(descriptor_, events.data(), events.size()) > 0) {}
    // A watched folder may have gone, or a folder waited for appeared.
    watchNearestFolders();
}

void FolderWatch::watchNearestFolders() {
    std::set<fs::path> wanted;
    for (const auto& folder : folders_) wanted.insert(nearestExistingFolder(folder));
    std::erase_if(watches_, [&](const auto& watch) {
        if (wanted.contains(watch.first)) return false;
        inotify_rm_watch(descriptor_, watch.second);
        return true;
    });
    // Added again also when already watched: a folder removed and made anew
    // has lost its watch, and the same path gets a new one.
    for (const auto& folder : wanted)
        if (const int watch = inotify_add_watch(descriptor_, folder.c_str(), kChanges); watch >= 0)
            watches_[folder] = watch;
}

}  // namespace spinewise
