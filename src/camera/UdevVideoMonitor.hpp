#pragma once

#include "camera/DeviceChangeSource.hpp"

#include <memory>

struct udev;
struct udev_monitor;

namespace spinewise {

/// Video devices (the video4linux subsystem) added, removed or changed, as
/// udev announces them once it has made their nodes and links.
class UdevVideoMonitor final : public DeviceChangeSource {
public:
    /// Nothing when udev cannot be listened to.
    static std::unique_ptr<UdevVideoMonitor> open();
    ~UdevVideoMonitor() override;
    UdevVideoMonitor(const UdevVideoMonitor&) = delete;
    UdevVideoMonitor& operator=(const UdevVideoMonitor&) = delete;

    int descriptor() const override;
    void drain() override;

private:
    UdevVideoMonitor(udev* context, udev_monitor* monitor);

    udev* const context_;
    udev_monitor* const monitor_;
};

}  // namespace spinewise
