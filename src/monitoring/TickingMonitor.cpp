#include "monitoring/TickingMonitor.hpp"

#include "monitoring/Monitor.hpp"

namespace spinewise {

namespace {
constexpr TimeInterval kTickInterval = 1;
constexpr CheckEndLines kManualEndLines{
    .correct = "Stop manual controller due to correct posture. ",
    .unknown = "Stop manual controller due to unknown posture duration. ",
};
}  // namespace

void TickingMonitor::start() {
    retry_.reset();
    // The block does not own the monitor: the timer is the monitor's, and a
    // destroyed timer never runs its block again.
    timer_ = std::make_unique<DispatchTimer>(kTickInterval, true, environment_.mainQueue, [this] { tick(); });
    timer_->start();
    if (const auto delegate = this->delegate().lock()) delegate->monitorDidStartWatching(*this);
}

void TickingMonitor::stop() {
    retry_.reset();
    if (timer_) timer_->stop();
    if (const auto delegate = this->delegate().lock()) delegate->monitorDidStopWatching(*this);
}

void TickingMonitor::cameraCannotWatch() {
    stop();
    if (!retriesCameraInUse()) return;
    // Owned by the monitor, like the tick timer: it never outlives it.
    retry_ =
        std::make_unique<DispatchTimer>(kRetryAfterCameraInUse, false, environment_.mainQueue, [this] { start(); });
    retry_->start();
}

void TickingMonitor::cameraCanWatchAgain() {
    if (retry_) start();
}

void ManualController::tick() {
    if (evaluation().confirmEndingCheck(*this, kManualEndLines)) stop();
}

}  // namespace spinewise
