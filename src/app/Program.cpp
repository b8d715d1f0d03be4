/*
 * Assembles the program's core lazily: each getter builds its object on first call and keeps it,
 * so later calls share one instance. The objects pull each other in: the camera needs the
 * settings, the settings need the settings store, user defaults and main screen, and the monitor
 * controller needs the camera and settings. Asking for the monitor controller first therefore
 * builds the whole chain in that order. The application directory is cached in a mutable optional
 * so that const getters can create it.
 */
#include "app/Program.hpp"

#include "camera/DriverCaptureBackend.hpp"
#include "camera/ReplayDriver.hpp"
#include "camera/V4l2DeviceChanges.hpp"
#include "camera/V4l2Driver.hpp"
#include "foundation/BackgroundQueue.hpp"
#include "foundation/Fatal.hpp"
#include "foundation/ResourceBundle.hpp"
#include "settings/InMemorySettingsStore.hpp"
#include "settings/PreferencesFile.hpp"
#include "settings/SettingsAutosave.hpp"
#include "settings/SettingsWriter.hpp"

namespace spinewise {
// The replay driver is listed before the V4L2 driver, and the replay's own change sources come
// before the system's device-change source.
CaptureDevices systemCaptureDevices() {
    const auto replay = ReplayDriver::fromEnvironment();
    auto changes = replay->changeSources();
    changes.push_back(systemV4l2DeviceChanges());
    return {{replay, std::make_shared<V4l2Driver>()}, std::move(changes)};
}

Program::Program(ProgramParts parts) : parts_(std::move(parts)) {
    // A missing presenter falls back to a LogAlertPresenter, so parts_.alerts is never null after
    // construction and camera() can dereference it.
    if (!parts_.alerts) parts_.alerts = std::make_shared<LogAlertPresenter>();
}

Program::~Program() = default;

ApplicationDirectory Program::applicationDirectory() const {
    if (!applicationDirectory_) applicationDirectory_.emplace(parts_.folders.dataHome(), parts_.alerts);
    return *applicationDirectory_;
}

UserDefaults Program::userDefaults() const {
    const auto configHome = parts_.folders.configHome();
    if (!configHome) fatalError("Cannot determine the configuration folder: neither XDG_CONFIG_HOME nor HOME is set");
    return UserDefaults::inConfigHome(*configHome);
}

std::unique_ptr<SettingsStore> Program::makeSettingsStore() const {
    auto file = std::make_unique<PreferencesFile>(applicationDirectory(), mainQueue().clock());
    // In memory mode the file object only supplies the starting values and is destroyed on return,
    // so the store keeps no handle on the file.
    if (parts_.settings == SettingsKeeping::inMemory) return std::make_unique<InMemorySettingsStore>(file->read());
    return file;
}

Preferences& Program::preferences() {
    if (!preferences_) {
        auto writer = std::make_unique<SettingsWriter>(makeSettingsStore(), settingsSaveQueue_);
        // The reference is taken before ownership of the writer moves into Preferences, because
        // the autosave below must be given the same writer.
        auto& backgroundWriter = *writer;
        preferences_ = std::make_unique<Preferences>(PreferencesEnvironment{
            .store = std::move(writer),
            .userDefaults = userDefaults(),
            .mainScreen = mainScreen(),
            .resources = ResourceBundle::main(),
            .notifications = notifications_,
        });
        settingsAutosave_ =
            std::make_unique<SettingsAutosave>(*preferences_, backgroundWriter, mainQueue(), notifications_);
    }
    return *preferences_;
}

Presets& Program::presets() {
    if (!presets_) presets_ = std::make_unique<Presets>(applicationDirectory(), mainQueue().clock());
    return *presets_;
}

Camera& Program::camera() {
    if (!camera_) {
        if (!mainQueue().isCurrent()) fatalError("The camera was first used off the main thread");
        camera_ = std::make_unique<Camera>(
            std::make_unique<DriverCaptureBackend>(parts_.captureDevices.drivers, parts_.captureDevices.changes),
            CameraEnvironment{
                .mainQueue = mainQueue(),
                .preferences = preferences(),
                .alerts = *parts_.alerts,
                .clock = mainQueue().clock(),
                .notifications = notifications_,
                .firstFrameTimeLimit = Camera::kFirstFrameTimeLimit,
            });
    }
    return *camera_;
}

std::shared_ptr<MonitorController> Program::makeMonitorController(Detector detector, bool paused) {
    return MonitorController::make(
        {
            .mainQueue = mainQueue(),
            .judgingOperationQueue = judgingOperationQueue_,
            .throttleDelayQueue = backgroundQueue(),
            .stepQueue = stepQueue_,
            .camera = camera(),
            .preferences = preferences(),
            .mainScreen = mainScreen(),
            .notifications = notifications_,
            .workspaceNotifications = workspaceNotifications_,
        },
        std::move(detector), paused);
}

}  // namespace spinewise
