#include "shell/PostureAlert.hpp"

#include "foundation/Fatal.hpp"
#include "settings/Preferences.hpp"

#include <cmath>

namespace spinewise {

PostureAlert::PostureAlert(const Preferences& preferences, const MainScreen& mainScreen, AlertSoundSource& sounds,
                           std::function<bool()> isOpacityAvailable,
                           const std::function<std::unique_ptr<ScreenCover>()>& makeCover)
    : preferences_(preferences), mainScreen_(mainScreen), sounds_(sounds),
      isOpacityAvailable_(std::move(isOpacityAvailable)), cover_(makeCover ? makeCover() : nullptr) {}

OverlayWindow& PostureAlert::window() {
    if (!window_) window_ = std::make_unique<OverlayWindow>(isOpacityAvailable_());
    return *window_;
}

ScreenCover* PostureAlert::availableCover() const { return cover_ && cover_->isAvailable() ? cover_.get() : nullptr; }

void PostureAlert::show() {
    auto& overlay = window();
    if (overlay.isVisible() || (cover_ && cover_->isShown())) return;
    if (preferences_.playNotificationSound()) {
        sound_ = sounds_.alertSound();
        sound_->play();
    }
    if (auto* cover = availableCover()) {
        cover->show(color_, alpha_);
        return;
    }
    const auto screen = mainScreen_.frame();
    if (!screen) fatalError("There is no main screen to cover with the alert overlay");
    overlay.showCovering(
        QSize(static_cast<int>(std::lround(screen->width)), static_cast<int>(std::lround(screen->height))));
}

void PostureAlert::hide() {
    if (sound_) sound_->stop();
    if (cover_) cover_->hide();
    window().hide();
}

void PostureAlert::setColor(const Color& color) {
    color_ = color;
    window().setColor(color);
    repaintCover();
}

void PostureAlert::setTransparency(double transparency) {
    alpha_ = OverlayWindow::opacityForTransparency(transparency);
    window().setTransparency(transparency);
    repaintCover();
}

void PostureAlert::repaintCover() {
    auto* cover = availableCover();
    if (cover && cover->isShown()) cover->show(color_, alpha_);
}

}  // namespace spinewise
