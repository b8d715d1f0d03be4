/*
 * Times how long the main thread runs between GLib poll calls by swapping the default main
 * context's poll function for a wrapper. The constructor saves the old function and installs
 * timedPoll. Each call logs the time since the last poll returned when it exceeds the threshold,
 * then polls and notes when that returned. The destructor puts the saved function back. The
 * file-scope variables are shared, so only one instance works at a time.
 */
#include "platform/MainLoopStallLog.hpp"

#include "foundation/Log.hpp"

#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace spinewise {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// GLib's poll function takes no user data; the main context is polled on the main thread only.
Milliseconds threshold{0};
GPollFunc innerPoll = nullptr;
// Unset until a wrapped poll has returned once, so the time before the first poll is never
// reported as a stall.
std::optional<Clock::time_point> pollReturned;

std::string millisecondsText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", value);
    return text;
}

gint timedPoll(GPollFD* fds, guint count, gint timeout) {
    if (pollReturned) {
        const Milliseconds busy = Clock::now() - *pollReturned;
        if (busy > threshold) logLine("Main loop stall: " + millisecondsText(busy.count()));
    }
    const gint ready = innerPoll(fds, count, timeout);
    pollReturned = Clock::now();
    return ready;
}

}  // namespace

MainLoopStallLog::MainLoopStallLog(double thresholdMilliseconds) {
    threshold = Milliseconds(thresholdMilliseconds);
    pollReturned.reset();
    GMainContext* context = g_main_context_default();
    innerPoll = g_main_context_get_poll_func(context);
    g_main_context_set_poll_func(context, &timedPoll);
}

MainLoopStallLog::~MainLoopStallLog() {
    g_main_context_set_poll_func(g_main_context_default(), innerPoll);
    innerPoll = nullptr;
}

std::unique_ptr<MainLoopStallLog> MainLoopStallLog::fromEnvironment() {
    const auto limit = thresholdFrom(std::getenv(std::string(kEnvironmentVariable).c_str()));
    if (!limit) return nullptr;
    logLine("Logging main loop stalls over " + millisecondsText(*limit));
    return std::make_unique<MainLoopStallLog>(*limit);
}

std::optional<double> MainLoopStallLog::thresholdFrom(const char* value) {
    if (!value || !*value) return std::nullopt;
    char* end = nullptr;
    const double number = std::strtod(value, &end);
    // strtod must consume the whole string, and the negated comparison also refuses NaN, zero and
    // negatives: "12ms", "0" and "nan" give nothing, while "2.5" gives 2.5.
    if (*end != '\0' || !(number > 0)) return std::nullopt;
    return number;
}

}  // namespace spinewise
