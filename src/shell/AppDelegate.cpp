/*
 * Runs start-up and termination for the application and carries out its menu actions through the
 * injected environment. At launch the keyCombo observation is set up and announced before the
 * controller exists, then the presets load and the preferences window may open. At termination the
 * observation ends before the settings are saved.
 */
#include "shell/AppDelegate.hpp"

#include "settings/Preferences.hpp"

#include <string>
#include <utility>

namespace spinewise {

AppDelegate::AppDelegate(AppDelegateEnvironment environment) : environment_(std::move(environment)) {}

void AppDelegate::applicationDidFinishLaunching() {
    Preferences& preferences = environment_.preferences();
    keyComboObservation_ = preferences.observe(PreferenceKey::keyCombo, [this] { registerShortcutFromSettings(); });
    // Announcing right after observing registers the stored shortcut at once, not only at its next
    // change.
    preferences.announce({PreferenceKey::keyCombo});

    controller_ = environment_.makeController(*this);
    environment_.loadPresets();

    if (!environment_.preferencesFileExists() || preferences.showPreferencesWindowOnStartUp() ||
        environment_.preferencesRequested || !environment_.isSystemTrayAvailable()) {
        controller_->showPreferencesWindow();
    }
}

void AppDelegate::applicationWillTerminate() {
    keyComboObservation_.reset();
    environment_.preferences().save();
}

void AppDelegate::registerShortcutFromSettings() {
    environment_.registerShortcut(environment_.preferences().keyCombo());
}

void AppDelegate::checkPosture() {
    // Nothing happens while the camera already runs, or before launch has created the controller.
    if (environment_.isCameraRunning() || !controller_) return;
    controller_->startMonitoring();
}

void AppDelegate::showPreferencesWindow() {
    if (controller_) controller_->showPreferencesWindow();
}

void AppDelegate::showHistoryWindow() { environment_.showHistoryWindow(); }

void AppDelegate::showAbout() { environment_.showAbout(); }

void AppDelegate::terminate() { environment_.quit(); }

void AppDelegate::sendFeedback() {
    const auto version = environment_.infoString("CFBundleShortVersionString");
    const auto revision = environment_.infoString("com.brightfold.spinewise.GitRevChecksum");
    const std::string address(kSupportAddress);
    // A missing version or revision skips the mail program and goes straight to the warning.
    if (version && revision &&
        environment_.composeEmail(address, "Feedback for Spinewise " + *version + " (" + *revision + ")")) {
        return;
    }
    environment_.showWarning("Email cannot be sent directly from Spinewise app", "Please send feedback to " + address);
}

}  // namespace spinewise
