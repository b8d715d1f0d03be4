#pragma once

#include "foundation/Color.hpp"
#include "foundation/Screen.hpp"
#include "platform/ScreenCover.hpp"
#include "shell/AlertSound.hpp"
#include "shell/ScreenOverlays.hpp"

#include <functional>
#include <memory>

namespace spinewise {

class Preferences;
class WindowBlending;

/// The alert for a confirmed poor posture: the coloured overlay across every
/// screen and, when "playNotificationSound" asks for it, one play of the
/// alert sound. Where the display server draws a cover over every output for
/// us, that is the overlay while it is available; otherwise one overlay
/// window per screen. While withheld (a menu of ours is open) the overlay
/// stays off the screen and comes up once it is let go, if the alert is still
/// raised. Main thread only.
class PostureAlert {
public:
    /// `blending` tells, at each showing and whenever it changes, whether the
    /// overlay windows may be translucent (OverlayWindow).
    /// `makeCover`, when given, is called once, now: the cover it returns (if
    /// any) takes the windows' place.
    PostureAlert(const Preferences& preferences, const MainScreen& mainScreen, AlertSoundSource& sounds,
                 WindowBlending& blending, const std::function<std::unique_ptr<ScreenCover>()>& makeCover = {});

    /// Plays the sound and covers the screens (once not withheld), unless the
    /// alert is already raised (then nothing: no second sound). Stops the
    /// program when there is no main screen.
    void show();
    /// Stops the sound and takes the overlay down.
    void hide();
    /// Takes the overlay down while `withheld`, and puts it back up when let
    /// go while the alert is raised. The sound plays on.
    void setWithheld(bool withheld);

    void setColor(const Color& color);
    void setTransparency(double transparency);

    ScreenOverlays& overlays() { return overlays_; }
    /// The sound last played, kept so that hide() can stop it.
    AlertSound* sound() const { return sound_.get(); }

private:
    void cover();
    void uncover();
    ScreenCover* availableCover() const;
    void repaintCover();

    const Preferences& preferences_;
    const MainScreen& mainScreen_;
    AlertSoundSource& sounds_;
    std::unique_ptr<AlertSound> sound_;
    ScreenOverlays overlays_;
    std::unique_ptr<ScreenCover> cover_;
    bool raised_ = false;
    bool withheld_ = false;
    /// What the cover shows: the colour and the alpha of the transparency.
    Color color_{1, 0, 0, 1};
    double alpha_ = 0.3;
};

}  // namespace spinewise
