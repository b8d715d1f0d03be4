// The alert overlay window: how it is made, its colour and opacity, the
// pixels it paints, and how it covers a screen, whole or along the edges.
#include "support/ShellTestSupport.hpp"

#include "shell/OverlayWindow.hpp"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace spinewise::testing {
namespace {

/// The pixel at `point` of what the window paints, over a transparent ground.
QColor paintedPixel(OverlayWindow& window, QPoint point) {
    // ARGB32 filled with transparency, so unpainted pixels read alpha 0 and painted ones show
    // their own alpha.
    QImage image(window.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    window.render(&image);
    return image.pixelColor(point);
}

TEST(OverlayWindowTest, StartsAsAFramelessClickThroughTranslucentWindowAboveOthers) {
    OverlayWindow window;
    const Qt::WindowFlags flags = window.windowFlags();
    for (const auto flag : {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowTransparentForInput,
                            Qt::WindowDoesNotAcceptFocus, Qt::X11BypassWindowManagerHint}) {
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    }
    EXPECT_EQ(window.windowType(), Qt::Tool);
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground)) << "per-pixel alpha";
    // The size before any showCovering, which later tests replace with the screen's.
    EXPECT_EQ(window.geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(window.color(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(window.opacity(), 0.3);
    // The opacity lives in the pixels' alpha; the window's own opacity stays 1.
    EXPECT_EQ(window.windowOpacity(), 1.0) << "the opacity is the pixels' alpha, not the whole window's";
    EXPECT_FALSE(window.isVisible());
}

// All four cases fit opacity = 0.7 − 0.4 × transparency; for example, 0.25 gives 0.7 − 0.1 = 0.6.
TEST(OverlayWindowTest, OpacityFallsFromPointSevenToPointThreeAsTransparencyRises) {
    const struct {
        double transparency;
        double opacity;
    } cases[] = {{0, 0.7}, {0.25, 0.6}, {0.5, 0.5}, {1, 0.3}};
    OverlayWindow window;
    for (const auto& [transparency, opacity] : cases) {
        EXPECT_DOUBLE_EQ(OverlayWindow::opacityForTransparency(transparency), opacity) << transparency;
        window.setTransparency(transparency);
        EXPECT_DOUBLE_EQ(window.opacity(), opacity) << transparency;
    }
}

TEST(OverlayWindowTest, TheColoursAlphaIsNotUsed) {
    OverlayWindow window;
    // Alpha is forced to 1, and each component is clamped to 0..1: 2 becomes 1 and −1 becomes 0.
    window.setColor({0, 0.5, 1, 0.2});
    EXPECT_EQ(window.color(), QColor::fromRgbF(0, 0.5F, 1, 1));
    window.setColor({2, -1, 0.25, 0});
    EXPECT_EQ(window.color(), QColor::fromRgbF(1, 0, 0.25F, 1)) << "components out of range are clamped";
}

TEST(OverlayWindowTest, PaintsTheColourWithTheOpacityAsAlphaOrAtFullStrengthAlongTheEdges) {
    const struct {
        bool blended;
        double transparency;
        int alpha;
    } cases[] = {{true, 0, 178}, {true, 0.5, 128}, {true, 1, 77}, {false, 0, 255}, {false, 1, 255}};
    for (const auto& [blended, transparency, alpha] : cases) {
        OverlayWindow window;
        window.setColor({0, 0, 1, 0.1});
        window.setTransparency(transparency);
        window.setBlended(blended);
        // Both points lie within the edge band of the default 800x600 window.
        for (const QPoint point : {QPoint(0, 0), QPoint(10, 590)}) {  // in the edge band either way
            const QColor pixel = paintedPixel(window, point);
            EXPECT_EQ(pixel.rgb(), QColor(0, 0, 255).rgb()) << blended << " " << transparency;
            EXPECT_NEAR(pixel.alpha(), alpha, 1) << blended << " " << transparency;
        }
        EXPECT_NEAR(window.paintColor().alpha(), alpha, 1) << blended << " " << transparency;
    }
}

TEST(OverlayWindowTest, CoversTheWholeScreenWithoutTakingTheFocus) {
    QScreen& screen = *QGuiApplication::primaryScreen();
    // SwitchedWindowBlending blends unless told otherwise, so the window is blended and unmasked.
    SwitchedWindowBlending blending;
    OverlayWindow window;
    window.showCovering(screen, blending);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), screen.geometry());
    EXPECT_EQ(window.screen(), &screen);
    EXPECT_TRUE(window.isBlended());
    EXPECT_TRUE(window.mask().isEmpty()) << "the whole window";
    EXPECT_NE(QApplication::activeWindow(), &window);
    EXPECT_FALSE(window.hasFocus());
}

TEST(OverlayWindowTest, WithoutBlendingOnlyABandAlongTheEdgesIsShownAndFollowsTheSize) {
    QScreen& screen = *QGuiApplication::primaryScreen();
    SwitchedWindowBlending blending;
    blending.blending = false;
    OverlayWindow window;
    window.showCovering(screen, blending);
    // Blending is read at showCovering, so the window stays unblended until setBlended is called.
    ASSERT_FALSE(window.isBlended()) << "asked at the showing";

    window.setGeometry(0, 0, 1440, 900);
    // The resized mask is awaited rather than read at once; its bounding rect equal to the
    // window's shows it follows the new size.
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.mask().boundingRect() == window.rect(); }));
    const QRegion band = window.mask();
    // The points imply a 24-pixel band: x 23 is in and 24 out; y 876 (rows 876..899) is in and 875
    // out.
    for (const QPoint inside : {QPoint(0, 0), QPoint(1439, 899), QPoint(23, 450), QPoint(720, 876)}) {
        EXPECT_TRUE(band.contains(inside)) << inside.x() << "," << inside.y();
    }
    for (const QPoint outside : {QPoint(24, 24), QPoint(720, 450), QPoint(1415, 875)}) {
        EXPECT_FALSE(band.contains(outside)) << outside.x() << "," << outside.y();
    }

    window.setBlended(true);
    EXPECT_TRUE(window.mask().isEmpty()) << "a compositing manager came: the whole window again";
}

TEST(OverlayWindowTest, TheGlowFadesFromTheEdgesAndLeavesTheMiddleOutOfTheWindow) {
    QScreen& screen = *QGuiApplication::primaryScreen();
    SwitchedWindowBlending blending;
    OverlayWindow window;
    window.setColor({0, 0, 1, 1});
    window.setTransparency(0);
    window.setShape(CoverShape::edgeGlow);
    window.showCovering(screen, blending);
    window.setGeometry(0, 0, 1440, 900);
    // Resized to 1440x900, as in the band test, and the mask is awaited in the same way.
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.mask().boundingRect() == window.rect(); }));
    EXPECT_EQ(window.geometry(), QRect(0, 0, 1440, 900)) << "the whole screen's size";

    const QRegion band = window.mask();
    // kEdgeGlowWidth pixels of band: inner − 1 lies in the window and inner lies outside.
    const int inner = kEdgeGlowWidth;
    for (const QPoint inside : {QPoint(0, 0), QPoint(1439, 899), QPoint(inner - 1, 450), QPoint(720, 900 - inner)}) {
        EXPECT_TRUE(band.contains(inside)) << inside.x() << "," << inside.y();
    }
    for (const QPoint outside : {QPoint(inner, inner), QPoint(720, 450), QPoint(1439 - inner, 899 - inner)}) {
        EXPECT_FALSE(band.contains(outside)) << "not part of the window: " << outside.x() << "," << outside.y();
    }

    // Strongest at each edge, fading inwards, nothing at the band's inner side.
    const struct {
        QPoint point;
        double strength;
    } pixels[] = {{{720, 0}, 1},
                  {{0, 450}, 1},
                  {{1439, 450}, 1},
                  {{720, 899}, 1},
                  {{720, inner / 2}, 0.25},
                  {{inner / 2, 450}, 0.25},
                  {{720, inner}, 0},
                  {{720, 450}, 0}};
    for (const auto& [point, strength] : pixels) {
        const QColor pixel = paintedPixel(window, point);
        // 178 is 0.7 × 255, full opacity at transparency 0. At half the band's width the alpha is
        // a quarter of that, about 45, where a linear fade would give half.
        EXPECT_NEAR(pixel.alpha(), 178 * strength, 12) << point.x() << "," << point.y();
        // Colour is checked only where something is painted; fully transparent pixels carry no
        // meaningful colour.
        if (pixel.alpha() > 0) {
            EXPECT_EQ(pixel.rgb(), QColor(0, 0, 255).rgb()) << point.x() << "," << point.y();
        }
    }

    window.setBlended(false);
    // Unblended, the glow falls back to the narrow band at full strength, and its mask ends before
    // kEdgeWidth.
    EXPECT_EQ(paintedPixel(window, {720, 0}), QColor(0, 0, 255)) << "no compositor: the narrow band at full strength";
    EXPECT_FALSE(window.mask().contains(QPoint(OverlayWindow::kEdgeWidth, 450)));
    // Whole shape, blended: no mask, so the window covers the screen again.
    window.setShape(CoverShape::whole);
    window.setBlended(true);
    EXPECT_TRUE(window.mask().isEmpty()) << "covering the screen again";
}

}  // namespace
}  // namespace spinewise::testing
