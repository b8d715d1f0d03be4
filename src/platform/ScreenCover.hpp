#pragma once

#include "foundation/Color.hpp"
#include "foundation/EdgeGlow.hpp"

namespace spinewise {

/// One colour over every output of the desktop, above every window, that
/// takes neither clicks nor keys: the alert overlay where the display server
/// draws it for us. Main thread only.
class ScreenCover {
public:
    virtual ~ScreenCover() = default;

    /// Covers every output (and outputs that appear while shown) with the
    /// red, green and blue of `color` at `alpha`, 0..1, whole or as a glow
    /// along the edges (`shape`); the colour's own alpha is not used.
    /// Repaints when already shown.
    virtual void show(const Color& color, double alpha, CoverShape shape) = 0;
    virtual void hide() = 0;
    virtual bool isShown() const = 0;
    /// False once the display server is gone: the overlay needs another way.
    virtual bool isAvailable() const = 0;
};

}  // namespace spinewise
