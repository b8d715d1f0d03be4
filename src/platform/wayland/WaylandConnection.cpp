/*
 * Opens a Wayland connection of its own, binds the globals the registry announces during one
 * roundtrip, and then runs from Qt's event loop: a read notifier dispatches events and flushes,
 * and a write notifier is enabled only while a flush has met a full socket. Outputs are tracked by
 * global name and reported to the listeners as they come and go. Once a dispatch or flush fails,
 * the connection is marked dead, both notifiers stop, and flushes do nothing.
 */
#include "platform/wayland/WaylandConnection.hpp"

#include "foundation/Log.hpp"

#include "platform/wayland/LayerShellProtocol.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace spinewise {
namespace {

// The version the proxy was bound at, which global chose as the lower of the offered and supported
// versions.
std::uint32_t versionOf(void* proxy) { return wl_proxy_get_version(static_cast<wl_proxy*>(proxy)); }

void releaseOutput(wl_output* output) {
    // wl_output.release exists only from the version that added it; older bindings are destroyed
    // on the client side only.
    if (versionOf(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(output);
    } else {
        wl_output_destroy(output);
    }
}

}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::open() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // An unset or empty WAYLAND_DISPLAY means no Wayland session, so nothing is logged.
    if (!name || !*name) return nullptr;
    // A null name makes libwayland read WAYLAND_DISPLAY, the name checked above.
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        logLine("Cannot reach the Wayland compositor at " + std::string(name) + ": " + std::strerror(errno));
        return nullptr;
    }
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display));
    // The roundtrip has the compositor announce its globals, so global has bound compositor and
    // shm before this check; returning nullptr destroys the connection and disconnects.
    if (wl_display_roundtrip(display) < 0 || !connection->compositor_ || !connection->shm_) {
        logLine("The Wayland compositor at " + std::string(name) + " offers no surfaces in shared memory");
        return nullptr;
    }
    return connection;
}

WaylandConnection::WaylandConnection(wl_display* display) : display_(display) {
    // Static so it outlives the registry; this object is the data global and globalRemove get
    // back.
    static constexpr wl_registry_listener listener{.global = global, .global_remove = globalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);

    const int socket = wl_display_get_fd(display_);
    readable_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    QObject::connect(readable_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    writable_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
    // Enabled, it would fire on every pass while the socket can take data, so it stays off until a
    // flush finds the socket full.
    writable_->setEnabled(false);
    QObject::connect(writable_.get(), &QSocketNotifier::activated, [this] { flush(); });
}

WaylandConnection::~WaylandConnection() {
    // The notifiers go first so no callback reaches an object being torn down.
    readable_.reset();
    writable_.reset();
    for (const auto& [name, output] : outputs_) releaseOutput(output);
    if (layerShell_) {
        if (versionOf(layerShell_) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION) {
            zwlr_layer_shell_v1_destroy(layerShell_);
        } else {
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell_));
        }
    }
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    wl_registry_destroy(registry_);
    // Flushed so the destroy requests reach the compositor before the socket closes.
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

void WaylandConnection::setOutputListeners(OutputListener added, OutputListener removed) {
    outputAdded_ = std::move(added);
    outputRemoved_ = std::move(removed);
}

void WaylandConnection::global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                               std::uint32_t version) {
    auto& self = *static_cast<WaylandConnection*>(data);
    // Never above what the compositor offers nor what this code handles.
    const auto bind = [&](const wl_interface& type, std::uint32_t highest) {
        return wl_registry_bind(registry, name, &type, std::min(version, highest));
    };
    const std::string_view offered(interface);
    // Only the first compositor, shm and layer shell are bound; repeats are ignored.
    if (offered == wl_compositor_interface.name && !self.compositor_) {
        self.compositor_ = static_cast<wl_compositor*>(bind(wl_compositor_interface, 4));
    } else if (offered == wl_shm_interface.name && !self.shm_) {
        self.shm_ = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
    } else if (offered == zwlr_layer_shell_v1_interface.name && !self.layerShell_) {
        self.layerShell_ = static_cast<zwlr_layer_shell_v1*>(
            bind(zwlr_layer_shell_v1_interface, static_cast<std::uint32_t>(zwlr_layer_shell_v1_interface.version)));
    } else if (offered == wl_output_interface.name) {
        // Bound at most at the release version, so releaseOutput can send wl_output.release where
        // it exists.
        auto* output = static_cast<wl_output*>(bind(wl_output_interface, WL_OUTPUT_RELEASE_SINCE_VERSION));
        self.outputs_[name] = output;
        // Outputs announced during open's roundtrip come before any listener is set: they are only
        // recorded, and LayerShellCover::show reaches them through outputs().
        if (self.outputAdded_) self.outputAdded_(output);
    }
}

void WaylandConnection::globalRemove(void* data, wl_registry* /*registry*/, std::uint32_t name) {
    auto& self = *static_cast<WaylandConnection*>(data);
    const auto found = self.outputs_.find(name);
    // Removed globals that are not outputs are ignored.
    if (found == self.outputs_.end()) return;
    wl_output* output = found->second;
    self.outputs_.erase(found);
    // The listener runs before the release, so it can still destroy the surfaces on that output.
    if (self.outputRemoved_) self.outputRemoved_(output);
    releaseOutput(output);
}

// Dispatching runs handlers that may queue requests, hence the flush afterwards.
void WaylandConnection::readEvents() {
    // The socket has data, so this does not wait.
    if (wl_display_dispatch(display_) < 0) {
        checkAlive();
        return;
    }
    flush();
}

void WaylandConnection::flush() {
    // Once the connection is lost nothing more is sent.
    if (!alive_) return;
    if (wl_display_flush(display_) >= 0) {
        writable_->setEnabled(false);
    } else if (errno == EAGAIN) {
        writable_->setEnabled(true);
    } else {
        checkAlive();
    }
}

void WaylandConnection::checkAlive() {
    if (!alive_) return;
    // The protocol error if the compositor raised one, otherwise errno from the failed call.
    const int error = wl_display_get_error(display_);
    // Cleared before logging, so the loss is logged once and later calls return early.
    alive_ = false;
    readable_->setEnabled(false);
    writable_->setEnabled(false);
    logLine("The overlay's connection to the Wayland compositor is lost: " +
            std::string(std::strerror(error ? error : errno)));
}

}  // namespace spinewise
