/*
 * Tests MonochromeTint, which blends each pixel's red, green and blue toward its Rec. 709
 * luminance times the filter colour, by an intensity clamped to 0..1, and keeps the pixel's alpha.
 * Worked cases run single pixels through a 1x1 image. A double-precision copy of the formula
 * checks the tint's output over a spread of pixels and filters, allowing at most one step per
 * channel. The alert-colour and initial filters are pinned to their exact values.
 */
#include "windows/calibration/MonochromeTint.hpp"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace spinewise {
namespace {

// Wraps one pixel in a 1x1 ARGB32 image, tints it and reads the one pixel back.
QRgb filtered(QRgb pixel, MonochromeFilter filter) {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, pixel);
    return MonochromeTint(filter).tinted(image).pixel(0, 0);
}

// Prints a pixel as r,g,b,a, so a failing case names each channel rather than one packed number.
std::string text(QRgb pixel) {
    return std::to_string(qRed(pixel)) + "," + std::to_string(qGreen(pixel)) + "," + std::to_string(qBlue(pixel)) +
           "," + std::to_string(qAlpha(pixel));
}

TEST(MonochromeFilterTest, BlendsTowardsTheLuminanceTimesTheColour) {
    constexpr Color red{1, 0, 0, 1};
    constexpr Color blue{0, 0, 1, 1};
    // Half intensity on white, for example: the luminance is 255, so red stays 255 while green
    // goes to 255 + 0.5 * (0 - 255) = 127.5, which rounds to 128.
    const struct {
        const char* name;
        QRgb source;
        MonochromeFilter filter;
        QRgb expected;
    } cases[] = {
        {"intensity 0 keeps the picture", qRgb(100, 150, 200), {red, 0}, qRgb(100, 150, 200)},
        {"white becomes the colour", qRgb(255, 255, 255), {red, 1}, qRgb(255, 0, 0)},
        {"black stays black", qRgb(0, 0, 0), {red, 1}, qRgb(0, 0, 0)},
        {"grey becomes a shade of the colour", qRgb(128, 128, 128), {red, 1}, qRgb(128, 0, 0)},
        // Green weighs most in the luminance: 0.7152 * 255 = 182.4.
        {"luminance uses Rec. 709 weights", qRgb(0, 255, 0), {red, 1}, qRgb(182, 0, 0)},
        {"half intensity lies halfway", qRgb(255, 255, 255), {red, 0.5}, qRgb(255, 128, 128)},
        // L = 142.98: red 100 -> 20, green 150 -> 30, blue 200 -> 200 + 0.8 * (142.98 - 200).
        {"each channel blends on its own", qRgb(100, 150, 200), {blue, 0.8}, qRgb(20, 30, 154)},
        {"the colour's alpha plays no part", qRgb(255, 255, 255), {Color{1, 0, 0, 0}, 1}, qRgb(255, 0, 0)},
        {"intensity beyond 1 counts as 1", qRgb(255, 255, 255), {red, 3}, qRgb(255, 0, 0)},
        {"the pixel's alpha is kept", qRgba(255, 255, 255, 64), {red, 1}, qRgba(255, 0, 0, 64)},
    };
    for (const auto& [name, source, filter, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(text(filtered(source, filter)), text(expected));
    }
}

// The RGB888 picture has no alpha and a different layout; the initial filter is red at intensity
// 0.5, so white comes out 255,128,128 in each of the six pixels.
TEST(MonochromeFilterTest, KeepsTheSizeAndReadsOtherFormats) {
    QImage picture(3, 2, QImage::Format_RGB888);
    picture.fill(QColor(255, 255, 255));

    const QImage result = MonochromeTint(MonochromeFilter::initial()).tinted(picture);

    EXPECT_EQ(result.size(), picture.size());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(text(result.pixel(x, y)), text(qRgb(255, 128, 128)));
}

/// The filter's formula in double arithmetic, one channel: what the tables stand for.
int formulaChannel(QRgb pixel, const MonochromeFilter& filter, int channel) {
    // Clamped the same way the worked cases show the tint does, so intensities beyond 1 count as
    // 1.
    const double intensity = std::clamp(filter.intensity, 0.0, 1.0);
    const double luminance = 0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel);
    const double colour[] = {filter.color.red, filter.color.green, filter.color.blue};
    const int source[] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    const double value =
        source[channel] + intensity * (luminance * std::clamp(colour[channel], 0.0, 1.0) - source[channel]);
    // Rounds half up by adding 0.5 before truncating; with the colour and intensity clamped to
    // 0..1, the value lies between the source channel and the luminance times the colour, so it is
    // never negative.
    return std::min(static_cast<int>(value + 0.5), 255);
}

TEST(MonochromeFilterTest, TheTablesGiveTheFormulaWithinOneStepPerChannel) {
    // The last filter holds colour channels outside 0..1, which the reference clamps one by one.
    const MonochromeFilter filters[] = {
        MonochromeFilter::initial(),
        MonochromeFilter::forAlertColor(Color{0.2, 0.4, 0.6, 1}),
        MonochromeFilter::forAlertColor(Color{1, 0.85, 0.1, 1}),
        {Color{0.33, 0.66, 0.99, 1}, 0.37},
        {Color{1, 1, 1, 1}, 1},
        {Color{2, -1, 0.5, 1}, 0.9},
    };
    // Every grey and every primary level in steps of 5, and a spread of mixed colours.
    std::vector<QRgb> pixels;
    // v runs 0, 5, ..., 255, which is 52 levels, so both ends are included; six pixels are added
    // per level, 312 in all.
    for (int v = 0; v <= 255; v += 5) {
        pixels.insert(pixels.end(), {qRgb(v, v, v), qRgb(v, 0, 0), qRgb(0, v, 0), qRgb(0, 0, v)});
        pixels.insert(pixels.end(), {qRgb(v, 255 - v, (v * 7) % 256), qRgb((v * 13) % 256, v, 255 - v)});
    }
    for (const auto& filter : filters) {
        // Names the failing filter by its intensity and red channel.
        SCOPED_TRACE(::testing::PrintToString(filter.intensity) + " " + ::testing::PrintToString(filter.color.red));
        int worst = 0;
        for (const QRgb pixel : pixels) {
            const QRgb tinted = filtered(pixel, filter);
            const int got[] = {qRed(tinted), qGreen(tinted), qBlue(tinted)};
            for (int channel = 0; channel < 3; ++channel)
                worst = std::max(worst, std::abs(got[channel] - formulaChannel(pixel, filter, channel)));
        }
        // Only the largest difference over every channel of every pixel is checked, so a single
        // pixel two steps off fails the filter.
        EXPECT_LE(worst, 1);
    }
}

TEST(MonochromeFilterTest, TheAlertColourFilterTakesRedGreenBlueAtIntensity08) {
    // The colour's alpha of 0.3 is replaced by 1 and the intensity is fixed at 0.8, while red,
    // green and blue pass through unchanged.
    const auto filter = MonochromeFilter::forAlertColor(Color{0.2, 0.4, 0.6, 0.3});
    EXPECT_EQ(filter, (MonochromeFilter{Color{0.2, 0.4, 0.6, 1}, 0.8}));
    EXPECT_EQ(MonochromeFilter::initial(), (MonochromeFilter{Color{1, 0, 0, 1}, 0.5}));
}

}  // namespace
}  // namespace spinewise
