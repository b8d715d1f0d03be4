/*
 * Reads JPEG and PNG files into BGR matrices. A file is read whole under a 64 MiB cap, and its
 * leading bytes pick the decoder. Each decoder reads the header first and passes its size to
 * fits(), so a picture outside camera sizes is refused before any pixel buffer is allocated.
 */
#include "camera/ImageFile.hpp"

#include "camera/PictureSize.hpp"
#include "foundation/FileSystem.hpp"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <system_error>

namespace spinewise {
namespace {

using Bytes = std::span<const unsigned char>;

constexpr std::array<unsigned char, 3> kJpegSignature{0xFF, 0xD8, 0xFF};
constexpr std::array<unsigned char, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Larger files are refused unread.
constexpr FileReadRules kReadRules{.maxBytes = 64u << 20, .followsLinks = true};

// A view of the string's bytes, valid only while the string lives.
Bytes bytesOf(const std::string& text) { return {reinterpret_cast<const unsigned char*>(text.data()), text.size()}; }

bool startsWith(std::span<const unsigned char> bytes, std::span<const unsigned char> signature) {
    // Input shorter than the signature never matches.
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

/// Whether a picture of the announced size may be decoded; when it is too large, `oversized` learns its size.
bool fits(std::uint64_t width, std::uint64_t height, std::optional<OversizedPicture>* oversized) {
    const auto announced = OversizedPicture{static_cast<std::int64_t>(width), static_cast<std::int64_t>(height)};
    if (isCameraPictureSize(announced.width, announced.height)) return true;
    // A zero or negative size is refused without filling oversized.
    if (oversized && announced.width > 0 && announced.height > 0) *oversized = announced;
    return false;
}

std::optional<cv::Mat> decodeJpeg(Bytes bytes, std::optional<OversizedPicture>* oversized) {
    // tjDestroy destroys the handle on every return.
    const std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
    if (!decoder) return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(decoder.get(), bytes.data(), bytes.size(), &width, &height, &subsampling, &colorspace) !=
            0 ||
        !fits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), oversized))
        return std::nullopt;
    // The buffer is allocated only after the header passed fits(), and its row step is given to
    // TurboJPEG as the pitch.
    cv::Mat image(height, width, CV_8UC3);
    // A warning (a picture cut short, say) still fails the read: half a picture is not a frame.
    if (tjDecompress2(decoder.get(), bytes.data(), bytes.size(), image.data, width, static_cast<int>(image.step[0]),
                      height, TJPF_BGR, 0) != 0)
        return std::nullopt;
    return image;
}

std::optional<cv::Mat> decodePng(Bytes bytes, std::optional<OversizedPicture>* oversized) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
    // From here on, png_image_free releases the reader on every return.
    const std::unique_ptr<png_image, void (*)(png_imagep)> reading(&png, png_image_free);
    if (!fits(png.width, png.height, oversized)) return std::nullopt;
    // The format is set after the header is read; it asks libpng to write 8-bit BGR.
    png.format = PNG_FORMAT_BGR;
    cv::Mat image(static_cast<int>(png.height), static_cast<int>(png.width), CV_8UC3);
    // Transparent pixels are put over black, as they show without their alpha.
    const png_color black{0, 0, 0};
    if (!png_image_finish_read(&png, &black, image.data, static_cast<png_int_32>(image.step[0]), nullptr))
        return std::nullopt;
    return image;
}

}  // namespace

bool looksLikeImageFile(const std::filesystem::path& file) {
    try {
        // Only the first bytes are read, as many as the longer of the two signatures.
        const auto start = readFileStart(file, kPngSignature.size(), kReadRules);
        return startsWith(bytesOf(start), kJpegSignature) || startsWith(bytesOf(start), kPngSignature);
    } catch (const std::system_error&) {
        return false;
    }
}

std::optional<cv::Mat> readImageFile(const std::filesystem::path& file, std::optional<OversizedPicture>* oversized) {
    // The size is emptied first, so it holds a size only from this read.
    if (oversized) oversized->reset();
    std::string contents;
    try {
        contents = readFileContents(file, kReadRules);
    } catch (const std::system_error&) {
        // A read failure gives nothing rather than an exception.
        return std::nullopt;
    }
    const auto bytes = bytesOf(contents);
    if (startsWith(bytes, kJpegSignature)) return decodeJpeg(bytes, oversized);
    if (startsWith(bytes, kPngSignature)) return decodePng(bytes, oversized);
    // A file that starts any other way gives nothing.
    return std::nullopt;
}

}  // namespace spinewise
