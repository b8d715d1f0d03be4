#pragma once

#include <QSize>

class QWidget;

namespace spinewise {

/// `size` for the top-level `window`, made no larger than the available area
/// of the window's screen (less the window manager's frame, once known), so
/// that no part of the window opens off the screen. Unchanged without a screen.
QSize sizeWithinAvailableArea(const QWidget& window, QSize size);

}  // namespace spinewise
