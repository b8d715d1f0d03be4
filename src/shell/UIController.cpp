/*
 * Coordinates the alert, the monitoring session and the tray. The constructor builds those three
 * parts, makes this object the monitor controller's delegate and redraws the tray on each camera
 * notification. The tray asks for snapshots (statusSummary, statusMenuState, presetTitles), and
 * each one reads the camera, monitor controller, preferences and session afresh on every call.
 * Menu choices come back through perform, which hands them to the session, the preferences or the
 * application actions. Posture, cover, session and window events all end in a tray update, and the
 * delayed posture also shows or hides the alert. The preferences window controller is created on
 * first use.
 */
#include "shell/UIController.hpp"

#include "camera/Camera.hpp"
#include "foundation/DecimalText.hpp"
#include "foundation/Fatal.hpp"
#include "foundation/Log.hpp"
#include "foundation/NotificationCenter.hpp"
#include "settings/Preferences.hpp"
#include "settings/Presets.hpp"
#include "shortcut/ShortcutKeys.hpp"

#include <cmath>
#include <string>

namespace spinewise {
namespace {

/// The calibration tab's place in the preferences window.
constexpr int kCalibrationTab = 0;
/// The preferences window's height when it is placed.
constexpr int kPreferencesWindowHeight = 610;
// Set as the preferences window's notice only when no tray host runs, since the window is then the
// only place the program shows itself; otherwise the notice is set to an empty string, which
// clears it.
constexpr const char* kWithoutSystemTrayNotice =
    "No system tray shows Spinewise's icon: start Spinewise again to open this window.";

}  // namespace

// Members are built in declaration order: parts_, the window controller pointer, alert_, session_,
// tray_, the observations and then self_. Each part is given *this, so a part that calls back
// while it is built reaches only the members declared before it.
UIController::UIController(Parts parts, MonitoringSession::Parts session, TrayPart::Parts tray, AlertPart::Parts alert)
    : parts_(std::move(parts)), alert_(withRecalibration(std::move(alert), *this)), session_(std::move(session), *this),
      tray_(std::move(tray), *this) {
    // self_ is a shared_ptr whose deleter does nothing, so the monitor controller's handle never
    // deletes this object.
    session_.monitorController().setDelegate(self_);
    for (const auto name : {Camera::Notifications::sessionDidStartRunning, Camera::Notifications::sessionDidStopRunning,
                            Camera::Notifications::availabilityDidChange}) {
        // Each of the three camera notifications redraws the whole tray. The tokens stay in
        // cameraObservations_ for this object's lifetime.
        cameraObservations_.push_back(parts_.notifications.addObserver(std::string(name), [this] { tray_.update(); }));
    }
}

// Members are destroyed in reverse order: self_ first, then the observations, tray_, session_,
// alert_, the window controller and parts_.
UIController::~UIController() = default;

// This is static so it can run in the member initialiser before alert_ exists. The lambda captures
// the controller by reference, so a recalibration request from the alert opens the calibration tab
// on this object, which owns and outlives the alert.
AlertPart::Parts UIController::withRecalibration(AlertPart::Parts alert, UIController& controller) {
    alert.alert.recalibrate = [&controller] { controller.showCalibration(); };
    return alert;
}

void UIController::monitoringSessionDidChange() { tray_.update(); }

// The withholding follows the tray's report exactly: it is on from the first of our menus opening
// until the last one closes.
void UIController::statusMenusOpenChanged(bool anyOpen) { alert().setWithheld(anyOpen); }

// A visible window is left alone: it is not moved, and neither the notice nor the tray is touched.
// Otherwise the window keeps its width and is centred at the fixed height. With a 1920x1080 screen
// and an 800-wide window, x = lround(1120 * 0.5) = 560 and y = lround(470 * 0.5) = 235.
void UIController::showPreferencesWindow() {
    auto& window = preferencesWindowController();
    if (window.isWindowVisible()) return;
    const auto screen = parts_.mainScreen.frame();
    // frame() yields an optional, and with no main screen there is nothing to centre on, so this
    // is treated as fatal.
    if (!screen) fatalError("There is no main screen to place the preferences window on");
    const int width = window.windowFrame().width();
    const auto x = static_cast<int>(std::lround((screen->width - width) * 0.5));
    const auto y = static_cast<int>(std::lround((screen->height - kPreferencesWindowHeight) * 0.5));
    window.setWindowFrame(QRect(x, y, width, kPreferencesWindowHeight));
    window.setNotice(tray_.isSystemTrayAvailable() ? QString() : QString::fromUtf8(kWithoutSystemTrayNotice));
    // The delegate is set before showWindow, so any callback the window makes while it shows
    // already finds this object.
    window.setDelegate(self_);
    window.showWindow();
    // Visible only now: the icon and tooltip stand by, the menus drop the monitoring choices.
    tray_.update();
}

// A false answer from the session means no check was started. Only showWindow is called, not
// showPreferencesWindow, so the window comes forward without being centred again.
void UIController::checkPosture() {
    if (session_.checkPosture()) return;
    logLine("A check was asked for while Preferences is open: brought the window to the front");
    preferencesWindowController().showWindow();
}

// The tab is selected first, so an already visible window still switches to calibration even
// though showPreferencesWindow then returns early.
void UIController::showCalibration() {
    preferencesWindowController().selectTab(kCalibrationTab);
    showPreferencesWindow();
}

void UIController::applyPreset(int index) {
    const auto& presets = parts_.presets().presets();
    // The list may have changed since the menu was built.
    if (index < 0 || static_cast<std::size_t>(index) >= presets.size()) return;
    // The stored level is logged multiplied by 100: a stored 0.42 is logged as 42 followed by a
    // percent sign.
    const double eyeLevel = presets[static_cast<std::size_t>(index)]->eyeLevelInPercent();
    logLine("Set eye level to: " + decimalText(eyeLevel * 100) + "%");
    parts_.preferences.setEyeLevelInPercent(eyeLevel);
}

// tag is read only by applyPreset, where it is the preset's index; none does nothing. A check goes
// through parts_.actions rather than straight to this object's checkPosture.
void UIController::perform(StatusMenuAction action, int tag) {
    auto& preferences = parts_.preferences;
    switch (action) {
    case StatusMenuAction::none: break;
    case StatusMenuAction::showHistoryWindow: parts_.actions.showHistoryWindow(); break;
    case StatusMenuAction::checkPosture: parts_.actions.checkPosture(); break;
    case StatusMenuAction::pause: pause(); break;
    case StatusMenuAction::pauseForHalfAnHour: pauseFor(PauseLength::halfAnHour); break;
    case StatusMenuAction::pauseForAnHour: pauseFor(PauseLength::anHour); break;
    case StatusMenuAction::pauseUntilTomorrow: pauseFor(PauseLength::untilTomorrow); break;
    case StatusMenuAction::resume: resume(); break;
    case StatusMenuAction::turnOnAudioNotification: preferences.setPlayNotificationSound(true); break;
    case StatusMenuAction::turnOffAudioNotification: preferences.setPlayNotificationSound(false); break;
    case StatusMenuAction::showPreferencesWindow: showPreferencesWindow(); break;
    case StatusMenuAction::applyPreset: applyPreset(tag); break;
    case StatusMenuAction::showAbout: parts_.actions.showAbout(); break;
    case StatusMenuAction::quit: parts_.actions.terminate(); break;
    }
}

void UIController::monitorControllerDidChangePosture(MonitorController&, const std::optional<Posture>&) {
    tray_.update();
}

// A change of cover updates only the image and the tooltip; open menus are not refreshed here.
void UIController::monitorControllerDidChangeCameraCover(MonitorController&) { tray_.updateStatusItem(); }

// Only the delayed posture drives the alert. A poor state shows it, and anything else, including
// no posture at all, hides it; the immediate posture change only redraws the tray.
void UIController::monitorControllerDidChangeDelayedPosture(MonitorController&, const std::optional<Posture>& posture) {
    if (posture && posture->state == Posture::State::poor) {
        showNotification();
    } else {
        hideNotification();
    }
    tray_.update();
}

// The session is told first, so the status that update reads already reflects the window's hold on
// the camera.
void UIController::preferencesWindowControllerWillShowWindow(PreferencesWindowControl&) {
    session_.preferencesWindowWillShow();
    hideNotification();
    tray_.update();
}

void UIController::preferencesWindowControllerDidCloseWindow(PreferencesWindowControl&) {
    // While the program terminates, the closing window must start nothing, so the session is not
    // told and the tray is not redrawn.
    if (parts_.isTerminating()) return;
    session_.preferencesWindowDidClose();
    tray_.update();
}

// The controller is created only once; a factory that returns null is fatal, so callers always get
// a valid reference.
PreferencesWindowControl& UIController::preferencesWindowController() {
    if (!preferencesWindowController_) {
        preferencesWindowController_ = parts_.makePreferencesWindow();
        if (!preferencesWindowController_) fatalError("The preferences window controller could not be created");
    }
    return *preferencesWindowController_;
}

// This never creates the window: with no controller yet the answer is false, so status queries do
// not build the window as a side effect.
bool UIController::isPreferencesWindowVisible() const {
    return preferencesWindowController_ && preferencesWindowController_->isWindowVisible();
}

IntervalState UIController::intervalState() const {
    const auto& monitor = session_.monitorController();
    return {
        .mode = monitor.mode(),
        .isRunning = monitor.isRunning(),
        .scheduleInterval = parts_.preferences.scheduleInterval(),
        .lastStop = parts_.camera.lastStop(),
        .isSessionRunning = parts_.camera.isSessionRunning(),
    };
}

// The lambdas hold the presets list by reference, so the result is valid only while that list is
// unchanged. The eye level is copied now, and a preset counts as in force only when its stored
// double equals that level exactly.
PresetTitles UIController::presetTitles() const {
    const auto& presets = parts_.presets().presets();
    return {
        .count = presets.size(),
        .titleAt = [&presets](std::size_t index) { return presets[index]->title(); },
        .isInForceAt = [&presets, eyeLevel = parts_.preferences.eyeLevelInPercent()](
                           std::size_t index) { return presets[index]->eyeLevelInPercent() == eyeLevel; },
    };
}

// Built afresh on each call. The shortcut is an empty sequence when no combo is set, and
// keySequence also gives an empty one for double taps or unknown keys.
StatusMenuState UIController::statusMenuState() const {
    const auto& preferences = parts_.preferences;
    const auto& keyCombo = preferences.keyCombo();
    return {
        .interval = intervalState(),
        .now = parts_.clock.now(),
        .timeZone = parts_.timeZone,
        .isPreferencesWindowVisible = isPreferencesWindowVisible(),
        .cameraProblem = cameraNote(),
        .pausedUntil = session_.pausedUntil(),
        .goodPosturePercentage = preferences.historyTotals().goodPosturePercentage(),
        .presets = presetTitles(),
        .playNotificationSound = preferences.playNotificationSound(),
        .isFrontmost = parts_.isFrontmost(),
        .checkPostureShortcut = keyCombo ? ShortcutKeys::keySequence(*keyCombo) : QKeySequence(),
    };
}

// Unlike the menu's cameraNote, cameraProblem here holds only the camera's unavailability, and the
// covered lens travels in its own field.
StatusSummary UIController::statusSummary() const {
    return {
        .posture = session_.monitorController().posture(),
        .cameraProblem = parts_.camera.unavailability(),
        .cameraCovered = session_.monitorController().isCameraCovered(),
        .preferencesWindowVisible = isPreferencesWindowVisible(),
        .interval = intervalState(),
        .pausedUntil = session_.pausedUntil(),
    };
}

// Unavailability takes precedence: when the camera is both unavailable and covered, only the
// unavailability is told.
std::optional<std::string> UIController::cameraNote() const {
    if (auto unavailable = parts_.camera.unavailability()) return unavailable;
    if (session_.monitorController().isCameraCovered()) return std::string(MonitorController::kCameraCovered);
    return std::nullopt;
}

}  // namespace spinewise
