/*
 * A scheduled-mode burst runs as an asynchronous operation. Its begin creates a repeating
 * one-second main-queue timer, and each tick runs the posture check. The burst finishes on the
 * tick after a cancel or on the tick that ends the check.
 */
#include "monitoring/Monitoring.hpp"

namespace spinewise {

namespace {
constexpr TimeInterval kTickInterval = 1;
constexpr CheckEndLines kEndLines{
    .correct = "Stop monitoring due to correct posture. ",
    .unknown = "Stop monitoring due to unknown posture duration. ",
};
}  // namespace

Monitoring::Monitoring(MonitorEnvironment environment, std::weak_ptr<MonitorDatasource> datasource,
                       std::weak_ptr<MonitorDelegate> delegate)
    : environment_(environment), evaluation_(environment) {
    setDatasource(std::move(datasource));
    setDelegate(std::move(delegate));
}

void Monitoring::stop() {
    // Before begin, timer_ is null and stop does nothing.
    if (timer_) timer_->stop();
}

void Monitoring::begin() {
    timer_ =
        std::make_unique<DispatchTimer>(kTickInterval, true, environment_.mainQueue, blockCalling(&Monitoring::tick));
    timer_->start();
}

void Monitoring::tick() {
    // A cancelled burst skips the evaluation, so it makes no datasource or delegate call. A poor
    // posture returns false and keeps the ticks coming.
    if (!isCancelled() && !evaluation_.confirmEndingCheck(*this, kEndLines)) return;
    // The timer stops before finish, so no tick arrives after the operation has finished.
    timer_->stop();
    finish();
}

}  // namespace spinewise
