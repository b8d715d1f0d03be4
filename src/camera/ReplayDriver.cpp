/*
 * Serves replayed clips as capture devices, sharing one ReplayDeck that holds the listed paths and
 * each device's connected, held and failing state. availablePath is the one gate for both
 * checkAvailable and open, so attaching and opening report the same errors. It resolves the
 * identifier through the deck, checks that the file exists, and checks that no one holds it. open
 * hands the same deck to the ReplayFrameReader, so unplug, fail and holdElsewhere calls made later
 * reach a reader that is already running.
 */
#include "camera/ReplayDriver.hpp"

#include "camera/ExclusiveFileLock.hpp"
#include "camera/FolderWatch.hpp"
#include "camera/ReplayFrameReader.hpp"

#include <cstdlib>
#include <string>

namespace spinewise {
namespace {

// Used when the deck has no path for the identifier, which is the case while the device is
// unplugged or was never listed.
CaptureError notConnected(const VideoDevice& device) {
    return CaptureError::make(CaptureErrorCode::deviceNotConnected,
                              "The replay device \"" + device.name + "\" is not connected.");
}

}  // namespace

ReplayDriver::ReplayDriver(const std::vector<std::filesystem::path>& paths)
    : deck_(std::make_shared<ReplayDeck>(paths)) {}

std::shared_ptr<ReplayDriver> ReplayDriver::fromEnvironment() {
    std::vector<std::filesystem::path> paths;
    if (const char* value = std::getenv(std::string(kEnvironmentVariable).c_str())) {
        const std::string_view list(value);
        std::size_t begin = 0;
        // Looping while begin equals the size reads the piece after a final ':'. For "a::b:" (size
        // 5) this yields "a" and "b": the empty piece at 2 and the one at 5 are skipped, and begin
        // reaches 6.
        while (begin <= list.size()) {
            const auto end = std::min(list.find(':', begin), list.size());
            if (end > begin) paths.emplace_back(list.substr(begin, end - begin));
            begin = end + 1;
        }
    }
    return std::make_shared<ReplayDriver>(paths);
}

std::vector<VideoDevice> ReplayDriver::devices() const { return deck_->connectedDevices(); }

std::vector<std::shared_ptr<DeviceChangeSource>> ReplayDriver::changeSources() const {
    std::vector<std::filesystem::path> folders;
    // Only the parent folders are watched, because a file is noticed by its appearance or removal
    // in its folder; two files in one folder give that folder twice.
    for (const auto& path : deck_->paths()) folders.push_back(path.parent_path());
    return {std::make_shared<FolderWatch>(std::move(folders)), deck_->changes()};
}

std::variant<std::filesystem::path, CaptureError> ReplayDriver::availablePath(const VideoDevice& device) const {
    auto path = deck_->pathOf(device.uniqueID);
    if (!path) return notConnected(device);
    std::error_code error;
    // The error_code overload never throws: a path whose existence cannot be checked is reported
    // as not connected.
    if (!std::filesystem::exists(*path, error))
        return CaptureError::make(CaptureErrorCode::deviceNotConnected,
                                  "The replay file \"" + path->string() + "\" does not exist.");
    // The deck's test hold is checked first, then an exclusive lock taken by another process on
    // the path itself.
    if (deck_->isHeldElsewhere(device.uniqueID) || isLockedExclusively(*path))
        return CaptureError::make(CaptureErrorCode::deviceBusy,
                                  "The replay device \"" + device.name + "\" is in use by another program.");
    return std::move(*path);
}

std::optional<CaptureError> ReplayDriver::checkAvailable(const VideoDevice& device) const {
    auto path = availablePath(device);
    if (auto* error = std::get_if<CaptureError>(&path)) return std::move(*error);
    return std::nullopt;
}

// The requested rate is ignored, and the reader shares the deck so later test calls reach it.
OpenedReader ReplayDriver::open(const VideoDevice& device, double) const {
    auto path = availablePath(device);
    if (auto* error = std::get_if<CaptureError>(&path)) return std::move(*error);
    auto clip = openReplayClip(std::get<std::filesystem::path>(path));
    if (auto* error = std::get_if<CaptureError>(&clip)) return std::move(*error);
    return std::make_unique<ReplayFrameReader>(deck_, device.uniqueID,
                                               std::move(std::get<std::unique_ptr<ReplayClip>>(clip)));
}

}  // namespace spinewise
