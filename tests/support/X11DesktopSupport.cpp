/*
 * Uses the X connection that Qt already holds to read single screen pixels and to check whether
 * anyone owns screen 0's compositing manager selection. It can take that selection with a bare
 * window of its own or by running xcompmgr. Every wait goes through QTest::qWaitFor, which keeps
 * handling Qt's events while it polls.
 */
#include "support/X11DesktopSupport.hpp"

#include <QGuiApplication>

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace spinewise::testing {
namespace {

Display* qtDisplay() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display(); }

Atom compositingManagerSelection() { return XInternAtom(qtDisplay(), "_NET_WM_CM_S0", False); }

}  // namespace

QColor screenPixel(QPoint point) {
    Display* display = qtDisplay();
    // Grabs a 1×1 image of the root window; if the grab fails the result is an invalid QColor.
    XImage* image = XGetImage(display, DefaultRootWindow(display), point.x(), point.y(), 1, 1, AllPlanes, ZPixmap);
    if (!image) return {};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // The red, green and blue channels are taken from bits 16, 8 and 0 of the pixel value.
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
}

bool isBlendOf(const QColor& pixel, const QColor& over, const QColor& under) {
    const auto between = [](int value, int a, int b) {
        // Where the two colours agree, the channel must match exactly. Where they differ, it must
        // lie strictly between them: with over 0 and under 200, 1 to 199 pass but 0 and 200 fail.
        return a == b ? value == a : value > std::min(a, b) && value < std::max(a, b);
    };
    return between(pixel.red(), over.red(), under.red()) && between(pixel.green(), over.green(), under.green()) &&
           between(pixel.blue(), over.blue(), under.blue());
}

std::string describe(const QColor& colour) {
    return std::to_string(colour.red()) + "," + std::to_string(colour.green()) + "," + std::to_string(colour.blue());
}

bool compositingManagerRuns() { return XGetSelectionOwner(qtDisplay(), compositingManagerSelection()) != None; }

CompositingManagerStandIn::CompositingManagerStandIn()
    : window_(XCreateSimpleWindow(qtDisplay(), DefaultRootWindow(qtDisplay()), 0, 0, 1, 1, 0, 0, 0)) {
    // XSync waits until the server has handled the ownership change, so compositingManagerRuns
    // reads true as soon as construction ends.
    XSetSelectionOwner(qtDisplay(), compositingManagerSelection(), window_, CurrentTime);
    XSync(qtDisplay(), False);
}

CompositingManagerStandIn::~CompositingManagerStandIn() {
    XDestroyWindow(qtDisplay(), window_);
    XSync(qtDisplay(), False);
}

CompositingManager::~CompositingManager() { stop(); }

bool CompositingManager::start() {
    process_.start("xcompmgr", {});
    return process_.waitForStarted() && QTest::qWaitFor(compositingManagerRuns, kDesktopWaitMilliseconds);
}

bool CompositingManager::stop() {
    // Returns true at once when xcompmgr was never started or has already exited, so the
    // destructor can call stop after an explicit stop.
    if (process_.state() == QProcess::NotRunning) return true;
    process_.terminate();
    process_.waitForFinished();
    return QTest::qWaitFor([] { return !compositingManagerRuns(); }, kDesktopWaitMilliseconds);
}

ColouredWindow::ColouredWindow(const QColor& colour, const QRect& geometry)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
    setAutoFillBackground(true);
    setGeometry(geometry);
}

}  // namespace spinewise::testing
