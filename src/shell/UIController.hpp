#pragma once

#include "engine/MonitorController.hpp"
#include "foundation/ObserverRegistry.hpp"
#include "foundation/Queue.hpp"
#include "foundation/ResourceBundle.hpp"
#include "foundation/Screen.hpp"
#include "monitoring/TimedPause.hpp"
#include "settings/AlertStyle.hpp"
#include "settings/UserDefaults.hpp"
#include "shell/AlertSound.hpp"
#include "shell/ApplicationActions.hpp"
#include "shell/PauseEnds.hpp"
#include "shell/PostureAlert.hpp"
#include "shell/StatusImages.hpp"
#include "shell/StatusItem.hpp"
#include "shell/StatusMenus.hpp"
#include "shell/StatusMenuModel.hpp"
#include "shell/StatusSummary.hpp"
#include "windows/PreferencesWindowControl.hpp"
#include "windows/TimeZoneCalendar.hpp"

#include <QAction>
#include <QDBusConnection>
#include <QPointer>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <vector>

namespace spinewise {

class Camera;
class NotificationCenter;
class Preferences;
class Presets;
class WindowBlending;

/// What the UI controller takes from the program. The references outlive it.
struct UIControllerEnvironment {
    /// Creates the monitor controller, which starts monitoring unless the mode
    /// is manual or it is made paused (MonitorController::make).
    std::function<std::shared_ptr<MonitorController>(bool paused)> makeMonitorController;
    Camera& camera;
    /// Where the camera posts its session's starts and stops and changes of its availability.
    NotificationCenter& notifications;
    /// Screen sleep and wake (WorkspaceNotifications): a wake looks whether a timed pause has ended.
    NotificationCenter& workspaceNotifications;
    Preferences& preferences;
    /// Where the end of a timed pause is kept between runs.
    UserDefaults userDefaults;
    /// The presets, loaded on first use.
    std::function<Presets&()> presets;
    const MainScreen& mainScreen;
    /// Answers "Check Posture", the history, "About" and "Quit".
    ApplicationActions& actions;
    /// Creates the preferences window controller, on first use.
    std::function<std::shared_ptr<PreferencesWindowControl>()> makePreferencesWindow;
    /// Whether this program is the active application.
    std::function<bool()> isFrontmost;
    /// Whether the Alt key is held: the status menu then shows the next check's time.
    std::function<bool()> isAlternateKeyHeld;
    /// Whether the program is ending: the windows it closes then start nothing.
    std::function<bool()> isTerminating;
    /// Whether a system tray host runs.
    std::function<bool()> isSystemTrayAvailable;
    /// Whether the tray host draws the status item's menu itself (a
    /// StatusNotifierItem host); none: it never does.
    std::function<bool()> doesTrayHostDrawMenus;
    /// Whether the desktop blends the overlay's translucent pixels, and when that changes.
    WindowBlending& windowBlending;
    /// Makes the overlay the display server draws over every output, when it
    /// can (PostureAlert); none: the overlay is a window per screen.
    std::function<std::unique_ptr<ScreenCover>()> makeScreenCover;
    SoundMaker makeSound;
    /// Holds the status images and the sound "Basso".
    const ResourceBundle& resources;
    /// The main thread's queue: the open menu's one-second refresh runs there and its clock is "now".
    Queue& mainQueue;
    /// The zone of the menu's clock times.
    QTimeZone timeZone;
    /// The alert style chosen now.
    std::function<AlertStyle()> alertStyle = [] { return AlertStyle::coverScreen; };
    /// Where the desktop's notification service is, for the notification style.
    QDBusConnection notificationBus = QDBusConnection::sessionBus();
};

/// The program's presence in the system tray. It owns the monitor controller
/// and hears its posture changes, owns the status item and supplies its menus,
/// image and tooltip (refreshed as the posture, the camera or monitoring
/// changes), raises and lowers the alert (withheld while a menu of ours is
/// open), owns the preferences window and pauses monitoring while that is open
/// (and resumes it when it closes, unless the program is ending, or a timed
/// pause is under way), and follows
/// "showStatusBarItem", "notificationColor" and "notificationTransparency".
///
/// A timed pause stops monitoring until its end, then starts it again (only
/// once the preferences window has closed, if it is open then). It is taken
/// up again at construction while its stored end is ahead; "Pause" puts a
/// pause without end in its place and "Resume" ends it early. Main thread only.
class UIController final : public MonitorControllerDelegate,
                           public StatusItemDatasource,
                           public PreferencesWindowControllerDelegate {
public:
    /// Creates the monitor controller, paused when a timed pause is taken
    /// up, and the status item, follows the camera, and applies the
    /// three settings at once.
    explicit UIController(UIControllerEnvironment environment);
    ~UIController() override;
    UIController(const UIController&) = delete;
    UIController& operator=(const UIController&) = delete;

    MonitorController& monitorController() { return *monitorController_; }
    StatusItem& statusItem() { return *statusItem_; }
    PostureAlert& alert() { return alert_; }

    // Menu actions.
    /// Centres the preferences window and shows it, unless it is already visible.
    void showPreferencesWindow();
    /// Selects the calibration tab and shows the preferences window.
    void showCalibration();
    /// Pauses monitoring without an end, in place of a timed pause.
    void pause();
    /// Pauses monitoring for `length`, in place of any other pause.
    void pauseFor(PauseLength length);
    /// Starts monitoring, ending a timed pause early.
    void resume();
    /// Starts the current mode afresh (in manual mode: the check on request),
    /// unless the camera already runs.
    void checkPosture();
    /// Sets the eye level to the preset at `index` of the presets list.
    void applyPreset(int index);
    void perform(StatusMenuAction action, int tag);

    void showNotification() { alert_.show(); }
    void hideNotification() { alert_.hide(); }

    // MonitorControllerDelegate
    void monitorControllerDidChangePosture(MonitorController& controller,
                                           const std::optional<Posture>& posture) override;
    void monitorControllerDidChangeDelayedPosture(MonitorController& controller,
                                                  const std::optional<Posture>& posture) override;
    void monitorControllerDidChangeCameraCover(MonitorController& controller) override;

    // StatusItemDatasource
    std::unique_ptr<QMenu> menuForStatusItem(StatusItem& item) override;
    std::unique_ptr<QMenu> hostMenuForStatusItem(StatusItem& item) override;
    QImage imageForStatusItem(StatusItem& item) override;
    QString toolTipForStatusItem(StatusItem& item) override;

    // PreferencesWindowControllerDelegate
    void preferencesWindowControllerWillShowWindow(PreferencesWindowControl& controller) override;
    void preferencesWindowControllerDidCloseWindow(PreferencesWindowControl& controller) override;

private:
    void followSettings();
    void followCamera();
    void followWakes();
    void timedPauseDidEnd();
    /// The status item's image, tooltip and the host's menu brought up to date.
    void updateStatusItem();
    PreferencesWindowControl& preferencesWindowController();
    bool isPreferencesWindowVisible() const;
    IntervalState intervalState() const;
    /// The current presets' titles, read as the menu needs them.
    PresetTitles presetTitles() const;
    StatusMenuState statusMenuState() const;
    StatusSummary statusSummary() const;
    /// Today's figures: a binary search to today's first entries, so a long
    /// history costs no more than a short one.
    DayFigures todayFigures() const;
    /// Why the camera shows nothing to judge: its unavailability, or a covered lens.
    std::optional<std::string> cameraProblem() const;

    UIControllerEnvironment environment_;
    TimeZoneCalendar calendar_;
    AlertSoundSource sounds_;
    StatusImages images_;
    PostureAlert alert_;
    TimedPause timedPause_;
    std::shared_ptr<MonitorController> monitorController_;
    std::unique_ptr<StatusItem> statusItem_;
    // After the status item, which owns the menus: it lets them go first.
    StatusMenus menus_;
    std::shared_ptr<PreferencesWindowControl> preferencesWindowController_;
    std::vector<ObservationToken> observations_;
    // What the delegates and datasource references hold; it goes first, so
    // no one reaches this object while it is being torn down.
    std::shared_ptr<UIController> self_{this, [](UIController*) {}};
};

}  // namespace spinewise
