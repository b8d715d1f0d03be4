#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace spinewise {

/// Decodes JPEG pictures (motion-JPEG camera frames, which may leave out the
/// standard Huffman tables) into BGR with TurboJPEG, at the smallest of
/// the scales 1/8, 1/4, 1/2 and 1 that keeps at least `minimumLines` lines.
/// Damaged data gives nothing, never ends the program.
class JpegDecoder {
public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    std::optional<cv::Mat> decode(std::span<const std::uint8_t> bytes, std::uint32_t minimumLines);

private:
    struct Session;
    std::unique_ptr<Session> session_;
};

}  // namespace spinewise
