#pragma once

#include <QSocketNotifier>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct zwlr_layer_shell_v1;

namespace spinewise {

/// A connection of the program's own to the Wayland compositor named by
/// WAYLAND_DISPLAY, whatever display Qt draws on, with the globals the
/// overlay uses: the compositor, shared memory, the layer shell and the
/// outputs. Its events are dispatched from the Qt event loop whenever the
/// socket has data. Main thread only.
class WaylandConnection {
public:
    using OutputListener = std::function<void(wl_output*)>;

    /// The connection once the compositor has listed its globals; nullptr when
    /// WAYLAND_DISPLAY is not set, nobody answers there, or the compositor
    /// lacks a compositor or shared-memory global.
    static std::unique_ptr<WaylandConnection> open();
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    /// Null when the compositor offers no zwlr_layer_shell_v1.
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    /// The outputs, by the name of their global.
    const std::map<std::uint32_t, wl_output*>& outputs() const { return outputs_; }

    /// Called with an output that appears, and with one that goes away (just
    /// before it is released).
    void setOutputListeners(OutputListener added, OutputListener removed);

    /// Sends the requests made so far; what the socket cannot take yet is sent
    /// once it can.
    void flush();
    /// False once the compositor has gone or has refused a request.
    bool isAlive() const { return alive_; }

private:
    explicit WaylandConnection(wl_display* display);
    void readEvents();
    void checkAlive();

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, std::uint32_t name);

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    std::map<std::uint32_t, wl_output*> outputs_;
    OutputListener outputAdded_;
    OutputListener outputRemoved_;
    bool alive_ = true;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;
};

}  // namespace spinewise
