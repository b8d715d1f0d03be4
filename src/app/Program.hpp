#pragma once

#include "camera/Camera.hpp"
#include "camera/CaptureDriver.hpp"
#include "camera/DeviceChangeSource.hpp"
#include "detection/Detector.hpp"
#include "engine/MonitorController.hpp"
#include "foundation/AlertPresenter.hpp"
#include "foundation/NotificationCenter.hpp"
#include "foundation/OperationQueue.hpp"
#include "foundation/Queue.hpp"
#include "foundation/Screen.hpp"
#include "foundation/SerialQueue.hpp"
#include "foundation/XdgBaseDirectories.hpp"
#include "settings/ApplicationDirectory.hpp"
#include "settings/Preferences.hpp"
#include "settings/Presets.hpp"
#include "settings/SettingsAutosave.hpp"
#include "settings/UserDefaults.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace spinewise {

/// How the program keeps its settings between runs.
enum class SettingsKeeping {
    /// In the user's settings file: loaded at first use, written in the
    /// background after changes and by save(); a file that cannot be used is
    /// kept aside.
    userFile,
    /// In memory, starting from the user's settings file, which is never
    /// renamed nor written.
    inMemory,
};

/// A program's capture drivers, and what tells when their devices come and go.
struct CaptureDevices {
    std::vector<std::shared_ptr<const CaptureDriver>> drivers;
    std::vector<std::shared_ptr<DeviceChangeSource>> changes;
};

/// The running program's: the clips listed in SPINEWISE_REPLAY_DEVICES
/// first, then the system's cameras.
CaptureDevices systemCaptureDevices();

/// What a program is built from.
struct ProgramParts {
    /// The main thread's queue; the program's clock is its clock.
    std::shared_ptr<Queue> mainQueue;
    std::shared_ptr<const MainScreen> mainScreen;
    /// Shows the errors the user must see; without one they become diagnostic lines.
    std::shared_ptr<AlertPresenter> alerts;
    SettingsKeeping settings = SettingsKeeping::userFile;
    /// Where the application directory and the user defaults are.
    XdgBaseDirectories folders = XdgBaseDirectories::ofProcess();
    CaptureDevices captureDevices = systemCaptureDevices();
};

/// The program's core, assembled once: it owns the settings, the presets,
/// the camera, the queues and notification centres beside the main queue,
/// and makes the monitor controller over them. The settings, the presets and
/// the camera are made at first use, on the main thread. The settings are
/// saved a few seconds after a change and after each history entry
/// (SettingsAutosave), on a queue of their own, and by save() at termination.
/// What the program makes must not outlive it. The running program's is never
/// destroyed: when the program ends, a frame handler may still wait for the
/// main operation queue. Main thread only.
class Program {
public:
    explicit Program(ProgramParts parts);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Queue& mainQueue() const { return *parts_.mainQueue; }
    const MainScreen& mainScreen() const { return *parts_.mainScreen; }
    /// Where the settings' history and the camera's session changes are posted.
    NotificationCenter& notifications() { return notifications_; }
    /// Where the desktop posts screen sleep and wake (WorkspaceNotifications).
    NotificationCenter& workspaceNotifications() { return workspaceNotifications_; }

    /// <data home>/com.brightfold.spinewise, which holds the settings file and
    /// the presets: one folder for every store, checked and alerted about once
    /// (copies share its state).
    ApplicationDirectory applicationDirectory() const;
    /// The user defaults under the configuration home; stops the program when
    /// there is none.
    UserDefaults userDefaults() const;

    Preferences& preferences();
    Presets& presets();
    Camera& camera();

    /// A monitor controller over the program's camera, settings, queues and
    /// centres, which starts monitoring unless the mode is manual.
    std::shared_ptr<MonitorController> makeMonitorController(Detector detector = Detector(), bool paused = false);

private:
    std::unique_ptr<SettingsStore> makeSettingsStore() const;

    ProgramParts parts_;
    NotificationCenter notifications_;
    NotificationCenter workspaceNotifications_;
    mutable std::optional<ApplicationDirectory> applicationDirectory_;
    // Frames are judged here, off the main thread. Before the camera: its
    // frame queue waits for a frame under way here.
    SerialQueue judgingQueue_{"com.brightfold.spinewise.judging", "spinewise-judge"};
    OperationQueue judgingOperationQueue_{judgingQueue_};
    SerialQueue stepQueue_{"com.brightfold.spinewise.schedule", "spinewise-steps"};
    // Writes the settings file in the background; its tasks outlive the settings harmlessly.
    SerialQueue settingsSaveQueue_{"com.brightfold.spinewise.settings", "spinewise-save"};
    // Made at first use; the camera, which uses the settings, goes first.
    std::unique_ptr<Preferences> preferences_;
    std::unique_ptr<SettingsAutosave> settingsAutosave_;
    std::unique_ptr<Presets> presets_;
    std::unique_ptr<Camera> camera_;
};

}  // namespace spinewise
