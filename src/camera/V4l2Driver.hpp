#pragma once

#include "camera/CaptureDriver.hpp"
#include "camera/V4l2DeviceTree.hpp"

#include "camera/CaptureMode.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace spinewise {

/// The cameras of the system, captured by V4L2 memory-mapped streaming.
/// Devices and identifiers as V4l2DeviceTree reads them; the default device
/// is the capture node with the lowest number. On open the camera is set to
/// the cheapest mode that meets `need` (chooseCaptureMode), or left in its
/// own when it lists none we decode; the mode is logged when it differs from
/// the one logged last for that camera.
///
/// A device another program streams from is an error naming the device, both
/// when it is attached and when capture starts. When the device in use is
/// unplugged, reading ends quietly (V4l2FrameReader); a read that fails while
/// the node stays is a runtime error.
class V4l2Driver final : public CaptureDriver {
public:
    explicit V4l2Driver(std::filesystem::path root = "/",
                        std::shared_ptr<const V4l2NodeAccess> access = std::make_shared<KernelV4l2NodeAccess>(),
                        ModeNeed need = {});

    std::vector<VideoDevice> devices() const override;
    std::optional<CaptureError> checkAvailable(const VideoDevice& device) const override;
    /// The mode is chosen for `need` with its rate lowered to `maximumFramesPerSecond`.
    OpenedReader open(const VideoDevice& device, double maximumFramesPerSecond) const override;

private:
    std::optional<CaptureError> claim(const V4l2DeviceTree::Node& node) const;
    void logModeOnce(const V4l2DeviceTree::Node& node, const CaptureMode& mode) const;

    V4l2DeviceTree tree_;
    const ModeNeed need_;
    mutable std::mutex loggedModesMutex_;
    mutable std::map<std::string, CaptureMode> loggedModes_;
};

}  // namespace spinewise
