// The overlay on a real X server with a window manager: it covers the screen
// above a normal window, clicks pass through it to that window, and it never
// becomes the active window; windows blend only while a compositing manager
// owns its selection, and each change of owner is heard.
#include "support/X11DesktopSupport.hpp"

#include "platform/x11/X11WindowBlending.hpp"
#include "shell/OverlayWindow.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <optional>

namespace spinewise::testing {
namespace {

constexpr int kWaitMilliseconds = 5000;

Display* qtDisplay() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display(); }

/// The first window (32-bit) value of a property, or nothing when the window has no such property.
std::optional<Window> windowProperty(Display* display, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, AnyPropertyType, &type,
                           &format, &count, &remaining, &data) != Success)
        return std::nullopt;
    std::optional<Window> value;
    if (type != None) value = count == 1 && format == 32 ? *reinterpret_cast<const unsigned long*>(data) : 0;
    if (data) XFree(data);
    return value;
}

/// Waits until the window manager has dealt with every event and request that
/// came before: it answers a frame-extents request for a new window in turn.
bool windowManagerCaughtUp(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    const bool answered = QTest::qWaitFor(
        [&] { return windowProperty(display, probe, "_NET_FRAME_EXTENTS").has_value(); }, kWaitMilliseconds);
    XDestroyWindow(display, probe);
    XFlush(display);
    return answered;
}

/// The window with the keyboard focus, by the X server's account.
Window inputFocus(Display* display) {
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    return focus;
}

/// A normal window that counts the mouse presses it receives.
class ClickCountingWindow final : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(OverlayOnX11Test, ClicksPassThroughToTheWindowBelowAndTheFocusStaysThere) {
    ClickCountingWindow below;
    below.setGeometry(100, 100, 400, 300);
    below.show();
    below.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&below, kWaitMilliseconds));

    const auto blending = X11WindowBlending::make();
    OverlayWindow overlay;
    overlay.setTransparency(0.5);
    overlay.showCovering(*QGuiApplication::primaryScreen(), *blending);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay, kWaitMilliseconds));
    EXPECT_EQ(overlay.geometry(), QRect(0, 0, 1280, 1024));
    ASSERT_TRUE(windowManagerCaughtUp(qtDisplay()));
    EXPECT_EQ(inputFocus(qtDisplay()), below.winId()) << "once the overlay shows";

    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "300", "250", "click", "1"}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&below] { return below.presses == 1; }, kWaitMilliseconds));
    ASSERT_TRUE(windowManagerCaughtUp(qtDisplay()));
    EXPECT_EQ(inputFocus(qtDisplay()), below.winId()) << "after the click";
    EXPECT_EQ(windowProperty(qtDisplay(), DefaultRootWindow(qtDisplay()), "_NET_ACTIVE_WINDOW"), below.winId());
    EXPECT_EQ(QApplication::activeWindow(), &below);
}

TEST(OverlayOnX11Test, WindowsBlendWhileACompositingManagersSelectionHasAnOwnerAndEachChangeIsHeard) {
    const auto blending = X11WindowBlending::make();
    int changes = 0;
    blending->setChangeHandler([&changes] { ++changes; });
    OverlayWindow overlay;
    EXPECT_FALSE(blending->blends(overlay)) << "openbox does not composite";

    {
        const CompositingManagerStandIn compositor;
        EXPECT_TRUE(QTest::qWaitFor([&changes] { return changes == 1; }, kWaitMilliseconds));
        EXPECT_TRUE(blending->blends(overlay));
    }  // its window goes, and the selection's owner with it

    EXPECT_TRUE(QTest::qWaitFor([&changes] { return changes == 2; }, kWaitMilliseconds)) << changes;
    EXPECT_FALSE(blending->blends(overlay));
}

}  // namespace
}  // namespace spinewise::testing
