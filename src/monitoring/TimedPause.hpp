#pragma once

#include "foundation/Clock.hpp"
#include "foundation/Queue.hpp"
#include "settings/UserDefaults.hpp"

#include <functional>
#include <optional>
#include <string_view>

namespace spinewise {

/// The user-defaults key of a timed pause's end, in seconds since the reference date.
inline constexpr std::string_view kPausedUntilKey = "pausedUntil";

/// A pause of monitoring that ends by itself at a point of wall-clock time.
/// The end is kept in the user defaults, so that the pause outlives the
/// program; a failed write is logged and the pause holds for this run.
///
/// The wait goes in steps of at most kLongestStep seconds of the queue, each
/// ending with a look at the queue's clock: a queue whose delays stand still
/// while the computer sleeps, or a clock that is set, moves the end by at
/// most one step. check() looks at once (on waking). Main thread only.
class TimedPause {
public:
    static constexpr TimeInterval kLongestStep = 60;
    /// No pause lasts longer: a day and the hour a change of daylight saving
    /// time adds. A stored end further ahead came from a clock set back, or
    /// from an edited file, and is dropped.
    static constexpr TimeInterval kLongestPause = 25 * 3600;

    /// `ended` runs on `mainQueue` when a pause reaches its end; it may start another one.
    TimedPause(Queue& mainQueue, UserDefaults defaults, std::function<void()> ended);
    ~TimedPause();
    TimedPause(const TimedPause&) = delete;
    TimedPause& operator=(const TimedPause&) = delete;

    /// Takes up the stored pause when its end is ahead, no further than
    /// kLongestPause; removes any other stored end. Returns whether a pause is on.
    bool restore();
    /// Pauses until `end`, in place of a pause under way, and stores the end.
    void pauseUntil(TimeInterval end);
    /// Ends the pause under way, if any, without calling `ended`, and removes the stored end.
    void cancel();
    /// Ends the pause, calling `ended`, if its end has come.
    void check();

    /// The end of the pause under way.
    std::optional<TimeInterval> end() const { return end_; }

private:
    void waitForEnd();
    void forget();
    void writeDefaults(const std::function<void()>& write) const;

    Queue& queue_;
    UserDefaults defaults_;
    std::function<void()> ended_;
    std::optional<TimeInterval> end_;
    DelayedTask step_;
};

}  // namespace spinewise
