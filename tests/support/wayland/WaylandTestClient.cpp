// A Wayland client for the tests in a sway session:
//
//   wayland-test-client window <title>
//       an ordinary window filled with grey (128,128,128); prints "ready" once
//       shown, then "press <x> <y>" for each button pressed in it
//   wayland-test-client pointer <layout width> <layout height>
//       a virtual pointer (zwlr_virtual_pointer_v1), so the seat has a pointer
//       from now on; prints "ready", then for each line "click <x> <y>" read
//       moves to the layout point (x, y), clicks the left button there and
//       prints "clicked"
#include "platform/wayland/ShmBuffer.hpp"

#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace spinewise {
namespace {

// Reports on stderr and ends the process with status 2, the status main also uses for wrong usage;
// pointer returns 1 when the connection fails.
[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "wayland-test-client: %s\n", message.c_str());
    std::exit(2);
}

// Timestamps for the virtual pointer's events are steady-clock milliseconds cut to 32 bits.
std::uint32_t nowInMilliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

/// The connection and the globals either command binds.
struct Globals {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* shell = nullptr;
    zwlr_virtual_pointer_manager_v1* virtualPointers = nullptr;

    // Binds each global it needs at version 1 as the global is announced. Only the first seat is
    // bound; any later seat is ignored.
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t /*version*/) {
        auto& self = *static_cast<Globals*>(data);
        const std::string_view offered(interface);
        const auto bind = [&](const wl_interface& type) { return wl_registry_bind(registry, name, &type, 1); };
        if (offered == wl_compositor_interface.name) {
            self.compositor = static_cast<wl_compositor*>(bind(wl_compositor_interface));
        } else if (offered == wl_shm_interface.name) {
            self.shm = static_cast<wl_shm*>(bind(wl_shm_interface));
        } else if (offered == wl_seat_interface.name && !self.seat) {
            self.seat = static_cast<wl_seat*>(bind(wl_seat_interface));
        } else if (offered == xdg_wm_base_interface.name) {
            self.shell = static_cast<xdg_wm_base*>(bind(xdg_wm_base_interface));
        } else if (offered == zwlr_virtual_pointer_manager_v1_interface.name) {
            self.virtualPointers =
                static_cast<zwlr_virtual_pointer_manager_v1*>(bind(zwlr_virtual_pointer_manager_v1_interface));
        }
    }
    // Removals are ignored; nothing here reacts to a global going away.
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}

    // Connects to the display named by the environment, then does one roundtrip so every initially
    // announced global has been bound before a command uses Globals.
    Globals() {
        display = wl_display_connect(nullptr);
        if (!display) die("cannot connect to the Wayland display");
        static constexpr wl_registry_listener listener{.global = global, .global_remove = globalRemove};
        wl_registry_add_listener(wl_display_get_registry(display), &listener, this);
        if (wl_display_roundtrip(display) < 0) die("the compositor did not answer");
    }
};

// Coordinates are absolute within a width×height layout, so "click 960 540" with a 1920×1080
// layout lands at its centre.
int pointer(Globals& globals, std::uint32_t width, std::uint32_t height) {
    if (!globals.virtualPointers) die("the compositor offers no zwlr_virtual_pointer_manager_v1");
    auto* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.virtualPointers, globals.seat);
    // The roundtrip makes sure the compositor has created the pointer before "ready" tells the
    // test it may send clicks.
    if (wl_display_roundtrip(globals.display) < 0) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    // The leading space in the format skips newlines and blanks, so successive "click x y" lines
    // are read in turn; input that does not match, or the end of input, ends the loop.
    while (std::scanf(" click %u %u", &x, &y) == 2) {
        // The motion, the press and the release each end with a frame, so the compositor handles
        // them as three separate pointer events.
        zwlr_virtual_pointer_v1_motion_absolute(pointer, nowInMilliseconds(), x, y, width, height);
        zwlr_virtual_pointer_v1_frame(pointer);
        for (const auto state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
            zwlr_virtual_pointer_v1_button(pointer, nowInMilliseconds(), BTN_LEFT, state);
            zwlr_virtual_pointer_v1_frame(pointer);
        }
        // Waits until the compositor has processed the click before printing "clicked", so the
        // test's next step can look for its effect.
        if (wl_display_roundtrip(globals.display) < 0) return 1;
        std::printf("clicked\n");
        std::fflush(stdout);
    }
    // The last roundtrip sends the destroy request; a failed connection makes the exit status 1.
    zwlr_virtual_pointer_v1_destroy(pointer);
    return wl_display_roundtrip(globals.display) < 0 ? 1 : 0;
}

/// A grey toplevel that reports the presses of the pointer's buttons in it.
class Window {
public:
    // Creates the surface and its toplevel and commits once without a buffer. The compositor's
    // first configure then leads to configureSurface, which draws the window.
    Window(Globals& globals, const char* title) : globals_(globals) {
        if (!globals.shell || !globals.seat) die("the compositor offers no xdg_wm_base or no seat");
        // Answers each ping with a pong so the compositor does not treat the client as
        // unresponsive.
        static constexpr xdg_wm_base_listener shellListener{
            .ping = [](void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }};
        xdg_wm_base_add_listener(globals.shell, &shellListener, nullptr);

        surface_ = wl_compositor_create_surface(globals.compositor);
        xdgSurface_ = xdg_wm_base_get_xdg_surface(globals.shell, surface_);
        static constexpr xdg_surface_listener surfaceListener{.configure = configureSurface};
        xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
        toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
        // Close requests are ignored; the window stays until the connection ends.
        static constexpr xdg_toplevel_listener toplevelListener{.configure = configureToplevel,
                                                                .close = [](void*, xdg_toplevel*) {}};
        xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
        xdg_toplevel_set_title(toplevel_, title);
        wl_surface_commit(surface_);

        // Enter and motion both update the stored position, so a press reports the last place the
        // pointer was seen in the window.
        static constexpr wl_pointer_listener pointerListener{
            .enter = [](void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x,
                        wl_fixed_t y) { static_cast<Window*>(data)->moved(x, y); },
            .leave = [](void*, wl_pointer*, std::uint32_t, wl_surface*) {},
            .motion = [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x,
                         wl_fixed_t y) { static_cast<Window*>(data)->moved(x, y); },
            .button = [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t,
                         std::uint32_t state) { static_cast<Window*>(data)->pressed(state); },
            .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
        };
        // The pointer is requested only once the seat announces pointer capability. The capability
        // event can arrive again later, for example after a virtual pointer has been added to the
        // seat.
        static constexpr wl_seat_listener seatListener{
            .capabilities =
                [](void* data, wl_seat* seat, std::uint32_t capabilities) {
                    auto& self = *static_cast<Window*>(data);
                    // Guards against requesting a second wl_pointer when capabilities are
                    // announced more than once.
                    if (self.pointer_ || !(capabilities & WL_SEAT_CAPABILITY_POINTER)) return;
                    self.pointer_ = wl_seat_get_pointer(seat);
                    wl_pointer_add_listener(self.pointer_, &pointerListener, data);
                },
        };
        wl_seat_add_listener(globals.seat, &seatListener, this);
    }

    // Dispatches events until dispatching fails; the window command then returns 0.
    int run() {
        while (wl_display_dispatch(globals_.display) >= 0) {}
        return 0;
    }

private:
    // A width or height of zero leaves the size to the client, so the previous size, 400×300 at
    // first, is kept.
    static void configureToplevel(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
        auto& self = *static_cast<Window*>(data);
        if (width > 0 && height > 0) {
            self.width_ = width;
            self.height_ = height;
        }
    }
    // Each configure is acknowledged and answered with a new grey buffer of the current size,
    // which replaces the previous one. "ready" is printed only after the first configure, and
    // stdout is flushed so the test sees it at once.
    static void configureSurface(void* data, xdg_surface* surface, std::uint32_t serial) {
        auto& self = *static_cast<Window*>(data);
        xdg_surface_ack_configure(surface, serial);
        self.buffer_ = ShmBuffer::make(self.globals_.shm, self.width_, self.height_, CoverLook{{0.5, 0.5, 0.5, 1}, 1});
        if (!self.buffer_) die("no memory for the window's buffer");
        wl_surface_attach(self.surface_, self.buffer_->buffer(), 0, 0);
        wl_surface_damage(self.surface_, 0, 0, self.width_, self.height_);
        wl_surface_commit(self.surface_);
        if (!self.ready_) std::printf("ready\n");
        self.ready_ = true;
        std::fflush(stdout);
    }
    // Stores the position in surface coordinates truncated to whole pixels; it stays -1,-1 until
    // the pointer first enters.
    void moved(wl_fixed_t x, wl_fixed_t y) {
        x_ = wl_fixed_to_int(x);
        y_ = wl_fixed_to_int(y);
    }
    // Only presses print a line, so each click produces exactly one "press" line.
    void pressed(std::uint32_t state) {
        if (state != WL_POINTER_BUTTON_STATE_PRESSED) return;
        std::printf("press %d %d\n", x_, y_);
        std::fflush(stdout);
    }

    Globals& globals_;
    wl_surface* surface_;
    xdg_surface* xdgSurface_;
    xdg_toplevel* toplevel_;
    wl_pointer* pointer_ = nullptr;
    std::unique_ptr<ShmBuffer> buffer_;
    int width_ = 400;
    int height_ = 300;
    int x_ = -1;
    int y_ = -1;
    bool ready_ = false;
};

// Accepts only a whole decimal string: "1920" passes, while an empty string or "1920x" ends the
// program.
std::uint32_t number(const char* text) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*text == '\0' || *end != '\0') die(std::string("not a number: ") + text);
    return static_cast<std::uint32_t>(value);
}

}  // namespace
}  // namespace spinewise

int main(int argc, char** argv) {
    using namespace spinewise;
    // A missing command becomes an empty view, which matches neither command and falls through to
    // the usage text.
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "window" && argc == 3) {
        Globals globals;
        return Window(globals, argv[2]).run();
    }
    if (command == "pointer" && argc == 4) {
        Globals globals;
        return pointer(globals, number(argv[2]), number(argv[3]));
    }
    std::fprintf(stderr,
                 "usage: wayland-test-client window <title>\n"
                 "       wayland-test-client pointer <layout width> <layout height>\n");
    // Wrong usage exits with 2, like die.
    return 2;
}
