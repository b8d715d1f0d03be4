#pragma once

#include "camera/JpegDecoder.hpp"
#include "camera/V4l2Stream.hpp"

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace spinewise {

/// Turns a capture node's frames of one format into BGR pictures (8 bits a
/// channel), each into a picture of its own, straight from the node's buffer.
/// MJPEG frames are decoded at a reduced scale when that keeps at least
/// `minimumLines` lines.
class FrameDecoder {
public:
    /// Whether frames in this pixel format can be decoded: YUYV, UYVY, NV12,
    /// YU12, GREY, RGB3, BGR3, MJPG and JPEG.
    static bool decodes(std::uint32_t pixelFormat);

    /// Nothing for a format that cannot be decoded or a format whose lines
    /// are shorter than its pixels.
    static std::optional<FrameDecoder> forFormat(const NodeFormat& format, std::uint32_t minimumLines);

    /// The picture, or nothing when the data is too short or damaged.
    std::optional<cv::Mat> decode(std::span<const std::uint8_t> bytes);

private:
    FrameDecoder(const NodeFormat& format, std::uint32_t minimumLines);

    NodeFormat format_;
    std::uint32_t minimumLines_;
    std::unique_ptr<JpegDecoder> jpeg_;
};

}  // namespace spinewise
