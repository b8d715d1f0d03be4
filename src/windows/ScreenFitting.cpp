/*
 * Caps a top-level window's requested content size so that the content plus the window frame fits
 * the screen's available area.
 */
#include "windows/ScreenFitting.hpp"

#include <QScreen>
#include <QWidget>

namespace spinewise {

QSize sizeWithinAvailableArea(const QWidget& window, QSize size) {
    const QScreen* screen = window.screen();
    if (!screen) return size;
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    // E.g. 1000x1200 with a 0x30 frame on a 1920x1050 available area becomes 1000x1020.
    return size.boundedTo(screen->availableGeometry().size() - frame);
}

}  // namespace spinewise
