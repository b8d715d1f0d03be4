/*
 * Keeps a timed pause's end in memory and in the user defaults, and waits for it in chained queue
 * delays of at most kLongestStep seconds. A pause ends through check(), called by the last step or
 * from outside, which forgets the pause before it runs ended_.
 */
#include "monitoring/TimedPause.hpp"

#include "foundation/Log.hpp"

#include <algorithm>
#include <exception>
#include <string>

namespace spinewise {

TimedPause::TimedPause(Queue& mainQueue, UserDefaults defaults, std::function<void()> ended)
    : queue_(mainQueue), defaults_(std::move(defaults)), ended_(std::move(ended)) {}

// The queued step's block captures this, so it is cancelled before the object goes.
TimedPause::~TimedPause() { step_.cancel(); }

bool TimedPause::restore() {
    const auto stored = defaults_.number(kPausedUntilKey);
    const TimeInterval now = queue_.clock().now();
    // With now at 1000, a stored 91000 is taken up because it is exactly kLongestPause ahead;
    // 91001, or any end at or before 1000, is removed instead.
    if (stored && *stored > now && *stored - now <= kLongestPause) {
        end_ = stored;
        waitForEnd();
        return true;
    }
    forget();
    return false;
}

void TimedPause::pauseUntil(TimeInterval end) {
    end_ = end;
    writeDefaults([&] { defaults_.setNumber(kPausedUntilKey, end); });
    waitForEnd();
}

void TimedPause::cancel() {
    if (end_) forget();
}

void TimedPause::check() {
    if (!end_ || queue_.clock().now() < *end_) return;
    // Forgetting first lets ended_ call pauseUntil() without the new end being erased afterwards.
    forget();
    ended_();
}

void TimedPause::waitForEnd() {
    step_.cancel();
    // With 150 seconds left, the steps wait 60, 60 and then 30 seconds.
    const TimeInterval remaining = *end_ - queue_.clock().now();
    step_ = queue_.asyncAfter(std::min(remaining, kLongestStep), [this] {
        // A step runs only while its pause is under way: a new end or an ending cancels it.
        if (queue_.clock().now() < *end_) {
            waitForEnd();
        } else {
            check();
        }
    });
}

void TimedPause::forget() {
    end_.reset();
    step_.cancel();
    writeDefaults([&] { defaults_.removeValue(kPausedUntilKey); });
}

// Only std::exception is caught; the pause in memory goes on even when the stored end could not be
// written.
void TimedPause::writeDefaults(const std::function<void()>& write) const {
    try {
        write();
    } catch (const std::exception& error) {
        logLine("Cannot keep the end of the pause in " + defaults_.file().string() + ": " + error.what());
    }
}

}  // namespace spinewise
