#pragma once

#include <functional>

class QWidget;

namespace spinewise {

/// Whether the desktop blends a window's translucent pixels with what lies
/// below it, and news when that may have changed (a compositing manager
/// started or stopped). Main thread only.
class WindowBlending {
public:
    virtual ~WindowBlending() = default;

    /// Whether `window`, on the screen it is placed on, is blended now. Makes
    /// the window's native window when it has none yet.
    virtual bool blends(QWidget& window) = 0;

    /// `changed` runs on the main thread whenever blends() may answer
    /// differently for some window; it replaces the one set before.
    virtual void setChangeHandler(std::function<void()> changed) = 0;
};

}  // namespace spinewise
