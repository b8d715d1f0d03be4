#pragma once

#include "foundation/Color.hpp"
#include "foundation/Screen.hpp"
#include "platform/ScreenCover.hpp"
#include "shell/AlertSound.hpp"
#include "shell/OverlayWindow.hpp"

#include <functional>
#include <memory>

namespace spinewise {

class Preferences;

/// The alert for a confirmed poor posture: the coloured overlay across the
/// main screen and, when "playNotificationSound" asks for it, one play of the
/// alert sound. Where the display server draws a cover over every output for
/// us, that is the overlay while it is available; otherwise the overlay
/// window, created on first use and kept. Main thread only.
class PostureAlert {
public:
    /// `isOpacityAvailable` tells, when the window is made, whether the desktop
    /// blends windows (OverlayWindow).
    /// `makeCover`, when given, is called once, now: the cover it returns (if
    /// any) takes the window's place.
    PostureAlert(const Preferences& preferences, const MainScreen& mainScreen, AlertSoundSource& sounds,
                 std::function<bool()> isOpacityAvailable,
                 const std::function<std::unique_ptr<ScreenCover>()>& makeCover = {});

    /// Plays the sound and covers the main screen, unless the overlay is
    /// already up (then nothing: no second sound). Stops the program when
    /// there is no main screen.
    void show();
    /// Stops the sound and takes the overlay down.
    void hide();

    void setColor(const Color& color);
    void setTransparency(double transparency);

    OverlayWindow& window();
    /// The sound last played, kept so that hide() can stop it.
    AlertSound* sound() const { return sound_.get(); }

private:
    const Preferences& preferences_;
    const MainScreen& mainScreen_;
    AlertSoundSource& sounds_;
    std::function<bool()> isOpacityAvailable_;
    ScreenCover* availableCover() const;
    void repaintCover();

    std::unique_ptr<AlertSound> sound_;
    std::unique_ptr<OverlayWindow> window_;
    std::unique_ptr<ScreenCover> cover_;
    /// What the cover shows: the colour and the alpha of the transparency.
    Color color_{1, 0, 0, 1};
    double alpha_ = 0.3;
};

}  // namespace spinewise
