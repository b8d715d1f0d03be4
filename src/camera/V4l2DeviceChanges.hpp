#pragma once

#include "camera/DeviceChangeSource.hpp"

#include <memory>

namespace spinewise {

/// What tells of the system's cameras coming and going: udev's announcements
/// where udev runs (they come once the /dev/v4l links are made), else inotify
/// on /dev, where the kernel makes the nodes.
std::shared_ptr<DeviceChangeSource> systemV4l2DeviceChanges();

}  // namespace spinewise
