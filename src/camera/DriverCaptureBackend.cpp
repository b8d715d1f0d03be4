/*
 * Implements the capture session behind one mutex, which every public call and watcher callback
 * takes. A run begins only while running with both an input and an output. Each new run is handed
 * the previous one, whose end its thread waits for. Runs are numbered so that runEnded() can
 * ignore the end of a run that was replaced or stopped.
 */
#include "camera/DriverCaptureBackend.hpp"

#include <algorithm>

namespace spinewise {

// watcher_ is built last and lists devices in its constructor, which reads drivers_ initialized
// just before.
DriverCaptureBackend::DriverCaptureBackend(std::vector<std::shared_ptr<const CaptureDriver>> drivers,
                                           std::vector<std::shared_ptr<DeviceChangeSource>> changes)
    : drivers_(std::move(drivers)), watcher_([this] { return devices(); }, std::move(changes),
                                             [this](const VideoDevice& device) { deviceConnected(device); },
                                             [this](const VideoDevice& device) { deviceDisconnected(device); }) {}

DriverCaptureBackend::~DriverCaptureBackend() {
    // Nothing is reported from here on. The run is stopped and joined without
    // holding the lock, which its end handler may be waiting for; the watcher
    // stops with the members.
    std::unique_ptr<CaptureRun> run;
    {
        const std::lock_guard lock(mutex_);
        events_ = nullptr;
        // The run is destroyed when this block ends, after the lock is released.
        run = std::move(run_);
    }
}

void DriverCaptureBackend::setEvents(CaptureEvents* events) {
    const std::lock_guard lock(mutex_);
    events_ = events;
}

std::vector<VideoDevice> DriverCaptureBackend::devices() const {
    std::vector<VideoDevice> all;
    for (const auto& driver : drivers_) std::ranges::move(driver->devices(), std::back_inserter(all));
    return all;
}

std::optional<VideoDevice> DriverCaptureBackend::defaultDevice() const {
    for (const auto& driver : drivers_)
        if (auto devices = driver->devices(); !devices.empty()) return std::move(devices.front());
    return std::nullopt;
}

bool DriverCaptureBackend::addOutput(std::shared_ptr<VideoDataOutput> output) {
    const std::lock_guard lock(mutex_);
    // Only one output is accepted; a second output or a null one is refused.
    if (output_ || !output) return false;
    output_ = std::move(output);
    return true;
}

std::shared_ptr<const CaptureDriver> DriverCaptureBackend::driverListing(const VideoDevice& device) const {
    for (const auto& driver : drivers_) {
        const auto devices = driver->devices();
        if (std::ranges::any_of(devices, [&](const VideoDevice& d) { return d.uniqueID == device.uniqueID; }))
            return driver;
    }
    return nullptr;
}

InputAttachment DriverCaptureBackend::attachInput(const VideoDevice& device) {
    // Each driver's device list is read afresh, and the first driver listing the uniqueID owns the
    // device.
    auto driver = driverListing(device);
    if (!driver)
        return CaptureError::make(CaptureErrorCode::deviceNotConnected,
                                  "The camera \"" + device.name + "\" is not connected.");
    // Availability is checked before the lock is taken, so a busy device is already an error at
    // attach time.
    if (auto error = driver->checkAvailable(device)) return *error;

    const std::lock_guard lock(mutex_);
    // A second input is refused until detachInput().
    if (input_) return InputRefused{};
    input_ = Input{device, std::move(driver)};
    if (running_) beginRun();
    return InputAttached{};
}

void DriverCaptureBackend::detachInput() {
    const std::lock_guard lock(mutex_);
    if (!input_) return;
    endRun();
    input_.reset();
}

void DriverCaptureBackend::startRunning(double maximumFramesPerSecond) {
    const std::lock_guard lock(mutex_);
    // A second start changes nothing, not even the frame rate.
    if (running_) return;
    running_ = true;
    maximumFramesPerSecond_ = maximumFramesPerSecond;
    if (input_) beginRun();
    if (events_) events_->sessionDidStartRunning();
}

void DriverCaptureBackend::stopRunning() {
    const std::lock_guard lock(mutex_);
    if (!running_) return;
    running_ = false;
    endRun();
    if (events_) events_->sessionDidStopRunning();
}

bool DriverCaptureBackend::isRunning() const {
    const std::lock_guard lock(mutex_);
    return running_;
}

// Called with the lock held, while running with an input.
void DriverCaptureBackend::beginRun() {
    // Without an output no run begins, yet the session still counts as running.
    if (!output_) return;
    const auto run = ++currentRun_;
    // The old run is moved into the new one. The end handler carries this run's number, e.g. run 3
    // while currentRun_ is 3.
    run_ =
        std::make_unique<CaptureRun>(input_->driver, input_->device, maximumFramesPerSecond_, output_, std::move(run_),
                                     [this, run](const std::optional<CaptureError>& error) { runEnded(run, error); });
}

// Called with the lock held. The run's thread is left to finish by itself:
// the next run waits for it, the destructor joins it.
void DriverCaptureBackend::endRun() {
    // After this, currentRun_ no longer matches the stopped run's number, so that run's late end
    // is ignored.
    ++currentRun_;
    if (run_) run_->requestStop();
}

void DriverCaptureBackend::runEnded(std::uint64_t run, const std::optional<CaptureError>& error) {
    const std::lock_guard lock(mutex_);
    // Three kinds of end are ignored: a stale run (run 1 after endRun raised currentRun_ to 2), an
    // end after stopRunning(), and a device that went away, which carries no error.
    if (run != currentRun_ || !running_ || !error) return;
    running_ = false;
    ++currentRun_;
    if (!events_) return;
    events_->sessionRuntimeError(*error);
    events_->sessionDidStopRunning();
}

void DriverCaptureBackend::deviceConnected(const VideoDevice& device) {
    const std::lock_guard lock(mutex_);
    if (events_) events_->deviceWasConnected(device);
}

void DriverCaptureBackend::deviceDisconnected(const VideoDevice& device) {
    const std::lock_guard lock(mutex_);
    // Only the run ends; input_ and running_ stay, so the session keeps running without frames.
    if (input_ && input_->device.uniqueID == device.uniqueID) endRun();
    if (events_) events_->deviceWasDisconnected(device);
}

}  // namespace spinewise
