/*
 * Creates one overlay layer surface on an output and paints it once the compositor has sent a
 * size. The constructor sets the anchors, refuses keyboard and pointer, and commits without a
 * buffer; configure acks each size and paints only when the size is new or nothing is painted yet;
 * repaint paints only while a size is known; closed zeroes the size so later repaints do nothing.
 */
#include "platform/wayland/LayerSurface.hpp"

#include "platform/wayland/WaylandConnection.hpp"

#include "platform/wayland/LayerShellProtocol.hpp"

#include <limits>

namespace spinewise {

LayerSurface::LayerSurface(WaylandConnection& connection, wl_output* output, const CoverLook& look)
    : connection_(connection), surface_(wl_compositor_create_surface(connection.compositor())), look_(look) {
    // An empty input region: clicks reach whatever lies below.
    wl_region* nowhere = wl_compositor_create_region(connection.compositor());
    // The surface copies the region, so it can be destroyed at once.
    wl_surface_set_input_region(surface_, nowhere);
    wl_region_destroy(nowhere);

    layer_ = zwlr_layer_shell_v1_get_layer_surface(connection.layerShell(), surface_, output,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "spinewise-overlay");
    // Static so it outlives every surface; this object is the data that configure and closed get
    // back.
    static constexpr zwlr_layer_surface_v1_listener listener{.configure = configure, .closed = closed};
    zwlr_layer_surface_v1_add_listener(layer_, &listener, this);
    zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // A zero size with all four anchors lets the compositor choose the output's full size.
    zwlr_layer_surface_v1_set_size(layer_, 0, 0);
    // -1 keeps the surface from being moved for other surfaces' exclusive zones, so it lies over
    // panels too.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    // The first commit, without a buffer, asks for the configure.
    wl_surface_commit(surface_);
}

LayerSurface::~LayerSurface() {
    zwlr_layer_surface_v1_destroy(layer_);
    wl_surface_destroy(surface_);
}

void LayerSurface::repaint(const CoverLook& look) {
    look_ = look;
    if (width_ > 0 && height_ > 0) paint();
}

void LayerSurface::configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                             std::uint32_t height) {
    auto& self = *static_cast<LayerSurface*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    // Compared before the fields change.
    const auto sameSize = self.width_ == static_cast<int>(width) && self.height_ == static_cast<int>(height);
    self.width_ = static_cast<int>(width);
    self.height_ = static_cast<int>(height);
    // For example, a first 1920x1080 configure finds width_ 0 and paints; a repeated 1920x1080
    // with a buffer only commits.
    if (width > 0 && height > 0 && (!sameSize || !self.buffer_)) {
        self.paint();
    } else {
        // A zero or unchanged size only commits, applying the ack to the buffer already attached.
        wl_surface_commit(self.surface_);
    }
}

void LayerSurface::closed(void* data, zwlr_layer_surface_v1* /*layer*/) {
    // The output went away: the surface stays unmapped until this object goes.
    auto& self = *static_cast<LayerSurface*>(data);
    // A zero size makes repaint skip painting.
    self.width_ = 0;
    self.height_ = 0;
}

void LayerSurface::paint() {
    auto next = ShmBuffer::make(connection_.shm(), width_, height_, look_);
    // Without a new buffer the surface keeps showing the old one.
    if (!next) return;
    wl_surface_attach(surface_, next->buffer(), 0, 0);
    // Damage as large as an int32 allows covers the whole surface, whatever its size.
    wl_surface_damage(surface_, 0, 0, std::numeric_limits<std::int32_t>::max(),
                      std::numeric_limits<std::int32_t>::max());
    wl_surface_commit(surface_);
    // The old buffer is destroyed only after the new one is attached and committed.
    buffer_ = std::move(next);
}

}  // namespace spinewise
