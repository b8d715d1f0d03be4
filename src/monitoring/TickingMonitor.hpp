#pragma once

#include "foundation/DispatchTimer.hpp"
#include "monitoring/Monitor.hpp"
#include "monitoring/PostureEvaluation.hpp"

#include <memory>
#include <string>

namespace spinewise {

/// A mode that watches from start() to stop() and judges the posture on a
/// one-second tick on the main queue. Every start() begins with a fresh
/// timer, so the first tick comes one second later; stop() holds the ticks
/// back and always tells the delegate, even when nothing was running.
class TickingMonitor : public Monitor {
public:
    ~TickingMonitor() override = default;
    TickingMonitor(const TickingMonitor&) = delete;
    TickingMonitor& operator=(const TickingMonitor&) = delete;

    void start() final;
    void stop() final;
    /// Stops; live mode starts again kRetryAfterCameraInUse seconds later.
    void cameraCannotWatch() final;
    /// Live mode's wait for the camera ends at once.
    void cameraCanWatchAgain() final;

    /// How long live mode waits before it tries a camera that could not watch again.
    static constexpr TimeInterval kRetryAfterCameraInUse = 30;

protected:
    explicit TickingMonitor(MonitorEnvironment environment) : environment_(environment), evaluation_(environment) {}

    /// One second of watching, on the main queue.
    virtual void tick() = 0;
    /// Whether the mode watches again after the camera could not watch.
    virtual bool retriesCameraInUse() const { return false; }

    const PostureEvaluation& evaluation() const { return evaluation_; }

private:
    MonitorEnvironment environment_;
    PostureEvaluation evaluation_;
    std::unique_ptr<DispatchTimer> timer_;
    std::unique_ptr<DispatchTimer> retry_;
};

/// Live mode: watches without end, confirming every posture that has lasted
/// longer than its state's threshold on every tick.
class LiveController final : public TickingMonitor {
public:
    explicit LiveController(MonitorEnvironment environment) : TickingMonitor(environment) {}

    std::string description() const override { return "Real Time"; }

private:
    void tick() override { evaluation().confirmLasting(*this); }
    bool retriesCameraInUse() const override { return true; }
};

/// Manual mode: one check from start() that stops itself once a correct or
/// unknown posture has lasted longer than its threshold. A poor posture is
/// confirmed on every tick and keeps the check going.
class ManualController final : public TickingMonitor {
public:
    explicit ManualController(MonitorEnvironment environment) : TickingMonitor(environment) {}

    std::string description() const override { return "Manual"; }

private:
    void tick() override;
};

}  // namespace spinewise
