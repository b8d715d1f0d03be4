#include "shell/PostureAlert.hpp"

#include "foundation/Fatal.hpp"
#include "settings/Preferences.hpp"

namespace spinewise {

PostureAlert::PostureAlert(const Preferences& preferences, const MainScreen& mainScreen, AlertSoundSource& sounds,
                           WindowBlending& blending)
    : preferences_(preferences), mainScreen_(mainScreen), sounds_(sounds), overlays_(blending) {}

void PostureAlert::show() {
    if (overlays_.isVisible()) return;
    if (preferences_.playNotificationSound()) {
        sound_ = sounds_.alertSound();
        sound_->play();
    }
    if (!mainScreen_.frame()) fatalError("There is no main screen to cover with the alert overlay");
    overlays_.show();
}

void PostureAlert::hide() {
    if (sound_) sound_->stop();
    overlays_.hide();
}

}  // namespace spinewise
