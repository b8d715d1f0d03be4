/*
 * Decodes a JPEG into a BGR cv::Mat through one TurboJPEG decompressor, which the class owns
 * through a Session and reuses for every call. decode reads the header first and refuses pictures
 * larger than a camera's before it allocates anything. It then picks the smallest scale that keeps
 * the asked-for lines and decompresses straight into the Mat's rows.
 */
#include "camera/JpegDecoder.hpp"

#include "camera/PictureSize.hpp"

#include <turbojpeg.h>

namespace spinewise {
namespace {

/// The smallest of 1/8, 1/4 and 1/2 that keeps `minimumLines` of `height`, else 1.
int scaleDenominator(int height, std::uint32_t minimumLines) {
    // Trying 8 first makes the first match the smallest picture. For example, with height 480 and
    // minimumLines 100, 480/8 = 60 falls short and 480/4 = 120 suffices, so 4 is returned.
    for (const int denominator : {8, 4, 2})
        if (static_cast<std::uint32_t>(TJSCALED(height, (tjscalingfactor{1, denominator}))) >= minimumLines)
            return denominator;
    return 1;
}

}  // namespace

struct JpegDecoder::Session {
    Session() : handle(tjInitDecompress()) {}
    ~Session() {
        // tjInitDecompress can fail and leave the handle null; decode checks for that rather than
        // the constructor.
        if (handle) tjDestroy(handle);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    tjhandle handle;
};

JpegDecoder::JpegDecoder() : session_(std::make_unique<Session>()) {}

JpegDecoder::~JpegDecoder() = default;

std::optional<cv::Mat> JpegDecoder::decode(std::span<const std::uint8_t> bytes, std::uint32_t minimumLines) {
    const auto handle = session_->handle;
    if (!handle || bytes.empty()) return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling, &colorspace) != 0 ||
        !isCameraPictureSize(width, height))
        return std::nullopt;
    const tjscalingfactor scale{1, scaleDenominator(height, minimumLines)};
    // The Mat is sized with the same TJSCALED as the decoder uses, so its rows and its step match
    // what tjDecompress2 writes into picture.data.
    cv::Mat picture(TJSCALED(height, scale), TJSCALED(width, scale), CV_8UC3);
    // A warning (stray bytes, a frame cut short and filled in) still gives a usable frame.
    if (tjDecompress2(handle, bytes.data(), bytes.size(), picture.data, picture.cols, static_cast<int>(picture.step[0]),
                      picture.rows, TJPF_BGR, 0) != 0 &&
        tjGetErrorCode(handle) != TJERR_WARNING)
        return std::nullopt;
    return picture;
}

}  // namespace spinewise
