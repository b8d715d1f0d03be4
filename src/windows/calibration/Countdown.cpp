#include "windows/calibration/Countdown.hpp"

namespace spinewise {

Countdown::Countdown(Queue& queue, int seconds, std::function<void(int)> tick, std::function<void()> done)
    : queue_(queue), seconds_(seconds), tick_(std::move(tick)), done_(std::move(done)) {}

void Countdown::start() {
    // A fresh timer: the count starts a whole second before the next tick.
    timer_ = std::make_unique<DispatchTimer>(1.0, true, queue_, [this] { secondPassed(); });
    remaining_ = seconds_;
    tick_(seconds_);
    timer_->start();
}

void Countdown::cancel() {
    timer_.reset();
    remaining_.reset();
}

void Countdown::secondPassed() {
    if (!remaining_) return;
    if (--*remaining_ > 0) {
        tick_(*remaining_);
        return;
    }
    cancel();
    done_();
}

}  // namespace spinewise
