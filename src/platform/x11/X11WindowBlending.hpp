#pragma once

#include "platform/WindowBlending.hpp"

#include <QObject>
#include <QSocketNotifier>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace spinewise {

/// Window blending on an X server: a window is blended while a compositing
/// manager owns the selection _NET_WM_CM_S<n> of the X screen it is on. The
/// owners are followed through XFixes selection events on a connection of
/// its own, read on the main thread's event loop.
class X11WindowBlending final : public QObject, public WindowBlending {
public:
    /// The X11 answer when Qt draws through xcb; otherwise (Wayland, offscreen)
    /// every window blends and nothing ever changes.
    static std::unique_ptr<WindowBlending> make();
    ~X11WindowBlending() override;

    bool blends(QWidget& window) override;
    void setChangeHandler(std::function<void()> changed) override;

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const;
    };
    /// An X screen's root window and its compositing manager's selection.
    struct ScreenSelection {
        std::uint32_t root;
        std::uint32_t selection;
    };

    X11WindowBlending(xcb_connection_t* connection, std::uint8_t firstXFixesEvent);

    void watchSelections();
    void readEvents();

    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    std::uint8_t selectionNotifyEvent_;
    std::vector<ScreenSelection> screens_;
    QSocketNotifier notifier_;
    std::function<void()> changed_;
};

}  // namespace spinewise
