// The overlay over every screen: a window per screen at the screen's
// geometry, kept between showings, with the settings of the moment, switched
// between translucent and edge band as the desktop's blending comes and goes.
#include "support/ShellTestSupport.hpp"

#include "shell/ScreenOverlays.hpp"

#include <QGuiApplication>
#include <QScreen>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace spinewise::testing {
namespace {

using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;

// `overlays` is built from `blending`, which is declared first. It therefore exists before
// `overlays` is constructed and is destroyed after it.
class ScreenOverlaysTest : public ::testing::Test {
protected:
    SwitchedWindowBlending blending;
    ScreenOverlays overlays{blending};
};

TEST_F(ScreenOverlaysTest, EachScreenGetsAWindowAtItsGeometryKeptBetweenShowings) {
    // Before the first showing, no windows exist.
    EXPECT_THAT(overlays.windows(), IsEmpty());
    overlays.show();
    const auto screens = QGuiApplication::screens();
    // Exactly one window is made for each screen that `QGuiApplication` reports.
    ASSERT_THAT(overlays.windows(), SizeIs(screens.size()));
    for (const QScreen* screen : screens) {
        const OverlayWindow* window = overlays.windowOn(screen);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->geometry(), screen->geometry());
    }
    // The pointers are copied so the next showing can be checked for reusing the same window
    // objects rather than making new ones.
    const auto first = overlays.windows();

    overlays.hide();
    EXPECT_FALSE(overlays.isVisible());
    for (const OverlayWindow* window : first) EXPECT_FALSE(window->isVisible());

    overlays.show();
    EXPECT_EQ(overlays.windows(), first) << "the same windows again";
    for (const OverlayWindow* window : first) EXPECT_TRUE(window->isVisible());
}

TEST_F(ScreenOverlaysTest, WindowsTakeTheSettingsGivenBeforeAndAfterTheyAreMade) {
    // Colour components run from 0 to 1 and map onto 0–255, so {0, 1, 0, 1} becomes QColor(0, 255,
    // 0).
    overlays.setColor({0, 1, 0, 1});
    overlays.setTransparency(0);
    overlays.show();
    for (const OverlayWindow* window : overlays.windows()) {
        EXPECT_EQ(window->color(), QColor(0, 255, 0));
        // Transparency 0 gives an opacity of 0.7, and transparency 1 gives 0.3, as the next block
        // checks.
        EXPECT_DOUBLE_EQ(window->opacity(), 0.7);
    }
    // Settings changed after the windows exist must reach the windows already made.
    overlays.setColor({1, 1, 0, 1});
    overlays.setTransparency(1);
    for (const OverlayWindow* window : overlays.windows()) {
        EXPECT_EQ(window->color(), QColor(255, 255, 0));
        EXPECT_DOUBLE_EQ(window->opacity(), 0.3);
    }
}

TEST_F(ScreenOverlaysTest, ShownWindowsFollowTheBlendingHiddenOnesAskAtTheirNextShowing) {
    overlays.show();
    const auto windows = overlays.windows();
    ASSERT_THAT(windows, Not(IsEmpty()));

    // A switch is announced to the windows being shown. Without blending, each one gets a
    // non-empty mask so that only the edge band is drawn.
    blending.switchTo(false);  // the compositing manager stops
    for (const OverlayWindow* window : windows) {
        EXPECT_FALSE(window->isBlended());
        EXPECT_FALSE(window->mask().isEmpty()) << "only the edge band";
    }
    blending.switchTo(true);  // and starts again
    for (const OverlayWindow* window : windows) {
        EXPECT_TRUE(window->isBlended());
        EXPECT_TRUE(window->mask().isEmpty());
    }

    overlays.hide();
    // Assigning the field directly changes the answer without any announcement. The hidden windows
    // must therefore ask again when they are next shown.
    blending.blending = false;  // changed unannounced while hidden
    overlays.show();
    for (const OverlayWindow* window : windows) EXPECT_FALSE(window->isBlended()) << "decided at the showing";
}

}  // namespace
}  // namespace spinewise::testing
