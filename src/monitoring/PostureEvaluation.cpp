/*
 * Measures how long the datasource's current posture has lasted against its state's threshold from
 * the settings. It confirms a lasting posture to the delegate and, for a check that a correct or
 * unknown posture ends, logs the ending line.
 */
#include "monitoring/PostureEvaluation.hpp"

#include "foundation/DecimalText.hpp"
#include "foundation/Log.hpp"
#include "monitoring/Monitor.hpp"
#include "settings/Preferences.hpp"

#include <string>

namespace spinewise {
std::optional<Posture> PostureEvaluation::confirmLasting(Monitor& monitor) const {
    const auto datasource = monitor.datasource().lock();
    if (!datasource) return std::nullopt;
    const auto posture = datasource->currentPosture(monitor);
    // The test is strict. With a 10-second threshold and a start at 100, a time of 110 does not
    // confirm and 110.5 does.
    if (!posture || !(ageOf(*posture) > threshold(posture->state))) return std::nullopt;
    // With no delegate, the posture is still returned.
    if (const auto delegate = monitor.delegate().lock()) delegate->monitorDidConfirm(monitor, *posture);
    return posture;
}

bool PostureEvaluation::confirmEndingCheck(Monitor& monitor, const CheckEndLines& lines) const {
    const auto confirmed = confirmLasting(monitor);
    // A poor posture does not end the check, so a burst goes on ticking.
    if (!confirmed || confirmed->state == Posture::State::poor) return false;
    const auto line = confirmed->state == Posture::State::correct ? lines.correct : lines.unknown;
    // The age is read again here, after the delegate call, so it may exceed the age that was
    // tested.
    logLine(std::string(line) + decimalText(ageOf(*confirmed)) + "s");
    return true;
}

TimeInterval PostureEvaluation::threshold(Posture::State state) const {
    const auto& preferences = environment_.preferences;
    switch (state) {
    case Posture::State::correct: return preferences.correctPostureTime();
    case Posture::State::poor: return preferences.poorPostureTime();
    case Posture::State::unknown: return preferences.unknownPostureTime();
    }
    // Reached only for a state outside the enumerators.
    return preferences.unknownPostureTime();
}

TimeInterval PostureEvaluation::ageOf(const Posture& posture) const {
    return environment_.mainQueue.clock().now() - posture.start;
}

}  // namespace spinewise
