/*
 * Chooses the system's camera change source: a udev monitor when udev's control socket exists and
 * the monitor opens, otherwise a FolderWatch on /dev.
 */
#include "camera/V4l2DeviceChanges.hpp"

#include "camera/FolderWatch.hpp"
#include "camera/UdevVideoMonitor.hpp"

#include <filesystem>

namespace spinewise {

std::shared_ptr<DeviceChangeSource> systemV4l2DeviceChanges() {
    std::error_code error;
    // A failed existence check counts as no udev, which leads to the /dev fallback.
    if (std::filesystem::exists("/run/udev/control", error))
        if (auto monitor = UdevVideoMonitor::open()) return monitor;
    return std::make_shared<FolderWatch>(std::vector<std::filesystem::path>{"/dev"});
}

}  // namespace spinewise
