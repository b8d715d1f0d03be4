#pragma once

#include "platform/wayland/ShmBuffer.hpp"

#include <cstdint>
#include <memory>

struct wl_output;
struct wl_surface;
struct zwlr_layer_surface_v1;

namespace spinewise {

class WaylandConnection;

/// The overlay on one output: a layer surface in the overlay layer, anchored
/// to every edge over any panel, that never takes the keyboard and lets every
/// pointer event through (an empty input region), painted with a CoverLook
/// once the compositor has given it its size.
class LayerSurface {
public:
    /// Asks for the surface; it appears after the compositor's configure.
    LayerSurface(WaylandConnection& connection, wl_output* output, const CoverLook& look);
    ~LayerSurface();
    LayerSurface(const LayerSurface&) = delete;
    LayerSurface& operator=(const LayerSurface&) = delete;

    /// Paints the surface with `look`, at once when it is configured.
    void repaint(const CoverLook& look);

private:
    static void configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                          std::uint32_t height);
    static void closed(void* data, zwlr_layer_surface_v1* layer);
    void paint();

    WaylandConnection& connection_;
    wl_surface* surface_;
    zwlr_layer_surface_v1* layer_;
    CoverLook look_;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<ShmBuffer> buffer_;
};

}  // namespace spinewise
