/*
 * Implements the overlay window: the setters store colour, opacity, blending and shape and ask for
 * a repaint, shapeToBlending() turns blending and shape into the window's mask, and paintEvent()
 * fills what the mask leaves, either with paintColor() or, for a blended edge glow, with four
 * gradient trapezoids. showCovering() moves the window onto a screen and asks WindowBlending again
 * each time. The mask depends on the window's size, so it is rebuilt on every resize as well as on
 * every change of blending or shape.
 */
#include "shell/OverlayWindow.hpp"

#include "platform/WindowBlending.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <array>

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

// Linear in t: t = 0 gives 0.7, t = 0.5 gives 0.5 and t = 1 gives 0.3. Values outside 0..1 are not
// clamped here; paintColor() clamps when painting.
double OverlayWindow::opacityForTransparency(double transparency) {
    return ((1 - transparency) - 1) * 0.39999999999999997 + 0.7;
}

void OverlayWindow::setColor(const Color& color) {
    // Each component is clamped to 0..1 and the alpha is forced to 1, so color_ stays opaque and
    // only paintColor() decides the alpha.
    const auto component = [](double value) { return static_cast<float>(std::clamp(value, 0.0, 1.0)); };
    color_ = QColor::fromRgbF(component(color.red), component(color.green), component(color.blue), 1.0F);
    update();
}

void OverlayWindow::setTransparency(double transparency) { setOpacity(opacityForTransparency(transparency)); }

void OverlayWindow::setOpacity(double opacity) {
    opacity_ = opacity;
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

void OverlayWindow::setShape(CoverShape shape) {
    shape_ = shape;
    shapeToBlending();
    update();
}

void OverlayWindow::shapeToBlending() {
    if (blended_ && shape_ == CoverShape::whole) {
        clearMask();
        return;
    }
    const int band = blended_ ? kEdgeGlowWidth : kEdgeWidth;
    const QRect whole = rect();
    // The mask is the frame left after the inner rectangle is cut out: an 800x600 window with a
    // 24-pixel band keeps everything outside the 752x552 rectangle at 24,24.
    setMask(QRegion(whole).subtracted(whole.adjusted(band, band, -band, -band)));
}

void OverlayWindow::resizeEvent(QResizeEvent*) { shapeToBlending(); }

void OverlayWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode writes the colour with its alpha as it is instead of blending it over earlier
    // pixels, so the translucent window holds exactly this alpha.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (blended_ && shape_ == CoverShape::edgeGlow) {
        painter.fillRect(rect(), Qt::transparent);
        paintEdgeGlow(painter);
        return;
    }
    painter.fillRect(rect(), paintColor());
}

void OverlayWindow::paintEdgeGlow(QPainter& painter) const {
    const QColor edge = paintColor();
    const QRectF whole = rect();
    const QRectF inner = whole.adjusted(kEdgeGlowWidth, kEdgeGlowWidth, -kEdgeGlowWidth, -kEdgeGlowWidth);
    struct Side {
        QPolygonF trapezoid;
        QPointF outer;
        QPointF inner;
    };
    const std::array<Side, 4> sides{{
        {{{whole.topLeft(), whole.topRight(), inner.topRight(), inner.topLeft()}}, {0, whole.top()}, {0, inner.top()}},
        {{{whole.bottomLeft(), whole.bottomRight(), inner.bottomRight(), inner.bottomLeft()}},
         {0, whole.bottom()},
         {0, inner.bottom()}},
        {{{whole.topLeft(), whole.bottomLeft(), inner.bottomLeft(), inner.topLeft()}},
         {whole.left(), 0},
         {inner.left(), 0}},
        {{{whole.topRight(), whole.bottomRight(), inner.bottomRight(), inner.topRight()}},
         {whole.right(), 0},
         {inner.right(), 0}},
    }};
    painter.setPen(Qt::NoPen);
    for (const Side& side : sides) {
        // Each gradient runs along one axis, so the other coordinate of both points is 0. Its
        // stops go from the outer edge (0) to the band's inner side (1), each stop's alpha scaled
        // by edgeGlowStrength of its distance in pixels.
        QLinearGradient fade(side.outer, side.inner);
        for (int step = 0; step <= kEdgeGlowWidth; step += kEdgeGlowWidth / 8) {
            QColor stop = edge;
            stop.setAlphaF(edge.alphaF() * static_cast<float>(edgeGlowStrength(step)));
            fade.setColorAt(double(step) / kEdgeGlowWidth, stop);
        }
        painter.setBrush(fade);
        painter.drawPolygon(side.trapezoid);
    }
}

}  // namespace spinewise
