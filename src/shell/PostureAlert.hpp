#pragma once

#include "foundation/Color.hpp"
#include "foundation/Screen.hpp"
#include "platform/DesktopNotifier.hpp"
#include "platform/ScreenCover.hpp"
#include "settings/AlertStyle.hpp"
#include "shell/AlertSound.hpp"
#include "shell/ScreenOverlays.hpp"

#include <QDBusConnection>

#include <functional>
#include <memory>
#include <optional>

namespace spinewise {

class Preferences;
class WindowBlending;

/// The alert for a confirmed poor posture, in the style the user chose: the
/// coloured overlay across every screen, a glow along every screen's edges, a
/// desktop notification, or nothing to see; and, whatever the style, one play
/// of the alert sound when "playNotificationSound" asks for it.
///
/// Where the display server draws a cover over every output for us, that is
/// the overlay or the glow while it is available; otherwise one overlay
/// window per screen. Where no notification service answers, the overlay
/// stands in for the notification. While withheld (a menu of ours is open)
/// the overlay or glow stays off the screen and comes up once it is let go,
/// if the alert is still up. Main thread only.
class PostureAlert {
public:
    /// What the alert takes beside the settings and the screens.
    struct Parts {
        /// Tells, at each showing and whenever it changes, whether the overlay
        /// windows may be translucent (OverlayWindow).
        WindowBlending& blending;
        /// When given, called once, now: the cover it returns (if any) takes the windows' place.
        std::function<std::unique_ptr<ScreenCover>()> makeCover;
        /// The style chosen now, asked at each showing.
        std::function<AlertStyle()> style = [] { return AlertStyle::coverScreen; };
        /// Where the notification service is.
        QDBusConnection notificationBus = QDBusConnection::sessionBus();
        /// Runs when the user picks "Recalibrate" on the notification.
        std::function<void()> recalibrate;
    };

    PostureAlert(const Preferences& preferences, const MainScreen& mainScreen, AlertSoundSource& sounds, Parts parts);

    /// Plays the sound and brings up the alert in the chosen style (the
    /// overlay or glow once not withheld), unless it is already up (then
    /// nothing, no second sound, but a notification is sent again in place of
    /// the one shown). Stops the program when the overlay is to cover the
    /// screens and there is no main screen.
    void show();
    /// Stops the sound and takes the alert down in whatever style it is up.
    void hide();
    /// Takes the overlay or glow down while `withheld`, and puts it back up
    /// when let go while the alert is up. The sound plays on.
    void setWithheld(bool withheld);
    /// The style the alert is up in, none while it is down.
    std::optional<AlertStyle> shownStyle() const { return shownStyle_; }

    void setColor(const Color& color);
    void setTransparency(double transparency);

    ScreenOverlays& overlays() { return overlays_; }
    /// The sound last played, kept so that hide() can stop it.
    AlertSound* sound() const { return sound_.get(); }

    /// The notification's summary and body.
    static const QString kNotificationSummary;
    static const QString kNotificationBody;

private:
    /// The one choice of cover: the display server's while it is
    /// available, else the overlay windows.
    ScreenCover& availableCover();
    /// Covers the screens whole or with the edge glow, now unless withheld.
    void coverWith(CoverShape shape);
    void cover(CoverShape shape);
    void uncover();
    void repaintCover();
    void notificationUnavailable();

    const Preferences& preferences_;
    const MainScreen& mainScreen_;
    AlertSoundSource& sounds_;
    std::function<AlertStyle()> style_;
    std::unique_ptr<AlertSound> sound_;
    ScreenOverlays overlays_;
    std::unique_ptr<ScreenCover> cover_;
    DesktopNotifier notifier_;
    std::optional<AlertStyle> shownStyle_;
    /// How the screens are covered while the alert is up, withheld or not.
    std::optional<CoverShape> covering_;
    bool withheld_ = false;
    /// What the cover shows: the colour, the alpha of the transparency and the shape.
    Color color_{1, 0, 0, 1};
    double alpha_ = 0.3;
    CoverShape shape_ = CoverShape::whole;
};

}  // namespace spinewise
