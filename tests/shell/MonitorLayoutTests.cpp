// Two monitors on one X screen of 2304x1024, set with RandR 1.5 (xrandr
// --setmonitor): "Side", 1024x768 at the origin, and the primary "Main",
// 1280x1024 to its right; the strip below Side is on no monitor. The overlay
// covers each monitor exactly, follows monitors added and removed, and the
// preferences window opens at the top of the primary monitor.
#include "support/X11DesktopSupport.hpp"

#include "foundation/NotificationCenter.hpp"
#include "platform/x11/X11WindowBlending.hpp"
#include "shell/ScreenOverlays.hpp"
#include "windows/PreferencesViewController.hpp"
#include "windows/PreferencesWindow.hpp"
#include "windows/PreferencesWindowController.hpp"

#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace spinewise::testing {
namespace {

const QRect kSide(0, 0, 1024, 768);
const QRect kMain(1024, 0, 1280, 1024);
const QRect kBelowSide(0, 768, 1024, 256);
const QColor kBelow(255, 255, 255);
const QColor kOverlay(255, 0, 0);

bool xrandr(const QStringList& arguments) { return QProcess::execute("xrandr", arguments) == 0; }

/// The geometries of the screens Qt sees, sorted by x then y.
std::vector<QRect> screenGeometries() {
    std::vector<QRect> all;
    for (const QScreen* screen : QGuiApplication::screens()) all.push_back(screen->geometry());
    std::sort(all.begin(), all.end(),
              [](const QRect& a, const QRect& b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    return all;
}

bool screensAre(const std::vector<QRect>& expected) {
    return QTest::qWaitFor([&] { return screenGeometries() == expected; }, kDesktopWaitMilliseconds);
}

class MonitorLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Main takes the output, so the output's own monitor gives way.
        ASSERT_TRUE(xrandr({"--setmonitor", "Side", "1024/270x768/203+0+0", "none"}));
        ASSERT_TRUE(xrandr({"--setmonitor", "*Main", "1280/338x1024/270+1024+0", "screen"}));
        ASSERT_TRUE(screensAre({kSide, kMain}));
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), kMain);
        below.show();
        ASSERT_TRUE(waitForPixel({5, 1000}, [](const QColor& pixel) { return pixel == kBelow; }));
    }

    ColouredWindow below{kBelow, QRect(0, 0, 2304, 1024)};
    std::unique_ptr<WindowBlending> blending = X11WindowBlending::make();
};

TEST_F(MonitorLayoutTest, EachMonitorIsCoveredExactlyByItsOwnWindow) {
    ScreenOverlays overlays(*blending);
    overlays.show();

    for (const QScreen* screen : QGuiApplication::screens()) {
        OverlayWindow* window = overlays.windowOn(screen);
        ASSERT_NE(window, nullptr) << screen->name().toStdString();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(window->frameGeometry(), screen->geometry()) << screen->name().toStdString();
    }
    // No compositing manager: each window shows its band along its monitor's edges.
    const struct {
        QPoint point;
        bool covered;
    } cases[] = {
        {{0, 0}, true},      {{1023, 767}, true},   {{1000, 400}, true},  // Side's corners and right edge
        {{1024, 0}, true},   {{2303, 1023}, true},  {{1030, 600}, true},  // Main's corners and left edge
        {{500, 400}, false}, {{1600, 500}, false},                        // inside the bands
        {{5, 769}, false},   {{1023, 1023}, false},                       // below Side: no monitor
    };
    for (const auto& [point, covered] : cases) {
        EXPECT_TRUE(waitForPixel(
            point, [covered = covered](const QColor& pixel) { return pixel == (covered ? kOverlay : kBelow); }))
            << point.x() << "," << point.y() << " shows " << describe(screenPixel(point));
    }
}

TEST_F(MonitorLayoutTest, AMonitorAddedWhileShownIsCoveredAndOneRemovedLosesItsWindow) {
    ScreenOverlays overlays(*blending);
    overlays.show();
    ASSERT_EQ(overlays.windows().size(), 2U);

    ASSERT_TRUE(xrandr({"--setmonitor", "Below", "1024/270x256/68+0+768", "none"}));
    ASSERT_TRUE(screensAre({kSide, kBelowSide, kMain}));
    const QScreen* added = QGuiApplication::screenAt(kBelowSide.center());
    ASSERT_NE(added, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlays.windowOn(added) != nullptr; }, kDesktopWaitMilliseconds));
    EXPECT_EQ(overlays.windowOn(added)->geometry(), kBelowSide);
    EXPECT_TRUE(waitForPixel({5, 1020}, [](const QColor& pixel) { return pixel == kOverlay; }));

    ASSERT_TRUE(xrandr({"--delmonitor", "Below"}));
    ASSERT_TRUE(screensAre({kSide, kMain}));
    EXPECT_EQ(overlays.windows().size(), 2U);
    EXPECT_TRUE(waitForPixel({5, 1020}, [](const QColor& pixel) { return pixel == kBelow; }));
}

TEST_F(MonitorLayoutTest, TheEdgeGlowRimsEachMonitorAndLeavesTheRestOfItUntouched) {
    CompositingManager compositor;
    ASSERT_TRUE(compositor.start());
    ScreenOverlays overlays(*blending);
    overlays.setColor({1, 0, 0, 1});
    overlays.setTransparency(0);
    overlays.setShape(CoverShape::edgeGlow);
    overlays.show();
    for (const QScreen* screen : QGuiApplication::screens()) {
        ASSERT_NE(overlays.windowOn(screen), nullptr) << screen->name().toStdString();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(overlays.windowOn(screen)));
    }

    const auto glows = [](const QColor& pixel) { return pixel != kBelow && isBlendOf(pixel, kOverlay, kBelow); };
    const auto untouched = [](const QColor& pixel) { return pixel == kBelow; };
    const int beyond = kEdgeGlowWidth + 2;
    const struct {
        QPoint point;
        bool glowing;
    } cases[] = {
        {{0, 384}, true},     {{1023, 384}, true},           {{512, 0}, true},
        {{512, 767}, true},  // Side's edges
        {{1024, 512}, true},  {{2303, 512}, true},           {{1664, 0}, true},
        {{1664, 1023}, true},                                                                 // Main's edges
        {{512, 384}, false},  {{beyond, 384}, false},        {{1023 - beyond, 384}, false},   // inside Side
        {{1664, 512}, false}, {{1024 + beyond, 512}, false}, {{1664, 1023 - beyond}, false},  // inside Main
        {{5, 1000}, false},                                                                   // no monitor
    };
    for (const auto& [point, glowing] : cases) {
        EXPECT_TRUE(glowing ? waitForPixel(point, glows) : waitForPixel(point, untouched))
            << point.x() << "," << point.y() << " shows " << describe(screenPixel(point));
    }
}

/// A tab of a fixed size.
class PlainTab final : public PreferencesViewController {
public:
    PlainTab() : PreferencesViewController("Plain") {}
    QSize sizeHint() const override { return {600, 400}; }
};

TEST_F(MonitorLayoutTest, ThePreferencesWindowOpensAtTheTopOfThePrimaryMonitorCentred) {
    NotificationCenter notifications;
    std::vector<std::unique_ptr<PreferencesViewController>> tabs;
    tabs.push_back(std::make_unique<PlainTab>());
    PreferencesWindowController controller(
        std::move(tabs), [] { return QGuiApplication::primaryScreen(); }, notifications);
    // Where the UI controller's arithmetic on the main screen's size alone puts it: on Side.
    controller.setWindowFrame(QRect(290, 207, 700, 610));
    controller.showWindow();

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller.window()));
    // Centred to the pixel of the frame known when it was placed: the window
    // manager's border comes later.
    const auto atTopOfMain = [&] {
        const QRect frame = controller.windowFrame();
        return frame.y() == 0 && std::abs(frame.center().x() - kMain.center().x()) <= 1;
    };
    EXPECT_TRUE(QTest::qWaitFor(atTopOfMain, kDesktopWaitMilliseconds))
        << "frame at " << controller.windowFrame().x() << "," << controller.windowFrame().y() << " width "
        << controller.windowFrame().width();
    EXPECT_EQ(controller.window().screen(), QGuiApplication::primaryScreen());
}

}  // namespace
}  // namespace spinewise::testing
