/*
 * Shows and hides the posture alert. show() picks the style once per showing and plays the sound.
 * The overlay or glow goes through coverWith(), which records the shape so that setWithheld(false)
 * can put it back. cover() draws on whichever cover is available at that moment. Colour and
 * transparency are kept here for covers other than the overlay windows, which take them directly.
 */
#include "shell/PostureAlert.hpp"

#include "foundation/Fatal.hpp"
#include "settings/Preferences.hpp"

namespace spinewise {

const QString PostureAlert::kNotificationSummary = QStringLiteral("Poor posture: sit up straight");
const QString PostureAlert::kNotificationBody =
    QStringLiteral("Your eyes are below the level you calibrated. Recalibrate if that level no longer fits.");

// makeCover runs only here. The notifier reports a missing notification service back to this
// object.
PostureAlert::PostureAlert(const Preferences& preferences, const MainScreen& mainScreen, AlertSoundSource& sounds,
                           Parts parts)
    : preferences_(preferences), mainScreen_(mainScreen), sounds_(sounds), style_(std::move(parts.style)),
      overlays_(parts.blending), cover_(parts.makeCover ? parts.makeCover() : nullptr),
      notifier_({.recalibrate = std::move(parts.recalibrate), .unavailable = [this] { notificationUnavailable(); }},
                std::move(parts.notificationBus)) {}

// Asked on each call, since the display server's cover can stop being available.
ScreenCover& PostureAlert::availableCover() {
    if (cover_ && cover_->isAvailable()) return *cover_;
    return overlays_;
}

void PostureAlert::show() {
    if (shownStyle_) {
        // Replaced, not stacked, while the posture stays poor.
        if (shownStyle_ == AlertStyle::desktopNotification) notifier_.notify(kNotificationSummary, kNotificationBody);
        return;
    }
    shownStyle_ = style_();
    if (preferences_.playNotificationSound()) {
        sound_ = sounds_.alertSound();
        sound_->play();
    }
    switch (*shownStyle_) {
    case AlertStyle::coverScreen: coverWith(CoverShape::whole); break;
    case AlertStyle::edgeGlow: coverWith(CoverShape::edgeGlow); break;
    case AlertStyle::desktopNotification: notifier_.notify(kNotificationSummary, kNotificationBody); break;
    case AlertStyle::soundOnly: break;
    }
}

void PostureAlert::hide() {
    if (sound_) sound_->stop();
    uncover();
    // With the shape cleared, a later setWithheld(false) brings no cover back.
    covering_.reset();
    if (shownStyle_ == AlertStyle::desktopNotification) notifier_.withdraw();
    shownStyle_.reset();
}

void PostureAlert::setWithheld(bool withheld) {
    if (withheld_ == withheld) return;
    withheld_ = withheld;
    if (withheld) {
        uncover();
    } else if (covering_) {
        cover(*covering_);
    }
}

void PostureAlert::coverWith(CoverShape shape) {
    covering_ = shape;
    if (!withheld_) cover(shape);
}

void PostureAlert::uncover() {
    if (cover_) cover_->hide();
    overlays_.hide();
}

void PostureAlert::cover(CoverShape shape) {
    shape_ = shape;
    auto& cover = availableCover();
    // Stops the program only when falling back to the overlay windows.
    if (&cover == &overlays_ && !mainScreen_.frame())
        fatalError("There is no main screen to cover with the alert overlay");
    cover.show(color_, alpha_, shape_);
}

void PostureAlert::notificationUnavailable() {
    // shownStyle_ stays the notification, so a repeated show() tries notifying again.
    if (shownStyle_ == AlertStyle::desktopNotification) coverWith(CoverShape::whole);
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
    // The windows took the change themselves.
    auto& cover = availableCover();
    // The overlay windows already repainted themselves. Another cover redraws only while it is
    // shown.
    if (&cover != &overlays_ && cover.isShown()) cover.show(color_, alpha_, shape_);
}

}  // namespace spinewise
