#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace spinewise {

/// A measuring aid: while alive, every stretch in which the main thread's GLib
/// loop (Qt's event loop) ran without going back to poll for longer than the
/// threshold is logged as "Main loop stall: <ms> ms". It wraps the default
/// main context's poll function, so it costs two clock reads a loop iteration
/// and adds no wake-up. One at a time, made and destroyed on the main thread.
class MainLoopStallLog {
public:
    static constexpr std::string_view kEnvironmentVariable = "SPINEWISE_STALL_LOG_MS";

    explicit MainLoopStallLog(double thresholdMilliseconds);
    ~MainLoopStallLog();
    MainLoopStallLog(const MainLoopStallLog&) = delete;
    MainLoopStallLog& operator=(const MainLoopStallLog&) = delete;

    /// One with the threshold kEnvironmentVariable names; none (the program's
    /// ordinary run) when it is unset or not a positive number of milliseconds.
    static std::unique_ptr<MainLoopStallLog> fromEnvironment();

    /// The threshold `value` names: a positive number of milliseconds, nothing else.
    static std::optional<double> thresholdFrom(const char* value);
};

}  // namespace spinewise
