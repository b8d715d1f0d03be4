/*
 * Builds the tray program's parts in the constructor and starts them in two steps: start queues
 * applicationDidFinishLaunching on the main queue, which follows the shortcut setting, makes the
 * UI controller, loads the presets and may open the preferences window. The shortcut, the session
 * bus service and the application actions forward to the UI controller and do nothing before it
 * exists. The terminating_ flag is set by a termination request or by terminate, and the UI
 * controller reads it through its isTerminating function. At quit the key-combo observation ends
 * and the preferences are saved.
 */
#include "app/AppDelegate.hpp"

#include "app/Feedback.hpp"
#include "app/HotKeyRegistrarChoice.hpp"
#include "foundation/InfoDictionary.hpp"
#include "foundation/ResourceBundle.hpp"
#include "platform/FrontmostApplication.hpp"
#include "platform/LoginItem.hpp"
#include "platform/MailComposer.hpp"
#include "platform/QtAlertPresenter.hpp"
#include "platform/QtMainScreen.hpp"
#include "platform/StatusNotifierHost.hpp"
#include "platform/WarningAlert.hpp"
#include "platform/wayland/LayerShellCover.hpp"
#include "platform/x11/X11WindowBlending.hpp"
#include "settings/AlertStyle.hpp"
#include "settings/PreferencesFile.hpp"
#include "shell/AlertSound.hpp"
#include "shell/SoundPreview.hpp"
#include "shell/UIController.hpp"
#include "windows/HistoryWindowController.hpp"
#include "windows/MonitoringViewController.hpp"
#include "windows/NotificationsViewController.hpp"
#include "windows/PreferencesWindowController.hpp"
#include "windows/calibration/PreviewViewController.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace spinewise {

// Members are initialized in the header's declaration order, which this list relies on. mainQueue_
// is made before program_, which receives it; program_ before screenSleepWatcher_, which takes its
// workspace notifications; hotKeyRegistrar_ before hotKeyService_, which takes a reference to it.
AppDelegate::AppDelegate(LaunchRequest request)
    : request_(request), mainQueue_(std::make_shared<QtMainQueue>()),
      program_({
          .mainQueue = mainQueue_,
          .mainScreen = std::make_shared<QtMainScreen>(),
          .alerts = std::make_shared<QtAlertPresenter>(),
      }),
      screenSleepWatcher_(program_.workspaceNotifications()), hotKeyRegistrar_(makeHotKeyRegistrar(isWaylandSession())),
      hotKeyService_(*hotKeyRegistrar_, [this] { checkPosture(); }), windowBlending_(X11WindowBlending::make()),
      aboutWindowController_(InfoDictionary::main()) {
    // The feedback action captures nothing; a warning box appears only when sendFeedback returns a
    // warning.
    aboutWindowController_.setFeedbackAction([] {
        if (const auto warning = sendFeedback(InfoDictionary::main(), MailComposer()))
            runWarningAlert(warning->message, warning->informativeText);
    });
    // Requests from the session bus run the same methods as the shortcut, so until the UI
    // controller exists they are dropped.
    busService_ = std::make_unique<ApplicationBusService>(ApplicationBusService::Actions{
        .showPreferences = [this] { showPreferencesWindow(); },
        .checkPosture = [this] { checkPosture(); },
    });
    // The flag is set when the request arrives, before any window closes, so the UI controller's
    // isTerminating already sees it.
    QObject::connect(&terminationRequests_, &TerminationRequests::terminationRequested,
                     [this] { terminating_ = true; });
    // aboutToQuit fires on every quit through the event loop, including the one terminate starts,
    // so the settings are saved each time.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [this] { applicationWillTerminate(); });
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::start() {
    // Deferred to the event loop, so launching runs once the loop turns rather than inside the
    // caller of start.
    mainQueue_->async([this] { applicationDidFinishLaunching(); });
}

void AppDelegate::applicationDidFinishLaunching() {
    Preferences& preferences = program_.preferences();
    // Kept in keyComboObservation_; once the token is dropped, the shortcut stops following the
    // setting.
    keyComboObservation_ = hotKeyService_.follow(preferences);

    uiController_ = makeUIController();
    // Called only to load the presets; its result is discarded.
    program_.presets();

    const auto plan = planStartUp({
        .startedAtLogin = request_.startedAtLogin,
        .preferencesRequested = request_.preferencesRequested,
        .settingsFileExists = program_.applicationDirectory().contains(PreferencesFile::kFileName),
        .showPreferencesWindowOnStartUp = preferences.showPreferencesWindowOnStartUp(),
        .systemTrayAvailable = QSystemTrayIcon::isSystemTrayAvailable(),
    });
    // Any other decision in the plan is not acted on here; only the preferences window is opened.
    if (plan.opensPreferencesWindow) uiController_->showPreferencesWindow();
}

void AppDelegate::applicationWillTerminate() {
    keyComboObservation_.reset();
    // Runs after the observation is reset, so the shortcut setting is no longer followed while
    // saving.
    program_.preferences().save();
}

// uiController_ is null until applicationDidFinishLaunching runs, so a shortcut or bus request
// arriving earlier does nothing.
void AppDelegate::checkPosture() {
    if (uiController_) uiController_->checkPosture();
}

void AppDelegate::showPreferencesWindow() {
    if (uiController_) uiController_->showPreferencesWindow();
}

void AppDelegate::showHistoryWindow() {
    // Made on the first request and kept, so later calls show the same window again.
    if (!historyWindowController_) {
        historyWindowController_ =
            std::make_unique<HistoryWindowController>(program_.preferences(), program_.notifications());
    }
    historyWindowController_->showWindow();
}

void AppDelegate::showAbout() { aboutWindowController_.showWindow(); }

void AppDelegate::terminate() {
    // Set before quitting, so anything that asks isTerminating during shutdown sees true; quit
    // then leads to aboutToQuit and applicationWillTerminate.
    terminating_ = true;
    QCoreApplication::quit();
}

std::unique_ptr<UIController> AppDelegate::makeUIController() {
    // Read once and handed to every part, so all of them use the same zone.
    const auto timeZone = QTimeZone::systemTimeZone();
    return std::make_unique<UIController>(
        UIController::Parts{
            .camera = program_.camera(),
            .notifications = program_.notifications(),
            .preferences = program_.preferences(),
            .presets = [this]() -> Presets& { return program_.presets(); },
            .mainScreen = program_.mainScreen(),
            .actions = *this,
            .makePreferencesWindow = [this]() -> std::shared_ptr<PreferencesWindowControl> {
                // Each call makes a new window controller with fresh tabs; the UI controller
                // decides when to call it.
                return makePreferencesWindowController();
            },
            .isFrontmost = [] { return isProgramFrontmost(); },
            .isTerminating = [this] { return terminating_; },
            .clock = program_.mainQueue().clock(),
            .timeZone = timeZone,
        },
        MonitoringSession::Parts{
            .makeMonitorController = [this](bool paused) { return program_.makeMonitorController(Detector(), paused); },
            .camera = program_.camera(),
            .mainQueue = program_.mainQueue(),
            .userDefaults = program_.userDefaults(),
            .workspaceNotifications = program_.workspaceNotifications(),
            .timeZone = timeZone,
        },
        TrayPart::Parts{
            .preferences = program_.preferences(),
            .resources = ResourceBundle::main(),
            .mainQueue = program_.mainQueue(),
            .timeZone = timeZone,
            .isSystemTrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); },
            .doesTrayHostDrawMenus = doesStatusNotifierHostDrawMenus,
            .isAlternateKeyHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier); },
        },
        AlertPart::Parts{
            .preferences = program_.preferences(),
            .mainScreen = program_.mainScreen(),
            .resources = ResourceBundle::main(),
            .makeSound = qtSoundFromContents,
            .alert = {
                .blending = *windowBlending_,
                .makeCover = []() -> std::unique_ptr<ScreenCover> { return LayerShellCover::make(); },
                .style = [this] { return storedAlertStyle(program_.userDefaults()); },
            },
        });
}

std::unique_ptr<PreferencesWindowController> AppDelegate::makePreferencesWindowController() {
    Preferences& preferences = program_.preferences();
    std::vector<std::unique_ptr<PreferencesViewController>> tabs;
    // Made with the first preferences window and kept afterwards, so later windows reuse the same
    // queue.
    if (!previewQueue_)
        previewQueue_ = std::make_unique<SerialQueue>("com.brightfold.preview-queue", "spinewise-prevw");
    tabs.push_back(std::make_unique<PreviewViewController>(
        CalibrationEnvironment{program_.mainQueue(), program_.camera(), preferences, program_.presets(),
                               LoginItem::forProgram()},
        PacedFaceDetection(Detector(), program_.mainQueue().clock()), *previewQueue_));
    // Shared because the play lambda captures it, which keeps it alive for as long as the
    // notifications tab holds that lambda.
    auto soundPreview =
        std::make_shared<SoundPreview>(AlertSoundSource(preferences, ResourceBundle::main(), qtSoundFromContents));
    auto notifications = std::make_unique<NotificationsViewController>(preferences, program_.userDefaults(),
                                                                       [soundPreview] { soundPreview->play(); });
    notifications->shortcutRecordView().setDoubleTapsAccepted(hotKeyRegistrar_->acceptsDoubleTaps());
    // While a shortcut is being recorded, the hot key service is suspended, so pressing keys does
    // not run a posture check.
    notifications->setShortcutRecordingChanged([this](bool recording) { hotKeyService_.setSuspended(recording); });
    tabs.push_back(std::move(notifications));
    // The tabs are added in this order: preview, notifications, monitoring.
    tabs.push_back(std::make_unique<MonitoringViewController>(preferences));
    // It opens on the main screen, whose height the eye level is measured on.
    return std::make_unique<PreferencesWindowController>(
        std::move(tabs), [] { return QGuiApplication::primaryScreen(); }, program_.notifications());
}

}  // namespace spinewise
