/*
 * Precomputes a MonochromeFilter as nine 256-entry fixed-point tables, one for each pair of output
 * and input channels. Each output channel is then the sum of three lookups, rounded and capped to
 * a byte, with alpha carried over untouched. tinted converts a picture to a 32-bit format first,
 * while apply requires one.
 */
#include "windows/calibration/MonochromeTint.hpp"

#include <algorithm>
#include <cmath>

namespace spinewise {
namespace {

// Rec. 709 luminance weights of red, green and blue.
constexpr std::array<double, 3> kLuminanceWeights{0.2126, 0.7152, 0.0722};
// Fixed point with 16 fraction bits; kHalf is 0.5 in it, added to round to the nearest byte.
constexpr int kFractionBits = 16;
constexpr std::uint32_t kHalf = 1u << (kFractionBits - 1);

std::uint8_t toByte(std::uint32_t fixed) {
    // Capped at 255 because the three shares can together round above one step short of 256.
    return static_cast<std::uint8_t>(std::min<std::uint32_t>((fixed + kHalf) >> kFractionBits, 255));
}

}  // namespace

MonochromeTint::MonochromeTint(const MonochromeFilter& filter) : filter_(filter) {
    // out = source + intensity * (luminance * colour - source)
    //     = keep * source + luminance * (intensity * colour)
    const double intensity = std::clamp(filter.intensity, 0.0, 1.0);
    // The share of a channel's own input that survives; added only on the diagonal, where in ==
    // out.
    const double keep = 1 - intensity;
    const std::array<double, 3> colour{intensity * std::clamp(filter.color.red, 0.0, 1.0),
                                       intensity * std::clamp(filter.color.green, 0.0, 1.0),
                                       intensity * std::clamp(filter.color.blue, 0.0, 1.0)};
    for (std::size_t out = 0; out < 3; ++out)
        for (std::size_t in = 0; in < 3; ++in) {
            // E.g. pure red at intensity 0.8: keep 0.2, so red from red is 0.8·0.2126+0.2, red
            // from green 0.8·0.7152, and green from green 0.2; a white pixel gives red 255·1.0 =
            // 255 and green 255·0.2 = 51.
            const double factor = colour[out] * kLuminanceWeights[in] + (in == out ? keep : 0);
            for (std::size_t value = 0; value < 256; ++value)
                tables_[out][in][value] = static_cast<std::uint32_t>(
                    std::lround(std::ldexp(factor * static_cast<double>(value), kFractionBits)));
        }
}

void MonochromeTint::apply(QImage& picture) const {
    const auto& [red, green, blue] = tables_;
    const int width = picture.width();
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        // Each scanline is read as 32-bit QRgb words, which is why the picture must be RGB32 or
        // ARGB32.
        auto* const line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (QRgb* pixelAt = line; pixelAt != line + width; ++pixelAt) {
            const QRgb pixel = *pixelAt;
            const auto r = static_cast<std::size_t>(qRed(pixel));
            const auto g = static_cast<std::size_t>(qGreen(pixel));
            const auto b = static_cast<std::size_t>(qBlue(pixel));
            *pixelAt = qRgba(toByte(red[0][r] + red[1][g] + red[2][b]), toByte(green[0][r] + green[1][g] + green[2][b]),
                             toByte(blue[0][r] + blue[1][g] + blue[2][b]), qAlpha(pixel));
        }
    }
}

QImage MonochromeTint::tinted(QImage picture) const {
    // Other formats, including premultiplied ones, are converted to ARGB32 before tinting.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    apply(picture);
    return picture;
}

}  // namespace spinewise
