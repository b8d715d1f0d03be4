#pragma once

#include "foundation/Color.hpp"
#include "platform/ScreenCover.hpp"
#include "shell/OverlayWindow.hpp"

#include <QObject>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QScreen;

namespace spinewise {

class WindowBlending;

/// The alert overlay over every screen: one OverlayWindow per screen, made the
/// first time the overlay shows there and kept while the screen exists. While
/// shown it covers screens as they are added and each screen's new geometry,
/// and each window turns translucent or shrinks to its edge band whenever
/// the desktop's blending changes. As a ScreenCover it is the cover the
/// program draws itself, always available. Main thread only.
class ScreenOverlays final : public QObject, public ScreenCover {
public:
    /// `blending` outlives the overlays; its change handler is theirs.
    explicit ScreenOverlays(WindowBlending& blending);
    ~ScreenOverlays() override;
    ScreenOverlays(const ScreenOverlays&) = delete;
    ScreenOverlays& operator=(const ScreenOverlays&) = delete;

    /// The colour and transparency of every window, made or to be made.
    void setColor(const Color& color);
    void setTransparency(double transparency);
    /// Whether every window covers its screen whole or glows along its edges.
    void setShape(CoverShape shape);

    /// Covers every screen.
    void show();
    bool isVisible() const { return visible_; }

    // ScreenCover
    void show(const Color& color, double alpha, CoverShape shape) override;
    void hide() override;
    bool isShown() const override { return visible_; }
    bool isAvailable() const override { return true; }

    /// The window on `screen`, or null when none was made there.
    OverlayWindow* windowOn(const QScreen* screen) const;
    /// Every window made, one per screen.
    std::vector<OverlayWindow*> windows() const;

private:
    void cover(QScreen& screen);
    void screenRemoved(QScreen* screen);
    void blendingChanged();

    WindowBlending& blending_;
    std::optional<Color> color_;
    std::optional<double> opacity_;
    CoverShape shape_ = CoverShape::whole;
    bool visible_ = false;
    std::map<const QScreen*, std::unique_ptr<OverlayWindow>> windows_;
};

}  // namespace spinewise
