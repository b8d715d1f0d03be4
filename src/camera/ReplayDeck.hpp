#pragma once

#include "camera/Doorbell.hpp"
#include "camera/VideoDevice.hpp"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace spinewise {

/// The replayed devices and what was done to them: unplugged, plugged in
/// again, made to fail, held by another program. A device is connected while its file or folder
/// exists and it is not unplugged. Shared by the replay driver and its
/// readers; thread-safe.
class ReplayDeck {
public:
    /// Paths become absolute; a path listed twice gives one device.
    explicit ReplayDeck(const std::vector<std::filesystem::path>& paths);

    std::vector<VideoDevice> connectedDevices() const;
    /// The file or folder of a device that is not unplugged, whether it exists or not.
    std::optional<std::filesystem::path> pathOf(const std::string& uniqueID) const;
    /// The files and folders of all devices.
    std::vector<std::filesystem::path> paths() const;

    /// Rings changes().
    void setConnected(const std::string& uniqueID, bool connected);
    /// The next read of the device fails with this text, once.
    void fail(const std::string& uniqueID, std::string description);
    /// The failure set by fail(), which no longer applies afterwards.
    std::optional<std::string> takeFailure(const std::string& uniqueID);
    /// While held, the device behaves as one another program streams from.
    void setHeldElsewhere(const std::string& uniqueID, bool held);
    bool isHeldElsewhere(const std::string& uniqueID) const;

    /// Rung when a device is unplugged or plugged in again.
    std::shared_ptr<Doorbell> changes() const { return changes_; }

private:
    struct Slot {
        VideoDevice device;
        std::filesystem::path path;
        bool connected = true;
        std::optional<std::string> failure;
        bool heldElsewhere = false;
    };

    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    const std::shared_ptr<Doorbell> changes_ = std::make_shared<Doorbell>();
};

}  // namespace spinewise
