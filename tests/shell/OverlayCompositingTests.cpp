// The overlay on a real X server over a white window, as a compositing
// manager (xcompmgr) comes and goes: translucent while one runs, only the
// band along the edges, at full strength, while none does; never a wall.
#include "support/X11DesktopSupport.hpp"

#include "platform/x11/X11WindowBlending.hpp"
#include "shell/ScreenOverlays.hpp"

#include <QScreen>

#include <gtest/gtest.h>

namespace spinewise::testing {
namespace {

const QColor kBelow(255, 255, 255);
const QColor kOverlay(0, 0, 255);
/// In the edge band, and well inside the screen.
constexpr QPoint kEdge(5, 5);
// Well inside the screen, beyond the edge band.
constexpr QPoint kMiddle(640, 512);

// Declaration order matters: blending is built before overlays, which is constructed from
// *blending.
class OverlayCompositingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test must begin without compositing, so the overlay starts in band mode.
        ASSERT_FALSE(compositingManagerRuns()) << "openbox does not composite";
        below.show();
        // Waits until the white window actually shows, so later white readings are not left over
        // from the screen before it.
        ASSERT_TRUE(waitForPixel(kMiddle, [](const QColor& pixel) { return pixel == kBelow; }));
        overlays.setColor({0, 0, 1, 1});
        overlays.setTransparency(0.5);
    }

    // Band mode: the edge shows the overlay at full blue while the middle still shows the white
    // window.
    static bool showsOnlyTheEdgeBand() {
        return waitForPixel(kEdge, [](const QColor& pixel) { return pixel == kOverlay; }) &&
               waitForPixel(kMiddle, [](const QColor& pixel) { return pixel == kBelow; });
    }
    // Compositing: both the edge and the middle are mixes of blue and white, because the whole
    // window is drawn at 0.5 transparency.
    static bool isTranslucentEverywhere() {
        const auto blended = [](const QColor& pixel) { return isBlendOf(pixel, kOverlay, kBelow); };
        return waitForPixel(kEdge, blended) && waitForPixel(kMiddle, blended);
    }

    ColouredWindow below{kBelow, QGuiApplication::primaryScreen()->geometry()};
    std::unique_ptr<WindowBlending> blending = X11WindowBlending::make();
    ScreenOverlays overlays{*blending};
    CompositingManager compositor;
};

TEST_F(OverlayCompositingTest, ACompositingManagerStartedLaterMakesTheShownOverlayTranslucentAndItsEndLeavesTheBand) {
    overlays.show();
    EXPECT_TRUE(showsOnlyTheEdgeBand()) << "without compositing: edge " << describe(screenPixel({5, 5})) << ", middle "
                                        << describe(screenPixel({640, 512}));

    ASSERT_TRUE(compositor.start());
    EXPECT_TRUE(isTranslucentEverywhere()) << "with compositing: edge " << describe(screenPixel({5, 5})) << ", middle "
                                           << describe(screenPixel({640, 512}));

    ASSERT_TRUE(compositor.stop());
    EXPECT_TRUE(showsOnlyTheEdgeBand()) << "after compositing: edge " << describe(screenPixel({5, 5})) << ", middle "
                                        << describe(screenPixel({640, 512}));
}

// Whether to blend is decided again at each show, so a compositor started while the overlay was
// hidden counts at the next show.
TEST_F(OverlayCompositingTest, EachShowingAsksAfresh) {
    overlays.show();
    ASSERT_TRUE(showsOnlyTheEdgeBand());
    overlays.hide();
    // The edge turning white confirms the overlay is gone before the compositor starts.
    ASSERT_TRUE(waitForPixel(kEdge, [](const QColor& pixel) { return pixel == kBelow; }));

    ASSERT_TRUE(compositor.start());
    overlays.show();
    EXPECT_TRUE(isTranslucentEverywhere()) << "middle " << describe(screenPixel({640, 512}));
    overlays.hide();
    EXPECT_TRUE(waitForPixel(kMiddle, [](const QColor& pixel) { return pixel == kBelow; }));
}

}  // namespace
}  // namespace spinewise::testing
