/*
 * Builds the overlay's shared-memory buffers: make creates an anonymous memory file of
 * width*4*height bytes, maps it, paints it, unmaps it, and makes a buffer over it from a pool.
 * paint fills every pixel with one premultiplied colour, or with an edge glow read from a small
 * table of precomputed pixels indexed by distance to the edge.
 */
#include "platform/wayland/ShmBuffer.hpp"

#include "foundation/Log.hpp"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <endian.h>
#include <sys/mman.h>
#include <unistd.h>

namespace spinewise {
namespace {

// Clamps to 0..1 and rounds: 0.5 gives lround(127.5) = 128.
std::uint32_t eightBits(double value) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

/// Closes the descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

}  // namespace

std::uint32_t ShmBuffer::pixel(const Color& color, double alpha) {
    const double opacity = std::clamp(alpha, 0.0, 1.0);
    // Premultiplied: each channel is scaled by opacity first, so red 1.0 at alpha 0.5 gives 0x80
    // alpha and 0x80 red, the pixel 0x80800000.
    return eightBits(opacity) << 24 | eightBits(color.red * opacity) << 16 | eightBits(color.green * opacity) << 8 |
           eightBits(color.blue * opacity);
}

void ShmBuffer::paint(std::uint32_t* pixels, int width, int height, const CoverLook& look) {
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Wayland's pixel formats are little-endian words.
    if (look.shape == CoverShape::whole) {
        std::fill_n(pixels, count, htole32(pixel(look.color, look.alpha)));
        return;
    }
    // One entry per distance 0..kEdgeGlowWidth, so the per-pixel loop does no floating point.
    std::vector<std::uint32_t> glow(kEdgeGlowWidth + 1);
    for (int distance = 0; distance <= kEdgeGlowWidth; ++distance) {
        glow[static_cast<std::size_t>(distance)] = htole32(pixel(look.color, look.alpha * edgeGlowStrength(distance)));
    }
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            // Every pixel farther than the glow's width shares the table's last entry.
            row[x] = glow[static_cast<std::size_t>(std::min(edgeDistance(x, y, width, height), kEdgeGlowWidth))];
        }
    }
}

std::unique_ptr<ShmBuffer> ShmBuffer::make(wl_shm* shm, int width, int height, const CoverLook& look) {
    // Four bytes per ARGB8888 pixel: 1920x1080 gives stride 7680 and 8294400 bytes.
    const int stride = width * 4;
    const auto size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    // FileDescriptor closes the memory file on every return, the failure path included.
    const FileDescriptor memory(memfd_create("spinewise-overlay", MFD_CLOEXEC));
    void* pixels = MAP_FAILED;
    // If creating or sizing the file fails, pixels stays MAP_FAILED and the error is reported
    // below from errno.
    if (memory.get() >= 0 && ftruncate(memory.get(), static_cast<off_t>(size)) == 0) {
        pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, memory.get(), 0);
    }
    if (pixels == MAP_FAILED) {
        logLine("Cannot make the overlay's " + std::to_string(width) + "x" + std::to_string(height) +
                " buffer: " + std::strerror(errno));
        return nullptr;
    }
    paint(static_cast<std::uint32_t*>(pixels), width, height, look);
    // Once painted the mapping is no longer needed; the file keeps the pixels.
    munmap(pixels, size);

    wl_shm_pool* pool = wl_shm_create_pool(shm, memory.get(), static_cast<std::int32_t>(size));
    // Offset 0 and the mapping's stride, so the buffer covers exactly the painted bytes.
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory.
    wl_shm_pool_destroy(pool);
    return std::unique_ptr<ShmBuffer>(new ShmBuffer(buffer));
}

ShmBuffer::~ShmBuffer() { wl_buffer_destroy(buffer_); }

}  // namespace spinewise
