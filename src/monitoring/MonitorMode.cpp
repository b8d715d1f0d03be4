/*
 * Maps the scheduleInterval setting to a monitoring mode and builds the matching mode object. Only
 * the scheduled mode uses the step queue.
 */
#include "monitoring/MonitorMode.hpp"

#include "foundation/Fatal.hpp"
#include "monitoring/ScheduleController.hpp"
#include "monitoring/TickingMonitor.hpp"

namespace spinewise {

std::optional<MonitorMode> monitorModeForScheduleInterval(double minutes) {
    // Comparisons are exact: 0.5 or 5.5 fall between the ranges and select nothing, and NaN fails
    // every test.
    if (minutes == 0) return MonitorMode::live;
    if (minutes >= 1 && minutes <= 5) return MonitorMode::scheduled;
    if (minutes == 6) return MonitorMode::manual;
    return std::nullopt;
}

std::unique_ptr<Monitor> makeMonitor(MonitorMode mode, MonitorEnvironment environment, Queue& stepQueue) {
    switch (mode) {
    case MonitorMode::live: return std::make_unique<LiveController>(environment);
    case MonitorMode::scheduled: return std::make_unique<ScheduleController>(environment, stepQueue);
    case MonitorMode::manual: return std::make_unique<ManualController>(environment);
    }
    // Reached only for a value outside the enumerators.
    fatalError("Unknown monitor mode");
}

}  // namespace spinewise
