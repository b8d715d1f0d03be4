#pragma once

#include "camera/DeviceChangeSource.hpp"
#include "camera/Doorbell.hpp"
#include "camera/VideoDevice.hpp"

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace spinewise {

/// Reads a device list again whenever one of the change sources tells of a
/// change, on a thread of its own that sleeps in poll() in between, and
/// reports the devices that came and went since the previous look, compared
/// by identifier. The first look happens in the constructor and reports
/// nothing; without sources there is no thread.
class DeviceWatcher {
public:
    using Lister = std::function<std::vector<VideoDevice>()>;
    using Reporter = std::function<void(const VideoDevice&)>;

    DeviceWatcher(Lister list, std::vector<std::shared_ptr<DeviceChangeSource>> sources, Reporter connected,
                  Reporter disconnected);
    /// Stops the thread and waits for it.
    ~DeviceWatcher();
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

private:
    Doorbell stop_;
    std::thread thread_;
};

}  // namespace spinewise
