/*
 * Wraps a libudev netlink monitor filtered to the video4linux subsystem as a change source.
 * Callers poll descriptor() and call drain() once it is readable. drain discards the queued device
 * records unread, so only the fact that something changed is passed on.
 */
#include "camera/UdevVideoMonitor.hpp"

#include <libudev.h>

namespace spinewise {

std::unique_ptr<UdevVideoMonitor> UdevVideoMonitor::open() {
    udev* context = udev_new();
    if (!context) return nullptr;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    // Any failed step releases both objects and yields null, so the caller can fall back to
    // another source.
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "video4linux", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    // The constructor is private, so new is used here instead of make_unique.
    return std::unique_ptr<UdevVideoMonitor>(new UdevVideoMonitor(context, monitor));
}

UdevVideoMonitor::UdevVideoMonitor(udev* context, udev_monitor* monitor) : context_(context), monitor_(monitor) {}

UdevVideoMonitor::~UdevVideoMonitor() {
    // The monitor is released before the context it was created from.
    udev_monitor_unref(monitor_);
    udev_unref(context_);
}

int UdevVideoMonitor::descriptor() const { return udev_monitor_get_fd(monitor_); }

void UdevVideoMonitor::drain() {
    // The socket does not block: receiving stops when nothing is left.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) udev_device_unref(device);
}

}  // namespace spinewise
