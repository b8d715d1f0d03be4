/*
 * Wires the running tray program together. The constructor launches the Program over a Qt main
 * queue, picks the hot-key registrar and window blending, then builds the application delegate and
 * routes the about window's feedback action, the global hot key and session-bus requests to it.
 * The delegate receives its dependencies as closures from delegateEnvironment. The UI controller
 * and preferences window are made on demand over the Program's parts. A file-scope pointer holds
 * the one live instance so that static lookups such as AboutWindowController::shared can reach it,
 * and start() queues the delegate's launch onto the event loop.
 */
#include "app/TrayProgram.hpp"

#include "app/HotKeyRegistrarChoice.hpp"
#include "foundation/Fatal.hpp"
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
namespace {

// Set by the constructor and cleared by the destructor; both running() and the second-instance
// check read it.
TrayProgram* runningTrayProgram = nullptr;

/// The UI controller in the role the application delegate gives it.
class UIControllerMenuBar final : public MenuBarController {
public:
    // Owns the UI controller and maps startMonitoring onto resume().
    explicit UIControllerMenuBar(std::unique_ptr<UIController> controller) : controller_(std::move(controller)) {}
    void showPreferencesWindow() override { controller_->showPreferencesWindow(); }
    void startMonitoring() override { controller_->resume(); }

private:
    std::unique_ptr<UIController> controller_;
};

}  // namespace

// Members are initialised in declaration order: mainQueue_ exists before Program::launch receives
// it, and program_ exists before the screen-sleep watcher takes its workspace notifications.
TrayProgram::TrayProgram(bool preferencesRequested)
    : preferencesRequested_(preferencesRequested), mainQueue_(std::make_shared<QtMainQueue>()),
      program_(Program::launch({
          .mainQueue = mainQueue_,
          .mainScreen = std::make_shared<QtMainScreen>(),
          .alerts = std::make_shared<QtAlertPresenter>(),
      })),
      screenSleepWatcher_(program_.workspaceNotifications()), hotKeyRegistrar_(makeHotKeyRegistrar(isWaylandSession())),
      windowBlending_(X11WindowBlending::make()), aboutWindowController_(InfoDictionary::main()) {
    // Checked before the pointer is set, so a second construction stops the process rather than
    // replacing the first instance.
    if (runningTrayProgram) fatalError("A second tray program was created");
    runningTrayProgram = this;
    // Created before the services below, whose callbacks forward to delegate_; its
    // registerShortcut closure reaches hotKeyService_, which is still null while the delegate's
    // constructor runs.
    delegate_ = std::make_unique<AppDelegate>(delegateEnvironment());
    AboutWindowController::shared().setFeedbackAction([this] { delegate_->sendFeedback(); });
    hotKeyService_ = std::make_unique<HotKeyService>(*hotKeyRegistrar_, [this] { delegate_->checkPosture(); });
    busService_ = std::make_unique<ApplicationBusService>(ApplicationBusService::Actions{
        .showPreferences = [this] { delegate_->showPreferencesWindow(); },
        .checkPosture = [this] { delegate_->checkPosture(); },
    });
    // A termination request only sets terminating_, which the UI controller reads through
    // isTerminating.
    QObject::connect(&terminationRequests_, &TerminationRequests::terminationRequested,
                     [this] { terminating_ = true; });
    // The delegate's termination handler runs as the event loop ends, before main exits the
    // process.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [this] { delegate_->applicationWillTerminate(); });
}

TrayProgram::~TrayProgram() { runningTrayProgram = nullptr; }

TrayProgram& TrayProgram::running() {
    if (!runningTrayProgram) fatalError("No tray program is running");
    return *runningTrayProgram;
}

void TrayProgram::start() {
    // Queued rather than called directly, so the launch sequence runs once the event loop is
    // spinning.
    mainQueue_->async([this] { delegate_->applicationDidFinishLaunching(); });
}

AppDelegateEnvironment TrayProgram::delegateEnvironment() {
    return AppDelegateEnvironment{
        .preferences = []() -> Preferences& { return Preferences::shared(); },
        .registerShortcut =
            [this](const std::optional<KeyShortcut>& shortcut) { hotKeyService_->registerShortcut(shortcut); },
        .makeController = [this](ApplicationActions& actions) -> std::unique_ptr<MenuBarController> {
            // The delegate sees each controller it asks for only through the MenuBarController
            // interface.
            return std::make_unique<UIControllerMenuBar>(makeUIController(actions));
        },
        .loadPresets = [] { Presets::shared(); },
        .preferencesFileExists =
            [this] { return program_.applicationDirectory().contains(PreferencesFile::kFileName); },
        .isSystemTrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); },
        .preferencesRequested = preferencesRequested_,
        .isCameraRunning = [] { return Camera::shared().isSessionRunning(); },
        .showHistoryWindow = [this] { showHistoryWindow(); },
        .showAbout = [] { AboutWindowController::shared().showWindow(); },
        .infoString = [](std::string_view key) { return InfoDictionary::main().string(key); },
        .composeEmail = [](const std::string& recipient,
                           const std::string& subject) { return MailComposer().composeEmail(recipient, subject); },
        .showWarning = [](const std::string& message,
                          const std::string& informativeText) { runWarningAlert(message, informativeText); },
        .quit =
            [this] {
                // Set before quitting so that windows closing during shutdown see the program is
                // ending.
                terminating_ = true;
                QCoreApplication::quit();
            },
    };
}

// The camera, preferences and user defaults are built now through the Program's first-use getters.
// The monitor controller, the presets and the preferences window are deferred to closures until
// the UI controller asks for them.
std::unique_ptr<UIController> TrayProgram::makeUIController(ApplicationActions& actions) {
    return std::make_unique<UIController>(UIControllerEnvironment{
        .makeMonitorController = [this](bool paused) { return program_.makeMonitorController(Detector(), paused); },
        .camera = program_.camera(),
        .notifications = program_.notifications(),
        .workspaceNotifications = program_.workspaceNotifications(),
        .preferences = program_.preferences(),
        .userDefaults = program_.userDefaults(),
        .presets = [this]() -> Presets& { return program_.presets(); },
        .mainScreen = program_.mainScreen(),
        .actions = actions,
        .makePreferencesWindow = [this]() -> std::shared_ptr<PreferencesWindowControl> {
            return makePreferencesWindowController();
        },
        .isFrontmost = [] { return isProgramFrontmost(); },
        .isAlternateKeyHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier); },
        .isTerminating = [this] { return terminating_; },
        .isSystemTrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); },
        .doesTrayHostDrawMenus = doesStatusNotifierHostDrawMenus,
        .windowBlending = *windowBlending_,
        .makeScreenCover = []() -> std::unique_ptr<ScreenCover> { return LayerShellCover::make(); },
        .makeSound = qtSoundFromContents,
        .resources = ResourceBundle::main(),
        .mainQueue = program_.mainQueue(),
        .timeZone = QTimeZone::systemTimeZone(),
        .alertStyle = [this] { return storedAlertStyle(program_.userDefaults()); },
    });
}

std::unique_ptr<PreferencesWindowController> TrayProgram::makePreferencesWindowController() {
    Preferences& preferences = program_.preferences();
    std::vector<std::unique_ptr<PreferencesViewController>> tabs;
    // Made with the first preferences window and kept as a member, so later windows reuse it and
    // it outlives each window.
    if (!previewQueue_)
        previewQueue_ = std::make_unique<SerialQueue>("com.brightfold.preview-queue", "spinewise-prevw");
    tabs.push_back(std::make_unique<PreviewViewController>(
        CalibrationEnvironment{program_.mainQueue(), program_.camera(), preferences, program_.presets(),
                               LoginItem::forProgram()},
        PacedFaceDetection(Detector(), program_.mainQueue().clock()), *previewQueue_));
    // Shared so that the notifications tab's play callback keeps the sound preview alive for as
    // long as the callback exists.
    auto soundPreview =
        std::make_shared<SoundPreview>(AlertSoundSource(preferences, ResourceBundle::main(), qtSoundFromContents));
    auto notifications = std::make_unique<NotificationsViewController>(preferences, program_.userDefaults(),
                                                                       [soundPreview] { soundPreview->play(); });
    // Double taps are offered in the recorder only when the registrar in use reports that it
    // accepts them.
    notifications->shortcutRecordView().setDoubleTapsAccepted(hotKeyRegistrar_->acceptsDoubleTaps());
    tabs.push_back(std::move(notifications));
    tabs.push_back(std::make_unique<MonitoringViewController>(preferences));
    // It opens on the main screen, whose height the eye level is measured on.
    return std::make_unique<PreferencesWindowController>(
        std::move(tabs), [] { return QGuiApplication::primaryScreen(); }, program_.notifications());
}

void TrayProgram::showHistoryWindow() {
    // Made once and reused, so repeated requests show the same window.
    if (!historyWindowController_) {
        historyWindowController_ =
            std::make_unique<HistoryWindowController>(program_.preferences(), program_.notifications());
    }
    historyWindowController_->showWindow();
}

// The about window's shared instance is the running tray program's member, and the lookup stops
// the process when no tray program exists.
AboutWindowController& AboutWindowController::shared() { return TrayProgram::running().aboutWindowController(); }

}  // namespace spinewise
