#pragma once

namespace spinewise {

/// What is known when the program starts.
struct StartUpFacts {
    /// Another instance holds the user's instance lock.
    bool anotherInstanceRuns = false;
    /// Started by the launcher at login.
    bool startedAtLogin = false;
    /// The command line asked for the preferences window.
    bool preferencesRequested = false;
    /// The settings file exists (it does not before the first run's save).
    bool settingsFileExists = true;
    /// The "showPreferencesWindowOnStartUp" setting.
    bool showPreferencesWindowOnStartUp = false;
    /// A system tray shows the status icon; without one the preferences window is the way in.
    bool systemTrayAvailable = true;
};

enum class StartUpRoute {
    /// This process runs the tray program.
    run,
    /// The running instance is asked to show its preferences; this process ends.
    handOver,
    /// This process ends at once, quietly (a login start while one runs).
    endQuietly,
};

struct StartUpPlan {
    StartUpRoute route = StartUpRoute::run;
    /// The preferences window opens at the end of start-up.
    bool opensPreferencesWindow = false;
};

/// Every start-up decision in one place. While another instance runs only
/// the route counts; the settings and the tray are facts of a running program.
StartUpPlan planStartUp(const StartUpFacts& facts);

}  // namespace spinewise
