// The status images: our drawings rendered at 22x22 and tinted by the core's
// choice, legible on light and dark panels and told apart by their shapes.
#include "shell/StatusImages.hpp"

#include "support/CommonTestSupport.hpp"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace spinewise::testing {
namespace {

using A = StatusActivity;
using State = Posture::State;

/// Every image the status item can show, named.
const struct NamedStatus {
    // Used only to name the case in failure traces.
    const char* name;
    StatusImage choice;
} kEveryStatus[] = {
    {"good posture", statusImage(A::watching, Posture{.state = State::correct})},
    {"poor posture", statusImage(A::watching, Posture{.state = State::poor})},
    {"no face", statusImage(A::watching, Posture{.state = State::unknown})},
    {"standing by", statusImage(A::standingBy)},
    {"paused", statusImage(A::paused)},
    {"no camera", statusImage(A::cameraUnavailable)},
};

/// WCAG relative luminance of an sRGB colour.
double relativeLuminance(const QColor& color) {
    // sRGB components are linearised as WCAG defines it: a straight segment up to 0.04045, and a
    // 2.4 power curve above it.
    const auto linear = [](double component) {
        return component <= 0.04045 ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
    };
    // The three weights sum to 1, so white has luminance 1 and black has 0.
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    // The ratio runs from 1 for equal colours to 21 for black on white. The 0.05 keeps the divisor
    // above zero for black.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

/// The pixels the icon covers fully, as they look on `panel`, and the
/// weakest contrast among them.
struct OnPanel {
    int coveredPixels = 0;
    // This starts at infinity, so an icon with no fully opaque pixels keeps it. The
    // `coveredPixels` check is what catches that case.
    double weakestContrast = std::numeric_limits<double>::infinity();
};

OnPanel composite(const QImage& icon, const QColor& panel) {
    // Painting the icon over a canvas filled with the panel colour shows how the tray would
    // display it.
    QImage canvas(icon.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(panel);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, icon);
    painter.end();
    OnPanel result;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            // Only fully opaque pixels are judged. Antialiased edge pixels blend into the panel
            // and would lower the contrast for reasons other than the tint.
            if (icon.pixelColor(x, y).alpha() != 255) continue;
            ++result.coveredPixels;
            result.weakestContrast = std::min(result.weakestContrast, contrastRatio(canvas.pixelColor(x, y), panel));
        }
    }
    return result;
}

/// Where the icon is at least half opaque.
std::vector<bool> silhouette(const QImage& icon) {
    std::vector<bool> mask;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) mask.push_back(icon.pixelColor(x, y).alpha() >= 128);
    return mask;
}

class StatusImagesTest : public ::testing::Test {
protected:
    // `images` is declared after `resources` and is built from it, so the bundle exists first.
    ResourceBundle resources{SPINEWISE_RESOURCE_DIR};
    StatusImages images{resources};
};

TEST_F(StatusImagesTest, TheDrawingsAreWhiteFiguresTintedToTheChosenColour) {
    for (const auto& [name, choice] : kEveryStatus) {
        SCOPED_TRACE(name);
        const QImage image = images.image(choice);
        EXPECT_EQ(image.size(), QSize(22, 22));
        // The tint's 0–1 components are turned into a QColor so they can be compared with pixels
        // in the 0–255 range.
        const QColor tint = QColor::fromRgbF(static_cast<float>(choice.tint.red), static_cast<float>(choice.tint.green),
                                             static_cast<float>(choice.tint.blue));
        int visible = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Only fully transparent pixels are skipped. Partly transparent edge pixels must
                // still carry the tint's colour, within 1 for rounding.
                if (pixel.alpha() == 0) continue;
                ++visible;
                EXPECT_LE(std::abs(pixel.red() - tint.red()), 1) << x << "," << y;
                EXPECT_LE(std::abs(pixel.green() - tint.green()), 1) << x << "," << y;
                EXPECT_LE(std::abs(pixel.blue() - tint.blue()), 1) << x << "," << y;
            }
        }
        // More than 40 and fewer than 242 pixels, half of the 484 in the image, may be visible.
        EXPECT_GT(visible, 40) << "a figure is drawn";
        EXPECT_LT(visible, 22 * 22 / 2) << "on a transparent ground";
    }
}

TEST_F(StatusImagesTest, EveryStatusContrastsAtLeast3To1WithLightAndDarkPanels) {
    const struct {
        const char* name;
        QColor color;
    } panels[] = {{"white panel", QColor(0xff, 0xff, 0xff)}, {"dark panel", QColor(0x2e, 0x34, 0x36)}};
    for (const auto& [status, choice] : kEveryStatus) {
        for (const auto& [panelName, panel] : panels) {
            SCOPED_TRACE(std::string(status) + " on a " + panelName);
            const OnPanel seen = composite(images.image(choice), panel);
            // At least 30 pixels must be fully solid, so the 3:1 contrast check judges a real
            // figure and not a handful of pixels.
            EXPECT_GE(seen.coveredPixels, 30) << "enough of the figure is solid";
            EXPECT_GE(seen.weakestContrast, 3.0);
        }
    }
}

TEST_F(StatusImagesTest, EveryTwoStatusesDifferInShapeNotOnlyInColour) {
    constexpr int kLeastDifferentPixels = 20;
    for (const auto& [firstName, first] : kEveryStatus) {
        for (const auto& [secondName, second] : kEveryStatus) {
            // Skipping an entry paired with itself and the pairs whose names are out of order
            // checks each pair with different resource names once.
            if (&first == &second || first.resourceName > second.resourceName) continue;
            SCOPED_TRACE(std::string(firstName) + " and " + secondName);
            const auto a = silhouette(images.image(first));
            const auto b = silhouette(images.image(second));
            int different = 0;
            // Both silhouettes come from 22x22 images, so they have the same length and are
            // compared index by index.
            for (std::size_t i = 0; i < a.size(); ++i) different += a[i] != b[i] ? 1 : 0;
            EXPECT_GE(different, kLeastDifferentPixels);
        }
    }
}

TEST(RgbaImageConversionTest, KeepsEveryPixelBothWays) {
    // Only three pixels are set, two of them partly transparent (alpha 40 and 128). The round trip
    // must keep their exact channel values, not premultiplied ones.
    RgbaImage image(3, 2);
    image.setPixel(0, 0, {255, 0, 0, 255});
    image.setPixel(2, 1, {10, 20, 30, 40});
    image.setPixel(1, 1, {200, 100, 50, 128});
    const QImage converted = qImageFromRgbaImage(image);
    EXPECT_EQ(converted.pixelColor(2, 1), QColor(10, 20, 30, 40));
    EXPECT_EQ(rgbaImageFromQImage(converted), image);
}

TEST(StatusImagesDeathTest, AMissingDrawingStopsTheProgram) {
    // Constructing `StatusImages` over an empty directory does not stop the program. The missing
    // SVG is found only when an image is asked for, and the message names its path.
    TemporaryDirectory empty;
    const ResourceBundle resources(empty.path());
    StatusImages images(resources);
    EXPECT_DEATH(images.image(statusImage(StatusActivity::watching, Posture{.state = Posture::State::correct})),
                 "Fatal error: Missing resource: .*icons/status-correct.svg");
}

}  // namespace
}  // namespace spinewise::testing
