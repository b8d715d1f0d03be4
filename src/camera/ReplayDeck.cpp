/*
 * Keeps one slot per distinct replay path, each with its device identity and its test states:
 * connected, one pending failure, and held elsewhere. Every accessor locks the one mutex and finds
 * its slot by uniqueID with a linear search. Calls with an unknown ID change nothing and read as
 * absent or false. setConnected rings the shared doorbell after releasing the lock.
 */
#include "camera/ReplayDeck.hpp"

#include <algorithm>
#include <utility>

namespace spinewise {
namespace {

namespace fs = std::filesystem;

fs::path absoluteWithoutTrailingSeparator(const fs::path& path) {
    std::error_code error;
    auto absolute = fs::absolute(path, error);
    // Without a current folder to resolve against, the path stays as given.
    if (error) absolute = path;
    absolute = absolute.lexically_normal();
    // Drops a trailing separator, so that "/clips/a/", whose normal form has an empty filename,
    // becomes "/clips/a" and matches the same path given without the separator.
    return absolute.has_filename() ? absolute : absolute.parent_path();
}

/// The slot of a device in `slots`, or null.
template <class Slots>
auto* findSlot(Slots& slots, const std::string& uniqueID) {
    // The projection compares each slot's device ID, so the search needs no Slot type of its own.
    const auto found =
        std::ranges::find(slots, uniqueID, [](const auto& slot) -> const std::string& { return slot.device.uniqueID; });
    return found == slots.end() ? nullptr : &*found;
}

}  // namespace

ReplayDeck::ReplayDeck(const std::vector<fs::path>& paths) {
    for (const auto& path : paths) {
        auto absolute = absoluteWithoutTrailingSeparator(path);
        auto uniqueID = "replay:" + absolute.string();
        // The ID is built from the normalised absolute path, so a second spelling of a path
        // already seen is skipped and the first slot is kept.
        if (findSlot(slots_, uniqueID)) continue;
        // The device name shown is the last component of the path, such as "a" for "/clips/a".
        slots_.push_back({VideoDevice{std::move(uniqueID), absolute.filename().string()}, std::move(absolute)});
    }
}

std::vector<VideoDevice> ReplayDeck::connectedDevices() const {
    const std::lock_guard lock(mutex_);
    std::vector<VideoDevice> devices;
    for (const auto& s : slots_) {
        std::error_code error;
        // The existence check runs on every call, so deleting a file or folder drops its device
        // without any call to this class.
        if (s.connected && fs::exists(s.path, error)) devices.push_back(s.device);
    }
    return devices;
}

std::vector<fs::path> ReplayDeck::paths() const {
    const std::lock_guard lock(mutex_);
    std::vector<fs::path> paths;
    for (const auto& s : slots_) paths.push_back(s.path);
    return paths;
}

std::optional<fs::path> ReplayDeck::pathOf(const std::string& uniqueID) const {
    const std::lock_guard lock(mutex_);
    const auto* s = findSlot(slots_, uniqueID);
    if (!s || !s->connected) return std::nullopt;
    return s->path;
}

void ReplayDeck::setConnected(const std::string& uniqueID, bool connected) {
    {
        const std::lock_guard lock(mutex_);
        if (auto* s = findSlot(slots_, uniqueID)) s->connected = connected;
    }
    // Rung after the lock is released, so that anything woken can call back into this class
    // without blocking on the mutex.
    changes_->ring();
}

void ReplayDeck::fail(const std::string& uniqueID, std::string description) {
    const std::lock_guard lock(mutex_);
    if (auto* s = findSlot(slots_, uniqueID)) s->failure = std::move(description);
}

std::optional<std::string> ReplayDeck::takeFailure(const std::string& uniqueID) {
    const std::lock_guard lock(mutex_);
    auto* s = findSlot(slots_, uniqueID);
    if (!s) return std::nullopt;
    // exchange empties the slot, so a failure set by fail() is reported once only.
    return std::exchange(s->failure, std::nullopt);
}

void ReplayDeck::setHeldElsewhere(const std::string& uniqueID, bool held) {
    const std::lock_guard lock(mutex_);
    if (auto* s = findSlot(slots_, uniqueID)) s->heldElsewhere = held;
}

bool ReplayDeck::isHeldElsewhere(const std::string& uniqueID) const {
    const std::lock_guard lock(mutex_);
    const auto* s = findSlot(slots_, uniqueID);
    return s && s->heldElsewhere;
}

}  // namespace spinewise
