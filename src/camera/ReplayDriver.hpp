#pragma once

#include "camera/CaptureDriver.hpp"
#include "camera/DeviceChangeSource.hpp"
#include "camera/ReplayDeck.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace spinewise {

/// Video files and image folders played in a loop as if they were cameras,
/// for tests and demonstrations. A device's identifier is "replay:" and its
/// absolute path, its name the file or folder name. A device is listed while
/// its path exists: removing the file is unplugging the camera.
///
/// Tests unplug a device (reading ends quietly, the device leaves the list),
/// plug it in again, make its next read fail (a runtime error), or hold it
/// as another program would (attaching and opening it fail as busy). Another
/// process holding an exclusive flock(2) on the file or folder holds the
/// device too, as a second opener of a streaming V4L2 node gets EBUSY. A path
/// that no longer exists is an error when the device is attached or opened.
class ReplayDriver final : public CaptureDriver {
public:
    /// The variable that lists the replayed paths, separated by ':'.
    static constexpr std::string_view kEnvironmentVariable = "SPINEWISE_REPLAY_DEVICES";

    explicit ReplayDriver(const std::vector<std::filesystem::path>& paths);

    /// The paths listed in kEnvironmentVariable; none when it is not set.
    static std::shared_ptr<ReplayDriver> fromEnvironment();

    std::vector<VideoDevice> devices() const override;
    std::optional<CaptureError> checkAvailable(const VideoDevice& device) const override;
    /// A clip plays at its own rate, whatever the rate asked for.
    OpenedReader open(const VideoDevice& device, double maximumFramesPerSecond) const override;

    /// What tells of devices that come and go: the folders of the paths
    /// watched with inotify, and unplug() and plugIn().
    std::vector<std::shared_ptr<DeviceChangeSource>> changeSources() const;

    void unplug(const std::string& uniqueID) { deck_->setConnected(uniqueID, false); }
    void plugIn(const std::string& uniqueID) { deck_->setConnected(uniqueID, true); }
    /// The next read of the device fails with `description`.
    void fail(const std::string& uniqueID, std::string description) { deck_->fail(uniqueID, std::move(description)); }
    /// While held, the device is in use by another program.
    void holdElsewhere(const std::string& uniqueID, bool held) { deck_->setHeldElsewhere(uniqueID, held); }

private:
    std::variant<std::filesystem::path, CaptureError> availablePath(const VideoDevice& device) const;

    const std::shared_ptr<ReplayDeck> deck_;
};

}  // namespace spinewise
