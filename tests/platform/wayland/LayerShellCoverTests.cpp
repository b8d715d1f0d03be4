// The overlay on Wayland: the pixel its buffers are filled with, and when a
// layer-shell cover is made: only where WAYLAND_DISPLAY names a compositor
// that offers the layer shell (a small compositor of libwayland-server,
// running in a thread of its own, stands in for it).
#include "foundation/Log.hpp"
#include "platform/wayland/LayerShellCover.hpp"
#include "platform/wayland/LayerShellProtocol.hpp"
#include "platform/wayland/ShmBuffer.hpp"

#include <wayland-server.h>

#include <endian.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace spinewise::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// The pixel has alpha in its top byte and red, green and blue below it. Each component is clamped
// to 0..1, multiplied by the alpha and rounded half up.
TEST(ShmBufferTest, ThePixelIsPremultipliedArgbOfTheColourAtTheAlpha) {
    const struct {
        Color color;
        double alpha;
        std::uint32_t pixel;
    } cases[] = {
        {{0, 0, 1, 1}, 0.5, 0x80000080},      // 127.5 rounds up
        {{1, 1, 1, 0.2}, 1, 0xFFFFFFFF},      // the colour's own alpha is not used
        {{1, 0.5, 0, 1}, 0.7, 0xB3B35900},    // premultiplied: 178.5 -> 179, 89.25 -> 89
        {{0.2, 0.4, 0.6, 1}, 0, 0x00000000},  // nothing at alpha 0
        {{2, -1, 0.5, 1}, 1.5, 0xFFFF0080},   // components and alpha clamped
    };
    for (const auto& [color, alpha, pixel] : cases) {
        EXPECT_EQ(ShmBuffer::pixel(color, alpha), pixel)
            << color.red << "," << color.green << "," << color.blue << " at " << alpha;
    }
}

TEST(ShmBufferTest, TheWholeCoverIsOnePixelAndTheGlowFadesFromEveryEdgeToATransparentMiddle) {
    constexpr int kWidth = 300;
    constexpr int kHeight = 200;
    const Color blue{0, 0, 1, 1};
    std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
    // Pixels are stored little-endian, so at converts each one back before comparing it with a
    // pixel value.
    const auto at = [&](int x, int y) { return le32toh(pixels[std::size_t(y) * kWidth + std::size_t(x)]); };

    ShmBuffer::paint(pixels.data(), kWidth, kHeight, {blue, 0.5, CoverShape::whole});
    // With the whole shape, all 60000 pixels hold the same value.
    EXPECT_EQ(std::ranges::count(pixels, htole32(0x80000080U)), kWidth * kHeight);

    ShmBuffer::paint(pixels.data(), kWidth, kHeight, {blue, 0.5, CoverShape::edgeGlow});
    const std::uint32_t edge = ShmBuffer::pixel(blue, 0.5);
    // Points on the outer edge, both corners and the middles of sides, hold the full edge pixel.
    for (const auto& [x, y] : {std::pair{0, 0}, {150, 0}, {0, 100}, {299, 100}, {150, 199}, {299, 199}}) {
        EXPECT_EQ(at(x, y), edge) << x << "," << y;
    }
    // Half the glow width in from each side, the alpha is a quarter of the edge's.
    const int half = kEdgeGlowWidth / 2;
    for (const auto& [x, y] : {std::pair{150, half}, {half, 100}, {299 - half, 100}, {150, 199 - half}}) {
        EXPECT_EQ(at(x, y), ShmBuffer::pixel(blue, 0.5 * 0.25)) << "a quarter half way in: " << x << "," << y;
    }
    // Every pixel further than kEdgeGlowWidth from all sides is zero.
    for (int y = kEdgeGlowWidth; y < kHeight - kEdgeGlowWidth; ++y) {
        for (int x = kEdgeGlowWidth; x < kWidth - kEdgeGlowWidth; ++x) {
            ASSERT_EQ(at(x, y), 0U) << "the middle is transparent: " << x << "," << y;
        }
    }
    // Down the column at x 150, the alpha byte never grows moving inwards.
    for (int distance = 1; distance < kEdgeGlowWidth; ++distance) {
        EXPECT_LE(at(150, distance) >> 24, at(150, distance - 1) >> 24) << "fades inwards at " << distance;
    }
}

/// A compositor on a socket of its own in a private runtime folder, offering
/// the compositor and shared memory, and the layer shell when asked, until it goes.
class FakeCompositor {
public:
    // wl_display_add_socket_auto makes its socket in XDG_RUNTIME_DIR, so that variable must be set
    // first. The compositor global is offered at version 4, and the layer shell, when asked for,
    // at version 3.
    explicit FakeCompositor(bool withLayerShell) : display_(wl_display_create()) {
        wl_global_create(display_, &wl_compositor_interface, 4, nullptr, bindNothing);
        wl_display_init_shm(display_);
        if (withLayerShell) wl_global_create(display_, &zwlr_layer_shell_v1_interface, 3, nullptr, bindNothing);
        socket_ = wl_display_add_socket_auto(display_);
        // Dispatching with a 10 ms timeout lets the thread notice stopping_ within that time.
        // Flushing after each dispatch sends clients the registry events they wait for.
        serving_ = std::thread([this] {
            wl_event_loop* loop = wl_display_get_event_loop(display_);
            while (!stopping_) {
                wl_event_loop_dispatch(loop, 10);
                wl_display_flush_clients(display_);
            }
        });
    }
    // The thread is joined before the display is destroyed, because it uses the display until it
    // stops.
    ~FakeCompositor() {
        stopping_ = true;
        serving_.join();
        wl_display_destroy(display_);
    }
    // The name is relative to XDG_RUNTIME_DIR and is what the tests put in WAYLAND_DISPLAY.
    const char* socket() const { return socket_; }

private:
    static void bindNothing(wl_client* client, void* /*data*/, std::uint32_t version, std::uint32_t id) {
        // The tests only list the globals: no request reaches these.
        wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
    }

    wl_display* display_;
    const char* socket_ = nullptr;
    std::atomic<bool> stopping_ = false;
    std::thread serving_;
};

/// XDG_RUNTIME_DIR and WAYLAND_DISPLAY set for one test, and the lines logged.
class LayerShellCoverTest : public ::testing::Test {
protected:
    // The runtime folder, one per process, is made and narrowed to the owner. Both variables are
    // saved before XDG_RUNTIME_DIR is changed, so the destructor can put them back.
    LayerShellCoverTest() {
        std::filesystem::create_directories(runtime_);
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        remember("XDG_RUNTIME_DIR");
        remember("WAYLAND_DISPLAY");
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    // Each variable is restored, or unset if it was unset, and then the folder is removed along
    // with any socket left in it.
    ~LayerShellCoverTest() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::filesystem::remove_all(runtime_);
    }
    void remember(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    std::vector<std::string> lines;
    // lines is declared first, so it already exists when the capture starts appending logged lines
    // to it.
    ScopedLogCapture capture{[this](std::string_view line) { lines.emplace_back(line); }};

private:
    std::filesystem::path runtime_ =
        std::filesystem::temp_directory_path() / ("layer-shell-cover-" + std::to_string(getpid()));
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Without WAYLAND_DISPLAY, make returns nullptr silently. A display name with no socket behind it
// also gives nullptr, with a line naming the display.
TEST_F(LayerShellCoverTest, NoneWithoutAWaylandDisplayOrWhereNobodyAnswers) {
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(LayerShellCover::make(), nullptr);
    EXPECT_TRUE(lines.empty()) << "an X11 session says nothing";

    setenv("WAYLAND_DISPLAY", "wayland-nobody", 1);
    EXPECT_EQ(LayerShellCover::make(), nullptr);
    EXPECT_THAT(lines, Contains(HasSubstr("Cannot reach the Wayland compositor at wayland-nobody")));
}

TEST_F(LayerShellCoverTest, OnlyWhereTheCompositorOffersTheLayerShell) {
    {
        // This compositor is scoped so its thread stops before the next one starts. Without a
        // layer shell, make returns nullptr and logs that the overlay falls back to a window.
        FakeCompositor withoutLayerShell(false);
        setenv("WAYLAND_DISPLAY", withoutLayerShell.socket(), 1);
        EXPECT_EQ(LayerShellCover::make(), nullptr);
        EXPECT_THAT(lines, Contains("The Wayland compositor offers no layer shell: the overlay is a window"));
    }
    FakeCompositor withLayerShell(true);
    setenv("WAYLAND_DISPLAY", withLayerShell.socket(), 1);
    // A new cover is available but not shown until asked.
    const auto cover = LayerShellCover::make();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->isAvailable());
    EXPECT_FALSE(cover->isShown());
    EXPECT_THAT(lines, Contains("The overlay is a layer surface of the Wayland compositor on each output"));
}

}  // namespace
}  // namespace spinewise::testing
