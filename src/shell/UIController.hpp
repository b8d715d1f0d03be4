#pragma once

#include "engine/MonitorController.hpp"
#include "foundation/Clock.hpp"
#include "foundation/ObserverRegistry.hpp"
#include "foundation/Screen.hpp"
#include "shell/AlertPart.hpp"
#include "shell/ApplicationActions.hpp"
#include "shell/MonitoringSession.hpp"
#include "shell/PauseEnds.hpp"
#include "shell/TrayPart.hpp"
#include "windows/PreferencesWindowControl.hpp"

#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace spinewise {

class Camera;
class NotificationCenter;
class Preferences;
class Presets;

/// The program's presence in the system tray, as the coordinator of three
/// parts: the tray part (status item, menus, image, tooltip), the alert part
/// (the posture alert in the chosen colour, transparency and style) and the
/// monitoring session (the monitor controller, the timed pause, the
/// preferences window's hold on the camera). It hears the monitor
/// controller's posture changes and turns them into the alert and the status;
/// it gives the tray its one status summary and menu state and answers the
/// menu's choices; it owns the preferences window and places it. The alert
/// is withheld while a menu of ours is open. Main thread only.
///
/// How its parts talk back: each part tells its owner through a small
/// listener interface the owner implements (TrayPart::Owner,
/// MonitoringSession::Listener); program-wide events arrive on the
/// NotificationCenter, settings through Preferences::observe, and widgets
/// through Qt signals.
class UIController final : public MonitorControllerDelegate,
                           public PreferencesWindowControllerDelegate,
                           public TrayPart::Owner,
                           public MonitoringSession::Listener {
public:
    /// What the coordinator itself takes. The references outlive it.
    struct Parts {
        /// What the status tells of the camera: its problem, its last stop, whether it runs.
        const Camera& camera;
        /// Where the camera posts its session's starts and stops and changes of its availability.
        NotificationCenter& notifications;
        /// The menu's settings; the audio choice and a preset's eye level are set here.
        Preferences& preferences;
        /// The presets, loaded on first use.
        std::function<Presets&()> presets;
        /// Where the preferences window is centred.
        const MainScreen& mainScreen;
        /// Answers "Check Posture", the history, "About" and "Quit".
        ApplicationActions& actions;
        /// Creates the preferences window controller, on first use.
        std::function<std::shared_ptr<PreferencesWindowControl>()> makePreferencesWindow;
        /// Whether this program is the active application.
        std::function<bool()> isFrontmost;
        /// Whether the program is ending: the windows it closes then start nothing.
        std::function<bool()> isTerminating;
        /// "Now" for the menu.
        const Clock& clock;
        /// The zone of the menu's clock times.
        QTimeZone timeZone;
    };

    /// Makes the three parts (the session's monitor controller is paused when
    /// a timed pause is taken up; the tray shows the status item; the alert
    /// takes its colour and transparency) and follows the camera.
    UIController(Parts parts, MonitoringSession::Parts session, TrayPart::Parts tray, AlertPart::Parts alert);
    ~UIController() override;
    UIController(const UIController&) = delete;
    UIController& operator=(const UIController&) = delete;

    MonitoringSession& monitoringSession() { return session_; }
    MonitorController& monitorController() { return session_.monitorController(); }
    TrayPart& tray() { return tray_; }
    StatusItem& statusItem() { return tray_.statusItem(); }
    PostureAlert& alert() { return alert_.alert(); }

    // Menu actions.
    /// Centres the preferences window and shows it, unless it is already visible.
    void showPreferencesWindow();
    /// Selects the calibration tab and shows the preferences window.
    void showCalibration();
    void pause() { session_.pause(); }
    void pauseFor(PauseLength length) { session_.pauseFor(length); }
    void resume() { session_.resume(); }
    /// A check asked for by the menu, the shortcut or the session bus. While
    /// the preferences window has the camera it starts nothing and cancels no
    /// timed pause: the window comes to the front instead, and the status
    /// says that monitoring waits for it to close.
    void checkPosture();
    /// Sets the eye level to the preset at `index` of the presets list.
    void applyPreset(int index);

    void showNotification() { alert().show(); }
    void hideNotification() { alert().hide(); }

    // TrayPart::Owner
    StatusSummary statusSummary() const override;
    StatusMenuState statusMenuState() const override;
    PresetTitles presetTitles() const override;
    void perform(StatusMenuAction action, int tag) override;
    void statusMenusOpenChanged(bool anyOpen) override;

    // MonitoringSession::Listener
    void monitoringSessionDidChange() override;

    // MonitorControllerDelegate
    void monitorControllerDidChangePosture(MonitorController& controller,
                                           const std::optional<Posture>& posture) override;
    void monitorControllerDidChangeDelayedPosture(MonitorController& controller,
                                                  const std::optional<Posture>& posture) override;
    void monitorControllerDidChangeCameraCover(MonitorController& controller) override;

    // PreferencesWindowControllerDelegate
    void preferencesWindowControllerWillShowWindow(PreferencesWindowControl& controller) override;
    void preferencesWindowControllerDidCloseWindow(PreferencesWindowControl& controller) override;

private:
    static AlertPart::Parts withRecalibration(AlertPart::Parts alert, UIController& controller);
    PreferencesWindowControl& preferencesWindowController();
    bool isPreferencesWindowVisible() const;
    IntervalState intervalState() const;
    /// The menu's line on the camera: its unavailability, or a covered lens.
    std::optional<std::string> cameraNote() const;

    Parts parts_;
    std::shared_ptr<PreferencesWindowControl> preferencesWindowController_;
    AlertPart alert_;
    MonitoringSession session_;
    TrayPart tray_;
    std::vector<ObservationToken> cameraObservations_;
    // What the delegate references hold; it goes first, so no one reaches
    // this object while it is being torn down.
    std::shared_ptr<UIController> self_{this, [](UIController*) {}};
};

}  // namespace spinewise
