/*
 * Checks the choice of status drawing and the tinting of images. statusImage takes its drawing
 * from the activity and, only while watching with a posture known, from the posture. tinted
 * returns a new image of the same size in which each 8-bit component of each pixel, alpha
 * included, is multiplied by the matching colour factor clamped to between 0 and 1 and rounded to
 * the nearest value.
 */
#include "posture/ImageTint.hpp"
#include "posture/StatusImage.hpp"

#include <gtest/gtest.h>

namespace spinewise {
namespace {

using State = Posture::State;

TEST(StatusImage, EachActivityAndWhileWatchingEachPostureHasItsOwnDrawing) {
    using A = StatusActivity;
    // Outside watching the posture is ignored, and watching with no posture shows the standby
    // drawing.
    const struct {
        StatusActivity activity;
        std::optional<Posture> posture;
        std::string_view drawing;
    } cases[] = {
        {A::watching, Posture{State::correct, 1}, "status-correct"},
        {A::watching, Posture{State::poor, 1}, "status-poor"},
        {A::watching, Posture{State::unknown, 1}, "status-unknown"},
        {A::watching, std::nullopt, "status-standby"},
        {A::standingBy, Posture{State::poor, 1}, "status-standby"},
        {A::paused, Posture{State::correct, 1}, "status-paused"},
        {A::cameraUnavailable, Posture{State::correct, 1}, "status-no-camera"},
        {A::cameraUnavailable, std::nullopt, "status-no-camera"},
        {A::cameraCovered, Posture{State::unknown, 1}, "status-covered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.drawing));
        const auto image = statusImage(c.activity, c.posture);
        EXPECT_EQ(image.resourceName, c.drawing);
        EXPECT_EQ(image.tint.alpha, 1.0) << "opaque, so that the drawing keeps its coverage";
    }
}

TEST(ImageTint, MultipliesEveryComponentOfEveryPixelByTheColour) {
    struct Case {
        Rgba8 source;
        Color color;
        Rgba8 expected;
    };
    // White at 0.3 scales 200, 100 and 50 to 60, 30 and 15; 255 at 0.5 is 127.5 and rounds to 128,
    // and 128 at 0.5 gives 64.
    const Case cases[] = {
        {{200, 100, 50, 255}, {1, 1, 1, 1}, {200, 100, 50, 255}},
        {{200, 100, 50, 255}, {0, 0, 0, 1}, {0, 0, 0, 255}},
        {{200, 100, 50, 255}, Color::white(0.3, 1), {60, 30, 15, 255}},
        {{255, 255, 255, 128}, {0.5, 0.25, 1, 0.5}, {128, 64, 255, 64}},  // 127.5 rounds up
        {{10, 20, 30, 40}, {1, 1, 1, 0}, {10, 20, 30, 0}},
        {{100, 100, 100, 100}, {2, -1, 1, 1}, {100, 0, 100, 100}},  // out-of-range factors clamp
    };
    for (const auto& c : cases) {
        RgbaImage image(1, 1);
        image.setPixel(0, 0, c.source);
        EXPECT_EQ(tinted(image, c.color).pixel(0, 0), c.expected)
            << "source " << int(c.source.red) << "," << int(c.source.green) << "," << int(c.source.blue) << ","
            << int(c.source.alpha);
    }
}

TEST(ImageTint, KeepsTheSizeAndTintsEachPixelOnItsOwn) {
    // A new image starts with every pixel transparent black, as the untouched pixel (1, 0) shows
    // after tinting.
    RgbaImage image(3, 2);
    image.setPixel(0, 0, {255, 0, 0, 255});
    image.setPixel(2, 1, {0, 0, 200, 100});
    const auto result = tinted(image, Color::white(0.5, 1));
    ASSERT_EQ(result.width(), 3);
    ASSERT_EQ(result.height(), 2);
    EXPECT_EQ(result.pixel(0, 0), (Rgba8{128, 0, 0, 255}));
    EXPECT_EQ(result.pixel(2, 1), (Rgba8{0, 0, 100, 100}));
    EXPECT_EQ(result.pixel(1, 0), (Rgba8{0, 0, 0, 0}));
    EXPECT_EQ(image.pixel(0, 0), (Rgba8{255, 0, 0, 255})) << "the source is left alone";
}

}  // namespace
}  // namespace spinewise
