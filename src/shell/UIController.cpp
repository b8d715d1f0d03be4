#include "shell/UIController.hpp"

#include "camera/Camera.hpp"
#include "foundation/DecimalText.hpp"
#include "foundation/Fatal.hpp"
#include "foundation/Log.hpp"
#include "foundation/NotificationCenter.hpp"
#include "foundation/WorkspaceNotifications.hpp"
#include "platform/ShortcutKeys.hpp"
#include "settings/Preferences.hpp"
#include "settings/Presets.hpp"

#include <cmath>
#include <string>

namespace spinewise {
namespace {

/// The calibration tab's place in the preferences window.
constexpr int kCalibrationTab = 0;
/// The preferences window's height when it is placed.
constexpr int kPreferencesWindowHeight = 610;
constexpr const char* kWithoutSystemTrayNotice =
    "No system tray shows Spinewise's icon: start Spinewise again to open this window.";

}  // namespace

UIController::UIController(UIControllerEnvironment environment)
    : environment_(std::move(environment)), calendar_(environment_.timeZone),
      sounds_(environment_.preferences, environment_.resources, environment_.makeSound),
      images_(environment_.resources),
      alert_(environment_.preferences, environment_.mainScreen, sounds_,
             {
                 .blending = environment_.windowBlending,
                 .makeCover = environment_.makeScreenCover,
                 .style = environment_.alertStyle,
                 .notificationBus = environment_.notificationBus,
                 .recalibrate = [this] { showCalibration(); },
             }),
      timedPause_(environment_.mainQueue, environment_.userDefaults, [this] { timedPauseDidEnd(); }),
      menus_(
          {
              .items = [this] { return statusMenuItems(statusMenuState()); },
              .presetSubmenu = [this](PresetRange range) { return presetSubmenuItems(range, presetTitles()); },
              .isAlternateKeyHeld = [this] { return environment_.isAlternateKeyHeld(); },
              .perform = [this](StatusMenuAction action, int tag) { perform(action, tag); },
              .openChanged = [this](bool anyOpen) { alert_.setWithheld(anyOpen); },
          },
          environment_.mainQueue) {
    monitorController_ = environment_.makeMonitorController(timedPause_.restore());
    if (!monitorController_) fatalError("The UI controller has no monitor controller");
    monitorController_->setDelegate(self_);

    statusItem_ = std::make_unique<StatusItem>(self_, environment_.isSystemTrayAvailable,
                                               environment_.doesTrayHostDrawMenus);

    followCamera();
    followWakes();
    followSettings();
}

UIController::~UIController() = default;

void UIController::followSettings() {
    auto& preferences = environment_.preferences;
    observations_.push_back(preferences.observe(PreferenceKey::showStatusBarItem, [this] {
        if (environment_.preferences.showStatusBarItem()) {
            statusItem_->show();
        } else {
            statusItem_->hide();
        }
    }));
    observations_.push_back(preferences.observe(
        PreferenceKey::notificationColor, [this] { alert_.setColor(environment_.preferences.notificationColor()); }));
    observations_.push_back(preferences.observe(PreferenceKey::notificationTransparency, [this] {
        alert_.setTransparency(environment_.preferences.notificationTransparency());
    }));
    preferences.announce(
        {PreferenceKey::showStatusBarItem, PreferenceKey::notificationColor, PreferenceKey::notificationTransparency});
}

void UIController::followCamera() {
    for (const auto name : {Camera::Notifications::sessionDidStartRunning, Camera::Notifications::sessionDidStopRunning,
                            Camera::Notifications::availabilityDidChange}) {
        observations_.push_back(
            environment_.notifications.addObserver(std::string(name), [this] { updateStatusItem(); }));
    }
}

void UIController::followWakes() {
    // The main queue's delays may have stood still while the computer slept.
    observations_.push_back(environment_.workspaceNotifications.addObserver(
        std::string(WorkspaceNotifications::screensDidWake), [this] { timedPause_.check(); }));
}

void UIController::updateStatusItem() {
    statusItem_->update();
    menus_.refresh();
}

void UIController::pause() {
    timedPause_.cancel();
    monitorController_->stop();
    updateStatusItem();
}

void UIController::pauseFor(PauseLength length) {
    monitorController_->stop();
    timedPause_.pauseUntil(pauseEnd(length, environment_.mainQueue.clock().now(), environment_.timeZone));
    updateStatusItem();
}

void UIController::resume() {
    timedPause_.cancel();
    monitorController_->start();
    updateStatusItem();
}

void UIController::checkPosture() {
    if (!environment_.camera.isSessionRunning()) resume();
}

void UIController::timedPauseDidEnd() {
    // An open preferences window has the camera: closing it starts monitoring.
    if (!isPreferencesWindowVisible() && !monitorController_->isRunning() &&
        monitorController_->mode() != MonitorMode::manual) {
        monitorController_->start();
    }
    updateStatusItem();
}

void UIController::showPreferencesWindow() {
    auto& window = preferencesWindowController();
    if (window.isWindowVisible()) return;
    const auto screen = environment_.mainScreen.frame();
    if (!screen) fatalError("There is no main screen to place the preferences window on");
    const int width = window.windowFrame().width();
    const auto x = static_cast<int>(std::lround((screen->width - width) * 0.5));
    const auto y = static_cast<int>(std::lround((screen->height - kPreferencesWindowHeight) * 0.5));
    window.setWindowFrame(QRect(x, y, width, kPreferencesWindowHeight));
    window.setNotice(environment_.isSystemTrayAvailable() ? QString() : QString::fromUtf8(kWithoutSystemTrayNotice));
    window.setDelegate(self_);
    window.showWindow();
    // Visible only now: the host's menu drops the monitoring choices.
    menus_.refresh();
}

void UIController::showCalibration() {
    preferencesWindowController().selectTab(kCalibrationTab);
    showPreferencesWindow();
}

void UIController::applyPreset(int index) {
    const auto& presets = environment_.presets().presets();
    // The list may have changed since the menu was built.
    if (index < 0 || static_cast<std::size_t>(index) >= presets.size()) return;
    const double eyeLevel = presets[static_cast<std::size_t>(index)]->eyeLevelInPercent();
    logLine("Set eye level to: " + decimalText(eyeLevel * 100) + "%");
    environment_.preferences.setEyeLevelInPercent(eyeLevel);
}

void UIController::perform(StatusMenuAction action, int tag) {
    auto& preferences = environment_.preferences;
    switch (action) {
    case StatusMenuAction::none: break;
    case StatusMenuAction::showHistoryWindow: environment_.actions.showHistoryWindow(); break;
    case StatusMenuAction::checkPosture: environment_.actions.checkPosture(); break;
    case StatusMenuAction::pause: pause(); break;
    case StatusMenuAction::pauseForHalfAnHour: pauseFor(PauseLength::halfAnHour); break;
    case StatusMenuAction::pauseForAnHour: pauseFor(PauseLength::anHour); break;
    case StatusMenuAction::pauseUntilTomorrow: pauseFor(PauseLength::untilTomorrow); break;
    case StatusMenuAction::resume: resume(); break;
    case StatusMenuAction::turnOnAudioNotification: preferences.setPlayNotificationSound(true); break;
    case StatusMenuAction::turnOffAudioNotification: preferences.setPlayNotificationSound(false); break;
    case StatusMenuAction::showPreferencesWindow: showPreferencesWindow(); break;
    case StatusMenuAction::applyPreset: applyPreset(tag); break;
    case StatusMenuAction::showAbout: environment_.actions.showAbout(); break;
    case StatusMenuAction::quit: environment_.actions.terminate(); break;
    }
}

void UIController::monitorControllerDidChangePosture(MonitorController&, const std::optional<Posture>&) {
    updateStatusItem();
}

void UIController::monitorControllerDidChangeCameraCover(MonitorController&) { statusItem_->update(); }

void UIController::monitorControllerDidChangeDelayedPosture(MonitorController&, const std::optional<Posture>& posture) {
    if (posture && posture->state == Posture::State::poor) {
        showNotification();
    } else {
        hideNotification();
    }
    updateStatusItem();
}

std::unique_ptr<QMenu> UIController::menuForStatusItem(StatusItem&) { return menus_.popUpMenu(); }

std::unique_ptr<QMenu> UIController::hostMenuForStatusItem(StatusItem&) { return menus_.hostMenu(); }

QImage UIController::imageForStatusItem(StatusItem&) {
    const auto summary = statusSummary();
    return images_.image(statusImage(summary.activity, summary.posture));
}

QString UIController::toolTipForStatusItem(StatusItem&) {
    auto summary = statusSummary();
    summary.today = todayFigures();
    return QString::fromStdString(statusToolTip(summary, environment_.mainQueue.clock().now(), environment_.timeZone));
}

void UIController::preferencesWindowControllerWillShowWindow(PreferencesWindowControl&) {
    monitorController_->stop();
    hideNotification();
    updateStatusItem();
}

void UIController::preferencesWindowControllerDidCloseWindow(PreferencesWindowControl&) {
    if (environment_.isTerminating()) return;
    if (monitorController_->mode() != MonitorMode::manual && !timedPause_.end()) monitorController_->start();
    updateStatusItem();
}

PreferencesWindowControl& UIController::preferencesWindowController() {
    if (!preferencesWindowController_) {
        preferencesWindowController_ = environment_.makePreferencesWindow();
        if (!preferencesWindowController_) fatalError("The preferences window controller could not be created");
    }
    return *preferencesWindowController_;
}

bool UIController::isPreferencesWindowVisible() const {
    return preferencesWindowController_ && preferencesWindowController_->isWindowVisible();
}

IntervalState UIController::intervalState() const {
    return {
        .mode = monitorController_->mode(),
        .isRunning = monitorController_->isRunning(),
        .scheduleInterval = environment_.preferences.scheduleInterval(),
        .lastStop = environment_.camera.lastStop(),
        .isSessionRunning = environment_.camera.isSessionRunning(),
    };
}

PresetTitles UIController::presetTitles() const {
    const auto& presets = environment_.presets().presets();
    return {presets.size(), [&presets](std::size_t index) { return presets[index]->title(); }};
}

StatusMenuState UIController::statusMenuState() const {
    const auto& preferences = environment_.preferences;
    const auto& keyCombo = preferences.keyCombo();
    return {
        .interval = intervalState(),
        .now = environment_.mainQueue.clock().now(),
        .timeZone = environment_.timeZone,
        .isPreferencesWindowVisible = isPreferencesWindowVisible(),
        .cameraProblem = cameraProblem(),
        .pausedUntil = timedPause_.end(),
        .goodPosturePercentage = preferences.historyTotals().goodPosturePercentage(),
        .presets = presetTitles(),
        .playNotificationSound = preferences.playNotificationSound(),
        .isFrontmost = environment_.isFrontmost(),
        .checkPostureShortcut = keyCombo ? ShortcutKeys::keySequence(*keyCombo) : QKeySequence(),
    };
}

DayFigures UIController::todayFigures() const {
    const auto& preferences = environment_.preferences;
    return DailyFigures(calendar_, WatchedTimeRule::forSettings(preferences))
        .today(preferences.history(), environment_.mainQueue.clock().now());
}

StatusSummary UIController::statusSummary() const {
    auto problem = cameraProblem();
    const auto interval = intervalState();
    return {
        .activity = statusActivity(!problem, isPreferencesWindowVisible(), interval),
        .posture = monitorController_->posture(),
        .cameraProblem = std::move(problem),
        .interval = interval,
        .pausedUntil = timedPause_.end(),
    };
}

std::optional<std::string> UIController::cameraProblem() const {
    if (auto unavailable = environment_.camera.unavailability()) return unavailable;
    if (monitorController_->isCameraCovered()) return std::string(MonitorController::kCameraCovered);
    return std::nullopt;
}

}  // namespace spinewise
