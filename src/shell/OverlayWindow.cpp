#include "shell/OverlayWindow.hpp"

#include "platform/WindowBlending.hpp"

#include <QPainter>
#include <QRegion>
#include <QScreen>

#include <algorithm>

namespace spinewise {

OverlayWindow::OverlayWindow()
    // Past the window manager too: a manager's frame around the window would
    // catch the clicks the window itself lets through.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // An ARGB window whose every pixel paintEvent() sets.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 800, 600);
    setColor({1, 0, 0, 1});
}

double OverlayWindow::opacityForTransparency(double transparency) {
    return ((1 - transparency) - 1) * 0.39999999999999997 + 0.7;
}

void OverlayWindow::setColor(const Color& color) {
    const auto component = [](double value) { return static_cast<float>(std::clamp(value, 0.0, 1.0)); };
    color_ = QColor::fromRgbF(component(color.red), component(color.green), component(color.blue), 1.0F);
    update();
}

void OverlayWindow::setTransparency(double transparency) {
    opacity_ = opacityForTransparency(transparency);
    update();
}

QColor OverlayWindow::color() const { return color_; }

QColor OverlayWindow::paintColor() const {
    QColor painted = color_;
    if (blended_) painted.setAlphaF(static_cast<float>(std::clamp(opacity_, 0.0, 1.0)));
    return painted;
}

void OverlayWindow::showCovering(QScreen& screen, WindowBlending& blending) {
    setScreen(&screen);
    setGeometry(screen.geometry());
    setBlended(blending.blends(*this));
    show();
    raise();
}

void OverlayWindow::setBlended(bool blended) {
    blended_ = blended;
    shapeToBlending();
    update();
}

void OverlayWindow::shapeToBlending() {
    if (blended_) {
        clearMask();
        return;
    }
    const QRect whole = rect();
    setMask(QRegion(whole).subtracted(whole.adjusted(kEdgeWidth, kEdgeWidth, -kEdgeWidth, -kEdgeWidth)));
}

void OverlayWindow::resizeEvent(QResizeEvent*) { shapeToBlending(); }

void OverlayWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), paintColor());
}

}  // namespace spinewise
