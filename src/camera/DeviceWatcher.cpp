/*
 * Watches for device changes on a thread of its own. The constructor takes a first list. The
 * thread then polls the stop doorbell and every source's descriptor, drains the sources that woke
 * it, lists the devices again and reports the difference from the previous list by uniqueID. The
 * destructor rings the doorbell and joins the thread.
 */
#include "camera/DeviceWatcher.hpp"

#include <poll.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>

namespace spinewise {
namespace {

bool listed(const std::vector<VideoDevice>& devices, const VideoDevice& device) {
    return std::ranges::any_of(devices, [&](const VideoDevice& d) { return d.uniqueID == device.uniqueID; });
}

struct Watch {
    DeviceWatcher::Lister list;
    std::vector<std::shared_ptr<DeviceChangeSource>> sources;
    DeviceWatcher::Reporter connected;
    DeviceWatcher::Reporter disconnected;
    std::vector<VideoDevice> previous;

    /// Until the stop descriptor becomes readable.
    void run(int stop) {
        pthread_setname_np(pthread_self(), "spinewise-watch");
        // The stop descriptor comes first, so descriptors[i] belongs to sources[i - 1].
        std::vector<pollfd> descriptors{{stop, POLLIN, 0}};
        for (const auto& source : sources) descriptors.push_back({source->descriptor(), POLLIN, 0});
        while (true) {
            // There is no timeout, so the thread sleeps until a descriptor is ready. An
            // interrupted poll is retried; any other failure ends the thread.
            if (poll(descriptors.data(), descriptors.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (descriptors.front().revents != 0) return;
            for (std::size_t i = 1; i < descriptors.size(); ++i) {
                if ((descriptors[i].revents & POLLIN) != 0) sources[i - 1]->drain();
                // A source that broke would wake the thread for ever; it is left out.
                if ((descriptors[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) descriptors[i].fd = -1;
            }
            // The devices are listed again after every wake, even one with only an error flag.
            report(list());
        }
    }

    void report(std::vector<VideoDevice> current) {
        // Departures are reported before arrivals. With previous {A, B} and current {B, C}, A is
        // reported gone, then C connected.
        for (const auto& device : previous)
            if (!listed(current, device)) disconnected(device);
        for (const auto& device : current)
            if (!listed(previous, device)) connected(device);
        previous = std::move(current);
    }
};

}  // namespace

DeviceWatcher::DeviceWatcher(Lister list, std::vector<std::shared_ptr<DeviceChangeSource>> sources, Reporter connected,
                             Reporter disconnected) {
    // Without sources the list is never read and no thread starts, so the destructor finds nothing
    // to join.
    if (sources.empty()) return;
    auto initial = list();
    thread_ = std::thread(
        [this, watch = Watch{std::move(list), std::move(sources), std::move(connected), std::move(disconnected),
                             std::move(initial)}]() mutable { watch.run(stop_.descriptor()); });
}

DeviceWatcher::~DeviceWatcher() {
    if (!thread_.joinable()) return;
    stop_.ring();
    thread_.join();
}

}  // namespace spinewise
