/*
 * Tells whether windows can be blended by their opacity. On X11 this is so only while some client
 * owns the compositing manager selection of the default screen.
 */
#include "platform/x11/WindowCompositing.hpp"

#include <QGuiApplication>

#include <string>

#include <X11/Xlib.h>

namespace spinewise {

bool isWindowOpacityAvailable() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Without an X11 display, other window systems blend, so the answer is yes.
    if (!x11 || !x11->display()) return true;
    Display* display = x11->display();
    // A compositing manager owns the selection _NET_WM_CM_S<screen number>.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(XDefaultScreen(display));
    const Atom atom = XInternAtom(display, selection.c_str(), False);
    return XGetSelectionOwner(display, atom) != None;
}

}  // namespace spinewise
