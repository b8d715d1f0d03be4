#pragma once

#include "app/Program.hpp"
#include "foundation/SerialQueue.hpp"
#include "platform/ApplicationBusService.hpp"
#include "platform/HotKeyRegistrar.hpp"
#include "platform/QtMainQueue.hpp"
#include "platform/ScreenSleepWatcher.hpp"
#include "platform/TerminationRequests.hpp"
#include "platform/WindowBlending.hpp"
#include "shell/AppDelegate.hpp"
#include "shell/HotKeyService.hpp"
#include "windows/AboutWindowController.hpp"

#include <memory>

namespace spinewise {

class HistoryWindowController;
class PreferencesWindowController;
class UIController;

/// The running tray program: the Program launched over the event loop's main
/// queue, the desktop's main screen and alert boxes; the desktop's services
/// (screen sleep, the global shortcut, window blending, the requests to end); the application
/// delegate, reachable on the session bus; and the windows, which it makes over the Program's parts: the UI
/// controller, the preferences window, the history and about windows.
/// Created once, on the main thread, once the QApplication exists; start()
/// runs the start-up sequence from the event loop, and the end of the event
/// loop saves the settings.
class TrayProgram {
public:
    /// With `preferencesRequested` the preferences window opens at start.
    explicit TrayProgram(bool preferencesRequested = false);
    ~TrayProgram();
    TrayProgram(const TrayProgram&) = delete;
    TrayProgram& operator=(const TrayProgram&) = delete;

    /// The tray program that exists; stops the process when there is none.
    static TrayProgram& running();

    void start();

    AboutWindowController& aboutWindowController() { return aboutWindowController_; }

private:
    AppDelegateEnvironment delegateEnvironment();
    std::unique_ptr<UIController> makeUIController(ApplicationActions& actions);
    std::unique_ptr<PreferencesWindowController> makePreferencesWindowController();
    void showHistoryWindow();

    bool preferencesRequested_;
    std::shared_ptr<QtMainQueue> mainQueue_;
    Program& program_;
    TerminationRequests terminationRequests_;
    /// Set once the program is asked to end, before its windows close.
    bool terminating_ = false;
    ScreenSleepWatcher screenSleepWatcher_;
    std::unique_ptr<HotKeyRegistrar> hotKeyRegistrar_;
    /// Whether the overlay can be translucent; outlives the UI controller.
    std::unique_ptr<WindowBlending> windowBlending_;
    AboutWindowController aboutWindowController_;
    /// Where the calibration preview's frames are worked on; made with the
    /// preferences window, which it outlives.
    std::unique_ptr<SerialQueue> previewQueue_;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<HotKeyService> hotKeyService_;
    std::unique_ptr<ApplicationBusService> busService_;
    std::unique_ptr<HistoryWindowController> historyWindowController_;
};

}  // namespace spinewise
