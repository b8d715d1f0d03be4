#pragma once

#include "foundation/DispatchTimer.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace spinewise {

class Queue;

/// Counts whole seconds down on a queue's timer: tells the seconds left at
/// the start and after each second, then, once none are left, that it ended.
/// Main thread only (the queue's).
class Countdown {
public:
    /// `tick` gets the seconds left (`seconds`, ..., 1); `done` runs when they
    /// have passed. The queue outlives the countdown.
    Countdown(Queue& queue, int seconds, std::function<void(int)> tick, std::function<void()> done);

    /// Starts from the full count, also while counting.
    void start();
    /// Stops without `done`; nothing while not counting.
    void cancel();
    /// The seconds left while counting.
    std::optional<int> remaining() const { return remaining_; }

private:
    void secondPassed();

    Queue& queue_;
    int seconds_;
    std::function<void(int)> tick_;
    std::function<void()> done_;
    std::unique_ptr<DispatchTimer> timer_;
    std::optional<int> remaining_;
};

}  // namespace spinewise
