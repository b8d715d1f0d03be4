#pragma once

#include "foundation/Color.hpp"
#include "foundation/EdgeGlow.hpp"

#include <QColor>
#include <QWidget>

class QPainter;
class QScreen;

namespace spinewise {

class WindowBlending;

/// The alert overlay on one screen: a frameless window of one colour, above
/// normal windows, that lets every click through and never takes the focus.
/// Created at 0,0 800x600, red, at opacity 0.3, until the settings replace
/// those. The colour is painted with the opacity as its alpha, pixel by
/// pixel, so that a compositing desktop blends it with what lies below.
///
/// Shaped as an edge glow, the window is only the band kEdgeGlowWidth wide
/// along the screen's edges, the colour fading from the opacity at the edge
/// to nothing at the band's inner side: the rest of the screen is not part of
/// the window at all.
///
/// Where the desktop does not blend (X11 without a compositing manager) the
/// window would hide the screen: it then shows only a band along the
/// screen's edges, in the colour at full strength, whatever its shape.
class OverlayWindow final : public QWidget {
public:
    /// The width of the band along the edges, in pixels.
    static constexpr int kEdgeWidth = 24;

    OverlayWindow();

    /// The overlay's opacity for the setting `notificationTransparency` t:
    /// 0.7 for t = 0 down to 0.3 for t = 1.
    static double opacityForTransparency(double transparency);

    /// Takes the colour's red, green and blue; its alpha is not used.
    void setColor(const Color& color);
    void setTransparency(double transparency);
    /// The opacity itself, 0..1.
    void setOpacity(double opacity);
    /// The colour, opaque.
    QColor color() const;
    double opacity() const { return opacity_; }

    /// Covers `screen` whole, shows the whole window or only the edge band as
    /// `blending` answers for it now, and comes to the front without taking
    /// the focus.
    void showCovering(QScreen& screen, WindowBlending& blending);
    /// Shows the whole window translucent (true) or only the edge band.
    void setBlended(bool blended);
    bool isBlended() const { return blended_; }
    /// The whole screen (the default) or a glow along its edges.
    void setShape(CoverShape shape);
    CoverShape shape() const { return shape_; }
    /// What each shown pixel is painted with: the colour at the opacity, or at
    /// full strength in the edge band.
    QColor paintColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// The band along the edges as the window's shape, unless it is blended
    /// and covers the whole screen.
    void shapeToBlending();
    /// The colour fading from the edges inwards, each edge a trapezoid that
    /// meets its neighbours on the corners' diagonals.
    void paintEdgeGlow(QPainter& painter) const;

    QColor color_;
    double opacity_ = 0.3;
    bool blended_ = true;
    CoverShape shape_ = CoverShape::whole;
};

}  // namespace spinewise
