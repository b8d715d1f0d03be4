#pragma once

#include <opencv2/core/mat.hpp>

#include <filesystem>
#include <memory>
#include <optional>

namespace spinewise {

/// The pictures of a video file's first video stream, in order, decoded on
/// the calling thread with libavformat and libavcodec.
class VideoFileDecoder {
public:
    /// Nothing when the file cannot be opened or holds no video the codecs can decode.
    static std::unique_ptr<VideoFileDecoder> open(const std::filesystem::path& file);

    ~VideoFileDecoder();
    VideoFileDecoder(const VideoFileDecoder&) = delete;
    VideoFileDecoder& operator=(const VideoFileDecoder&) = delete;

    /// The rate the file declares, if any.
    std::optional<double> framesPerSecond() const;

    /// The next picture as BGR, 8 bits a channel; nothing at the end of the
    /// file or when it cannot be read further. Damaged packets are passed over.
    std::optional<cv::Mat> nextFrame();

    /// Passes over the next picture; false at the end. With a codec whose
    /// pictures stand alone (Motion JPEG) its packet is dropped undecoded;
    /// with others it is decoded, since later pictures are built on it, but
    /// not converted.
    bool skipFrame();

private:
    struct Stream;
    explicit VideoFileDecoder(std::unique_ptr<Stream> stream);

    std::unique_ptr<Stream> stream_;
};

}  // namespace spinewise
