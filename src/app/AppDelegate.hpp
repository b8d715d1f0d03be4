#pragma once

#include "app/Program.hpp"
#include "app/StartUp.hpp"
#include "foundation/ObserverRegistry.hpp"
#include "foundation/SerialQueue.hpp"
#include "platform/ApplicationBusService.hpp"
#include "platform/QtMainQueue.hpp"
#include "platform/ScreenSleepWatcher.hpp"
#include "platform/TerminationRequests.hpp"
#include "platform/WindowBlending.hpp"
#include "shell/ApplicationActions.hpp"
#include "shortcut/HotKeyRegistrar.hpp"
#include "shortcut/HotKeyService.hpp"
#include "windows/AboutWindowController.hpp"

#include <memory>

namespace spinewise {

class HistoryWindowController;
class PreferencesWindowController;
class UIController;

/// How this process was asked to start.
struct LaunchRequest {
    /// "--preferences": the preferences window opens at start.
    bool preferencesRequested = false;
    /// Started by the launcher at login.
    bool startedAtLogin = false;
};

/// The program's composition root: it makes and owns every part of the tray
/// program and hands each the collaborators it uses. The core (Program: the
/// settings, presets, camera and queues) over the event loop's main queue, the
/// desktop's main screen and alert boxes; the desktop's services (screen sleep,
/// the global shortcut, window blending, the requests to end, the session bus
/// service); the UI controller; the preferences, history and about windows.
/// It runs the start-up sequence, answers the application-wide actions and
/// saves the settings at normal termination.
/// Created once, on the main thread, once the QApplication exists, and never
/// destroyed (the process ends without tearing down: a frame handler may
/// still wait for the main operation queue).
class AppDelegate final : public ApplicationActions {
public:
    explicit AppDelegate(LaunchRequest request);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    /// Queues applicationDidFinishLaunching on the event loop.
    void start();

    /// Loads the settings, registers the shortcut and keeps it in step with
    /// "keyCombo", creates the UI controller, loads the presets and opens the
    /// preferences window when planStartUp says so.
    void applicationDidFinishLaunching();
    /// Ends the "keyCombo" observation and saves the settings.
    void applicationWillTerminate();

    // ApplicationActions
    void checkPosture() override;
    void showHistoryWindow() override;
    void showAbout() override;
    void terminate() override;

    void showPreferencesWindow();

private:
    std::unique_ptr<UIController> makeUIController();
    std::unique_ptr<PreferencesWindowController> makePreferencesWindowController();

    LaunchRequest request_;
    std::shared_ptr<QtMainQueue> mainQueue_;
    Program program_;
    TerminationRequests terminationRequests_;
    /// Set once the program is asked to end, before its windows close.
    bool terminating_ = false;
    ScreenSleepWatcher screenSleepWatcher_;
    std::unique_ptr<HotKeyRegistrar> hotKeyRegistrar_;
    HotKeyService hotKeyService_;
    /// Whether the overlay can be translucent; outlives the UI controller.
    std::unique_ptr<WindowBlending> windowBlending_;
    AboutWindowController aboutWindowController_;
    /// Where the calibration preview's frames are worked on; made with the
    /// preferences window, which it outlives.
    std::unique_ptr<SerialQueue> previewQueue_;
    std::unique_ptr<UIController> uiController_;
    std::unique_ptr<ApplicationBusService> busService_;
    std::unique_ptr<HistoryWindowController> historyWindowController_;
    ObservationToken keyComboObservation_;
};

}  // namespace spinewise
