/*
 * Turns start-up facts into a plan: a second instance ends quietly at login or hands over,
 * otherwise the program runs, opening preferences on first run, on request, or without a tray.
 */
#include "app/StartUp.hpp"

namespace spinewise {

StartUpPlan planStartUp(const StartUpFacts& facts) {
    if (facts.anotherInstanceRuns) {
        return {.route = facts.startedAtLogin ? StartUpRoute::endQuietly : StartUpRoute::handOver};
    }
    return {
        .route = StartUpRoute::run,
        .opensPreferencesWindow = !facts.settingsFileExists || facts.showPreferencesWindowOnStartUp ||
                                  facts.preferencesRequested || !facts.systemTrayAvailable,
    };
}

}  // namespace spinewise
