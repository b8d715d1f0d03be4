#pragma once

#include "foundation/Color.hpp"
#include "foundation/Screen.hpp"
#include "shell/AlertSound.hpp"
#include "shell/ScreenOverlays.hpp"

#include <memory>

namespace spinewise {

class Preferences;
class WindowBlending;

/// The alert for a confirmed poor posture: the coloured overlay across every
/// screen and, when "playNotificationSound" asks for it, one play of the
/// alert sound. Main thread only.
class PostureAlert {
public:
    /// `blending` tells, at each showing and whenever it changes, whether the
    /// overlay may be translucent (OverlayWindow).
    PostureAlert(const Preferences& preferences, const MainScreen& mainScreen, AlertSoundSource& sounds,
                 WindowBlending& blending);

    /// Plays the sound and covers the screens, unless the overlay is already
    /// up (then nothing: no second sound). Stops the program when there is no
    /// main screen.
    void show();
    /// Stops the sound and takes the overlay down.
    void hide();

    void setColor(const Color& color) { overlays_.setColor(color); }
    void setTransparency(double transparency) { overlays_.setTransparency(transparency); }

    ScreenOverlays& overlays() { return overlays_; }
    /// The sound last played, kept so that hide() can stop it.
    AlertSound* sound() const { return sound_.get(); }

private:
    const Preferences& preferences_;
    const MainScreen& mainScreen_;
    AlertSoundSource& sounds_;
    std::unique_ptr<AlertSound> sound_;
    ScreenOverlays overlays_;
};

}  // namespace spinewise
