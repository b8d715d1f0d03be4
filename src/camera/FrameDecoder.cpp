#include "camera/FrameDecoder.hpp"

#include <linux/videodev2.h>
#include <opencv2/imgproc.hpp>

namespace spinewise {
namespace {

bool isJpeg(std::uint32_t pixelFormat) { return pixelFormat == V4L2_PIX_FMT_MJPEG || pixelFormat == V4L2_PIX_FMT_JPEG; }

/// How a format lies in memory: bytes a pixel on a line of the first plane,
/// and the lines of the whole frame per line of the picture, in halves.
struct Layout {
    std::uint32_t bytesPerPixel;
    std::uint32_t halfLinesPerLine;
    int conversion;  // cv::ColorConversionCodes, or -1 for a copy
    int matType;
};

std::optional<Layout> layoutOf(std::uint32_t pixelFormat) {
    switch (pixelFormat) {
    case V4L2_PIX_FMT_YUYV: return Layout{2, 2, cv::COLOR_YUV2BGR_YUYV, CV_8UC2};
    case V4L2_PIX_FMT_UYVY: return Layout{2, 2, cv::COLOR_YUV2BGR_UYVY, CV_8UC2};
    case V4L2_PIX_FMT_NV12: return Layout{1, 3, cv::COLOR_YUV2BGR_NV12, CV_8UC1};
    case V4L2_PIX_FMT_YUV420: return Layout{1, 3, cv::COLOR_YUV2BGR_I420, CV_8UC1};
    case V4L2_PIX_FMT_GREY: return Layout{1, 2, cv::COLOR_GRAY2BGR, CV_8UC1};
    case V4L2_PIX_FMT_RGB24: return Layout{3, 2, cv::COLOR_RGB2BGR, CV_8UC3};
    case V4L2_PIX_FMT_BGR24: return Layout{3, 2, -1, CV_8UC3};
    default: return std::nullopt;
    }
}

}  // namespace

bool FrameDecoder::decodes(std::uint32_t pixelFormat) { return isJpeg(pixelFormat) || layoutOf(pixelFormat); }

std::optional<FrameDecoder> FrameDecoder::forFormat(const NodeFormat& format, std::uint32_t minimumLines) {
    const auto& mode = format.mode;
    if (mode.width == 0 || mode.height == 0) return std::nullopt;
    if (isJpeg(mode.pixelFormat)) return FrameDecoder(format, minimumLines);
    const auto layout = layoutOf(mode.pixelFormat);
    if (!layout || format.bytesPerLine < mode.width * layout->bytesPerPixel) return std::nullopt;
    // Planar 4:2:0 chroma lines are half as long: OpenCV wants them packed after the luma plane.
    if (layout->halfLinesPerLine == 3 && (format.bytesPerLine != mode.width || mode.height % 2 != 0))
        return std::nullopt;
    return FrameDecoder(format, minimumLines);
}

FrameDecoder::FrameDecoder(const NodeFormat& format, std::uint32_t minimumLines)
    : format_(format), minimumLines_(minimumLines),
      jpeg_(isJpeg(format.mode.pixelFormat) ? std::make_unique<JpegDecoder>() : nullptr) {}

std::optional<cv::Mat> FrameDecoder::decode(std::span<const std::uint8_t> bytes) {
    if (jpeg_) return jpeg_->decode(bytes, minimumLines_);
    const auto layout = *layoutOf(format_.mode.pixelFormat);
    const auto rows = format_.mode.height * layout.halfLinesPerLine / 2;
    const auto width = static_cast<int>(format_.mode.width);
    if (bytes.size() < std::size_t{format_.bytesPerLine} * rows) return std::nullopt;
    // A view of the node's buffer; only the conversion writes a picture.
    const cv::Mat source(static_cast<int>(rows), width, layout.matType, const_cast<std::uint8_t*>(bytes.data()),
                         format_.bytesPerLine);
    cv::Mat picture;
    if (layout.conversion < 0)
        source.copyTo(picture);
    else
        cv::cvtColor(source, picture, layout.conversion);
    return picture;
}

}  // namespace spinewise
