#pragma once

#include "foundation/Color.hpp"
#include "foundation/EdgeGlow.hpp"

#include <cstdint>
#include <memory>

struct wl_buffer;
struct wl_shm;

namespace spinewise {

/// What an overlay buffer shows: the red, green and blue of `color` (its own
/// alpha is not used) at `alpha`, over the whole buffer or as a glow along its edges.
struct CoverLook {
    Color color;
    double alpha = 0;
    CoverShape shape = CoverShape::whole;
    friend bool operator==(const CoverLook&, const CoverLook&) = default;
};

/// A Wayland buffer in shared memory, ARGB8888 with premultiplied alpha,
/// painted with a CoverLook. The compositor keeps the memory for as long as it
/// needs it; this object owns only the buffer.
class ShmBuffer {
public:
    /// The ARGB8888 pixel of the red, green and blue of `color` at `alpha`
    /// (the colour's own alpha is not used), premultiplied, each component
    /// clamped to 0..1 and rounded to 8 bits.
    static std::uint32_t pixel(const Color& color, double alpha);

    /// The rows of a width x height buffer painted with `look`, top to bottom, each pixel as pixel() gives it.
    static void paint(std::uint32_t* pixels, int width, int height, const CoverLook& look);

    /// A width x height buffer painted with `look`; nullptr, after a
    /// diagnostic line, when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> make(wl_shm* shm, int width, int height, const CoverLook& look);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }

private:
    explicit ShmBuffer(wl_buffer* buffer) : buffer_(buffer) {}

    wl_buffer* buffer_;
};

}  // namespace spinewise
