/*
 * Keeps one overlay window per screen. Settings are stored and passed to every existing window,
 * and cover() hands them to a window when it is made. Screens added while shown, and geometry
 * changes, are covered again. Blending changes re-ask each visible window.
 */
#include "shell/ScreenOverlays.hpp"

#include "platform/WindowBlending.hpp"

#include <QGuiApplication>
#include <QScreen>

namespace spinewise {

ScreenOverlays::ScreenOverlays(WindowBlending& blending) : blending_(blending) {
    // The handler is removed in the destructor so that blending never calls into destroyed
    // overlays.
    blending_.setChangeHandler([this] { blendingChanged(); });
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        if (visible_) cover(*screen);
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) { screenRemoved(screen); });
}

ScreenOverlays::~ScreenOverlays() { blending_.setChangeHandler({}); }

void ScreenOverlays::setColor(const Color& color) {
    color_ = color;
    for (auto& [screen, window] : windows_) window->setColor(color);
}

void ScreenOverlays::setTransparency(double transparency) {
    opacity_ = OverlayWindow::opacityForTransparency(transparency);
    for (auto& [screen, window] : windows_) window->setOpacity(*opacity_);
}

void ScreenOverlays::setShape(CoverShape shape) {
    shape_ = shape;
    for (auto& [screen, window] : windows_) window->setShape(shape);
}

void ScreenOverlays::show() {
    visible_ = true;
    for (QScreen* screen : QGuiApplication::screens()) cover(*screen);
}

void ScreenOverlays::show(const Color& color, double alpha, CoverShape shape) {
    setColor(color);
    // Takes alpha as the opacity itself, not as a transparency to convert.
    opacity_ = alpha;
    for (auto& [screen, window] : windows_) window->setOpacity(alpha);
    setShape(shape);
    show();
}

void ScreenOverlays::hide() {
    visible_ = false;
    for (auto& [screen, window] : windows_) window->hide();
}

OverlayWindow* ScreenOverlays::windowOn(const QScreen* screen) const {
    const auto found = windows_.find(screen);
    return found == windows_.end() ? nullptr : found->second.get();
}

std::vector<OverlayWindow*> ScreenOverlays::windows() const {
    std::vector<OverlayWindow*> all;
    for (const auto& [screen, window] : windows_) all.push_back(window.get());
    return all;
}

void ScreenOverlays::cover(QScreen& screen) {
    // operator[] inserts an empty entry for a new screen, which is filled just below.
    auto& window = windows_[&screen];
    if (!window) {
        window = std::make_unique<OverlayWindow>();
        // Until a colour or transparency is set, the window keeps its own defaults: red at opacity
        // 0.3.
        if (color_) window->setColor(*color_);
        if (opacity_) window->setOpacity(*opacity_);
        window->setShape(shape_);
        // The window is the connection's context, so erasing it in screenRemoved() also drops the
        // connection and its captured screen reference.
        connect(&screen, &QScreen::geometryChanged, window.get(), [this, &screen] {
            if (visible_) cover(screen);
        });
    }
    window->showCovering(screen, blending_);
}

void ScreenOverlays::screenRemoved(QScreen* screen) { windows_.erase(screen); }

void ScreenOverlays::blendingChanged() {
    for (auto& [screen, window] : windows_) {
        // Hidden windows ask again in showCovering() when they are next shown.
        if (window->isVisible()) window->setBlended(blending_.blends(*window));
    }
}

}  // namespace spinewise
