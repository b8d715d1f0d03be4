#pragma once

#include "foundation/Queue.hpp"
#include "posture/Posture.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace spinewise {

class Preferences;

/// What the monitoring modes take from the program: the main queue, whose
/// clock is their "now" and on which their timers fire, and the settings
/// whose thresholds they read on every tick. Both outlive every mode object.
struct MonitorEnvironment {
    Queue& mainQueue;
    const Preferences& preferences;
};

class Monitor;

/// Supplies the posture a monitoring mode judges.
class MonitorDatasource {
public:
    virtual ~MonitorDatasource() = default;

    /// The current posture, whose start is the moment its state began; nothing
    /// while no frame has been classified since the camera last started or
    /// stopped. `monitor` is the asking mode object.
    virtual std::optional<Posture> currentPosture(Monitor& monitor) = 0;

protected:
    MonitorDatasource() = default;
    MonitorDatasource(const MonitorDatasource&) = default;
    MonitorDatasource& operator=(const MonitorDatasource&) = default;
};

/// Receives what a monitoring mode decides. `monitor` is always the object
/// making the call.
class MonitorDelegate {
public:
    virtual ~MonitorDelegate() = default;

    /// `posture` has lasted longer than its state's threshold.
    virtual void monitorDidConfirm(Monitor& monitor, const Posture& posture) = 0;
    /// The mode needs posture samples from now on: the camera should run.
    virtual void monitorDidStartWatching(Monitor& monitor) = 0;
    /// The mode needs no samples any more: the camera may stop.
    virtual void monitorDidStopWatching(Monitor& monitor) = 0;

protected:
    MonitorDelegate() = default;
    MonitorDelegate(const MonitorDelegate&) = default;
    MonitorDelegate& operator=(const MonitorDelegate&) = default;
};

/// A monitoring mode: decides when posture samples are needed and when a
/// posture has lasted long enough to count. It learns the posture from its
/// datasource and reports to its delegate, both held weakly: a missing one
/// turns the call into a silent no-op.
///
/// Main thread only. A mode stays alive through every call it makes: its
/// owner must not destroy it from inside a datasource or delegate call.
class Monitor {
public:
    virtual ~Monitor() = default;

    std::weak_ptr<MonitorDatasource> datasource() const { return datasource_; }
    void setDatasource(std::weak_ptr<MonitorDatasource> datasource) { datasource_ = std::move(datasource); }
    std::weak_ptr<MonitorDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<MonitorDelegate> delegate) { delegate_ = std::move(delegate); }

    /// Begins the mode's activity.
    virtual void start() = 0;
    /// Ends it.
    virtual void stop() = 0;
    /// The camera cannot watch now (another program holds it, it is gone or
    /// failed): the check under way ends without confirming anything, and
    /// watching is tried again when the mode would next watch anyway (live:
    /// kRetryAfterCameraInUse later; manual: not at all).
    virtual void cameraCannotWatch() = 0;
    /// The camera can be used again (it came back, or was let go): a mode
    /// waiting to try it again does so now; the others keep their schedule.
    virtual void cameraCanWatchAgain() {}
    /// The mode's name as the menu and the log show it.
    virtual std::string description() const = 0;

protected:
    Monitor() = default;
    Monitor(const Monitor&) = default;
    Monitor& operator=(const Monitor&) = default;

private:
    std::weak_ptr<MonitorDatasource> datasource_;
    std::weak_ptr<MonitorDelegate> delegate_;
};

}  // namespace spinewise
