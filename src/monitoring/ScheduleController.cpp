#include "monitoring/ScheduleController.hpp"

#include "monitoring/Monitor.hpp"
#include "monitoring/Monitoring.hpp"
#include "monitoring/StandingBy.hpp"
#include "settings/Preferences.hpp"

namespace spinewise {

void ScheduleController::start() {
    dropSteps();
    installBurst();
    tellDelegate(&MonitorDelegate::monitorDidStartWatching);
}

void ScheduleController::stop() {
    dropSteps();
    tellDelegate(&MonitorDelegate::monitorDidStopWatching);
}

void ScheduleController::cameraCannotWatch() {
    // The camera is off during a standby, which then runs its whole interval.
    if (!currentStepIsBurst_) return;
    dropSteps();
    burstDidFinish();
}

void ScheduleController::installBurst() {
    currentStepIsBurst_ = true;
    install(std::make_shared<Monitoring>(environment_, datasource(), delegate()), &ScheduleController::burstDidFinish);
}

void ScheduleController::installStandby() {
    currentStepIsBurst_ = false;
    install(std::make_shared<StandingBy>(environment_.mainQueue, environment_.preferences.scheduleInterval()),
            &ScheduleController::standbyDidFinish);
}

void ScheduleController::install(const std::shared_ptr<Operation>& step, void (ScheduleController::*whenFinished)()) {
    currentStepObservation_.reset();
    currentStep_ = step;
    // A step that never began finishes on the step queue when it is started
    // cancelled, and a removed observer may still hear a finish under way
    // there: the observer touches nothing but the main queue, where the
    // step is taken as finished only while it is still the current one.
    currentStepObservation_ =
        step->observe("isFinished", [&mainQueue = environment_.mainQueue, controller = std::weak_ptr(handle_),
                                     finished = std::weak_ptr(step), whenFinished] {
            mainQueue.async([controller, finished, whenFinished] {
                const auto self = controller.lock();
                if (!self || !self->currentStep_ || self->currentStep_ != finished.lock()) return;
                self->forgetCurrentStep();
                ((*self).*whenFinished)();
            });
        });
    operationQueue_.addOperation(step);
}

void ScheduleController::dropSteps() {
    forgetCurrentStep();
    operationQueue_.cancelAllOperations();
}

void ScheduleController::forgetCurrentStep() {
    // The observation goes first: the step may go with the last reference.
    currentStepObservation_.reset();
    currentStep_.reset();
    currentStepIsBurst_ = false;
}

void ScheduleController::burstDidFinish() {
    installStandby();
    tellDelegate(&MonitorDelegate::monitorDidStopWatching);
}

void ScheduleController::standbyDidFinish() {
    installBurst();
    tellDelegate(&MonitorDelegate::monitorDidStartWatching);
}

void ScheduleController::tellDelegate(void (MonitorDelegate::*call)(Monitor&)) {
    if (const auto delegate = this->delegate().lock()) ((*delegate).*call)(*this);
}

}  // namespace spinewise
