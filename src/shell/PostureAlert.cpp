#include "shell/PostureAlert.hpp"

#include "foundation/Fatal.hpp"
#include "settings/Preferences.hpp"

namespace spinewise {

PostureAlert::PostureAlert(const Preferences& preferences, const MainScreen& mainScreen, AlertSoundSource& sounds,
                           WindowBlending& blending, const std::function<std::unique_ptr<ScreenCover>()>& makeCover)
    : preferences_(preferences), mainScreen_(mainScreen), sounds_(sounds), overlays_(blending),
      cover_(makeCover ? makeCover() : nullptr) {}

ScreenCover* PostureAlert::availableCover() const { return cover_ && cover_->isAvailable() ? cover_.get() : nullptr; }

void PostureAlert::show() {
    if (raised_) return;
    raised_ = true;
    if (preferences_.playNotificationSound()) {
        sound_ = sounds_.alertSound();
        sound_->play();
    }
    if (!withheld_) cover();
}

void PostureAlert::hide() {
    raised_ = false;
    if (sound_) sound_->stop();
    uncover();
}

void PostureAlert::setWithheld(bool withheld) {
    if (withheld_ == withheld) return;
    withheld_ = withheld;
    if (withheld) {
        uncover();
    } else if (raised_) {
        cover();
    }
}

void PostureAlert::cover() {
    if (auto* cover = availableCover()) {
        cover->show(color_, alpha_);
        return;
    }
    if (!mainScreen_.frame()) fatalError("There is no main screen to cover with the alert overlay");
    overlays_.show();
}

void PostureAlert::uncover() {
    if (cover_) cover_->hide();
    overlays_.hide();
}

void PostureAlert::setColor(const Color& color) {
    color_ = color;
    overlays_.setColor(color);
    repaintCover();
}

void PostureAlert::setTransparency(double transparency) {
    alpha_ = OverlayWindow::opacityForTransparency(transparency);
    overlays_.setTransparency(transparency);
    repaintCover();
}

void PostureAlert::repaintCover() {
    auto* cover = availableCover();
    if (cover && cover->isShown()) cover->show(color_, alpha_);
}

}  // namespace spinewise
