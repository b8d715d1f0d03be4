#pragma once

#include "foundation/Color.hpp"

#include <cstdint>
#include <memory>

struct wl_buffer;
struct wl_shm;

namespace spinewise {

/// A Wayland buffer in shared memory, ARGB8888 with premultiplied alpha,
/// every pixel the same. The compositor keeps the memory for as long as it
/// needs it; this object owns only the buffer.
class ShmBuffer {
public:
    /// The ARGB8888 pixel of the red, green and blue of `color` at `alpha`
    /// (the colour's own alpha is not used), premultiplied, each component
    /// clamped to 0..1 and rounded to 8 bits.
    static std::uint32_t pixel(const Color& color, double alpha);

    /// A width x height buffer filled with `pixel`; nullptr, after a
    /// diagnostic line, when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> make(wl_shm* shm, int width, int height, std::uint32_t pixel);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }

private:
    explicit ShmBuffer(wl_buffer* buffer) : buffer_(buffer) {}

    wl_buffer* buffer_;
};

}  // namespace spinewise
